/*
 * Exercises ArchiveFileSystem with small archives whose contents are known byte patterns. The
 * fixture writes one archive to the in-memory file system and mounts it before each of its tests,
 * which then compare lookups, reads, seeks and listings with the source files. Further tests mount
 * a second reader over the first and unmount a reader in the middle of a lookup to check
 * lifetimes. The last test works on the global file system instead, so it shuts that down and
 * restores its running state at the end.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace ArchiveTestSupport;
namespace Fixtures = ArchiveFixtures;

// ConcatenateFiles also fills the directory that BuildCurrentForm needs, so it has to run first.
// With chunks of 4096 bytes, a 10000-byte file cannot fit in fewer than three, so reading it
// crosses chunk boundaries.
Bytes ArchiveFsBuild(const std::vector<Fixtures::FixtureFile>& files)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles(files, directory);
    Fixtures::CurrentFormOptions options;
    options.chunkSize = 4096;
    return Fixtures::BuildCurrentForm(stream, directory, options);
}

class ArchiveFileSystemTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // The names are chosen for edge cases: "folderx" shares its beginning with "folder"
        // without lying inside it, and "folder/deeper" has no directory node of its own although a
        // leaf lies below it.
        m_Files = {{"CAB-a", PatternBytes(10000, 1, true)},
                   {"folder", {}, ArchiveStorageHeader::kNodeDirectory},
                   {"folder/inner", PatternBytes(300, 2, true), 0},
                   {"folder/deeper/leaf", PatternBytes(50, 3, true), 0},
                   {"folderx", PatternBytes(20, 4, true), 0}};
        ASSERT_TRUE(WriteBytes("mem:/afs/one.orvane3d", ArchiveFsBuild(m_Files)));
        ASSERT_TRUE(m_Archives.MountArchive("mem:/afs/one.orvane3d", ""));
    }

    // A failed open gives an empty result, and the buffer is cut to the bytes really read, so a
    // short read shows up as a mismatch in the caller's comparison.
    Bytes ReadThrough(const std::string& path)
    {
        FileEntryData entry;
        std::strcpy(entry.path, path.c_str());
        if (!m_Archives.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone))
            return {};
        Bytes out(static_cast<size_t>(m_Archives.Size(entry)));
        uint64_t read = 0;
        m_Archives.Read(entry, out.size(), out.data(), &read);
        m_Archives.Close(entry);
        out.resize(size_t(read));
        return out;
    }

    // Tests refer to these by index, so new files belong at the end: 0 is CAB-a, 2 is
    // folder/inner, 3 is the leaf and 4 is folderx.
    std::vector<Fixtures::FixtureFile> m_Files;
    // Given with a trailing slash on purpose; the first test expects it to be gone from
    // GetMountPoint.
    ArchiveFileSystem m_Archives{"archive:/bundles/"};
};

TEST_F(ArchiveFileSystemTest, ClaimsPathsBeneathItsMountPointOnly)
{
    EXPECT_EQ(m_Archives.GetMountPoint(), "archive:/bundles");
    struct Case
    {
        const char* path;
        bool claimed;
        bool exists;
    };
    // Claiming a path and finding it are separate questions. A doubled slash or the bare mount
    // point is claimed but names no node, while "archive:/bundlesX" is not claimed, because the
    // mount point must end at a path boundary.
    const Case cases[] = {
        {"archive:/bundles/CAB-a", true, true},
        {"archive:/bundles//CAB-a", true, false},
        {"archive:/bundles", true, false},
        {"archive:/bundlesX/CAB-a", false, false},
        {"other/archive:/bundles/CAB-a", false, false},
        {"archive:/bundles/folder/inner", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_Archives.CanHandle(c.path), c.claimed);
        FileEntryData entry;
        std::strcpy(entry.path, c.path);
        // Exists is asked only about claimed paths, since the && stops at an unclaimed one.
        EXPECT_EQ(c.claimed && m_Archives.Exists(entry), c.exists);
    }
    EXPECT_EQ(m_Archives.GetLocalPath("archive:/bundles/folder/inner"), "folder/inner");
    FileEntryData folder;
    std::strcpy(folder.path, "archive:/bundles/folder");
    EXPECT_TRUE(m_Archives.IsDir(folder));
    FileEntryData file;
    std::strcpy(file.path, "archive:/bundles/folder/inner");
    EXPECT_FALSE(m_Archives.IsDir(file));
    std::string parent;
    EXPECT_TRUE(m_Archives.Parent(file, parent));
    EXPECT_EQ(parent, "archive:/bundles/folder");
    // The entry was never opened, so this size has to come from the path lookup.
    EXPECT_EQ(m_Archives.Size(file), 300u);
}

TEST_F(ArchiveFileSystemTest, OpensForReadingOnlyAndReadsTheNodeBytes)
{
    EXPECT_EQ(ReadThrough("archive:/bundles/CAB-a"), m_Files[0].data);
    EXPECT_EQ(ReadThrough("archive:/bundles/folder/deeper/leaf"), m_Files[3].data);
    // Every permission that includes writing is refused, even for a file that exists, and must
    // leave no handle behind.
    for (const FilePermission permission : {kFilePermissionWrite, kFilePermissionReadWrite, kFilePermissionAppend})
    {
        FileEntryData entry;
        std::strcpy(entry.path, "archive:/bundles/CAB-a");
        EXPECT_FALSE(m_Archives.Open(entry, permission, kFileAutoBehaviorNone));
        EXPECT_EQ(entry.handle, nullptr);
    }
    FileEntryData missing;
    std::strcpy(missing.path, "archive:/bundles/none");
    EXPECT_FALSE(m_Archives.Open(missing, kFilePermissionRead, kFileAutoBehaviorNone));
    // A missing file makes Open return false without recording an error, so callers have to check
    // the result itself.
    EXPECT_EQ(missing.lastError, kFileSystemErrorNone);
}

TEST_F(ArchiveFileSystemTest, ReadFileBoundsAndSeeks)
{
    ArchiveFileSystem::ArchiveItem item;
    ASSERT_TRUE(m_Archives.FindItemByPath("archive:/bundles/folder/inner", item));
    // Built directly from the looked-up reader and node, so that bounds and storage use can be
    // tested without the file system's entry layer.
    ArchiveReadFile file(item.reader, item.node);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(item.reader->IsStorageOpen());
    uint8_t buffer[400];
    // Starts at 7 so that the later check for 0 proves the failing read wrote the count.
    uint64_t read = 7;
    ASSERT_TRUE(file.Seek(100, kFileOriginBegin));
    // Position 301 lies beyond the 300-byte file: the read fails and the position stays at 100.
    EXPECT_FALSE(file.Read(301, 10, buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.Position(), 100u);
    // Starting at 290, only 10 of the 400 requested bytes remain. The read still succeeds, and a
    // positioned read moves the current position to 300.
    ASSERT_TRUE(file.Read(290, 400, buffer, &read));
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(file.Position(), 300u);
    EXPECT_TRUE(std::equal(buffer, buffer + 10, m_Files[2].data.begin() + 290));

    struct SeekCase
    {
        int64_t offset;
        FileOrigin origin;
        bool ok;
        uint64_t position;
    };
    // The rows run in order on one file, so each starts where the last left off. Offsets from the
    // end count backwards: 10 gives 290, and -1 would give 301 and is refused. From 290, -291
    // would fall below zero and is refused, while -90 reaches 200. A refused seek keeps the
    // position.
    const SeekCase seeks[] = {
        {300, kFileOriginBegin, true, 300}, // exactly the size, as in memory and local files
        {301, kFileOriginBegin, false, 300},    {300, kFileOriginEnd, true, 0},
        {10, kFileOriginEnd, true, 290},        {-1, kFileOriginEnd, false, 290},
        {-291, kFileOriginCurrent, false, 290}, {-90, kFileOriginCurrent, true, 200},
    };
    for (const SeekCase& s : seeks)
    {
        SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.origin));
        EXPECT_EQ(file.Seek(s.offset, s.origin), s.ok);
        EXPECT_EQ(file.Position(), s.position);
    }
    EXPECT_FALSE(file.Write(1, buffer, &read));
    EXPECT_FALSE(file.SetLength(0));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // The storage was open while the file was, so closing the last file on the reader must close
    // it too.
    EXPECT_FALSE(item.reader->IsStorageOpen());
}

TEST_F(ArchiveFileSystemTest, TheArchiveMountedLastWinsAndUnmountingItRemovesThePath)
{
    // Reuses the name CAB-a with other content and length, so the result shows which archive
    // answered.
    std::vector<Fixtures::FixtureFile> second = {{"CAB-a", PatternBytes(123, 9, true)}};
    ASSERT_TRUE(WriteBytes("mem:/afs/two.orvane3d", ArchiveFsBuild(second)));
    ArchiveStorageReader* reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize("mem:/afs/two.orvane3d", 0), 0);
    reader->MakeStorageUnused();
    ASSERT_TRUE(m_Archives.MountArchive(reader));
    EXPECT_EQ(ReadThrough("archive:/bundles/CAB-a"), second[0].data);

    // An open file keeps its reader alive past unmounting.
    ArchiveFileSystem::ArchiveItem item;
    ASSERT_TRUE(m_Archives.FindItemByPath("archive:/bundles/CAB-a", item));
    // Opened before the unmount on purpose: with the test's own reference released below, this
    // file has to keep the reader usable.
    ArchiveReadFile open(item.reader, item.node);
    ASSERT_TRUE(m_Archives.UnmountArchive(reader));
    reader->Release(kMemFile);
    // There is no fallback to the first archive, although it also contains a CAB-a: the path is
    // gone after the unmount.
    EXPECT_FALSE(m_Archives.FindItemByPath("archive:/bundles/CAB-a", item));
    uint8_t buffer[123];
    uint64_t read = 0;
    ASSERT_TRUE(open.Read(0, 123, buffer, &read));
    EXPECT_TRUE(std::equal(buffer, buffer + 123, second[0].data.begin()));
    open.Close();
    EXPECT_TRUE(m_Archives.HasMountedArchives());
    // Paths that only the first archive holds are not affected by unmounting the second.
    EXPECT_EQ(ReadThrough("archive:/bundles/folderx"), m_Files[4].data);

    // The same path twice: refused, the first mount intact.
    EXPECT_FALSE(m_Archives.MountArchive("mem:/afs/one.orvane3d", ""));
    EXPECT_EQ(ReadThrough("archive:/bundles/folder/inner"), m_Files[2].data);
    EXPECT_FALSE(m_Archives.MountArchive("mem:/afs/none", ""));
}

// A bundle may be unloaded (its archive unmounted and released) on the main thread while
// another thread looks a path of it up, as the asynchronous reads of streamed data do. What the
// lookup found stays sound: an open file holds the archive, sizes and kinds are copies.
TEST_F(ArchiveFileSystemTest, AnArchiveReleasedRightAfterALookupLeavesTheLookupSound)
{
    std::vector<Fixtures::FixtureFile> files = {{"CAB-b", PatternBytes(321, 7, true)},
                                                {"dir", {}, ArchiveStorageHeader::kNodeDirectory}};
    ASSERT_TRUE(WriteBytes("mem:/afs/three.orvane3d", ArchiveFsBuild(files)));
    // Carries the state for the lookup observer, which receives it as a void pointer because the
    // lambda captures nothing.
    struct Unmount
    {
        ArchiveFileSystem* archives;
        ArchiveStorageReader* reader;
    };
    enum class Call
    {
        kOpenAndRead,
        kSize,
        kIsDirectory,
    };
    // Each round uses up its reader by unmounting and releasing it, so a new one is created and
    // mounted for every call.
    for (const Call call : {Call::kOpenAndRead, Call::kSize, Call::kIsDirectory})
    {
        SCOPED_TRACE(int(call));
        ArchiveStorageReader* reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
        ASSERT_EQ(reader->Initialize("mem:/afs/three.orvane3d", 0), 0);
        reader->MakeStorageUnused();
        ASSERT_TRUE(m_Archives.MountArchive(reader));
        // The other thread's unload, right after the lookup: the mount's only reference goes.
        Unmount unmount{&m_Archives, reader};
        // The observer stands in for the other thread at a fixed point, so the interleaving is the
        // same on each run and needs no real threads.
        m_Archives.SetLookupObserverForTests(
            [](void* data)
            {
                Unmount& u = *static_cast<Unmount*>(data);
                // Later lookups in the same round, such as Exists below, may call the observer
                // again; the null reader keeps it from unmounting and releasing twice.
                if (u.reader == nullptr)
                    return;
                u.archives->UnmountArchive(u.reader);
                u.reader->Release(kMemFile);
                u.reader = nullptr;
            },
            &unmount);
        FileEntryData entry;
        std::strcpy(entry.path, call == Call::kIsDirectory ? "archive:/bundles/dir" : "archive:/bundles/CAB-b");
        switch (call)
        {
        case Call::kOpenAndRead:
        {
            ASSERT_TRUE(m_Archives.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone));
            Bytes out(321);
            uint64_t read = 0;
            // The archive is already unmounted here, so the full 321 bytes can come only through
            // what the open file holds.
            EXPECT_TRUE(m_Archives.Read(entry, out.size(), out.data(), &read));
            EXPECT_EQ(read, 321u);
            EXPECT_EQ(out, files[0].data);
            EXPECT_EQ(m_Archives.Size(entry), 321u);
            EXPECT_TRUE(m_Archives.Close(entry));
            break;
        }
        case Call::kSize:
            EXPECT_EQ(m_Archives.Size(entry), 321u);
            break;
        case Call::kIsDirectory:
            EXPECT_TRUE(m_Archives.IsDir(entry));
            break;
        }
        // The observer points at a local of this round, so it is removed before that goes out of
        // scope.
        m_Archives.SetLookupObserverForTests(nullptr, nullptr);
        // A null reader proves that the observer ran; otherwise the checks above would have passed
        // without an unload.
        EXPECT_EQ(unmount.reader, nullptr);
        EXPECT_FALSE(m_Archives.Exists(entry)); // unmounted
    }
}

TEST_F(ArchiveFileSystemTest, ListingsStayInsideTheFolder)
{
    struct Case
    {
        const char* folder;
        bool recursive;
        bool ok;
        std::vector<std::string> paths;
    };
    // Paths are compared in order, and the leaf comes before "inner" although it was added later.
    // The flat listing of "folder" omits "deeper", which has no node of its own. A file given as
    // the folder succeeds with nothing listed, while a missing one fails.
    const Case cases[] = {
        {"archive:/bundles/folder", false, true, {"archive:/bundles/folder/inner"}},
        {"archive:/bundles/folder/",
         true,
         true,
         {"archive:/bundles/folder/deeper/leaf", "archive:/bundles/folder/inner"}},
        {"archive:/bundles",
         false,
         true,
         {"archive:/bundles/CAB-a", "archive:/bundles/folder", "archive:/bundles/folderx"}},
        {"archive:/bundles/CAB-a", false, true, {}},
        {"archive:/bundles/none", false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        FileEntryInfoList list;
        EXPECT_EQ(m_Archives.Enumerate(c.folder, list, c.recursive, nullptr, 0), c.ok);
        std::vector<std::string> paths;
        for (const FileEntryInfo& info : list)
            paths.push_back(info.path);
        EXPECT_EQ(paths, c.paths);
    }
    FileEntryInfoList list;
    ASSERT_TRUE(m_Archives.Enumerate("archive:/bundles", list, false, nullptr, kFileEnumerationSkipVisibleDirectories));
    // Of the three top-level entries only "folder" is a directory, which leaves CAB-a and folderx.
    EXPECT_EQ(list.size(), 2u);
}

TEST(ArchiveDataFolderTest, AFileOfTheDataArchiveReadsThroughTheGlobalFileSystem)
{
    // A fresh file system: the data archive changes the root handler for good.
    const bool wasRunning = FileSystemIsMounted();
    if (wasRunning)
        FileSystem::Shutdown();
    FileSystem::Start();
    // The factory has to be set before the data folder is mounted, since the mount is what needs
    // an archive file system.
    FileSystem::SetDataArchiveFactory(&ArchiveFileSystem::CreateDataArchive);
    {
        // The inner block destroys the temporary folder while the file system is still running,
        // before the Shutdown below.
        TemporaryFolder folder;
        std::vector<Fixtures::FixtureFile> files = {{"level0", PatternBytes(20000, 5, true)},
                                                    {"sharedassets0.assets", PatternBytes(500, 6, true)}};
        ASSERT_TRUE(WriteBytes(folder.Path("data.orvane3d"), ArchiveFsBuild(files)));
        // This file exists only on disk and the other two only inside the archive, yet all three
        // are read by paths in the same folder, so both sources have to work together.
        ASSERT_TRUE(WriteBytes(folder.Path("loose.txt"), Bytes{'h', 'i'}));
        GetFileSystem().MountDataFolderFileSystem(folder.Path(), folder.Path("data.orvane3d"));
        ASSERT_NE(GetFileSystem().GetDataArchive(), nullptr);
        EXPECT_EQ(ReadBytes(folder.Path("level0")), files[0].data);
        EXPECT_EQ(ReadBytes(folder.Path("sharedassets0.assets")), files[1].data);
        EXPECT_EQ(ReadBytes(folder.Path("loose.txt")), (Bytes{'h', 'i'}));
        EXPECT_TRUE(FileSystemEntry(folder.Path("level0")).Exists());
    }
    FileSystem::Shutdown();
    // Puts the global file system back into the state in which the test found it, so that later
    // tests are not affected.
    if (wasRunning)
        FileSystem::Start();
}
} // namespace
