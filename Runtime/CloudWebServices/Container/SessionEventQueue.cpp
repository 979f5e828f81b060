#include "Runtime/CloudWebServices/Container/SessionEventQueue.h"

#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>

namespace
{
// "(digits)" at the start of the line, within 32 bits: the flags and where the data begins.
bool ReadFlagsPrefix(const std::string& line, unsigned& flags, size_t& dataStart)
{
    if (line.size() < 3 || line[0] != '(')
        return false;
    uint64_t value = 0;
    size_t at = 1;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
    {
        value = value * 10 + static_cast<uint64_t>(line[at] - '0');
        if (value > UINT32_MAX)
            return false;
    }
    if (at == 1 || at >= line.size() || line[at] != ')')
        return false;
    flags = static_cast<unsigned>(value);
    dataStart = at + 1;
    return true;
}
} // namespace

void SessionEventQueue::AddEvent(CloudEventInfo* event)
{
    event->Retain();
    m_Events.push_back(event);
    if ((event->m_Flags & 1) != 0)
        ++m_FlaggedCount;
}

void SessionEventQueue::PurgeQueue()
{
    for (CloudEventInfo* event : m_Events)
        event->Release();
    m_Events.clear();
    m_FlaggedCount = 0;
}

void SessionEventQueue::PurgeItems(size_t count)
{
    count = std::min(count, m_Events.size());
    for (size_t i = 0; i < count; ++i)
    {
        if ((m_Events[i]->m_Flags & 1) != 0)
            --m_FlaggedCount;
        m_Events[i]->Release();
    }
    m_Events.erase(m_Events.begin(), m_Events.begin() + static_cast<std::ptrdiff_t>(count));
}

std::string SessionEventQueue::FormatLine(const CloudEventInfo& event)
{
    // One event is one line: a line break inside the data would split it into two events
    // when read back. JSON allows a blank wherever a line break may stand outside a string,
    // and a raw line break inside a string is not valid JSON anyway.
    std::string data = event.m_Data;
    for (char& c : data)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (event.m_Flags != 0)
        return Format("(%u)", static_cast<unsigned>(event.m_Flags)) + data + "\n";
    // Data that starts like a flags prefix would come back as flags: give it an explicit 0.
    if (!data.empty() && data[0] == '(')
        return "(0)" + data + "\n";
    return data + "\n";
}

bool SessionEventQueue::SaveToFile(FILE* file) const
{
    if (m_Events.empty())
        return false;
    bool ok = true;
    for (const CloudEventInfo* event : m_Events)
    {
        const std::string line = FormatLine(*event);
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size() && ok;
    }
    return ok;
}

void SessionEventQueue::ParseLine(const std::string& line)
{
    if (line.empty())
        return;
    unsigned flags = 0;
    size_t dataStart = 0;
    CloudEventInfo* event = ReadFlagsPrefix(line, flags, dataStart)
                                ? new CloudEventInfo(line.substr(dataStart), static_cast<int>(flags))
                                : new CloudEventInfo(line, 0);
    AddEvent(event);
    event->Release(); // the queue's reference remains
}

void SessionEventQueue::ReportDroppedLine()
{
    ErrorString(
        Format("An archived event line is longer than %zu bytes and was dropped.", static_cast<size_t>(kMaxLineLength))
            .c_str());
}

bool SessionEventQueue::RestoreFromFile(FILE* file, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return false;
    PurgeQueue();
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    std::string carry;
    bool dropping = false; // inside a line past the length limit, until its end
    long left = length;
    while (left > 0)
    {
        const size_t want = std::min(bufferSize, static_cast<size_t>(left));
        const size_t got = std::fread(buffer, 1, want, file);
        if (got == 0)
            return false;
        left -= static_cast<long>(got);
        size_t start = 0;
        for (size_t i = 0; i < got; ++i)
        {
            if (buffer[i] != '\n')
                continue;
            if (!dropping && carry.size() + (i - start) > kMaxLineLength)
                ReportDroppedLine();
            else if (!dropping)
            {
                carry.append(buffer + start, i - start);
                ParseLine(carry);
            }
            carry.clear();
            dropping = false;
            start = i + 1;
        }
        if (!dropping)
        {
            carry.append(buffer + start, got - start);
            if (carry.size() > kMaxLineLength)
            {
                ReportDroppedLine();
                carry.clear();
                carry.shrink_to_fit();
                dropping = true;
            }
        }
    }
    return true;
}

size_t SessionEventQueue::GetEventsJsonArray(size_t max, std::string& text, size_t& flagged) const
{
    text = "[";
    flagged = 0;
    size_t written = 0;
    bool first = true;
    for (size_t i = 0; i < m_Events.size() && i < max; ++i)
    {
        const CloudEventInfo* event = m_Events[i];
        if (event->m_Data.empty())
            continue;
        if (!first)
            text += ",";
        first = false;
        text += event->m_Data;
        if ((event->m_Flags & 1) != 0)
            ++flagged;
        ++written;
    }
    text += "]";
    return written;
}
