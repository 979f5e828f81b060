// Downloaded and cached archives as outside bytes: the reader opens them, reads the stream in
// windows the input chooses and reads every node; the converter is fed the same bytes in pieces. Nothing may crash,
// overrun or allocate from a count alone; a node's bytes must come from inside the stream.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr const char* kFuzzArchivePath = "mem:/fuzz/archive";

struct FuzzConverterTarget : IArchiveStorageConverterListener
{
    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        return converter->InitializeTargetArchive("mem:/fuzz/converted", kCompressionLz4, 131072);
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        return converter->GetDirectoryInfo() != nullptr;
    }
};

void FeedFuzzConverter(const uint8_t* data, size_t size)
{
    FuzzConverterTarget target;
    ArchiveStorageConverter converter(&target, false);
    const size_t piece = size > 0 ? 1 + data[size - 1] % 997 : 1;
    int result = 1;
    for (size_t at = 0; at < size && result >= 0; at += piece)
        result = converter.ProcessData(data + at, std::min(piece, size - at));
    if (result >= 0)
        converter.FinalizeTargetArchive(nullptr);
}

bool WriteFuzzArchive(const uint8_t* data, size_t size)
{
    FileAccessor file;
    uint64_t written = 0;
    return file.Open(kFuzzArchivePath, kFilePermissionWrite) && (size == 0 || file.Write(size, data, &written)) &&
           file.Close();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzArchive(data, size))
        return 0;
    ArchiveStorageReader* reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Initialize(kFuzzArchivePath, 0) == 0)
    {
        const uint64_t streamSize = reader->GetUncompressedSize();
        std::vector<uint8_t> buffer(1 << 16);
        // Windows chosen from the input's own bytes: a cheap, reproducible walk.
        uint32_t state = uint32_t(size) * 2654435761u;
        for (int i = 0; i < 16 && streamSize > 0; ++i)
        {
            state = state * 1664525u + 1013904223u ^ (size ? data[i % size] : 0);
            const uint64_t at = state % (streamSize + 1);
            const uint64_t want = (state >> 7) % buffer.size();
            uint64_t read = 0;
            if (reader->Read(at, want, buffer.data(), &read) && read > want)
                abort();
        }
        for (const ArchiveStorageHeader::Node& node : reader->GetDirectoryInfo().nodes)
        {
            if (node.offset > streamSize || node.size > streamSize - node.offset)
                abort();
            uint64_t done = 0;
            while (done < node.size && done < (4u << 20))
            {
                uint64_t read = 0;
                const uint64_t want = std::min<uint64_t>(buffer.size(), node.size - done);
                if (!reader->Read(node.offset + done, want, buffer.data(), &read) || read == 0)
                    break;
                done += read;
            }
        }
        reader->MakeStorageUnused();
    }
    reader->Release(kMemFile);
    FeedFuzzConverter(data, size);
    return 0;
}
