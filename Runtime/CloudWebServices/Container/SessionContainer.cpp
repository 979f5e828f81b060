#include "Runtime/CloudWebServices/Container/SessionContainer.h"

#include "Runtime/CloudWebServices/CloudClock.h"
#include "Runtime/JSONSerialize/JSONAllocator.h" // first: before any other RapidJSON header
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::atomic<uint16_t> s_FolderCounter{0};

constexpr uint64_t kFolderHashSeed = 0x12345678;

bool PathExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

SessionContainer::ReadOnlyFolderCheck s_ReadOnlyForTests = nullptr;

// Nothing here holds files open against deletion; what keeps a file from going is a folder
// that may not be written.
bool IsLocked(const std::string& path)
{
    const std::string parent = fs::path(path).parent_path().string();
    return (s_ReadOnlyForTests != nullptr && s_ReadOnlyForTests(parent)) || access(parent.c_str(), W_OK) != 0;
}

bool RemoveEntry(const std::string& path)
{
    if (s_ReadOnlyForTests != nullptr && s_ReadOnlyForTests(fs::path(path).parent_path().string()))
        return false;
    std::error_code error;
    return fs::remove(path, error);
}

// Depth first, stopping at the first entry that stays, as the file system's own removal does
// (what comes after it, a marker file say, is kept).
bool RemoveTree(const std::string& path, int depth = 0)
{
    std::error_code error;
    if (depth < 16 && fs::is_directory(fs::symlink_status(path, error)))
    {
        std::vector<std::string> children;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
            children.push_back(entry.path().string());
        for (const std::string& child : children)
            if (!RemoveTree(child, depth + 1))
                return false;
    }
    RemoveEntry(path);
    return !PathExists(path);
}

// Replaces the file's whole content; false when the file cannot be opened or written.
template<class Writer>
bool WriteWholeFile(const std::string& path, Writer&& write)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = write(file);
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
} // namespace

// ---- SessionHeader -------------------------------------------------------------------------

bool SessionHeader::SaveToFile(FILE* file) const
{
    return std::fwrite(m_Text.data(), 1, m_Text.size(), file) == m_Text.size();
}

bool SessionHeader::RestoreFromFile(FILE* file)
{
    m_Text.clear();
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    std::string text(static_cast<size_t>(length), '\0');
    if (std::fread(text.data(), 1, text.size(), file) != text.size())
        return false;
    m_Text = std::move(text);
    return true;
}

// ---- SessionContainer ----------------------------------------------------------------------

void SessionContainer::ResetFolderCounterForTests()
{
    s_FolderCounter.store(0);
}

void SessionContainer::AssignSessionId()
{
    m_CreationTime = static_cast<uint32_t>(CloudClock::SecondsSince1970());
    m_FolderCounter = s_FolderCounter.fetch_add(1);
    m_SessionId = uint64_t(m_CreationTime) * 100000u + m_FolderCounter;
    m_DataId = (uint64_t(m_CreationTime) << 32) | (m_DataId & 0xFFFF);
}

void SessionContainer::AddEvent(CloudEventInfo* event)
{
    m_Events.AddEvent(event);
    if (m_SessionId == 0)
        AssignSessionId();
    m_Dirty = true;
}

void SessionContainer::PurgeEvents(size_t count)
{
    if (m_Events.GetEventCount() == 0)
        return;
    m_Events.PurgeItems(count);
    m_Dirty = true;
}

void SessionContainer::ResetData()
{
    m_FolderName.clear();
    m_GroupData.Reset();
    m_SessionHeader.Reset();
    m_Events.PurgeQueue();
    m_SessionId = 0;
    m_CreationTime = 0;
    m_FolderCounter = 0;
    m_DataId &= 0xFFFF;
    m_InUse = m_Dirty = m_Held = m_TimerStarted = m_TimerExpired = false;
}

bool SessionContainer::Archive()
{
    // A service without folders archives nothing (its folder would be the root's child).
    if (m_ArchiveFolder.empty())
        return false;
    if (m_FolderName.empty())
    {
        if (m_SessionId == 0)
            AssignSessionId();
        uint64_t hash1 = kFolderHashSeed;
        uint64_t hash2 = kFolderHashSeed;
        const std::string& header = m_SessionHeader.Text();
        SpookyHash::Hash128(header.data(), header.size(), &hash1, &hash2);
        m_FolderName = Format("%llu.%08x", static_cast<unsigned long long>(m_SessionId),
                              static_cast<unsigned>(hash1 & 0xFFFFFFFFu));
    }
    const std::string folder = GetFolderPath();
    std::error_code error;
    if (!fs::is_directory(folder, error) && !fs::create_directory(folder, error))
        return false;
    bool wroteEvents = false;
    bool wroteHeader = false;
    if (m_Events.GetEventCount() != 0)
        wroteEvents = WriteWholeFile(folder + "/e", [this](FILE* file) { return m_Events.SaveToFile(file); });
    else if (PathExists(folder + "/e"))
        WriteWholeFile(folder + "/e", [](FILE*) { return false; }); // every event of the last archive is gone
    if (!m_SessionHeader.IsEmpty())
        wroteHeader = WriteWholeFile(folder + "/s", [this](FILE* file) { return m_SessionHeader.SaveToFile(file); });
    if (!m_GroupData.IsEmpty())
        WriteWholeFile(folder + "/g", [this](FILE* file) { return m_GroupData.SaveToFile(file); });
    if (!wroteEvents && !wroteHeader)
        return false;
    m_Dirty = false;
    return true;
}

bool SessionContainer::Restore(const std::string& folderName, char* buffer, size_t bufferSize)
{
    m_FolderName = folderName;
    if (m_ArchiveFolder.empty() || folderName.empty())
        return false;
    const std::string folder = GetFolderPath();
    bool events = false;
    bool header = false;
    if (FILE* file = std::fopen((folder + "/e").c_str(), "rb"))
    {
        events = m_Events.RestoreFromFile(file, buffer, bufferSize);
        std::fclose(file);
    }
    if (FILE* file = std::fopen((folder + "/s").c_str(), "rb"))
    {
        header = m_SessionHeader.RestoreFromFile(file);
        std::fclose(file);
    }
    if (FILE* file = std::fopen((folder + "/g").c_str(), "rb"))
    {
        m_GroupData.RestoreFromFile(file);
        std::fclose(file);
    }
    if (events || header)
        m_Dirty = false;
    return events || header;
}

bool SessionContainer::IsDispatched(const std::string& archiveFolder, const std::string& folderName)
{
    return PathExists(archiveFolder + "/" + folderName + "/d");
}

void SessionContainer::MarkAsDispatched(const std::string& archiveFolder, const std::string& folderName)
{
    WriteWholeFile(archiveFolder + "/" + folderName + "/d", [](FILE*) { return true; });
}

void SessionContainer::SetReadOnlyFolderCheckForTests(ReadOnlyFolderCheck check)
{
    s_ReadOnlyForTests = check;
}

bool SessionContainer::DeleteArchive(const std::string& folderName)
{
    m_FolderLocked = m_EventsFileResult = m_EventsFileLocked = m_HeaderFileResult = m_HeaderFileLocked = false;
    // Never a tree outside the archive folder: an empty name would mean the folder itself.
    if (m_ArchiveFolder.empty() || folderName.empty() || folderName == "." || folderName == ".." ||
        folderName.find('/') != std::string::npos)
        return false;
    const std::string folder = m_ArchiveFolder + "/" + folderName;
    if (RemoveTree(folder) || RemoveTree(folder))
        return true;
    if (PathExists(folder))
        m_FolderLocked = IsLocked(folder);
    struct FileCheck
    {
        const char* name;
        bool* result;
        bool* locked;
    };
    const FileCheck files[] = {{"e", &m_EventsFileResult, &m_EventsFileLocked},
                               {"s", &m_HeaderFileResult, &m_HeaderFileLocked}};
    for (const FileCheck& check : files)
    {
        const std::string path = folder + "/" + check.name;
        if (PathExists(path))
        {
            if (!RemoveEntry(path))
            {
                *check.locked = IsLocked(path);
                // A file that stays must hold no event when it is read back.
                WriteWholeFile(path, [](FILE* file) { return std::fputc('\n', file) != EOF; });
                RemoveEntry(path);
            }
        }
        *check.result = !PathExists(path);
    }
    return RemoveTree(folder);
}

bool SessionContainer::GetSessionHeaderJson(const std::string& name, std::string& stream) const
{
    if (m_SessionHeader.IsEmpty())
        return false;
    stream += "\"" + name + "\":" + m_SessionHeader.Text();
    return true;
}

size_t SessionContainer::GetJsonDataBlock(size_t count, const std::string& sessionHeaderName,
                                          const std::string& eventsHeaderName, std::string& body, size_t& flagged) const
{
    body = "{";
    if (GetSessionHeaderJson(sessionHeaderName, body))
        body += ",";
    std::string events;
    const size_t written = m_Events.GetEventsJsonArray(count, events, flagged);
    body += "\"" + eventsHeaderName + "\":" + events + "}";
    return written;
}

int SessionContainer::GetDeleteErrorJsonDataBlock(const std::string& sessionHeaderName,
                                                  const std::string& eventsHeaderName, std::string& body) const
{
    // The header is the script's own JSON text and goes in as it is; every name and path is
    // escaped, since a folder path may hold any character.
    using Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JSONAllocator>;
    Buffer buffer;
    rapidjson::Writer<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> writer(buffer);
    writer.StartObject();
    writer.Key(eventsHeaderName.c_str(), static_cast<rapidjson::SizeType>(eventsHeaderName.size()));
    writer.StartArray();
    writer.StartObject();
    writer.Key("type");
    writer.String("error");
    writer.Key("name");
    writer.String("delete_failed");
    writer.Key("custom_params");
    writer.StartObject();
    writer.Key("path");
    writer.String(m_ArchiveFolder.c_str(), static_cast<rapidjson::SizeType>(m_ArchiveFolder.size()));
    writer.Key("folder");
    writer.String(m_FolderName.c_str(), static_cast<rapidjson::SizeType>(m_FolderName.size()));
    writer.Key("files");
    writer.StartArray();
    const std::pair<const char*, std::pair<bool, bool>> files[] = {{"e", {m_EventsFileResult, m_EventsFileLocked}},
                                                                   {"s", {m_HeaderFileResult, m_HeaderFileLocked}}};
    for (const auto& [name, state] : files)
    {
        writer.StartObject();
        writer.Key("name");
        writer.String(name);
        writer.Key("result");
        writer.Int(state.first ? 1 : 0);
        writer.Key("locked");
        writer.Int(state.second ? 1 : 0);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    // The events member as written, after the header member when there is one.
    const std::string events(buffer.GetString() + 1, buffer.GetSize() - 1);
    body = "{";
    if (GetSessionHeaderJson(sessionHeaderName, body))
        body += ",";
    body += events;
    return 1;
}
