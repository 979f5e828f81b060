#pragma once
// The events of one session, in order, each holding one reference, with the count of those
// whose flags have bit 0 set. Saved as the session's "e" file, one event a line.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct CloudEventInfo;

class SessionEventQueue
{
public:
    SessionEventQueue() = default;
    ~SessionEventQueue() { PurgeQueue(); }
    SessionEventQueue(const SessionEventQueue&) = delete;
    SessionEventQueue& operator=(const SessionEventQueue&) = delete;

    void AddEvent(CloudEventInfo* event);
    void PurgeQueue();
    void PurgeItems(size_t count);
    size_t GetEventCount() const { return m_Events.size(); }
    size_t GetFlaggedCount() const { return m_FlaggedCount; }
    const CloudEventInfo* GetEvent(size_t index) const { return m_Events[index]; }

    // False when empty.
    bool SaveToFile(FILE* file) const;
    // Replaces the queue with the file's events, read in pieces of bufferSize bytes.
    bool RestoreFromFile(FILE* file, char* buffer, size_t bufferSize);
    // "[" data "," data ... "]" of up to max events from the front, skipping empty data.
    size_t GetEventsJsonArray(size_t max, std::string& text, size_t& flagged) const;

    // The "e" line of one event, "\n" included.
    static std::string FormatLine(const CloudEventInfo& event);

    enum : size_t
    {
        kMaxLineLength = 1024 * 1024
    };

private:
    void ParseLine(const std::string& line);
    static void ReportDroppedLine();

    std::vector<CloudEventInfo*> m_Events;
    size_t m_FlaggedCount = 0;
};
