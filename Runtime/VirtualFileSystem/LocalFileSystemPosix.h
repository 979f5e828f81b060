/*
 * Declares a local-disk handler that works on entries passed in by the caller: the file calls get
 * a FileEntryData, and the object's own data is just the cached home directory with its mutex.
 * Reads and writes come in two forms, with an explicit position or without one. Enumerate has a
 * private partner, EnumerateDirectory, which also takes the chain of directories being descended.
 * The overridden calls stay virtual, so LocalFileSystemiPhone replaces just the folders and flags
 * that differ on its platform.
 */
#pragma once
// LocalFileSystemPosix: the local disk through the C library's streams and the POSIX
// calls. An open file is a C stream in the entry's handle.
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <mutex>
#include <string>

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    std::string ToAbsolute(const char* path) const override;
    bool Parent(FileEntryData& entry, std::string& parentPath) override;
    const char* Filename(FileEntryData& entry) override;
    bool IsDir(FileEntryData& entry) override;
    // The entry isn't examined, so a name starting with a dot is reported as not hidden too.
    bool IsHidden(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData& entry) override;
    DateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    // Mask and flags are ignored and success is reported, so true doesn't mean that a flag was
    // stored. LocalFileSystemiPhone overrides this to apply them.
    bool SetFlags(FileEntryData&, uint32_t, uint32_t) override { return true; }
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Target(FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    bool Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context, uint32_t flags) override;
    bool Exists(FileEntryData& entry) override;

    std::string GetApplicationPath() const override { return s_ApplicationPath; }
    std::string GetApplicationFolder() const override;
    std::string GetApplicationManagedPath() const override;
    std::string GetApplicationContentsPath() const override;
    std::string GetUserAppCacheFolder() override;
    // Goes through the virtual call, so a subclass that overrides GetUserConfigFolder moves the
    // data folder with it.
    std::string GetUserAppDataFolder() override { return GetUserConfigFolder(); }
    std::string GetUserConfigFolder() override;
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const override;

    // HOME, else the user's entry in the password database; cached once known.
    std::string GetHomeDirectoryPath() const;

private:
    // Declared by name alone, which is enough because EnumerateDirectory takes it through a
    // pointer.
    struct DirectoryChain; // directories on the current descent of a recursive listing
    bool EnumerateDirectory(const char* folder, FileEntryInfoList& out, bool recursive, void* context, uint32_t flags,
                            const DirectoryChain* chain);

    // Mutable, like the string below, so that the const GetHomeDirectoryPath can lock it and store
    // its result.
    mutable std::mutex m_HomeDirectoryMutex; // paths are resolved on several threads
    mutable std::string m_HomeDirectory;
};

// The file-system error for a C library error number.
FileSystemError FileSystemErrorFromErrno(int error);
