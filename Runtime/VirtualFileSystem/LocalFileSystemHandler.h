#pragma once
// LocalFileSystemHandler: what every handler of the device's own storage shares: the
// process-wide current directory (the base of relative paths) and application path, and
// the folder queries the engine asks of the local disk. It claims every path.
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstdint>
#include <string>

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    bool CanHandle(const char*) const override { return true; }
    bool IsAbsoluteFilePath(const char* path) const override { return path != nullptr && path[0] == '/'; }
    void InitializeFileEntry(FileEntryData& entry) override
    {
        entry.handler = this;
        entry.accessorHandler = this;
    }
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Local"; }
    bool MakeLocal(FileEntryData& entry, bool flag) override { return !flag && Exists(entry); }

    std::string CurrentDirectory() const;
    // Returns the previous current directory. A path longer than kMaxPathLength is refused
    // with an error and the current directory stays as it was.
    std::string SetCurrentDirectory(const std::string& path);
    // The application path, for hosts whose handler keeps it in the process-wide buffer.
    static bool SetApplicationPath(const std::string& path);

    virtual std::string GetApplicationPath() const = 0;
    virtual std::string GetApplicationFolder() const = 0;
    virtual std::string GetApplicationManagedPath() const = 0;
    virtual std::string GetApplicationContentsPath() const = 0;
    virtual std::string GetUserAppCacheFolder() = 0;
    virtual std::string GetUserAppDataFolder() = 0;
    virtual std::string GetUserConfigFolder() = 0;
    virtual std::string LastErrorMessage() const { return std::string(); }
    virtual int LastError() const { return 0; }
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const = 0;

protected:
    static char s_CurrentDirectory[kPathBufferSize];
    static char s_ApplicationPath[kPathBufferSize];
};
