// Outside text as paths (downloaded bundle names, cache keys, archive node paths all end up
// as entry paths) and outside numbers as positions and sizes of in-memory files. Drives the
// entry, the memory file system and the memory file data with them: nothing may read or
// write out of bounds, an overlong path must be refused rather than cut, and what is
// written must read back.
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace VfsPathsFuzz
{
// A cursor over the fuzz input that cannot fail. Byte yields 0 once the input is used up, and
// Number, built on it, then yields 0 too, so an operation cut short still runs, with zeros for its
// arguments.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // The limit is exclusive, and three bytes are used up even when it is 0. They are joined high
    // byte first: 01 00 05 gives 65541, which under a limit of 4096 becomes 5. No result exceeds
    // 0xFFFFFF, however large the limit.
    uint32_t Number(uint32_t limit)
    {
        uint32_t value = Byte();
        value = value << 8 | Byte();
        value = value << 8 | Byte();
        return limit == 0 ? 0 : value % limit;
    }
    std::string Text()
    {
        size_t length = Byte();
        // The long form gives 1000 to 1999 characters, which a single length byte could not reach.
        if (length == 255) // a long path: the rest of the input, repeated
            length = 1000 + Number(1000);
        std::string text;
        // Indexes wrap round to the start of the input, so a text can be longer than what is left.
        // The size test keeps the modulo from dividing by zero.
        for (size_t i = 0; i < length && size > 0; ++i)
            text += static_cast<char>(data[(at + i) % size]);
        // Only bytes that were really left are used up, so the cursor stops at size. With size 10,
        // at 8 and length 5, the text takes bytes 8, 9, 0, 1 and 2, and the cursor moves by 2.
        at += std::min(length, size - std::min(at, size));
        return text;
    }
};

// Set once in LLVMFuzzerInitialize, before any input runs, and shared by all inputs after that.
MemoryFileSystem* s_Memory = nullptr;

void CheckEntry(const std::string& path)
{
    FileSystemEntry entry(path);
    const size_t length = strlen(entry.Path());
    if (path.size() > kMaxPathLength && (length != 0 || entry.handler != nullptr))
        abort(); // an overlong path must be refused, never cut
    if (length > kMaxPathLength)
        abort();
    // The name must point into the entry's own path buffer. Pointing at its terminator is allowed:
    // that is an empty name.
    const char* name = entry.Filename();
    if (name < entry.Path() || name > entry.Path() + length)
        abort();
    // Keys must come out with no ASCII capitals, whatever the case of the path.
    const std::string key = s_Memory->KeyOfPath(entry.Path());
    for (char c : key)
        if (c >= 'A' && c <= 'Z')
            abort();
    FileEntryInfo info = {};
    IsFilteredByEnumerationFlags(info, name, 0xFF);
    std::string parent;
    // A refused path leaves the entry without a handler, so there is none to ask for a parent.
    if (entry.handler != nullptr)
        entry.handler->Parent(entry, parent);
}

// Works on either kind of file data that cases 6 and 7 pass in. A short write is accepted, but the
// bytes reported as written must come back unchanged from the same position.
void WriteAndReadBack(MemoryFileData& data, Input& input)
{
    const uint64_t position = input.Number(1 << 16);
    std::vector<uint8_t> bytes(input.Number(4096));
    for (uint8_t& byte : bytes)
        byte = input.Byte();
    const uint64_t written = data.Write(position, bytes.size(), bytes.data());
    if (written > bytes.size())
        abort();
    // Asks for 16 bytes more than were written, so the read also runs towards or past the end of
    // the data.
    std::vector<uint8_t> back(bytes.size() + 16, 0xEE);
    const uint64_t read = data.Read(position, back.size(), back.data());
    // Reading more than was written is fine, as the data may already have been longer. The test
    // for zero keeps memcmp away from the null pointer an empty vector may return.
    if (read > back.size() || read < written || (written != 0 && memcmp(back.data(), bytes.data(), written) != 0))
        abort();
    if (input.Byte() & 1)
        data.SetLength(input.Number(1 << 17));
}
} // namespace VfsPathsFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace VfsPathsFuzz;
    // Refused paths are logged; the fuzzer has no use for the text.
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    // The file system has to be started before GetFileSystem is asked to mount anything on it.
    FileSystem::Start();
    s_Memory = GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VfsPathsFuzz;
    Input input{data, size};
    int operations = 0;
    // The cap of 64 bounds the time one input can take, however long it is.
    while (!input.Empty() && operations++ < 64)
    {
        switch (input.Byte() % 9)
        {
        case 0:
            CheckEntry(input.Text());
            break;
        case 1:
        {
            FileAccessor file;
            const std::string path = "mem:/" + input.Text();
            if (file.Open(path.c_str(), static_cast<FilePermission>(input.Byte() % 5)))
            {
                std::vector<uint8_t> bytes(input.Number(2048), input.Byte());
                uint64_t count = 0;
                file.Write(input.Number(1 << 16), bytes.size(), bytes.data(), &count);
                file.Read(input.Number(1 << 16), bytes.size(), bytes.data(), &count);
                // Number never exceeds 0xFFFFFF, so the cast to a signed offset cannot turn
                // negative.
                file.Seek(static_cast<int32_t>(input.Number(UINT32_MAX)), static_cast<FileOrigin>(input.Byte() % 4));
                file.Close();
            }
            break;
        }
        case 2:
        {
            FileSystemEntry entry("mem:/" + input.Text());
            (input.Byte() & 1) ? entry.CreateAsDir() : entry.CreateAsFile();
            break;
        }
        case 3:
        {
            FileSystemEntry entry("mem:/" + input.Text());
            entry.Delete(input.Byte() & 1);
            break;
        }
        case 4:
        {
            FileEntryInfoList list;
            GetFileSystem().Enumerate(("mem:/" + input.Text()).c_str(), list, input.Byte() & 1, input.Byte());
            break;
        }
        case 5:
        {
            FileSystemEntry from("mem:/" + input.Text());
            FileSystemEntry to("mem:/" + input.Text());
            // Neither path is checked first: the source may not exist, and both texts may name the
            // same entry.
            s_Memory->AtomicMove(from, to);
            break;
        }
        case 6:
        {
            auto* blocks = ORVANE_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 16 + input.Number(300));
            WriteAndReadBack(*blocks, input);
            blocks->Release(kMemFile);
            break;
        }
        case 7:
        {
            std::vector<uint8_t> borrowed(input.Number(512));
            // The data works on the memory of borrowed, which outlives it: Release comes before
            // the end of this scope.
            auto* single = ORVANE_NEW(SingleBlockMemoryFileData, kMemFile)(
                kMemFile, borrowed.empty() ? nullptr : borrowed.data(), borrowed.size(), false);
            WriteAndReadBack(*single, input);
            single->Release(kMemFile);
            break;
        }
        case 8:
        {
            auto* ring = ORVANE_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, 16 + input.Number(256));
            std::vector<uint8_t> bytes(input.Number(2048), 0x42);
            // The ring gets a size of 16 to 271 while up to 2047 bytes are offered, so many writes
            // cannot fit whole. Only the returned counts are checked here, not the contents.
            const uint64_t written = ring->Write(0, bytes.size(), bytes.data());
            ring->ConsumeReadBytes(input.Number(4096));
            std::vector<uint8_t> back(bytes.size());
            if (ring->Read(input.Number(4096), back.size(), back.data()) > back.size() || written > bytes.size())
                abort();
            ring->Release(kMemFile);
            break;
        }
        }
    }
    // Each input starts from an empty memory file system.
    FileEntryInfoList list;
    // The list is complete before the first deletion, so deleting entries does not disturb the
    // loop over them.
    s_Memory->Enumerate("mem:/", list, false, nullptr, 0);
    for (const FileEntryInfo& record : list)
    {
        FileSystemEntry entry(record.path);
        entry.Delete(true);
    }
    return 0;
}
