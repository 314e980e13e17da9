#pragma once
// One log sink for the whole run. Every line carries the game time it was written at; front ends
// print it, tests read it back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace citybus {

struct LogLine {
    double time = 0;
    std::string text;
};

class Log {
public:
    void write(std::string_view text);
    const std::vector<LogLine>& lines() const { return m_lines; }
    bool contains(std::string_view text) const;
    void clear() { m_lines.clear(); }
    // Receives every line as it is written.
    void set_sink(std::function<void(const LogLine&)> sink) { m_sink = std::move(sink); }
    void set_clock(std::function<double()> clock) { m_clock = std::move(clock); }

private:
    std::vector<LogLine> m_lines;
    std::function<void(const LogLine&)> m_sink;
    std::function<double()> m_clock;
};

// Writes to the running engine's log.
void log_line(std::string_view text);

}  // namespace citybus
