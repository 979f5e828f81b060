#pragma once
// The "res:" file system: the application's data assets, readable through the virtual file
// system. Here an asset is a file under "<bundle>/Assets/", named by its path below that folder;
// a name that could leave the folder ("..", a leading '/', a backslash) is refused. The catalog
// is read-only and cannot be listed.
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <string>

constexpr const char* kAssetCatalogMountPoint = "res:";

// What follows the mount point, without the '/'s after it: "res://icons/a" and "res:icons/a" both
// give "icons/a". Where the path stops matching the mount point, the rest is returned.
const char* StripMountPoint(const char* path, const char* mountPoint);

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* mountPoint);

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) const override;
    std::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "AssetCatalog"; }

    bool IsDir(FileEntryData&) override { return false; }
    bool CreateAsDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Lock(FileEntryData&, FileLockMode) override { return true; }
    bool Enumerate(const char*, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntryData& entry) override;

    const std::string& GetMountPoint() const { return m_MountPoint; }

private:
    std::string m_MountPoint;
};

// The "res:" handler, mounted on the engine's file system from the launch to the clean-up.
extern AssetCatalogFileSystemHandler* gAssetCatalogFS;
