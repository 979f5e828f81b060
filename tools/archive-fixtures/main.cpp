// archive-fixtures OUT_FOLDER [--small]: writes one archive of every form the engine reads, each holding
// the same two files, for inspection with the archive tool and for users' own tests.
#include "tools/archive-fixtures/ArchiveFixtures.h"

#include <cstdio>
#include <string>

namespace
{
bool WriteFixtureFile(const std::string& path, const ArchiveFixtures::Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    const bool small = argc == 3 && std::string(argv[2]) == "--small";
    if (argc != 2 && !small)
    {
        std::fprintf(stderr, "usage: archive-fixtures OUT_FOLDER [--small]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Small archives (a few hundred bytes of files) serve as fuzzing seeds.
    const int scale = small ? 500 : 1;
    std::vector<ArchiveFixtures::FixtureFile> files(2);
    files[0].path = "CAB-fixture";
    for (int i = 0; i < 300000 / scale; ++i)
        files[0].data.push_back(uint8_t("fixture data "[i % 13] + (i / 5000) % 3));
    files[1].path = "CAB-fixture.resS";
    files[1].flags = 0;
    files[1].data.assign(70000 / scale, 0x5A);
    ArchiveStorageHeader::DirectoryInfo directory;
    const ArchiveFixtures::Bytes stream = ArchiveFixtures::ConcatenateFiles(files, directory);
    // A hostile legacy directory: a node count no data could hold, over a stream that packs
    // to a few hundred bytes.
    ArchiveFixtures::Bytes hostileStream(small ? 65536 : 1 << 20, 0);
    hostileStream[0] = hostileStream[1] = hostileStream[2] = hostileStream[3] = 0xFF;
    // An old web form of about a hundred bytes that declares half a gibibyte of data and a
    // node count to fill it; the data holds one node's worth.
    const uint32_t declared = 512u << 20;
    const uint32_t claimed = (declared - 4) / 9;
    const ArchiveFixtures::Bytes shortStream = {
        uint8_t(claimed >> 24), uint8_t(claimed >> 16), uint8_t(claimed >> 8), uint8_t(claimed), 'C', 'A', 'B', 0};
    struct Output
    {
        const char* name;
        ArchiveFixtures::Bytes bytes;
    };
    auto current = [&](CompressionType block, bool streamed, CompressionType blob, bool atEnd, bool web,
                       uint32_t chunkSize = 128 * 1024)
    {
        ArchiveFixtures::CurrentFormOptions options;
        options.blockType = block;
        options.streamed = streamed;
        options.blobType = blob;
        options.blobAtEnd = atEnd;
        options.webCompatible = web;
        options.chunkSize = chunkSize;
        return ArchiveFixtures::BuildCurrentForm(stream, directory, options);
    };
    // A legacy web directory of several entries: nested paths, an empty file, a long name.
    std::vector<ArchiveFixtures::FixtureFile> many = files;
    many.push_back({"level/sharedassets0.assets", ArchiveFixtures::Bytes(40, 0x11)});
    many.push_back({"empty", {}, 0});
    many.push_back({std::string(60, 'n'), ArchiveFixtures::Bytes(3, 0x22), 0});
    const Output outputs[] = {
        {"lz4hc-chunks.orvane3d", current(kCompressionLz4HC, false, kCompressionLz4HC, false, false)},
        {"lzma-chunks.orvane3d", current(kCompressionLzma, false, kCompressionLzma, true, false)},
        {"lzma-stream.orvane3d", current(kCompressionLzma, true, kCompressionNone, false, false)},
        {"web6.orvane3d", current(kCompressionLz4, false, kCompressionLz4, false, true)},
        {"legacy-web.orvane3d", ArchiveFixtures::BuildLegacyWeb(files, 3)},
        {"legacy-raw.orvane3d", ArchiveFixtures::BuildLegacyRaw(files, 3)},
        {"legacy-web-count-beyond-data.orvane3d", ArchiveFixtures::BuildLegacyWebFromStream(hostileStream, 3)},
        {"legacy-web-declared-beyond-data.orvane3d",
         ArchiveFixtures::BuildLegacyWebFromStream(shortStream, 3, declared)},
        {"legacy-archive.orvane3d", ArchiveFixtures::BuildLegacyArchive(files, kCompressionLz4HC, 65536 / scale)},
        // Several blocks of each coding (chunks a small fraction of the files), so the block
        // walk and its seams are in the seeds too.
        {"lz4-many-chunks.orvane3d", current(kCompressionLz4, false, kCompressionLz4, true, false, 131072 / scale)},
        {"lzma-many-chunks.orvane3d", current(kCompressionLzma, false, kCompressionLzma, false, false, 131072 / scale)},
        {"raw-many-chunks.orvane3d", current(kCompressionNone, false, kCompressionNone, false, false, 131072 / scale)},
        {"legacy-web-directory.orvane3d", ArchiveFixtures::BuildLegacyWeb(many, 3)},
        {"legacy-archive-lzma.orvane3d", ArchiveFixtures::BuildLegacyArchive(many, kCompressionLzma, 65536 / scale)},
        {"legacy-archive-lz4.orvane3d", ArchiveFixtures::BuildLegacyArchive(many, kCompressionLz4, 65536 / scale)},
    };
    for (const Output& output : outputs)
    {
        const std::string path = folder + "/" + output.name;
        if (output.bytes.empty() || !WriteFixtureFile(path, output.bytes))
        {
            std::fprintf(stderr, "archive-fixtures: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %zu\n", path.c_str(), output.bytes.size());
    }
    return 0;
}
