#include "platform/log.h"

#include "platform/engine.h"

namespace citybus {

void Log::write(std::string_view text) {
    LogLine line{m_clock ? m_clock() : 0.0, std::string(text)};
    if (m_sink) m_sink(line);
    m_lines.push_back(std::move(line));
}

bool Log::contains(std::string_view text) const {
    for (const auto& l : m_lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

void log_line(std::string_view text) { Engine::current().log().write(text); }

}  // namespace citybus
