#pragma once
// FileSystem: the process-wide virtual file system. A path is served by the newest mounted
// handler that claims it, else by the root handler (the local file system, or the chain
// that lays the player data archive over it). Created at run-time initialisation, destroyed
// at run-time clean-up.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstdint>
#include <memory>
#include <string>

class LocalFileSystemHandler;
class MemoryFileSystem;
class HandlerChain;

constexpr const char* kMemoryFileSystemMountPoint = "mem:/";
constexpr const char* kPlayerDataArchiveName = "data.orvane3d";

class FileSystem
{
public:
    // Builds the handler that lays the archive at archivePath over mountPoint (the data
    // folder); null with a reason in error when the archive cannot be mounted. The archive
    // module installs it; without one a data archive cannot be mounted.
    using DataArchiveFactory = FileSystemHandler* (*)(const std::string& mountPoint, const std::string& archivePath,
                                                      std::string& error);

    static void Start();
    static void Shutdown();
    static void StaticInitialize() {}
    static void StaticDestroy() {}
    static void SetDataArchiveFactory(DataArchiveFactory factory);

    FileSystemHandler* GetHandlerForPath(const char* path);

    void MountHandler(FileSystemHandler* handler);
    void UnmountHandler(FileSystemHandler* handler);
    MemoryFileSystem* MountMemoryFileSystem();
    void MountDataFolderFileSystem(const std::string& dataFolder, const std::string& archivePath);

    bool Delete(const char* path, bool recursive);
    bool Enumerate(const char* path, FileEntryInfoList& out, bool recursive, uint32_t flags);

    std::string ToAbsolute(const char* path);
    bool IsAbsoluteFilePath(const char* path);

    std::string CurrentDirectory();
    std::string SetCurrentDirectory(const std::string& path);
    std::string GetApplicationFolder();
    std::string LastErrorMessage();
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes);

    LocalFileSystemHandler& LocalFileSystem() { return *m_LocalFileSystem; }
    FileSystemHandler* GetRootHandler() { return m_RootHandler; }
    FileSystemHandler* GetDataArchive() { return m_DataArchive.get(); }
    int GetMemoryMountCount();
    size_t GetMountedHandlerCount();

    ~FileSystem();

private:
    FileSystem();

    FileSystemHandler* m_RootHandler = nullptr;
    std::unique_ptr<LocalFileSystemHandler> m_LocalFileSystem;
    std::unique_ptr<FileSystemHandler> m_DataArchive;
    std::unique_ptr<MemoryFileSystem> m_MemoryFileSystem;
    dynamic_array<FileSystemHandler*> m_MountedHandlers;
    Mutex m_Mutex;
    int32_t m_MemoryMountCount = 0;
    std::unique_ptr<HandlerChain> m_DataFolderChain;
};

FileSystem& GetFileSystem();
bool FileSystemIsMounted();
