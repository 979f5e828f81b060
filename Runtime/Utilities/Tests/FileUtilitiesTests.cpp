/*
 * Checks the file helpers against a real temporary folder, reached through the virtual file system
 * that the fixture sets up. A test prepares entries with the standard library, calls one helper,
 * and then looks at the disk again, since a refused operation must also leave what was there
 * untouched. SetUp makes a new root for every test and TearDown removes it with all its contents.
 * The last test also listens on the global log callback to count warnings.
 */
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
class FileUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/orvane-fileutil-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code reports a failed removal without throwing out of
        // TearDown.
        std::error_code error;
        fs::remove_all(m_Root, error);
    }

    std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
    void WriteFile(const std::string& relative, const std::string& content) const
    {
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before the helper under test runs.
        std::ofstream(Path(relative)) << content;
    }
    std::string ReadFile(const std::string& relative) const
    {
        std::ifstream in(Path(relative));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // As a member it exists before SetUp and is destroyed after TearDown, so it covers the whole
    // test.
    ScopedFileSystem m_FileSystem; // the utilities work through the virtual file system
    std::string m_Root;
};

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveBuildsMissingParents)
{
    // An empty path counts as success because there is nothing to create.
    EXPECT_TRUE(CreateDirectoryRecursive(""));
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c")));
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c"))); // already there
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c/")));

    WriteFile("file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive(Path("file")));         // a file stands at the path
    EXPECT_FALSE(CreateDirectoryRecursive(Path("file/sub/dir"))); // and in the parent chain
    EXPECT_EQ(ReadFile("file"), "x");
}

TEST_F(FileUtilitiesTest, CreateIfNotExistsReportsWhatStandsThere)
{
    WriteFile("file", "keep");
    fs::create_directory(Path("dir"));

    EXPECT_TRUE(CreateAsDirectoryIfNotExists(Path("dir"), false));
    // Allowing recursion does not help when a file holds the name: the answer says whether a
    // directory stands there afterwards.
    EXPECT_FALSE(CreateAsDirectoryIfNotExists(Path("file"), true));
    EXPECT_FALSE(CreateAsDirectoryIfNotExists(Path("x/y"), false)); // parent missing
    EXPECT_TRUE(CreateAsDirectoryIfNotExists(Path("x/y"), true));

    EXPECT_TRUE(CreateAsFileIfNotExists(Path("file")));
    EXPECT_EQ(ReadFile("file"), "keep"); // an existing file is left alone
    EXPECT_FALSE(CreateAsFileIfNotExists(Path("dir")));
    EXPECT_TRUE(CreateAsFileIfNotExists(Path("new")));
    EXPECT_TRUE(fs::is_regular_file(Path("new")));
    EXPECT_EQ(fs::file_size(Path("new")), 0u);
}

TEST_F(FileUtilitiesTest, DeleteNeedsAnEntryAndRecursionForFullDirectories)
{
    // A missing entry gives false, so this result does not mean that something was left behind.
    EXPECT_FALSE(DeleteFileOrDirectoryIfExists(Path("none"), true));
    fs::create_directories(Path("d/e"));
    WriteFile("d/e/f", "x");
    EXPECT_FALSE(DeleteFileOrDirectoryIfExists(Path("d"), false));
    EXPECT_TRUE(fs::exists(Path("d/e/f")));
    EXPECT_TRUE(DeleteFileOrDirectoryIfExists(Path("d"), true));
    EXPECT_FALSE(fs::exists(Path("d")));
    WriteFile("g", "x");
    EXPECT_TRUE(DeleteFileOrDirectoryIfExists(Path("g"), false));
}

TEST_F(FileUtilitiesTest, MoveChecksParentAndExistingDirectory)
{
    WriteFile("src", "data");
    EXPECT_FALSE(MoveFileOrDirectory(Path("src"), Path("missing/dst"))); // parent is no folder
    EXPECT_TRUE(fs::exists(Path("src")));

    fs::create_directory(Path("dir"));
    EXPECT_FALSE(MoveFileOrDirectory(Path("src"), Path("dir"))); // onto an existing directory
    EXPECT_TRUE(fs::exists(Path("src")));

    EXPECT_TRUE(MoveFileOrDirectory(Path("src"), Path("dir/moved")));
    EXPECT_EQ(ReadFile("dir/moved"), "data");
    EXPECT_FALSE(fs::exists(Path("src")));

    WriteFile("old", "old");
    EXPECT_TRUE(MoveFileOrDirectory(Path("dir/moved"), Path("old"))); // replaces a file
    EXPECT_EQ(ReadFile("old"), "data");

    // A change of letter case only is allowed even though the destination is a directory.
    fs::create_directory(Path("Folder"));
    // Where letter case is ignored, the destination name already finds the source folder itself,
    // so the check for an existing directory must let this pair through.
    EXPECT_TRUE(MoveFileOrDirectory(Path("Folder"), Path("folder")));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
}

// The callback is a plain function without state, so the count lives outside it and the test sets
// it to zero first.
int s_WarningCount = 0;
void CountWarnings(const std::string&, const std::string&, LogType type, bool)
{
    if (type == kLogTypeWarning)
        ++s_WarningCount;
}

TEST_F(FileUtilitiesTest, UniqueTempDirectory)
{
    s_WarningCount = 0;
    GlobalCallbacks::Get().logMessage.Register(&CountWarnings);

    const std::string base = m_Root + "/tmp-";
    // With no attempts allowed the result is empty and nothing is created.
    EXPECT_EQ(CreateUniqueTempDirectory(base, 0), "");
    EXPECT_TRUE(fs::is_empty(m_Root));

    const std::string first = CreateUniqueTempDirectory(base, 1);
    const std::string second = CreateUniqueTempDirectory(base, 1);
    // The name is the base followed by 32 lower-case hexadecimal digits. The base is used as a
    // plain prefix, so it may end in part of a name.
    ASSERT_EQ(first.size(), base.size() + 32);
    EXPECT_EQ(first.compare(0, base.size(), base), 0);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef", base.size()), std::string::npos);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_NE(first, second);

    // Creation fails at every attempt under a missing parent: one warning each, then empty.
    EXPECT_EQ(CreateUniqueTempDirectory(m_Root + "/missing/", 3), "");
    // The count was not reset after the earlier calls, so 3 also shows that the two successful
    // calls and the one with no attempts logged no warning.
    EXPECT_EQ(s_WarningCount, 3);

    // The global list outlives this test, so the counter is taken off again before later tests log
    // anything.
    GlobalCallbacks::Get().logMessage.Unregister(&CountWarnings);
}
} // namespace
