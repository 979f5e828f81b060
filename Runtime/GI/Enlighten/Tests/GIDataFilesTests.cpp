// The GI data files: names, the asset-bundle fall-back folder, the page-cached stream's read and
// write paths, the readers' refusals, and what the data manager keeps, publishes and purges.
#include "Platform/GI/GeoBase.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/OrvaneGeoStream.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/gi-precompute/GIPrecompute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace GIDataFilesTests
{
// Writes GI files with the gitool kit into a temporary folder, then reads them back through the
// path helpers, OrvaneGeoStream, ReadHashedData and RadiosityDataManager, checking results, kept
// pointers and logged messages. The writing and reading sides meet at a folder and a hash: the kit
// writes under a spec's radiosityHash, and the readers are asked for that same hash. The manager
// tests follow one order: input workspace, visibility, radiosity, then AppendPending, which moves
// pending hashes to the published list. Tests share no state beyond the fixture class, since gtest
// builds a new fixture for each one.
const char* const kHashText = "0f3a00112233445566778899aabbccdd";

class GIDataFilesTest : public ::testing::Test
{
protected:
    std::string Folder() const { return m_Temp.Path() + "/GI/Level"; }
    // Derives both hashes from the id alone, so a test can call System again with the same id to
    // find an entry instead of keeping the spec. For id 7 the input hash is Hash128(7, 1) and the
    // radiosity hash Hash128(7, 2); the second word keeps the two apart.
    gitool::SystemSpec System(uint64_t id) const
    {
        gitool::SystemSpec spec;
        spec.inputSystemHash = Hash128(id, 1);
        spec.radiosityHash = Hash128(id, 2);
        return spec;
    }
    // The assertion sits in a helper, so a failed write marks the test as failed but returns only
    // from this function; the calling test runs on.
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    }

    // Members are destroyed in reverse order, so the temporary folder goes first, while this file
    // system object still exists.
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Temp;
};

TEST_F(GIDataFilesTest, NamesAreTheHashTextUnderItsFirstTwoDigitsWithTheKindAndSolverSuffix)
{
    const Hash128 hash = StringToHash128(kHashText);
    // The two digits of the folder are repeated in the file name: the hash text is kept whole,
    // giving "0f/0f3a…ccdd.vis".
    EXPECT_EQ(GetRelativeHashFilePath(hash, "vis"), std::string("0f/") + kHashText + ".vis");
    EXPECT_EQ(GetRelativeHashFilePath(hash, GetHashedDataTag<Enlighten::InputWorkspace>(-1)),
              std::string("0f/") + kHashText + ".iws.neo");
    // Solver -1 gives the same suffix as solver 5, and numbers without a suffix of their own, such
    // as 4 or -2, give "nil" rather than an empty or null string.
    const struct
    {
        int solver;
        const char* suffix;
    } table[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "ps3"},
                 {4, "nil"},  {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const auto& row : table)
        EXPECT_STREQ(GetCurrentPlatformExtension(row.solver), row.suffix) << row.solver;
    EXPECT_EQ(GetHashedDataTag<Enlighten::RadSystemCore>(-1), "rsc.neo");
    EXPECT_EQ(GetHashedDataTag<Enlighten::RadProbeSetCore>(-1), "rpc.neo");
    // Chart masks and probe positions carry no solver suffix even though a solver is passed, so
    // one file serves whichever solver is chosen.
    EXPECT_EQ(GetHashedDataTag<ChartMask>(-1), "ecm");
    EXPECT_EQ(GetHashedDataTag<ProbeSetPositions>(-1), "pos");
}

TEST_F(GIDataFilesTest, ABundleFolderFallsBackToItsLightmapsFolderAndNoOtherFolderDoes)
{
    MemoryFileSystem archive("archive:/");
    // The handler is mounted by pointer to a local, so it has to be unmounted before this test's
    // scope ends.
    GetFileSystem().MountHandler(&archive);
    const std::string relative = "0f/x.vis";
    // The directories are made one level at a time, parent first.
    ASSERT_TRUE(CreateDirectory("archive:/A"));
    ASSERT_TRUE(CreateDirectory("archive:/A/Lightmaps"));
    ASSERT_TRUE(CreateDirectory("archive:/A/Lightmaps/0f"));
    const std::vector<uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), "archive:/A/Lightmaps/0f/x.vis"));
    {
        CapturedLog log;
        FileAccessor accessor;
        // Neither B nor C exists. Dropping those last two folders leaves archive:/A, and adding
        // Lightmaps and the relative path gives archive:/A/Lightmaps/0f/x.vis, the file written
        // above. The log must stay empty although the silent flag is false, because the open
        // succeeds in the end.
        EXPECT_TRUE(OpenFileForReading(accessor, "archive:/A/B/C", relative, false));
        EXPECT_EQ(log.Entries(), 0u);
    }
    // The same layout on disk: no second attempt.
    std::filesystem::create_directories(m_Temp.Path() + "/A/Lightmaps/0f");
    WriteFile(m_Temp.Path() + "/A/Lightmaps/0f/x.vis", bytes);
    {
        CapturedLog log;
        FileAccessor accessor;
        EXPECT_FALSE(OpenFileForReading(accessor, m_Temp.Path() + "/A/B/C", relative, false));
        EXPECT_TRUE(log.Contains("Failed opening GI file: '0f/x.vis'."));
        // Cleared so that the count below covers the silent call alone.
        log.Clear();
        EXPECT_FALSE(OpenFileForReading(accessor, m_Temp.Path() + "/A/B/C", relative, true));
        EXPECT_EQ(log.Entries(), 0u) << "silent";
    }
    GetFileSystem().UnmountHandler(&archive);
}

TEST_F(GIDataFilesTest, ReadsUseThePageWhenTheyFitItAndGoDirectOtherwise)
{
    std::vector<uint8_t> bytes(5000);
    // The values wrap at 256, so byte i holds i mod 256: the read at 4094 should return 254, 255,
    // 0, 1. A read from a wrong offset shows up unless it is off by a multiple of 256.
    std::iota(bytes.begin(), bytes.end(), 0);
    const std::string path = m_Temp.Path() + "/pages.bin";
    WriteFile(path, bytes);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), kFilePermissionRead));
    struct Case
    {
        const char* name;
        uint64_t position;
        size_t size;
        size_t expected; // elements read (elements of one byte)
        // The expected page also steers the set-up: a case with cacheStart 4096 that doesn't
        // itself read at 4096 gets that page loaded beforehand.
        uint64_t cacheStart, cacheValid;
        bool ok;
    };
    // With pages of 4096 bytes, the 5000-byte file has a second page of 5000 - 4096 = 904 bytes. A
    // read at 4990 of 10 ends exactly at 5000 and is served whole. One at 4992 of 16 would end at
    // 5008, so it yields 8 bytes and clears ok. Direct reads leave a page that is already cached
    // as it was.
    const Case cases[] = {
        {"at 4094 the read crosses the page: direct, no page", 4094, 4, 4, 0, 0, true},
        {"at 4096 the page is loaded, short at the end of the file", 4096, 4, 4, 4096, 904, true},
        {"inside the short last page", 4990, 10, 10, 4096, 904, true},
        {"past the short last page: direct and short", 4992, 16, 8, 4096, 904, false},
        {"a read larger than a page: direct", 0, 4097, 4097, 4096, 904, true},
    };
    for (const Case& c : cases)
    {
        // A new stream for each case starts with an empty cache and ok set, though the accessor
        // underneath is shared.
        OrvaneGeoStream stream(accessor);
        if (c.cacheStart == 4096 && c.position != 4096)
        {
            uint8_t warm[4];
            stream.SetPosition(4096);
            stream.Read(warm, 1, 4);
        }
        stream.SetPosition(c.position);
        std::vector<uint8_t> out(c.size, 0xEE);
        EXPECT_EQ(stream.Read(out.data(), 1, c.size), c.expected) << c.name;
        EXPECT_EQ(stream.GetCacheStart(), c.cacheStart) << c.name;
        EXPECT_EQ(stream.GetCacheValid(), c.cacheValid) << c.name;
        EXPECT_EQ(stream.IsOk(), c.ok) << c.name;
        EXPECT_FALSE(stream.IsEof()) << "never set";
        for (size_t i = 0; i < c.expected; ++i)
            ASSERT_EQ(out[i], bytes[c.position + i]) << c.name << " byte " << i;
        // A full read moves the position by the size asked for; a short one leaves it where it
        // was, so the fourth case stays at 4992 despite the 8 bytes delivered.
        EXPECT_EQ(stream.GetPosition(), c.ok ? c.position + c.size : c.position) << c.name;
    }
    // Reading 4-byte elements: a short direct read reports whole elements only.
    OrvaneGeoStream stream(accessor);
    stream.SetPosition(4990);
    uint32_t words[4];
    // Ten bytes are left after 4990 and sixteen are wanted; 10 / 4 gives two whole elements, and
    // the two odd bytes are not counted.
    EXPECT_EQ(stream.Read(words, 4, 4), 2u);
}

TEST_F(GIDataFilesTest, AFailingAccessorEmptiesTheCacheAndClearsOk)
{
    const std::string path = m_Temp.Path() + "/write-only.bin";
    FileAccessor accessor;
    // Opened for writing only, so the read below fails in the accessor itself and not because the
    // file has ended.
    ASSERT_TRUE(accessor.Open(path.c_str(), kFilePermissionWrite));
    OrvaneGeoStream stream(accessor);
    uint8_t out[8];
    EXPECT_EQ(stream.Read(out, 1, 8), 0u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetCacheValid(), 0u);
}

TEST_F(GIDataFilesTest, WritesCollectInThePageUntilFlushedAndLargeOrDistantWritesGoThrough)
{
    const std::string path = m_Temp.Path() + "/written.bin";
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), kFilePermissionReadWrite));
    std::vector<uint8_t> expected;
    {
        OrvaneGeoStream stream(accessor);
        const std::vector<uint8_t> small(100, 7);
        // Forty writes of 100 bytes make 4000, still under the 4096 of a page, so they stay in one
        // cached page.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(stream.Write(small.data(), 1, small.size()), small.size());
        expected.insert(expected.end(), 4000, 7);
        EXPECT_EQ(stream.GetCacheValid(), 4000u);
        // Crossing the page's end: the page is written and a new page starts here.
        const std::vector<uint8_t> crossing(200, 8);
        ASSERT_EQ(stream.Write(crossing.data(), 1, crossing.size()), crossing.size());
        expected.insert(expected.end(), 200, 8);
        // 4000 + 200 passes 4096, so the new page begins at the write position, 4000, and not at a
        // multiple of 4096.
        EXPECT_EQ(stream.GetCacheStart(), 4000u);
        EXPECT_EQ(stream.GetCacheValid(), 200u);
        // Larger than a page: written directly after the cached page was flushed.
        const std::vector<uint8_t> large(5000, 9);
        ASSERT_EQ(stream.Write(large.data(), 1, large.size()), large.size());
        expected.insert(expected.end(), 5000, 9);
        // The flushed page ended at 4200 and the direct write runs from there to 9200; the cache
        // start stays at 4200 with nothing valid in it.
        EXPECT_EQ(stream.GetCacheStart(), 4200u);
        EXPECT_EQ(stream.GetCacheValid(), 0u) << "the direct write leaves the page empty";
        // Back to the start: the page moves there; the byte replaces one already written.
        stream.SetPosition(10);
        const uint8_t one = 1;
        ASSERT_EQ(stream.Write(&one, 1, 1), 1u);
        expected[10] = 1;
        EXPECT_TRUE(stream.FlushWriteCache());
        EXPECT_EQ(stream.GetCacheValid(), 0u);
        EXPECT_TRUE(stream.FlushWriteCache()) << "nothing to write";
        // Not flushed: lost with the stream, as a writer that forgets FlushWriteCache would see.
        stream.SetPosition(expected.size());
        ASSERT_EQ(stream.Write(&one, 1, 1), 1u);
    }
    // Closed before the file is read back by path.
    accessor.Close();
    // Sized from the file on disk rather than from expected, so a lost or extra byte at the end
    // fails the comparison.
    std::vector<uint8_t> read(static_cast<size_t>(GetFileLength(path)));
    ASSERT_TRUE(ReadFromFile(path, read.data(), 0, read.size()));
    EXPECT_EQ(read, expected);
}

TEST_F(GIDataFilesTest, DamagedFilesAreRefusedWithTheReadErrorAndSilentReadsReturnTrueWithNull)
{
    const gitool::SystemSpec spec = System(5);
    struct Case
    {
        const char* name;
        gitool::Corruption corruption;
        // Each kind of damage reaches one of the four files; the other three must still load,
        // which shows that the readers don't depend on each other.
        bool iws, vis, rsc, ecm; // what still loads
    };
    const Case cases[] = {
        {"intact", gitool::Corruption::kNone, true, true, true, true},
        {"bad magic", gitool::Corruption::kMagic, false, true, true, true},
        {"bad version", gitool::Corruption::kVersion, true, true, false, true},
        {"truncated", gitool::Corruption::kTruncate, false, true, true, true},
        {"visibility count past the end", gitool::Corruption::kCount, true, false, true, true},
        {"chart sides past 32 bits", gitool::Corruption::kChart, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        // Each row writes to the same folder and hash, replacing the files the row before it
        // damaged.
        ASSERT_TRUE(gitool::WriteSystemFiles(Folder(), spec, c.corruption));
        CapturedLog log;
        Enlighten::InputWorkspace* iws = nullptr;
        Enlighten::PrecomputedVisibilityData* vis = nullptr;
        Enlighten::RadSystemCore* rsc = nullptr;
        ChartMask* ecm = nullptr;
        EXPECT_EQ(ReadHashedData(&iws, Folder(), spec.radiosityHash, -1, false), c.iws) << c.name;
        EXPECT_EQ(ReadHashedData(&vis, Folder(), spec.radiosityHash, -1, false), c.vis) << c.name;
        EXPECT_EQ(ReadHashedData(&rsc, Folder(), spec.radiosityHash, -1, false), c.rsc) << c.name;
        EXPECT_EQ(ReadHashedData(&ecm, Folder(), spec.radiosityHash, -1, false), c.ecm) << c.name;
        EXPECT_EQ(iws != nullptr, c.iws);
        EXPECT_EQ(vis != nullptr, c.vis);
        EXPECT_EQ(rsc != nullptr, c.rsc);
        EXPECT_EQ(ecm != nullptr, c.ecm);
        // Each file that should fail adds one, so the intact row expects no log entry and each
        // damaged row exactly one.
        const int failures = !c.iws + !c.vis + !c.rsc + !c.ecm;
        EXPECT_EQ(log.Count("Failed reading from: '"), static_cast<size_t>(failures)) << c.name;
        if (rsc != nullptr)
        {
            EXPECT_EQ(rsc->blocks[Enlighten::kRscNotes].data, nullptr) << "never kept";
            EXPECT_EQ(rsc->blocks[Enlighten::kRscTexelNormals].data, nullptr) << "selection 4 only";
            EXPECT_NE(rsc->blocks[Enlighten::kRscClusterNormals].data, nullptr);
        }
        // In a damaged row one of these pointers is null, so the release call is made with null as
        // well.
        ReleaseHashedData(iws);
        ReleaseHashedData(vis);
        ReleaseHashedData(rsc);
        ReleaseHashedData(ecm);
    }
    // Silent: a damaged file reads as true with null; a missing one is still false.
    ASSERT_TRUE(gitool::WriteSystemFiles(Folder(), spec, gitool::Corruption::kMagic));
    CapturedLog log;
    // Starts as a non-null pointer that is not a workspace, so the null check below proves that
    // the reader stored null itself. It must not be used or released before that.
    Enlighten::InputWorkspace* iws = reinterpret_cast<Enlighten::InputWorkspace*>(&log);
    EXPECT_TRUE(ReadHashedData(&iws, Folder(), spec.radiosityHash, -1, true));
    EXPECT_EQ(iws, nullptr);
    EXPECT_FALSE(ReadHashedData(&iws, Folder(), Hash128(99, 99), -1, true));
    EXPECT_EQ(log.Entries(), 0u);
}

TEST_F(GIDataFilesTest, AChartMaskOfWidthZeroLoadsEmptyAndProbePositionsCutShortFail)
{
    Geo::MemoryStream empty;
    // Width 0 with height 7 makes an area of 0: a valid mask that has no data, not a read error.
    const int32_t sides[2] = {0, 7};
    empty.Write(sides, sizeof(int32_t), 2);
    // The write left the position at the end; Load reads from the current position, so the stream
    // is rewound first.
    empty.SetPosition(0);
    ChartMask* mask = ChartMask::Create(0, 0);
    EXPECT_TRUE(mask->Load(empty));
    EXPECT_EQ(mask->data, nullptr);
    mask->Release();

    gitool::ProbeSetSpec probes;
    probes.hash = Hash128(1, 1);
    probes.positions = {Vector4f(1, 2, 3, 1), Vector4f(4, 5, 6, 1)};
    std::vector<uint8_t> bytes = gitool::ProbeSetFileBytes(probes, "pos");
    // Only the full length may load. The cuts run from a single byte missing at the end of the
    // last position down to two bytes, too few for even one 32-bit value.
    for (size_t keep : {bytes.size(), bytes.size() - 1, size_t(4), size_t(2)})
    {
        Geo::MemoryStream in(bytes.data(), keep);
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        EXPECT_EQ(positions->Load(in), keep == bytes.size()) << keep;
        if (keep == bytes.size())
        {
            ASSERT_EQ(positions->GetPositions().size(), 2u);
            EXPECT_EQ(positions->GetPositions()[1].y, 5.0f);
        }
        positions->Release();
    }
}

TEST_F(GIDataFilesTest, TheDataManagerDropsSystemsMissingTexturesAndPublishesOnlyOnAppend)
{
    struct Case
    {
        const char* name;
        // Suffix of the file the kit leaves out; an empty string here goes with the row where the
        // whole set loads.
        const char* skip;
        bool radiosity; // AddRadiosityData's answer
        bool entryKept;
    };
    const Case cases[] = {
        {"whole", "", true, true},
        {"no rgb: the entry goes", "rgb", false, false},
        {"no ecm: the entry goes", "ecm", false, false},
        {"no rsc: kept, never published", "rsc.neo", false, true},
    };
    for (const Case& c : cases)
    {
        RadiosityDataManager manager;
        const gitool::SystemSpec spec = System(7);
        // The folder is emptied because a file left by the row before, such as the rgb of the
        // "whole" row, would stand in for the one skipped here.
        std::filesystem::remove_all(Folder());
        ASSERT_TRUE(gitool::WriteSystemFiles(Folder(), spec, gitool::Corruption::kNone, c.skip));
        CapturedLog log;
        EXPECT_TRUE(manager.AddInputWorkspace(Folder(), spec.radiosityHash));
        EXPECT_TRUE(manager.AddVisibilityData(Folder(), spec.radiosityHash));
        EXPECT_EQ(manager.AddRadiosityData(Folder(), spec.radiosityHash), c.radiosity) << c.name;
        EXPECT_EQ(manager.GetSystemData(spec.radiosityHash) != nullptr, c.entryKept) << c.name;
        EXPECT_EQ(manager.GetPendingSystemHashes().size(), c.radiosity ? 1u : 0u) << c.name;
        // Even a complete system is only pending at this point; its entry can already be found
        // through GetSystemData.
        EXPECT_EQ(manager.GetSystemHashes().size(), 0u) << "published only by AppendPending";
        manager.AppendPending();
        EXPECT_EQ(manager.GetSystemHashes().size(), c.radiosity ? 1u : 0u) << c.name;
        EXPECT_EQ(manager.GetPendingSystemHashes().size(), 0u);
    }
}

TEST_F(GIDataFilesTest, PurgingWithTheSameListKeepsEverythingAndWithNoneRemovesEverything)
{
    RadiosityDataManager manager;
    for (uint64_t id : {1u, 2u, 3u})
    {
        const gitool::SystemSpec spec = System(id);
        ASSERT_TRUE(gitool::WriteSystemFiles(Folder(), spec));
        ASSERT_TRUE(manager.AddInputWorkspace(Folder(), spec.radiosityHash));
        ASSERT_TRUE(manager.AddVisibilityData(Folder(), spec.radiosityHash));
        ASSERT_TRUE(manager.AddRadiosityData(Folder(), spec.radiosityHash));
        ASSERT_TRUE(manager.AddAlbedoData(Folder(), spec.radiosityHash));
    }
    gitool::ProbeSetSpec probes;
    probes.hash = Hash128(40, 40);
    probes.positions = {Vector4f(0, 0, 0, 1)};
    ASSERT_TRUE(gitool::WriteProbeSetFiles(Folder(), probes));
    ASSERT_TRUE(manager.AddProbeSetData(Folder(), probes.hash));
    manager.AppendPending();
    // The entry is found by a hash rebuilt from the id, not by a kept pointer or index.
    SystemCoreData* data = manager.GetSystemData(System(2).radiosityHash);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->AllocateTextureData());
    EXPECT_NE(data->GetAlbedoBuffer(), nullptr);
    int w = 0, h = 0;
    EXPECT_TRUE(data->GetAlbedoSize(w, h));
    EXPECT_EQ(w, 4);

    RadiosityDataManager::HashArray same;
    // The same three hashes in another order than they were added: purging must go by membership
    // and not by position.
    for (uint64_t id : {3u, 1u, 2u})
        same.push_back(System(id).radiosityHash);
    manager.PurgeSystems(same);
    EXPECT_EQ(manager.GetSystemDataCount(), 3u);
    RadiosityDataManager::HashArray one;
    one.push_back(System(2).radiosityHash);
    // The list names what to keep, so the systems with ids 1 and 3 go and only 2 is left.
    manager.PurgeSystems(one);
    EXPECT_EQ(manager.GetSystemDataCount(), 1u);
    EXPECT_NE(manager.GetSystemData(System(2).radiosityHash), nullptr);
    RadiosityDataManager::HashArray none;
    // An empty list keeps nothing; it does not mean "no purge".
    manager.PurgeSystems(none);
    manager.PurgeProbeSets(none);
    EXPECT_EQ(manager.GetSystemDataCount(), 0u);
    EXPECT_EQ(manager.GetProbeSetDataCount(), 0u);
    EXPECT_EQ(manager.GetSystemHashes().size(), 0u);

    // A missing position file drops the probe set's core too.
    ASSERT_TRUE(gitool::WriteProbeSetFiles(Folder() + "2", probes, "pos"));
    CapturedLog log;
    EXPECT_FALSE(manager.AddProbeSetData(Folder() + "2", probes.hash));
    EXPECT_EQ(manager.GetProbeSetData(probes.hash), nullptr);
}

// A piece the kit cannot build stays missing; asking for it again must not free and rebuild the
// buffers already handed out (the texture bytes a caller is filling would go away under it).
TEST_F(GIDataFilesTest, AMissingRuntimeBufferKeepsTheOnesAlreadyHandedOut)
{
    const gitool::SystemSpec spec = System(7);
    ASSERT_TRUE(gitool::WriteSystemFiles(Folder(), spec));
    RadiosityDataManager manager;
    ASSERT_TRUE(manager.AddInputWorkspace(Folder(), spec.radiosityHash));
    ASSERT_TRUE(manager.AddVisibilityData(Folder(), spec.radiosityHash));
    ASSERT_TRUE(manager.AddRadiosityData(Folder(), spec.radiosityHash));
    ASSERT_TRUE(manager.AddAlbedoData(Folder(), spec.radiosityHash));
    manager.AppendPending();
    SystemCoreData* data = manager.GetSystemData(spec.radiosityHash);
    ASSERT_NE(data, nullptr);
    // No AllocateTextureData call comes before this: the getter builds the buffers on first use.
    uint8_t* albedo = data->GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    // A mark in the caller's bytes. Comparing the pointer alone would miss a buffer that was freed
    // and then allocated again at the same address.
    albedo[0] = 0xAB;
    // Stands in for a piece that could not be built. The pointer is set to null after the free so
    // that neither the rebuild below nor the manager's clean-up frees it twice.
    Geo::AlignedFree(data->dynamicMaterialWorkspace);
    data->dynamicMaterialWorkspace = nullptr;

    // This request is the one that could set off a rebuild. It must answer null and leave the
    // albedo buffer, its mark and the emissive buffer in place.
    EXPECT_EQ(data->GetDynamicMaterialWorkspace(), nullptr);
    EXPECT_EQ(data->GetAlbedoTextureData(), albedo);
    EXPECT_EQ(albedo[0], 0xAB);
    EXPECT_NE(data->GetEmissiveBuffer(), nullptr);

    // An explicit rebuild still makes all five again.
    EXPECT_TRUE(data->AllocateTextureData());
    EXPECT_NE(data->GetDynamicMaterialWorkspace(), nullptr);
}

TEST_F(GIDataFilesTest, TextureDataNeedsItsThreeInputs)
{
    // Built without a manager or files, so none of the inputs is present; the allocation and both
    // getters must report that by false or null.
    SystemCoreData data;
    EXPECT_FALSE(data.AllocateTextureData());
    EXPECT_EQ(data.GetAlbedoBuffer(), nullptr);
    int w = 0, h = 0;
    EXPECT_FALSE(data.GetAlbedoSize(w, h));
}
} // namespace GIDataFilesTests
