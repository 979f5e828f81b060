/*
 * Follows the bundle file system through its mounting: it claims archive:/ paths only while at
 * least one archive is added. Small archives of one file each are written to memory and opened as
 * readers, which are added and removed one by one while lookups and reads through archive:/ are
 * checked after each step.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace ArchiveTestSupport;
namespace Fixtures = ArchiveFixtures;

// Gives null if the archive cannot be written or opened, so the caller must check before using the
// reader.
ReaderPtr BundleReader(const std::string& path, const std::string& node, const Bytes& data)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles({{node, data}}, directory);
    if (!WriteBytes(path, Fixtures::BuildCurrentForm(stream, directory, Fixtures::CurrentFormOptions())))
        return nullptr;
    ReaderPtr reader;
    return OpenArchive(reader, path) == 0 ? std::move(reader) : nullptr;
}

class AssetBundleFileSystemTest : public ArchiveTest
{
protected:
    void TearDown() override
    {
        // Goes first, while the base fixture's log handler is still installed and its file system
        // still exists.
        DestroyAssetBundleFileSystem();
        ArchiveTest::TearDown();
    }
};

TEST_F(AssetBundleFileSystemTest, MountedWhileBundlesAreLoaded)
{
    AssetBundleFileSystem& bundles = GetAssetBundleFileSystem();
    EXPECT_STREQ(bundles.Name(), "ArchiveRedirect");
    EXPECT_EQ(bundles.ToAbsolute("CAB-1"), "archive:/CAB-1");
    EXPECT_EQ(bundles.ToAbsolute("archive:/CAB-1"), "archive:/CAB-1");
    EXPECT_EQ(bundles.GetRelativeFileSystemPath("archive:/CAB-1/x"), "CAB-1/x");
    // Nothing loaded: the path is not claimed.
    EXPECT_NE(FileSystemEntry("archive:/CAB-1").handler, &bundles);
    EXPECT_FALSE(FileSystemEntry("archive:/CAB-1").Exists());

    const Bytes first = PatternBytes(3000, 1, true), second = PatternBytes(500, 2, true);
    ReaderPtr one = BundleReader("mem:/abfs/one", "CAB-1", first);
    ReaderPtr two = BundleReader("mem:/abfs/two", "CAB-2", second);
    ASSERT_TRUE(one && two);
    // The bundle file system gets a plain pointer while the test keeps ownership, so both readers
    // are removed again before they go out of scope.
    ASSERT_TRUE(bundles.AddArchive(one.get()));
    ASSERT_TRUE(bundles.AddArchive(two.get()));
    EXPECT_TRUE(bundles.IsMounted());
    FileSystemEntry entry("archive:/CAB-1");
    EXPECT_EQ(entry.handler, bundles.GetArchiveFileSystem());
    EXPECT_EQ(ReadBytes("archive:/CAB-1"), first);
    EXPECT_EQ(ReadBytes("archive:/CAB-2"), second);

    // Removing one of two archives must withdraw only its own files; the mount stays until the
    // second is gone.
    bundles.RemoveArchive(one.get());
    EXPECT_TRUE(bundles.IsMounted());
    EXPECT_FALSE(FileSystemEntry("archive:/CAB-1").Exists());
    EXPECT_EQ(ReadBytes("archive:/CAB-2"), second);
    bundles.RemoveArchive(two.get());
    EXPECT_FALSE(bundles.IsMounted());
    EXPECT_NE(FileSystemEntry("archive:/CAB-2").handler, bundles.GetArchiveFileSystem());

    // A failed add leaves the handler unmounted when no archive remains.
    EXPECT_FALSE(bundles.AddArchive(nullptr));
    EXPECT_FALSE(bundles.IsMounted());
}
} // namespace
