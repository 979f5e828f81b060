// Downloaded and cached archives as outside bytes: the reader opens them, reads the stream in
// windows the input chooses and reads every node. Nothing may crash, overrun or allocate from a
// count alone; a node's bytes must come from inside the stream. The stream converter's walk over
// the same forms is fuzz_archive_converter.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ArchiveReaderFuzz
{
constexpr const char* kFuzzArchivePath = "mem:/fuzz/archive";

bool WriteFuzzArchive(const uint8_t* data, size_t size)
{
    FileAccessor file;
    uint64_t written = 0;
    return file.Open(kFuzzArchivePath, kFilePermissionWrite) && (size == 0 || file.Write(size, data, &written)) &&
           file.Close();
}
} // namespace ArchiveReaderFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ArchiveReaderFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ArchiveReaderFuzz;
    if (!WriteFuzzArchive(data, size))
        return 0;
    ArchiveStorageReader* reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Initialize(kFuzzArchivePath, 0) == 0)
    {
        const uint64_t streamSize = reader->GetUncompressedSize();
        // Windows chosen from the input's own bytes: a cheap, reproducible walk. A window in a
        // stream block decodes the block from its start, so a few small ones cover the paths
        // without spending each input on decoding.
        static std::vector<uint8_t> buffer(1 << 12);
        uint32_t state = uint32_t(size) * 2654435761u;
        for (int i = 0; i < 4 && streamSize > 0; ++i)
        {
            state = (state * 1664525u + 1013904223u) ^ (size ? data[i % size] : 0);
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
            while (done < node.size && done < (256u << 10))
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
    return 0;
}
