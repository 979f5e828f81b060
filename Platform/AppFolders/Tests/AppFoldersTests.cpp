#include "Platform/AppFolders/AppFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>

namespace
{
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, const char* value) : m_Name(name)
    {
        const char* old = getenv(name);
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentOverride()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

TEST(AppFoldersTest, StateFolderFollowsXdgThenHome)
{
    {
        EnvironmentOverride xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(AppFolders::DefaultStateFolder(), "/xdg/data/orvane");
    }
    {
        EnvironmentOverride xdg("XDG_DATA_HOME", "relative"); // not absolute: ignored
        EnvironmentOverride home("HOME", "/home/player");
        EXPECT_EQ(AppFolders::DefaultStateFolder(), "/home/player/.local/share/orvane");
    }
    {
        EnvironmentOverride xdg("XDG_DATA_HOME", nullptr);
        EnvironmentOverride home("HOME", nullptr);
        EXPECT_EQ(AppFolders::DefaultStateFolder(), "");
    }
    const AppFolders::Folders folders = AppFolders::FromDataAndStateFolders("/data", "/state");
    EXPECT_EQ(folders.bundle, "/data");
    EXPECT_EQ(folders.documents, "/state/Documents");
    EXPECT_EQ(folders.library, "/state/Library");
    EXPECT_EQ(folders.caches, "/state/Library/Caches");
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
    ASSERT_NE(mkdtemp(pattern), nullptr);
    {
        EnvironmentOverride xdg("XDG_DATA_HOME", pattern);
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        EXPECT_EQ(OrvaneApplicationDir(), exe);
        EXPECT_EQ(OrvaneCachesDir(), std::string(pattern) + "/orvane/Library/Caches");
        EXPECT_TRUE(std::filesystem::is_directory(OrvaneCachesDir()));
        EXPECT_TRUE(std::filesystem::is_directory(OrvaneDocumentsDir()));
        AppFolders::Reset();
    }
    std::filesystem::remove_all(pattern);
}

TEST(AppFoldersTest, NoBackupAttribute)
{
    char pattern[] = "/tmp/orvane-nobackup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/file";
    std::ofstream(file) << "x";
    EXPECT_EQ(OrvaneUpdateNoBackupFlag(file.c_str(), 0), 1); // nothing to clear
    EXPECT_EQ(OrvaneUpdateNoBackupFlag(file.c_str(), 1), 1);
    char value = 0;
    const ssize_t length = getxattr(file.c_str(), kNoBackupAttributeName, &value, 1);
    if (length >= 0)
    {
        EXPECT_EQ(length, 1);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(OrvaneUpdateNoBackupFlag(file.c_str(), 0), 1);
        EXPECT_LT(getxattr(file.c_str(), kNoBackupAttributeName, &value, 1), 0);
    }
    EXPECT_EQ(OrvaneUpdateNoBackupFlag((file + "-missing").c_str(), 1), 0);
    EXPECT_EQ(OrvaneUpdateNoBackupFlag(nullptr, 1), 0);
    std::filesystem::remove_all(pattern);
}
} // namespace
