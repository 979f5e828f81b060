/*
 * Lets a stack of handlers stand wherever a single FileSystemHandler is expected, even inside
 * another chain. Path operations are passed on to the pushed handlers, while operations on an open
 * file are stubs here, because the handler that opened the file answers them. The order of pushing
 * sets the priority, so a handler that overlays others is pushed after them.
 */
#pragma once
// HandlerChain: a handler that asks several handlers in turn, the last pushed first. The
// handler that opens a file takes the entry over, so reads and closes go straight to it.
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    // Handlers are not owned.
    void PushHandler(FileSystemHandler* handler) { m_Handlers.push_back(handler); }
    // Counts null handlers too, although the walks skip them.
    size_t GetHandlerCount() const { return m_Handlers.size(); }

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    // Reached only through an entry that still names the chain, which has no open file. The byte
    // count is not written.
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    // True, since there is nothing to close; LocalFileSystemPosix answers the same for an entry
    // that is not open.
    bool Close(FileEntryData&) override { return true; }
    bool Seek(FileEntryData&, int64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) const override;
    std::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    // The chain keeps nothing per entry, so there is nothing to release.
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Chain"; }

    bool Parent(FileEntryData& entry, std::string& parentPath) override;
    const char* Filename(FileEntryData& entry) override;
    bool IsDir(FileEntryData& entry) override;
    bool IsHidden(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    DateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool HasFastHash(FileEntryData& entry, Hash128& hash) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    // Reports what Delete achieved, where the base class answers true whatever happened.
    bool MoveToTrash(FileEntryData& entry) override { return Delete(entry, true); }
    bool Target(FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    OrvaneGUID GetAssetGUID(FileEntryData& entry) override;
    bool MakeLocal(FileEntryData& entry, bool flag) override;
    bool Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context, uint32_t flags) override;
    bool Touch(FileEntryData&) override { return false; }
    bool Exists(FileEntryData& entry) override;

private:
    // The first handler (newest first) whose Exists is true, or null.
    FileSystemHandler* FirstExisting(FileEntryData& entry);

    // In pushing order, oldest at index 0. The handlers must outlive the chain, and no lock guards
    // the list, so pushing must not overlap with use on another thread.
    dynamic_array<FileSystemHandler*> m_Handlers;
};
