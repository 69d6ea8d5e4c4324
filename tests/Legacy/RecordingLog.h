#pragma once

// A legacy message sink that keeps what it is told.

#include "Legacy/cDB2StatusLog.h"

#include <string>
#include <utility>
#include <vector>

namespace Testing {

// One message: its level and its text.
using LoggedMessage = std::pair<std::int32_t, std::string>;

class RecordingLog : public cDB2StatusLog {
public:
    void log(const Lang::String& text, std::int32_t level) override { m_messages.emplace_back(level, text); }
    void log(const char* text, std::int32_t level) override
    {
        m_messages.emplace_back(level, text == nullptr ? "<null>" : text);
    }

    const std::vector<LoggedMessage>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    std::vector<LoggedMessage> m_messages; // every message in the order told
};

} // namespace Testing
