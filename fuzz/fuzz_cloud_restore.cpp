// An archived analytics session as a later run finds it on disk, after a crash or written by
// another version: arbitrary "e", "s" and "g" files restored with a read buffer of any size.
// Nothing may crash or grow without bound, every restored event must format back to exactly
// one line, and archiving what was restored and restoring it again must give the same events
// (carriage returns turned into blanks, events with neither data nor flags dropped).
// Input: the buffer size (2 bytes), the lengths of "s" and "g" (2 bytes each), the two texts,
// then the "e" text.
#include "Runtime/CloudWebServices/Container/SessionContainer.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/Utilities/LogAssert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace CloudRestoreFuzz
{
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    if (size != 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

size_t Read16(const uint8_t* data)
{
    return size_t(data[0]) | (size_t(data[1]) << 8);
}

struct Event
{
    std::string data;
    int flags;
    bool operator==(const Event&) const = default;
};

std::vector<Event> EventsOf(const SessionContainer& container)
{
    std::vector<Event> events;
    for (size_t i = 0; i < container.m_Events.GetEventCount(); ++i)
        events.push_back({container.m_Events.GetEvent(i)->m_Data, container.m_Events.GetEvent(i)->m_Flags});
    return events;
}
} // namespace CloudRestoreFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CloudRestoreFuzz;
    static const std::string archive = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        char pattern[] = "/tmp/fuzz-cloud-restore-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            abort();
        static std::string s_Folder = pattern;
        std::atexit([] { std::filesystem::remove_all(s_Folder); });
        return s_Folder;
    }();
    if (size < 6)
        return 0;
    const size_t bufferSize = Read16(data) % 4096;
    size_t headerSize = Read16(data + 2);
    size_t groupSize = Read16(data + 4);
    size_t at = 6;
    headerSize = std::min(headerSize, size - at);
    const uint8_t* header = data + at;
    at += headerSize;
    groupSize = std::min(groupSize, size - at);
    const uint8_t* group = data + at;
    at += groupSize;
    const std::string folder = archive + "/session";
    mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/e", data + at, size - at);
    WriteFile(folder + "/s", header, headerSize);
    WriteFile(folder + "/g", group, groupSize);

    std::vector<char> buffer(bufferSize);
    SessionContainer restored;
    restored.m_ArchiveFolder = archive;
    restored.Restore("session", bufferSize != 0 ? buffer.data() : nullptr, bufferSize);
    if (restored.m_Events.GetEventCount() > size)
        abort(); // more events than bytes
    for (size_t i = 0; i < restored.m_Events.GetEventCount(); ++i)
    {
        const std::string line = SessionEventQueue::FormatLine(*restored.m_Events.GetEvent(i));
        if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
            abort();
    }
    std::string body;
    size_t flagged = 0;
    restored.GetJsonDataBlock(restored.m_Events.GetEventCount(), "header", "events", body, flagged);
    restored.GetDeleteErrorJsonDataBlock("header", "events", body);

    if (bufferSize != 0 && restored.m_Events.GetEventCount() != 0)
    {
        // Archive what was restored under a fresh name and read it back; a carriage return
        // inside a line is written as a blank.
        // An event without data or flags ("(0)" alone) carries nothing and is written as an
        // empty line, which reads back as no event.
        std::vector<Event> before;
        for (Event event : EventsOf(restored))
        {
            for (char& c : event.data)
                if (c == '\r')
                    c = ' ';
            if (!event.data.empty() || event.flags != 0)
                before.push_back(event);
        }
        restored.m_FolderName.clear();
        restored.m_Dirty = true;
        if (restored.Archive())
        {
            SessionContainer again;
            again.m_ArchiveFolder = archive;
            again.Restore(restored.m_FolderName, buffer.data(), bufferSize);
            if (EventsOf(again) != before)
                abort();
            again.DeleteArchive(restored.m_FolderName);
        }
    }
    restored.DeleteArchive("session");
    return 0;
}
