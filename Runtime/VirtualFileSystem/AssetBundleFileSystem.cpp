/*
 * Ties the lifetime of one global handler to the archives it serves. The instance is built on the
 * first request and torn down at clean-up. AddArchive mounts it in the global file system before
 * trying the archive, and a removal that leaves no archive mounted takes it out again, with
 * m_Mounted recording which state holds. Path queries only compare against m_Root; opening and
 * reading happen elsewhere, because InitializeFileEntry passes each entry on.
 */
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <cstring>

namespace
{
AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;

RegisterRuntimeInitializeAndCleanup s_AssetBundleFileSystemCallbacks(
    nullptr, [](void*) { DestroyAssetBundleFileSystem(); }, 0);
} // namespace

AssetBundleFileSystem& GetAssetBundleFileSystem()
{
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = ORVANE_NEW(AssetBundleFileSystem, kMemFile)(kAssetBundleRootPath);
    return *s_AssetBundleFileSystem;
}

void DestroyAssetBundleFileSystem()
{
    AssetBundleFileSystem* fileSystem = s_AssetBundleFileSystem;
    // Cleared before the delete, so a repeated call finds null and does nothing, and a later
    // request builds a new instance.
    s_AssetBundleFileSystem = nullptr;
    if (fileSystem != nullptr)
        ORVANE_DELETE(fileSystem, kMemFile);
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* root) : m_Root(root) {}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The global file system may already have been shut down, and GetFileSystem() would then
    // dereference null.
    if (m_Mounted && FileSystemIsMounted())
        GetFileSystem().UnmountHandler(this);
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    MountToGlobalFileSystem();
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = std::make_unique<ArchiveFileSystem>(m_Root.c_str());
    if (reader == nullptr || !m_ArchiveFileSystem->MountArchive(reader))
    {
        // Takes back the mount made above if no archive is mounted; with others still present the
        // handler stays.
        TryUnmountFromGlobalFileSystem();
        return false;
    }
    return true;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->UnmountArchive(reader);
    TryUnmountFromGlobalFileSystem();
}

void AssetBundleFileSystem::MountToGlobalFileSystem()
{
    if (m_Mounted)
        return;
    GetFileSystem().MountHandler(this);
    m_Mounted = true;
}

void AssetBundleFileSystem::TryUnmountFromGlobalFileSystem()
{
    if (!m_Mounted || m_ArchiveFileSystem == nullptr || m_ArchiveFileSystem->HasMountedArchives())
        return;
    GetFileSystem().UnmountHandler(this);
    m_Mounted = false;
}

std::string AssetBundleFileSystem::GetRelativeFileSystemPath(const char* path) const
{
    return SkipPathPrefix(path, m_Root.c_str(), m_Root.size(), true);
}

bool AssetBundleFileSystem::CanHandle(const char* path) const
{
    // The comparison is case-sensitive and needs the whole root: "archive:/a" matches all nine
    // characters of "archive:/", while "archive:" fails at the ninth.
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

std::string AssetBundleFileSystem::ToAbsolute(const char* path) const
{
    return IsAbsoluteFilePath(path) ? std::string(path) : AppendPathName(m_Root, path);
}

void AssetBundleFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    // Removing the last archive keeps this object, so the local file system is used only before
    // the first AddArchive.
    if (m_ArchiveFileSystem != nullptr)
        m_ArchiveFileSystem->InitializeFileEntry(entry);
    else
        GetFileSystem().LocalFileSystem().InitializeFileEntry(entry);
}
