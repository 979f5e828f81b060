// archive dump FILE [--json]
//   The header, the blocks and every node (path, flags, offset, size, CRC-32 of its bytes) as
//   the engine's reader sees them, with the reader's result code. Exits 1 when the reader
//   refuses the file.
// archive create OUT [NAME=]FILE... [--lz4|--none] [--chunk-size N]
//   Writes the current form with the engine's creator: the files back to back, one node each
//   (named NAME, else the file's name), LZ4 chunks by default.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, because in a signed char a byte from 0x80 up would be negative, pass the control
    // byte test below and be escaped.
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c < 0x20)
        {
            // Holds the six characters of one escape and the terminator.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Feeds the node's bytes to the CRC through a 64 KiB buffer: a node of 150000 bytes is asked for
// as 65536, 65536 and 18928. When a read fails, complete becomes false and the returned CRC covers
// just the bytes before it. An empty node needs no read and counts as complete.
uint32_t NodeCrc(ArchiveStorageReader& reader, const ArchiveStorageHeader::Node& node, bool& complete)
{
    std::vector<uint8_t> buffer(1 << 16);
    uint32_t crc = CRCBegin();
    uint64_t done = 0;
    complete = true;
    while (done < node.size)
    {
        uint64_t read = 0;
        const uint64_t want = std::min<uint64_t>(buffer.size(), node.size - done);
        // A short read is fine, since done grows by what came back, but one that returns nothing
        // has to end the loop, which would otherwise never advance.
        if (!reader.Read(node.offset + done, want, buffer.data(), &read) || read == 0)
        {
            complete = false;
            break;
        }
        crc = CRCFeed(crc, buffer.data(), size_t(read));
        done += read;
    }
    return CRCDone(crc);
}

// Returns the exit code: 1 when the reader refuses the file, when its directory is missing or
// refused, or when a node cannot be read in full. Past Initialize the listing is still printed in
// those cases, so a damaged archive can be inspected.
int Dump(const char* path, bool json)
{
    ArchiveStorageReader* reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    const int code = reader->Initialize(path, 0);
    if (code != 0)
    {
        // The JSON form is a complete object here too, with the result code as its one member.
        if (json)
            std::printf("{\"result\": %d}\n", code);
        else
            std::printf("result %d\n", code);
        reader->Release(kMemFile);
        return 1;
    }
    const ArchiveStorageHeader::Header& h = reader->GetHeader();
    const auto& blocks = reader->GetBlocksInfo().blocks;
    // Legacy streams carry their directory in the data: reading the stream collects it.
    if (!reader->IsDirectoryLoaded() && reader->GetUncompressedSize() > 0)
    {
        std::vector<uint8_t> buffer(1 << 16);
        // The bytes read are dropped; the reads matter for what the reader collects on the way.
        // The loop stops once the directory is loaded, so the data behind it is not read here, and
        // a failed or empty read leaves the verdict to the test below.
        for (uint64_t at = 0; at < reader->GetUncompressedSize() && !reader->IsDirectoryLoaded();)
        {
            uint64_t read = 0;
            if (!reader->Read(at, buffer.size(), buffer.data(), &read) || read == 0)
                break;
            at += read;
        }
    }
    // A directory the data refuses, or ends before, is a refused file.
    int status = 0;
    if (!reader->IsDirectoryLoaded() || reader->IsDirectoryRefused())
    {
        // Goes to stderr, so the JSON on stdout stays parsable.
        std::fprintf(stderr, "archive: the directory in the data of %s is %s\n", path,
                     reader->IsDirectoryLoaded() ? "invalid" : "cut short");
        status = 1;
    }
    if (json)
    {
        std::printf("{\"result\": 0, \"signature\": %s, \"version\": %u, \"versionString1\": %s, "
                    "\"versionString2\": %s, \"size\": %llu, \"compressedBlocksInfoSize\": %u, "
                    "\"uncompressedBlocksInfoSize\": %u, \"flags\": %u, \"dataStart\": %llu,\n \"blocks\": [",
                    JsonText(h.signature).c_str(), h.version, JsonText(h.versionString1).c_str(),
                    JsonText(h.versionString2).c_str(), (unsigned long long)h.size, h.compressedBlocksInfoSize,
                    h.uncompressedBlocksInfoSize, h.flags, (unsigned long long)reader->GetDataStart());
        for (size_t i = 0; i < blocks.size(); ++i)
            std::printf("%s\n  {\"uncompressedSize\": %u, \"compressedSize\": %u, \"flags\": %u}", i ? "," : "",
                        blocks[i].uncompressedSize, blocks[i].compressedSize, blocks[i].flags);
        std::printf("],\n \"nodes\": [");
    }
    else
    {
        std::printf("result 0\nsignature %s\nversion %u\nversion strings \"%s\" \"%s\"\nsize %llu\n"
                    "blocks info %u stored, %u uncompressed\nflags 0x%x\ndata start %llu\nblocks %zu\n",
                    h.signature.c_str(), h.version, h.versionString1.c_str(), h.versionString2.c_str(),
                    (unsigned long long)h.size, h.compressedBlocksInfoSize, h.uncompressedBlocksInfoSize, h.flags,
                    (unsigned long long)reader->GetDataStart(), blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            std::printf("  block %zu: uncompressed %u, compressed %u, flags 0x%x\n", i, blocks[i].uncompressedSize,
                        blocks[i].compressedSize, blocks[i].flags);
        std::printf("nodes %zu\n", reader->GetDirectoryInfo().nodes.size());
    }
    bool first = true;
    // The nodes are fetched after the reads above, because a legacy directory is collected by
    // them.
    for (const ArchiveStorageHeader::Node& node : reader->GetDirectoryInfo().nodes)
    {
        bool complete = false;
        const uint32_t crc = NodeCrc(*reader, node, complete);
        // An unreadable node sets the exit code but does not keep the nodes after it from being
        // listed.
        if (!complete)
            status = 1;
        if (json)
            std::printf("%s\n  {\"path\": %s, \"flags\": %u, \"offset\": %llu, \"size\": %llu, \"crc32\": %u, "
                        "\"complete\": %s}",
                        first ? "" : ",", JsonText(node.path).c_str(), node.flags, (unsigned long long)node.offset,
                        (unsigned long long)node.size, crc, complete ? "true" : "false");
        else
            std::printf("  %s flags 0x%x offset %llu size %llu crc32 %08x%s\n", node.path.c_str(), node.flags,
                        (unsigned long long)node.offset, (unsigned long long)node.size, crc,
                        complete ? "" : " (incomplete)");
        first = false;
    }
    if (json)
        std::printf("]}\n");
    reader->MakeStorageUnused();
    reader->Release(kMemFile);
    return status;
}

// Fails when the file cannot be opened or yields fewer bytes than its size; out is then not to be
// used.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionRead))
        return false;
    out.resize(size_t(file.Size()));
    uint64_t read = 0;
    // An empty file succeeds without a read.
    const bool ok = out.empty() || (file.Read(out.size(), out.data(), &read) && read == out.size());
    file.Close();
    return ok;
}

// Relies on main having checked that argv[2] exists. Options may stand anywhere among the inputs
// and hold for the whole archive; when one is repeated, the last wins.
int Create(int argc, char** argv)
{
    const char* out = argv[2];
    CompressionType type = kCompressionLz4;
    uint32_t chunkSize = 131072;
    std::vector<std::pair<std::string, std::string>> inputs;
    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--lz4")
            type = kCompressionLz4;
        else if (argument == "--none")
            type = kCompressionNone;
        else if (argument == "--chunk-size" && i + 1 < argc)
            chunkSize = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else
        {
            // The first equals sign splits the argument: "CAB-1=build/a.bin" stores build/a.bin as
            // CAB-1, while plain "build/a.bin" is stored as a.bin. A path that itself contains an
            // equals sign therefore needs a NAME= in front, as later signs stay in the path.
            const size_t equals = argument.find('=');
            const std::string file = equals == std::string::npos ? argument : argument.substr(equals + 1);
            const size_t slash = file.rfind('/');
            const std::string name = equals == std::string::npos
                                         ? (slash == std::string::npos ? file : file.substr(slash + 1))
                                         : argument.substr(0, equals);
            inputs.emplace_back(name, file);
        }
    }
    // Also catches a chunk size that is not a number, for which strtoul gives 0.
    if (chunkSize == 0 || chunkSize > ArchiveStorageHeader::kMaxChunkBlockSize)
    {
        std::fprintf(stderr, "archive: chunk size must be 1 to %u\n", ArchiveStorageHeader::kMaxChunkBlockSize);
        return 2;
    }
    // Written under a temporary name and renamed once complete: a failed run leaves no partial
    // archive at OUT (and an older OUT stays as it was).
    const std::string partial = std::string(out) + ".partial-" + std::to_string(::getpid());
    uint64_t offset = 0;
    uint32_t crc = 0;
    // The lambda gathers the failures into one status and ends the creator's lifetime, so the
    // creator is destroyed before the partial file is renamed or removed below.
    const int status = [&]
    {
        ArchiveStorageCreator creator;
        if (!creator.Initialize(partial, false, false) || !creator.BeginBlock(type, kCompressionLevelNormal, chunkSize))
            return 1;
        for (const auto& [name, file] : inputs)
        {
            std::vector<uint8_t> bytes;
            if (!ReadWholeFile(file, bytes))
            {
                std::fprintf(stderr, "archive: cannot read %s\n", file.c_str());
                return 1;
            }
            // An empty input appends no data but still gets its node. Inputs of 100, 0 and 50
            // bytes become nodes at offsets 0, 100 and 100, and offset ends at 150.
            if ((!bytes.empty() && !creator.AppendData(bytes.data(), bytes.size())) ||
                !creator.AppendRawNode(name, ArchiveStorageHeader::kNodeDefault, offset, bytes.size()))
                return 1;
            offset += bytes.size();
        }
        return creator.Finalize(&crc) ? 0 : 1;
    }();
    // The rename is tried only after a successful run. The partial file lies beside OUT, so the
    // rename stays within one folder and replaces an older OUT in one step.
    if (status != 0 || std::rename(partial.c_str(), out) != 0)
    {
        std::remove(partial.c_str());
        // Status 0 means that the archive was complete and the rename failed, which nothing has
        // reported yet.
        if (status == 0)
            std::fprintf(stderr, "archive: cannot write %s\n", out);
        return 1;
    }
    // The byte count is the sum of the inputs before compression, not the size of the archive
    // file.
    std::printf("%s: %zu nodes, %llu bytes, crc32 %08x\n", out, inputs.size(), (unsigned long long)offset, crc);
    return 0;
}
} // namespace

// Exits with 0 on success, 1 when a command fails and 2 for bad usage. The commands return their
// status instead of exiting, so that Shutdown runs after them.
int main(int argc, char** argv)
{
    FileSystem::Start();
    int status = 2;
    // The --json option is recognised only directly after FILE.
    if (argc >= 3 && std::strcmp(argv[1], "dump") == 0)
        status = Dump(argv[2], argc >= 4 && std::strcmp(argv[3], "--json") == 0);
    else if (argc >= 3 && std::strcmp(argv[1], "create") == 0)
        status = Create(argc, argv);
    else
        std::fprintf(stderr, "usage: archive dump FILE [--json]\n"
                             "       archive create OUT [NAME=]FILE... [--lz4|--none] [--chunk-size N]\n");
    FileSystem::Shutdown();
    return status;
}
