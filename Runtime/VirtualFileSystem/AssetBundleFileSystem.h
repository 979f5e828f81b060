#pragma once
// AssetBundleFileSystem: owns the root "archive:/" under which every file of a loaded bundle
// is reached. It mounts each bundle's archive into one archive file system rooted at the same
// prefix, is itself mounted in the global file system while at least one archive is mounted,
// and hands every entry below the root to that archive file system.
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <memory>
#include <string>

class ArchiveFileSystem;
class ArchiveStorageReader;

// The asset bundle's virtual root.
constexpr const char* kAssetBundleRootPath = "archive:/";

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* root);
    ~AssetBundleFileSystem() override;

    bool AddArchive(ArchiveStorageReader* reader);
    void RemoveArchive(ArchiveStorageReader* reader);
    std::string GetRelativeFileSystemPath(const char* path) const;
    bool IsMounted() const { return m_Mounted; }
    ArchiveFileSystem* GetArchiveFileSystem() const { return m_ArchiveFileSystem.get(); }

    bool CanHandle(const char* path) const override;
    std::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override { return CanHandle(path); }
    // Hands the entry to the archive file system (the local one before any archive was added).
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "ArchiveRedirect"; }

    // Entries never reach these: InitializeFileEntry hands them on.
    bool Open(FileEntryData&, FilePermission, FileAutoBehavior) override { return false; }
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData&) override { return false; }
    bool Seek(FileEntryData&, int64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData&) override { return 0; }
    bool IsDir(FileEntryData&) override { return false; }
    bool CreateAsDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Enumerate(const char*, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntryData&) override { return false; }

private:
    void MountToGlobalFileSystem();
    void TryUnmountFromGlobalFileSystem();

    std::unique_ptr<ArchiveFileSystem> m_ArchiveFileSystem;
    std::string m_Root;
    bool m_Mounted = false;
};

// The instance, made on first use; destroyed at run-time clean-up (and by tests).
AssetBundleFileSystem& GetAssetBundleFileSystem();
void DestroyAssetBundleFileSystem();
