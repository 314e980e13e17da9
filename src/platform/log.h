#pragma once
// One log sink for the whole run. Every line carries the game time it was written at; front ends
// print it, tests and scripts read it back.
//
// The garage's swipe list writes its line every step, so a shift writes millions of lines. What is
// printed and what is kept stay small all the same:
// - a run of identical lines prints once, then "(repeated N more times)" when the run ends (or at
//   flush());
// - in memory a run of identical lines is one entry with a count, and the lines kept are bounded:
//   the oldest entries are folded into a table of the distinct texts seen (with their first time
//   and count), itself bounded. Only a run with more distinct texts than that table holds forgets
//   any text, and forgotten() says how many lines that was.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace citybus {

struct LogLine {
    double time = 0;       // when the line (the first of its run) was written
    std::string text;
    uint64_t repeats = 1;  // in memory: how many times in a row it was written
};

class Log {
public:
    // Bytes of text the recent lines may hold, and the table of older distinct texts.
    static constexpr size_t kRecentBytes = 2u << 20;
    static constexpr size_t kOlderBytes = 2u << 20;

    void write(std::string_view text);
    // The recent lines, oldest first; identical lines in a row are one entry with their count.
    const std::vector<LogLine>& lines() const { return m_lines; }
    // Whether any line written so far (since clear) contains the text.
    bool contains(std::string_view text) const;
    // The first line written so far that contains the text.
    std::optional<LogLine> first_containing(std::string_view text) const;
    // How many lines written so far are exactly the text, or contain it.
    uint64_t count(std::string_view text) const;
    uint64_t count_containing(std::string_view text) const;
    // Lines written since the start or the last clear, repeats included.
    uint64_t written() const { return m_written; }
    // Lines whose text is no longer kept anywhere.
    uint64_t forgotten() const { return m_forgotten; }
    // Memory held by the kept lines, about.
    size_t bytes() const { return m_recent_bytes + m_older_bytes; }
    void clear();

    // Receives every printed line as it is written, and the repeat counts.
    void set_sink(std::function<void(const LogLine&)> sink) { m_sink = std::move(sink); }
    void set_clock(std::function<double()> clock) { m_clock = std::move(clock); }
    // Prints the count of a run of repeats still open. Front ends call it when a run ends.
    void flush();

private:
    struct Older {
        double time = 0;
        uint64_t count = 0;
    };
    void keep(double time, std::string_view text);
    void fold_oldest();

    std::vector<LogLine> m_lines;
    size_t m_recent_bytes = 0;
    std::unordered_map<std::string, Older> m_older;
    size_t m_older_bytes = 0;
    uint64_t m_written = 0;
    uint64_t m_forgotten = 0;

    std::function<void(const LogLine&)> m_sink;
    std::function<double()> m_clock;
    bool m_printed_any = false;
    std::string m_printed;  // the text printed last
    uint64_t m_unprinted = 0;  // repeats of it since
    double m_unprinted_time = 0;
};

// Prints the open repeat count of a log when it goes out of scope, however a run ends.
struct LogFlushOnExit {
    Log& log;
    ~LogFlushOnExit() { log.flush(); }
};

// Writes to the running engine's log.
void log_line(std::string_view text);

}  // namespace citybus
