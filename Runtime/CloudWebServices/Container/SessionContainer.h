#pragma once
// SessionContainer: one analytics session (its header, its events, its identity) and the
// folder it is archived to inside the service's archive folder:
//   "e" the events, one a line; "s" the session header; "g" the group data when not empty;
//   "d" an empty marker: dispatched, but the folder could not be deleted.
// Touched by the cloud scheduler's worker, and by the main thread only when the session
// manager is stopped with no event job pending.
#include "Runtime/CloudWebServices/Container/SessionEventQueue.h"

#include <cstdint>
#include <string>

class SessionEventManager;
struct CloudEventInfo;

class SessionHeader
{
public:
    bool SaveToFile(FILE* file) const;
    // False for an empty file.
    bool RestoreFromFile(FILE* file);
    void Reset() { m_Text.clear(); }
    bool IsEmpty() const { return m_Text.empty(); }
    const std::string& Text() const { return m_Text; }
    void Set(const std::string& text) { m_Text = text; }

private:
    std::string m_Text;
};

class SessionContainer
{
public:
    void AddEvent(CloudEventInfo* event);
    void PurgeEvents(size_t count);
    void ResetData();
    bool Archive();
    bool Restore(const std::string& folderName, char* buffer, size_t bufferSize);
    bool DeleteArchive(const std::string& folderName);

    // Tests name folders whose entries cannot be deleted, as a read-only folder on a real file
    // system (a root process deletes through any permission); null restores the real rule.
    using ReadOnlyFolderCheck = bool (*)(const std::string& folder);
    static void SetReadOnlyFolderCheckForTests(ReadOnlyFolderCheck check);

    static bool IsDispatched(const std::string& archiveFolder, const std::string& folderName);
    static void MarkAsDispatched(const std::string& archiveFolder, const std::string& folderName);
    static uint16_t GetIndexFromDataId(uint64_t dataId) { return static_cast<uint16_t>(dataId & 0xFFFF); }

    bool GetSessionHeaderJson(const std::string& name, std::string& stream) const;
    size_t GetJsonDataBlock(size_t count, const std::string& sessionHeaderName, const std::string& eventsHeaderName,
                            std::string& body, size_t& flagged) const;
    int GetDeleteErrorJsonDataBlock(const std::string& sessionHeaderName, const std::string& eventsHeaderName,
                                    std::string& body) const;

    // The session id's and folder counter's source, shared by every container of the process.
    static void ResetFolderCounterForTests();

    std::string m_ArchiveFolder;
    std::string m_FolderName;
    SessionEventManager* m_Owner = nullptr;
    SessionHeader m_GroupData;
    SessionHeader m_SessionHeader;
    SessionEventQueue m_Events;
    bool m_InUse = false;
    bool m_Dirty = false;
    bool m_Held = false;
    bool m_TimerStarted = false;
    bool m_TimerExpired = false;
    uint64_t m_SessionId = 0;
    uint64_t m_DataId = 0; // low 16 bits: the index in the manager; bits 32-63: creation time
    uint32_t m_CreationTime = 0;
    uint16_t m_FolderCounter = 0;
    // What the last failed deletion found.
    bool m_FolderLocked = false;
    bool m_EventsFileResult = false;
    bool m_EventsFileLocked = false;
    bool m_HeaderFileResult = false;
    bool m_HeaderFileLocked = false;

    void SetIndex(uint16_t index) { m_DataId = (m_DataId & ~uint64_t(0xFFFF)) | index; }
    std::string GetFolderPath() const { return m_ArchiveFolder + "/" + m_FolderName; }

private:
    void AssignSessionId();
};
