#pragma once
// Test helper: the virtual file system for the life of a test. Starts it when it is not
// running and stops it again afterwards; a file system started by someone else stays.
#include "Runtime/VirtualFileSystem/FileSystem.h"

class ScopedFileSystem
{
public:
    ScopedFileSystem() : m_Started(!FileSystemIsMounted())
    {
        if (m_Started)
            FileSystem::Start();
    }
    ~ScopedFileSystem()
    {
        if (m_Started)
            FileSystem::Shutdown();
    }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    bool m_Started;
};
