/*
 * Registers a log sink on construction that appends the text of the lines it gets to a vector, and
 * unregisters it on destruction, before that vector goes away.
 */
#pragma once

#include "Tools/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tovra::Vexil::Testing {

/// Collects what the library logs for as long as it exists.
class LogCapture {
public:
    LogCapture() { Fundo::setLogSink(Keep, &m_lines, kLogTrace); }
    ~LogCapture() { Fundo::setLogSink(nullptr, nullptr, 0); }
    // The sink holds the address of this object's m_lines, so the object has to stay where it is;
    // deleting the copy also rules out moves.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Contains(std::string_view text) const
    {
        return std::ranges::any_of(m_lines, [text](const std::string& line) { return line.find(text) != line.npos; });
    }

private:
    static void Keep(const Fundo::LogLine& line, void* lines)
    {
        static_cast<std::vector<std::string>*>(lines)->push_back(line.text);
    }

    mutable std::vector<std::string> m_lines;
};

} // namespace Tovra::Vexil::Testing
