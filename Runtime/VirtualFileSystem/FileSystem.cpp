/*
 * Keeps the single FileSystem instance and decides which handler serves a path. Start creates the
 * instance and Shutdown deletes it; the other calls need it to exist in between. Lookups walk the
 * mounted handlers from newest to oldest under m_Mutex and fall back to m_RootHandler, which
 * MountDataFolderFileSystem can switch from the local file system to a chain. Delete and Enumerate
 * reach their handler through a FileSystemEntry, whereas current directory, disk space and error
 * text come straight from the local file system.
 */
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include <algorithm>

namespace
{
FileSystem* s_FileSystem = nullptr;
FileSystem::DataArchiveFactory s_DataArchiveFactory = nullptr;

RegisterRuntimeInitializeAndCleanup s_FileSystemCallbacks([](void*) { FileSystem::StaticInitialize(); },
                                                          [](void*) { FileSystem::StaticDestroy(); }, 0);
} // namespace

FileSystem& GetFileSystem()
{
    // There is no null check here: code that may run before Start or after Shutdown has to ask
    // FileSystemIsMounted() first, as the destructor of AssetBundleFileSystem does.
    return *s_FileSystem;
}

bool FileSystemIsMounted()
{
    return s_FileSystem != nullptr;
}

void FileSystem::Start()
{
    // A second Start keeps the running instance and its mounts. The default factory below fills in
    // only when none is set, so one installed before Start is kept.
    if (s_FileSystem != nullptr)
        return;
    // A data archive overlays the data folder through the archive file system.
    if (s_DataArchiveFactory == nullptr)
        s_DataArchiveFactory = &ArchiveFileSystem::CreateDataArchive;
    s_FileSystem = new FileSystem();
}

void FileSystem::Shutdown()
{
    FileSystem* fileSystem = s_FileSystem;
    // Cleared before the delete, so FileSystemIsMounted() already answers false while the handlers
    // are torn down.
    s_FileSystem = nullptr;
    delete fileSystem;
}

void FileSystem::SetDataArchiveFactory(DataArchiveFactory factory)
{
    s_DataArchiveFactory = factory;
}

FileSystem::FileSystem()
    : m_LocalFileSystem(std::make_unique<LocalFileSystemiPhone>()),
      m_MemoryFileSystem(std::make_unique<MemoryFileSystem>(kMemoryFileSystemMountPoint))
{
    m_RootHandler = m_LocalFileSystem.get();
}

FileSystem::~FileSystem()
{
    // The chain refers to the archive and the local file system: it goes first.
    m_RootHandler = nullptr;
    m_DataFolderChain.reset();
    m_MemoryFileSystem.reset();
    m_DataArchive.reset();
    m_LocalFileSystem.reset();
}

FileSystemHandler* FileSystem::GetHandlerForPath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    // The test lowers i before the body uses it: with two handlers the body sees 1, then 0, and
    // with none it never runs. Counting down lets a later mount win over an earlier one that
    // claims the same path.
    for (size_t i = m_MountedHandlers.size(); i-- > 0;)
    {
        if (m_MountedHandlers[i]->CanHandle(path))
            return m_MountedHandlers[i];
    }
    return m_RootHandler;
}

void FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    m_MountedHandlers.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    Mutex::AutoLock lock(m_Mutex);
    // Removes every occurrence of the handler. MountHandler does not filter duplicates, so a
    // handler mounted twice is gone after one unmount, and one that was never mounted changes
    // nothing.
    m_MountedHandlers.erase(std::remove(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler),
                            m_MountedHandlers.end());
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    // The old count is tested, so only the call that raises it from 0 to 1 adds the handler; a
    // second call makes it 2 and returns the same file system.
    if (m_MemoryMountCount++ < 1)
        m_MountedHandlers.push_back(m_MemoryFileSystem.get());
    return m_MemoryFileSystem.get();
}

void FileSystem::MountDataFolderFileSystem(const std::string& dataFolder, const std::string& archivePath)
{
    FileSystemEntry archive(archivePath);
    if (!archive.Exists() || archive.IsDir())
        return;
    if (m_DataArchive != nullptr)
    {
        printf_console("Player data archive is already mounted!\n");
        return;
    }
    std::string error = "no archive file system is available";
    FileSystemHandler* archiveFileSystem =
        s_DataArchiveFactory != nullptr ? s_DataArchiveFactory(dataFolder, archivePath, error) : nullptr;
    if (archiveFileSystem == nullptr)
    {
        printf_console("Failed to install Player data archive: %s!\n", archivePath.c_str());
        return;
    }
    auto chain = std::make_unique<HandlerChain>();
    chain->PushHandler(m_LocalFileSystem.get());
    chain->PushHandler(archiveFileSystem);
    // Locked only at this point because the entry above finds its handler through
    // GetHandlerForPath, which takes the same mutex. Chain and root change under one lock, so a
    // lookup there gets either the old root or the finished chain.
    Mutex::AutoLock lock(m_Mutex);
    m_DataArchive.reset(archiveFileSystem);
    m_DataFolderChain = std::move(chain);
    m_RootHandler = m_DataFolderChain.get();
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    // The handler is null when the entry refused the path as too long; the call then reports
    // false.
    return entry.handler != nullptr && entry.handler->Delete(entry, recursive);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& out, bool recursive, uint32_t flags)
{
    FileSystemEntry entry(path);
    if (entry.handler == nullptr)
        return false;
    return entry.handler->Enumerate(entry.Path(), out, recursive, nullptr, flags);
}

std::string FileSystem::ToAbsolute(const char* path)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            // Mounted handlers are asked only whether the path is already absolute, in which case
            // it comes back unchanged, as "archive:/a" does while the bundle handler is mounted.
            // Anything else is left to the local file system, after the lock is released.
            if (m_MountedHandlers[i]->IsAbsoluteFilePath(path))
                return path;
        }
    }
    return m_LocalFileSystem->ToAbsolute(path);
}

bool FileSystem::IsAbsoluteFilePath(const char* path)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            if (m_MountedHandlers[i]->IsAbsoluteFilePath(path))
                return true;
        }
    }
    return m_LocalFileSystem->IsAbsoluteFilePath(path);
}

std::string FileSystem::CurrentDirectory()
{
    return m_LocalFileSystem->CurrentDirectory();
}

std::string FileSystem::SetCurrentDirectory(const std::string& path)
{
    return m_LocalFileSystem->SetCurrentDirectory(path);
}

std::string FileSystem::GetApplicationFolder()
{
    return m_LocalFileSystem->GetApplicationFolder();
}

std::string FileSystem::LastErrorMessage()
{
    return m_LocalFileSystem->LastErrorMessage();
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    return m_LocalFileSystem->GetAvailableDiskSpace(path, bytes);
}

int FileSystem::GetMemoryMountCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_MemoryMountCount;
}

size_t FileSystem::GetMountedHandlerCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_MountedHandlers.size();
}
