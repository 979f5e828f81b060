/*
 * The fixture mounts the memory file system and installs a log handler that fills one shared list,
 * which Logged then searches. WriteBytes puts an archive at a path, OpenArchive makes a reader for
 * it that holds no storage use, and ReadStream takes a use for just one read.
 */
#pragma once
// Test helpers for the archive tests: a memory file system for the test's archives, the
// error log lines the code under test wrote, and a reader opened on a path.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "tools/archive-fixtures/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace ArchiveTestSupport
{
using Bytes = std::vector<uint8_t>;

// A static inside an inline function is one object for the whole program, so the handler and the
// tests see the same list.
inline std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

inline bool RecordArchiveLog(LogType, const char* format, va_list args)
{
    char text[2048];
    // Longer messages are cut to 2047 characters, so Logged cannot find text beyond that.
    vsnprintf(text, sizeof(text), format, args);
    LoggedLines().push_back(text);
    return false;
}

inline bool Logged(const std::string& needle)
{
    for (const std::string& line : LoggedLines())
        if (line.find(needle) != std::string::npos)
            return true;
    return false;
}

inline Bytes PatternBytes(size_t size, uint32_t seed, bool compressible)
{
    Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The text has 15 characters, so the index never reaches the terminator. It moves on every
        // 7 bytes, plus 0 to 3 from the state's top bits: for i = 14 and top bits 3, (2 + 3) % 15
        // = 5 gives 'e'. Noise takes the state's top byte instead.
        bytes[i] = compressible ? uint8_t("orvane archive "[(i / 7 + (state >> 30)) % 15]) : uint8_t(state >> 24);
    }
    return bytes;
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FileAccessor file;
    uint64_t written = 0;
    // Empty input skips Write and leaves written at 0, which still equals the size, so it counts
    // as success.
    return file.Open(path.c_str(), kFilePermissionWrite) &&
           (bytes.empty() || file.Write(bytes.size(), bytes.data(), &written)) && file.Close() &&
           written == bytes.size();
}

inline Bytes ReadBytes(const std::string& path)
{
    FileAccessor file;
    Bytes bytes;
    if (!file.Open(path.c_str(), kFilePermissionRead))
        return bytes;
    bytes.resize(size_t(file.Size()));
    uint64_t read = 0;
    if (!bytes.empty())
        file.Read(bytes.size(), bytes.data(), &read);
    file.Close();
    // Shrinks to what was read; a file that cannot be opened also gives an empty result.
    bytes.resize(size_t(read));
    return bytes;
}

struct ReaderDeleter
{
    // Matches NewReader, which allocates under the same kMemFile label; a plain delete would
    // bypass Release.
    void operator()(ArchiveStorageReader* reader) const { reader->Release(kMemFile); }
};
using ReaderPtr = std::unique_ptr<ArchiveStorageReader, ReaderDeleter>;

inline ReaderPtr NewReader()
{
    return ReaderPtr(ORVANE_NEW(ArchiveStorageReader, kMemFile)());
}

// Opens path and gives the result code; on success the caller's storage use is dropped.
inline int OpenArchive(ReaderPtr& reader, const std::string& path, uint64_t offset = 0)
{
    reader = NewReader();
    const int code = reader->Initialize(path, offset);
    if (code == 0)
        reader->MakeStorageUnused();
    return code;
}

inline Bytes ReadStream(ArchiveStorageReader& reader, uint64_t position, uint64_t size)
{
    Bytes out(static_cast<size_t>(size));
    uint64_t read = 0;
    if (!reader.MakeStorageUsed())
        return {};
    const bool ok = reader.Read(position, size, out.data(), &read);
    // Dropped before the result is looked at, so a failed read does not leave the storage open.
    reader.MakeStorageUnused();
    if (!ok)
        return {};
    out.resize(size_t(read));
    return out;
}

class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Memory = GetFileSystem().MountMemoryFileSystem();
        // The list outlives a test, so lines of an earlier one would otherwise satisfy Logged.
        LoggedLines().clear();
        SetLogEntryHandler(&RecordArchiveLog);
    }
    void TearDown() override { SetLogEntryHandler(nullptr); }

    ScopedFileSystem m_FileSystem;
    MemoryFileSystem* m_Memory = nullptr;
};
} // namespace ArchiveTestSupport
