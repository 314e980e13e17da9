/*
 * Takes in text lines, prints them through a sink and keeps them for searching. Each written line
 * goes two ways: the printing side holds back repeats of the last printed text, and the keeping
 * side counts them in the newest entry. When the recent lines outgrow their budget, the oldest
 * move into a table by text, and the searches look through both.
 */
#include "platform/log.h"

#include "platform/engine.h"

namespace citybus {

namespace {

// Used both when adding and when folding, so the byte totals balance.
size_t cost(std::string_view text) { return sizeof(LogLine) + text.size(); }

std::string repeated_text(uint64_t n) {
    return "(repeated " + std::to_string(n) + (n == 1 ? " more time)" : " more times)");
}

}  // namespace

void Log::write(std::string_view text) {
    const double time = m_clock ? m_clock() : 0.0;
    ++m_written;
    if (m_printed_any && text == m_printed) {
        ++m_unprinted;
        m_unprinted_time = time;
    } else {
        // The previous run's count has to reach the sink before the new line does.
        flush();
        m_printed_any = true;
        m_printed.assign(text);
        if (m_sink) m_sink(LogLine{time, m_printed});
    }
    keep(time, text);
}

void Log::flush() {
    if (m_unprinted == 0) return;
    if (m_sink) m_sink(LogLine{m_unprinted_time, repeated_text(m_unprinted)});
    m_unprinted = 0;
}

void Log::keep(double time, std::string_view text) {
    if (!m_lines.empty() && m_lines.back().text == text) {
        ++m_lines.back().repeats;
        return;
    }
    m_lines.push_back(LogLine{time, std::string(text)});
    m_recent_bytes += cost(text);
    if (m_recent_bytes > kRecentBytes) fold_oldest();
}

// Moves the oldest quarter of the recent lines into the table of older texts, so that folding
// happens seldom and costs little per line.
void Log::fold_oldest() {
    size_t n = 0;
    // Stops at three quarters of the budget, 1.5 of 2 MiB, which leaves room for many lines before
    // the next fold.
    while (n < m_lines.size() && m_recent_bytes > kRecentBytes / 4 * 3) {
        LogLine& l = m_lines[n++];
        m_recent_bytes -= cost(l.text);
        auto it = m_older.find(l.text);
        if (it != m_older.end()) {
            // The table keeps the time of the first sighting, so only the count grows.
            it->second.count += l.repeats;
        } else if (m_older_bytes + cost(l.text) <= kOlderBytes) {
            // Charged before the move below empties the text.
            m_older_bytes += cost(l.text);
            m_older.emplace(std::move(l.text), Older{l.time, l.repeats});
        } else {
            m_forgotten += l.repeats;
        }
    }
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(n));
}

bool Log::contains(std::string_view text) const { return first_containing(text).has_value(); }

std::optional<LogLine> Log::first_containing(std::string_view text) const {
    // Every older text was written before every recent line.
    std::optional<LogLine> first;
    for (const auto& [t, o] : m_older)
        if (t.find(text) != std::string::npos && (!first || o.time < first->time))
            first = LogLine{o.time, t, o.count};
    if (first) return first;
    for (const LogLine& l : m_lines)
        if (l.text.find(text) != std::string::npos) return l;
    return std::nullopt;
}

uint64_t Log::count(std::string_view text) const {
    uint64_t n = 0;
    if (auto it = m_older.find(std::string(text)); it != m_older.end()) n += it->second.count;
    for (const LogLine& l : m_lines)
        if (l.text == text) n += l.repeats;
    return n;
}

uint64_t Log::count_containing(std::string_view text) const {
    uint64_t n = 0;
    for (const auto& [t, o] : m_older)
        if (t.find(text) != std::string::npos) n += o.count;
    for (const LogLine& l : m_lines)
        if (l.text.find(text) != std::string::npos) n += l.repeats;
    return n;
}

// The printing state stays, so a run of repeats that is open now is still counted and printed
// later.
void Log::clear() {
    m_lines.clear();
    m_older.clear();
    m_recent_bytes = m_older_bytes = 0;
    m_written = m_forgotten = 0;
}

void log_line(std::string_view text) { Engine::current().log().write(text); }

}  // namespace citybus
