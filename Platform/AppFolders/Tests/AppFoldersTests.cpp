/*
 * Checks how folder paths are derived, configured, defaulted and put back, and how the no-backup
 * attribute is set and cleared. The folder set is shared by the whole process, so the tests that
 * configure or resolve it end by resetting it, and those that touch the disk work in a fresh
 * temporary folder and remove it.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/StateFolder/Tests/EnvironmentOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>

namespace
{
TEST(AppFoldersTest, FoldersLieBelowTheStateFolder)
{
    const AppFolders::Folders folders = AppFolders::FromDataAndStateFolders("/data", "/state");
    EXPECT_EQ(folders.bundle, "/data");
    EXPECT_EQ(folders.documents, "/state/Documents");
    EXPECT_EQ(folders.library, "/state/Library");
    EXPECT_EQ(folders.caches, "/state/Library/Caches");
    // Without a state folder the path stays empty instead of becoming "/Library/Caches", which
    // would lie at the root.
    EXPECT_EQ(AppFolders::FromDataAndStateFolders("/data", "").caches, "");
}

TEST(AppFoldersTest, ConfiguredFoldersAnswerTheQueries)
{
    AppFolders::Folders folders;
    folders.bundle = "/app";
    folders.documents = "/docs";
    AppFolders::Configure(folders);
    EXPECT_STREQ(OrvaneApplicationDir(), "/app");
    EXPECT_STREQ(OrvaneDocumentsDir(), "/docs");
    EXPECT_EQ(OrvaneLibraryDir(), nullptr);
    EXPECT_EQ(OrvaneCachesDir(), nullptr);
    AppFolders::Reset();

    // Unconfigured: the executable's folder and the state folder, created on first use.
    char pattern[] = "/tmp/orvane-appfolders-XXXXXX";
    // mkdtemp replaces the X characters in place, so the array must be writable and holds the real
    // path from here on.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    {
        EnvironmentOverride state("ORVANE_STATE_DIR", nullptr);
        EnvironmentOverride xdg("XDG_DATA_HOME", pattern);
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        // The first query after the reset resolves all the folders at once, so both overrides must
        // be in force before it.
        EXPECT_EQ(OrvaneApplicationDir(), exe);
        EXPECT_EQ(OrvaneCachesDir(), std::string(pattern) + "/orvane/Library/Caches");
        EXPECT_TRUE(std::filesystem::is_directory(OrvaneCachesDir()));
        EXPECT_TRUE(std::filesystem::is_directory(OrvaneDocumentsDir()));
        // Drops the cached paths, which lie in the temporary folder about to be removed; later
        // queries resolve afresh.
        AppFolders::Reset();
    }
    std::filesystem::remove_all(pattern);
}

TEST(AppFoldersTest, ASnapshotPutsBackWhatWasConfiguredOrTheDefaults)
{
    // Holds only if whatever ran earlier in this process left the folders unconfigured.
    EXPECT_FALSE(AppFolders::Configured().has_value());
    AppFolders::Folders outer;
    outer.documents = "/outer";
    AppFolders::Configure(outer);
    const std::optional<AppFolders::Folders> before = AppFolders::Configured();
    ASSERT_TRUE(before.has_value());
    // The snapshot is a copy, so this replacement does not reach it.
    AppFolders::Configure(AppFolders::Folders{"/inner", "/inner", "", ""});
    AppFolders::Restore(before);
    EXPECT_STREQ(OrvaneDocumentsDir(), "/outer");
    // Null, though the inner set had a bundle: Restore replaces the whole set and does not merge
    // it.
    EXPECT_EQ(OrvaneApplicationDir(), nullptr);

    AppFolders::Restore(std::nullopt);
    EXPECT_FALSE(AppFolders::Configured().has_value());
}

TEST(AppFoldersTest, NoBackupAttribute)
{
    char pattern[] = "/tmp/orvane-nobackup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/file";
    std::ofstream(file) << "x";
    EXPECT_EQ(OrvaneUpdateNoBackupFlag(file.c_str(), 1), 1);
    char value = 0;
    const ssize_t length = getxattr(file.c_str(), kNoBackupAttributeName, &value, 1);
    // On a file system without extended attributes the read fails although the call above reported
    // success, so the checks on the stored value are skipped.
    if (length >= 0)
    {
        EXPECT_EQ(length, 1);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(OrvaneUpdateNoBackupFlag(file.c_str(), 0), 1);
        EXPECT_LT(getxattr(file.c_str(), kNoBackupAttributeName, &value, 1), 0);
        EXPECT_EQ(OrvaneUpdateNoBackupFlag(file.c_str(), 0), 0); // nothing left to clear
    }
    // A missing file is a real failure, unlike missing attribute support.
    EXPECT_EQ(OrvaneUpdateNoBackupFlag((file + "-missing").c_str(), 1), 0);
    EXPECT_EQ(OrvaneUpdateNoBackupFlag(nullptr, 1), 0);
    std::filesystem::remove_all(pattern);
}
} // namespace
