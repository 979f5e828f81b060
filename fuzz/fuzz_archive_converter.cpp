// Downloaded archives as they arrive: the stream converter is fed the bytes in pieces the input
// chooses and writes the archive again with LZ4 blocks. Nothing may crash, overrun or allocate
// from a count alone. The reader's own walk over the same forms is fuzz_archive_reader.
// Input: the archive bytes; the last byte also picks the piece size.
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ArchiveConverterFuzz
{
// Small target blocks: inputs are small, and a large block is cleared for every input.
constexpr uint32_t kFuzzTargetBlockSize = 4096;

struct FuzzConverterTarget : IArchiveStorageConverterListener
{
    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        return converter->InitializeTargetArchive("mem:/fuzz/converted", kCompressionLz4, kFuzzTargetBlockSize);
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        return converter->GetDirectoryInfo() != nullptr;
    }
};
} // namespace ArchiveConverterFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ArchiveConverterFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ArchiveConverterFuzz;
    FuzzConverterTarget target;
    ArchiveStorageConverter converter(&target, false);
    // At most two pieces: the converter tries the header and directory again after each one,
    // and tiny pieces would spend the run on that.
    const size_t piece = size > 0 ? std::max<size_t>(1 + data[size - 1] % 997, (size + 1) / 2) : 1;
    int result = 1;
    for (size_t at = 0; at < size && result >= 0; at += piece)
        result = converter.ProcessData(data + at, std::min(piece, size - at));
    if (result >= 0)
        converter.FinalizeTargetArchive(nullptr);
    return 0;
}
