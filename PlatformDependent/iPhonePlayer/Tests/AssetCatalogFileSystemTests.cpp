/*
 * Exercises the read-only file system that serves "res:" names from the bundle's Assets folder.
 * The fixture builds a small bundle on disk, points AppFolders at it and diverts log output into
 * s_Logged; Entry then turns a path into the file entry that the handler's calls share. The tests
 * go from name handling to opening, reading and seeking, and check that refused names and failed
 * calls leave the entry's state alone. Position and open handle live per entry, so the order of
 * calls on one entry matters.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace AssetCatalogFileSystemTests
{
namespace
{
// At namespace scope because the log handler is a plain function with no pointer back to the
// fixture.
std::vector<std::string> s_Logged;

bool RecordLog(LogType, const char* format, va_list args)
{
    // Longer messages are cut to 1023 characters; vsnprintf still terminates them.
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_Logged.push_back(buffer);
    return false;
}

// A bundle with "Assets/icons/a" (100 bytes 0..99), an empty asset, a folder, and a secret file
// beside the asset folder that no "res:" name may reach.
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bundle = "/tmp/orvane-assetcatalog-" + std::to_string(::getpid());
        // One call creates Assets, icons and folder, so the files below have somewhere to go.
        std::filesystem::create_directories(m_Bundle + "/Assets/icons/folder");
        std::string bytes;
        // Byte i has the value i, which lets the read test tell from a byte's value where it came
        // from.
        for (int i = 0; i < 100; ++i)
            bytes.push_back(static_cast<char>(i));
        std::ofstream(m_Bundle + "/Assets/icons/a", std::ios::binary) << bytes;
        std::ofstream(m_Bundle + "/Assets/empty", std::ios::binary);
        std::ofstream(m_Bundle + "/secret") << "secret";
        AppFolders::Configure(AppFolders::Folders{m_Bundle, m_Bundle, m_Bundle, m_Bundle});
        s_Logged.clear();
        // Installed after the list is cleared, so s_Logged starts each test with nothing from an
        // earlier one.
        SetLogEntryHandler(&RecordLog);
    }
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        AppFolders::Reset();
        std::filesystem::remove_all(m_Bundle);
    }

    FileEntryData Entry(const char* path)
    {
        FileEntryData entry;
        // Bounded by the entry's own array: a path that is too long is cut, not written past the
        // end.
        std::snprintf(entry.path, sizeof(entry.path), "%s", path);
        m_Handler.InitializeFileEntry(entry);
        return entry;
    }

    std::string m_Bundle;
    // Built before SetUp configures the folders, so it can find these assets only by looking the
    // folder up when it is used.
    AssetCatalogFileSystemHandler m_Handler{kAssetCatalogMountPoint};
};
} // namespace

TEST(AssetCatalogPaths, StripMountPoint)
{
    // All slashes after the prefix go, and so does a leading slash without a prefix, so the result
    // stays relative. "re" is shorter than the prefix and gives an empty name; "Res:" does not
    // match in case and is kept whole.
    const struct
    {
        const char* path;
        const char* name;
    } kCases[] = {
        {"res:icons/a", "icons/a"},
        {"res:/icons/a", "icons/a"},
        {"res://icons/a", "icons/a"},
        {"res:", ""},
        {"re", ""},
        {"Res:icons/a", "Res:icons/a"},
        {"/etc/passwd", "etc/passwd"},
    };
    for (const auto& c : kCases)
        EXPECT_STREQ(StripMountPoint(c.path, "res:"), c.name) << c.path;
}

TEST_F(AssetCatalogTest, HandlesOnlyItsCaseSensitivePrefix)
{
    EXPECT_TRUE(m_Handler.CanHandle("res:icons/a"));
    EXPECT_FALSE(m_Handler.CanHandle("Res:icons/a"));
    EXPECT_FALSE(m_Handler.CanHandle("icons/a"));
    EXPECT_TRUE(m_Handler.IsAbsoluteFilePath("res:x"));
    EXPECT_STREQ(m_Handler.Name(), "AssetCatalog");
}

TEST_F(AssetCatalogTest, EveryFormOfTheNameOpensTheAsset)
{
    for (const char* path : {"res:icons/a", "res:/icons/a", "res://icons/a"})
    {
        FileEntryData entry = Entry(path);
        // Exists and Size work from the path alone, before the entry is opened.
        EXPECT_TRUE(m_Handler.Exists(entry)) << path;
        EXPECT_EQ(m_Handler.Size(entry), 100u) << path;
        ASSERT_TRUE(m_Handler.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone)) << path;
        EXPECT_EQ(entry.handler, &m_Handler);
        EXPECT_EQ(m_Handler.Size(entry), 100u);
        EXPECT_TRUE(m_Handler.Close(entry));
        // The cleared handle is what tells the second Close that nothing is open.
        EXPECT_EQ(entry.handle, nullptr);
        EXPECT_FALSE(m_Handler.Close(entry)) << "nothing open";
    }
}

TEST_F(AssetCatalogTest, NamesThatCouldLeaveTheAssetFolderAreRefusedWithALogLine)
{
    // Any ".." part is refused, even in "a/..", which would lead no further than the asset folder
    // itself. A backslash is refused as well.
    for (const char* path : {"res:../secret", "res:icons/../../secret", "res:icons\\a", "res:..", "res:a/.."})
    {
        // Cleared for each path, so s_Logged[0] is the line that this path's Open caused.
        s_Logged.clear();
        FileEntryData entry = Entry(path);
        EXPECT_FALSE(m_Handler.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone)) << path;
        EXPECT_FALSE(m_Handler.Exists(entry)) << path;
        EXPECT_EQ(m_Handler.Size(entry), 0u) << path;
        ASSERT_FALSE(s_Logged.empty()) << path;
        EXPECT_NE(s_Logged[0].find("refused the asset name"), std::string::npos) << s_Logged[0];
    }
}

TEST_F(AssetCatalogTest, MissingAssetsFoldersAndWritesFail)
{
    FileEntryData missing = Entry("res:icons/b");
    EXPECT_FALSE(m_Handler.Open(missing, kFilePermissionRead, kFileAutoBehaviorNone));
    EXPECT_FALSE(m_Handler.Exists(missing));
    EXPECT_EQ(m_Handler.Size(missing), 0u);
    // A directory is there on disk but does not count as an asset.
    FileEntryData folder = Entry("res:icons/folder");
    EXPECT_FALSE(m_Handler.Open(folder, kFilePermissionRead, kFileAutoBehaviorNone));
    EXPECT_FALSE(m_Handler.Exists(folder));

    FileEntryData entry = Entry("res:icons/a");
    for (FilePermission permission : {kFilePermissionWrite, kFilePermissionReadWrite, kFilePermissionAppend})
        EXPECT_FALSE(m_Handler.Open(entry, permission, kFileAutoBehaviorNone)) << permission;
    // Refused opens leave the entry closed, so the same entry can then be opened for reading.
    EXPECT_EQ(entry.handle, nullptr);
    // Open from here on, so the write and SetLength below are refused although a handle exists.
    ASSERT_TRUE(m_Handler.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone));
    uint64_t written = 7;
    EXPECT_FALSE(m_Handler.Write(entry, 1, "x", &written));
    EXPECT_FALSE(m_Handler.SetLength(entry, 0));
    EXPECT_FALSE(m_Handler.Delete(entry, false));
    FileEntryInfoList list;
    EXPECT_FALSE(m_Handler.Enumerate("res:", list, true, nullptr, 0));
    EXPECT_TRUE(m_Handler.Close(entry));
}

TEST_F(AssetCatalogTest, ReadsCopyWhatIsLeftAndMoveThePosition)
{
    // The asset has 100 bytes: asking for 100 at position 90 copies the 10 that are left and ends
    // at 100. Reading at or past the end succeeds with zero bytes and leaves the position where it
    // was asked for, 101 included, although Seek refuses 101.
    const struct
    {
        uint64_t position;
        uint64_t count;
        uint64_t copied;
        uint64_t positionAfter;
    } kCases[] = {
        {0, 10, 10, 10}, {90, 100, 10, 100}, {100, 5, 0, 100}, {101, 5, 0, 101}, {50, 0, 0, 50},
    };
    FileEntryData entry = Entry("res:icons/a");
    ASSERT_TRUE(m_Handler.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone));
    for (const auto& c : kCases)
    {
        unsigned char buffer[128] = {};
        // No case copies 999 bytes, so a count left unwritten would show, even where zero is
        // expected.
        uint64_t copied = 999;
        ASSERT_TRUE(m_Handler.Read(entry, c.position, c.count, buffer, &copied)) << c.position;
        EXPECT_EQ(copied, c.copied) << c.position;
        EXPECT_EQ(m_Handler.Position(entry), c.positionAfter) << c.position;
        if (c.copied > 0)
        {
            EXPECT_EQ(buffer[0], c.position);
            EXPECT_EQ(buffer[c.copied - 1], c.position + c.copied - 1);
        }
    }
    // The positionless read continues where the last one ended.
    ASSERT_TRUE(m_Handler.Seek(entry, 20, kFileOriginBegin));
    // From 20, two reads of 4 bytes end at 28; the second passes null for the count, which is
    // allowed.
    unsigned char buffer[4] = {};
    uint64_t copied = 0;
    ASSERT_TRUE(m_Handler.Read(entry, 4, buffer, &copied));
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(buffer[0], 20);
    EXPECT_TRUE(m_Handler.Read(entry, 4, buffer, nullptr));
    EXPECT_EQ(m_Handler.Position(entry), 28u);
    EXPECT_TRUE(m_Handler.Close(entry));

    // The entry was closed just above: reading fails and the position is reported as 0.
    EXPECT_FALSE(m_Handler.Read(entry, 0, 1, buffer, &copied)) << "not open";
    EXPECT_EQ(m_Handler.Position(entry), 0u);
}

TEST_F(AssetCatalogTest, SeeksWithinTheAssetOnly)
{
    // Each case starts where the one before left the position. Offsets from the end count
    // backwards: 10 gives 100 - 10 = 90, and -1 would be 101, so it fails. From 70, +31 gives 101
    // and -80 gives -10, both outside 0 to 100. A refused seek keeps the old position, and an
    // origin of 0 is refused too.
    const struct
    {
        int64_t offset;
        FileOrigin origin;
        bool ok;
        uint64_t position;
    } kCases[] = {
        {10, kFileOriginEnd, true, 90},      {101, kFileOriginBegin, false, 90},
        {100, kFileOriginBegin, true, 100},  {-30, kFileOriginCurrent, true, 70},
        {31, kFileOriginCurrent, false, 70}, {-80, kFileOriginCurrent, false, 70},
        {0, kFileOriginEnd, true, 100},      {-1, kFileOriginEnd, false, 100},
        {101, kFileOriginEnd, false, 100},   {0, static_cast<FileOrigin>(0), false, 100},
    };
    FileEntryData entry = Entry("res:icons/a");
    EXPECT_FALSE(m_Handler.Seek(entry, 0, kFileOriginBegin)) << "not open";
    ASSERT_TRUE(m_Handler.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone));
    for (const auto& c : kCases)
    {
        EXPECT_EQ(m_Handler.Seek(entry, c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(m_Handler.Position(entry), c.position) << c.offset << " from " << c.origin;
    }
    EXPECT_TRUE(m_Handler.Close(entry));
}

TEST_F(AssetCatalogTest, EmptyAssetExistsButHasNoBytesToRead)
{
    FileEntryData entry = Entry("res:empty");
    EXPECT_TRUE(m_Handler.Exists(entry));
    ASSERT_TRUE(m_Handler.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone));
    EXPECT_EQ(m_Handler.Size(entry), 0u);
    char buffer[1];
    // Fails here, whereas a read at the end of an asset that has bytes succeeds with a count of
    // zero.
    EXPECT_FALSE(m_Handler.Read(entry, 0, 1, buffer, nullptr));
    EXPECT_TRUE(m_Handler.Close(entry));
}
} // namespace AssetCatalogFileSystemTests
