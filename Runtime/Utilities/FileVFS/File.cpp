/*
 * Pairs a FileAccessor with the FileSystemEntry it was opened from and tracks the position beside
 * them. A successful open leaves both set, and a failed open or a Close clears both, which is what
 * IsValid reports. Reads and writes go through the accessor, but locks go through the entry, so
 * Close has two things to release.
 */
#include "Runtime/Utilities/FileVFS/File.h"

#include "Runtime/Utilities/FileVFS/RetriableOperation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
// Holds references only, so the accessor and the entry must outlive the call to Perform;
// OpenFileSystemEntry keeps both in members.
struct OpenFileOperation
{
    FileAccessor& accessor;
    const FileSystemEntry& entry;
    FilePermission permission;

    bool Run() { return accessor.Open(entry, permission, kFileAutoBehaviorNone); }
};

constexpr int kOpenRetryAttempts = 5;
constexpr double kOpenRetryDelaySeconds = 0.2;
} // namespace

File::File() = default;

File::~File()
{
    Close();
}

bool File::Open(const std::string& path, Permission permission, int behavior)
{
    const FileSystemEntry entry(path);
    return OpenFileSystemEntry(entry, permission, behavior);
}

bool File::OpenFileSystemEntry(const FileSystemEntry& entry, Permission permission, int behavior)
{
    if (m_Accessor != nullptr)
        m_Accessor->Close();
    m_Accessor.reset();
    m_Entry.reset();
    m_Position = 0;

    // The File keeps an entry of its own, so the caller's may go away after the call, and a lock
    // is recorded in this one.
    m_Entry = std::make_unique<FileSystemEntry>(entry);
    m_Accessor = std::make_unique<FileAccessor>();
    OpenFileOperation operation{*m_Accessor, *m_Entry, permission};
    // Five tries have four waits between them, so an open that keeps failing holds the calling
    // thread for about 0.8 seconds.
    const int attempts = (behavior & kRetryOnOpenFail) ? kOpenRetryAttempts : 1;
    const auto prompt =
        (behavior & kSilentReturnOnOpenFail) ? RetriableOperation::kNoPrompt : RetriableOperation::kDefaultPrompt;
    if (RetriableOperation::Perform(operation, attempts, kOpenRetryDelaySeconds, prompt))
        return true;
    Close();
    return false;
}

bool File::Close()
{
    bool result = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        ErrorString((std::string("Closing file ") + (m_Entry != nullptr ? m_Entry->Path() : "")).c_str());
        result = false;
    }
    // A lock taken through the entry holds a stream of its own.
    if (m_Entry != nullptr && m_Entry->handle != nullptr && m_Entry->accessorHandler != nullptr)
        m_Entry->accessorHandler->Close(*m_Entry);
    // Reset only now: the message above needs the entry's path, and the lock's stream is closed
    // through the entry.
    m_Accessor.reset();
    m_Entry.reset();
    return result;
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t got = 0;
    m_Accessor->Read(position, size, buffer, &got);
    // The position follows the request even when nothing is read: reading at 10 in a file of 6
    // bytes returns 0 and leaves the position at 10.
    m_Position = position + got;
    return got;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t got = 0;
    m_Accessor->Read(size, buffer, &got);
    m_Position += got;
    return got;
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return false;
    uint64_t written = 0;
    const bool result = m_Accessor->Write(size, buffer, &written);
    // Counts the bytes that were taken, even when the write falls short: 4 of 6 bytes advance the
    // position by 4 and return false.
    m_Position += written;
    return result && written == size;
}

bool File::Lock(LockMode mode, bool)
{
    return m_Entry != nullptr && m_Entry->Lock(mode, nullptr);
}

uint64_t File::GetFileLength()
{
    // Through the open file, so bytes still buffered in it count.
    if (m_Accessor != nullptr)
        return m_Accessor->Size();
    // With nothing open there is no entry either, and the length is 0.
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::IsValid() const
{
    return m_Entry != nullptr && m_Accessor != nullptr;
}

void File::SetCurrentDirectory(const std::string& path)
{
    if (FileSystemIsMounted())
        GetFileSystem().SetCurrentDirectory(path);
}

std::string File::GetCurrentDirectory()
{
    return FileSystemIsMounted() ? GetFileSystem().CurrentDirectory() : std::string();
}

void File::CleanupClass()
{
    SetCurrentDirectory("");
}
