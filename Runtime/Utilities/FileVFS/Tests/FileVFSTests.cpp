/*
 * Tests the plain file functions, the File class and the retry helper, mostly on real files in a
 * temporary folder and partly in memory. The FileVFSTest fixture gives each test its own file
 * system object and folder. ScopedRecordedWaits takes the place of the retry's sleep through the
 * global g_WaitForTests, so only one may live at a time. Tests that change the current directory
 * save the earlier one and put it back at the end.
 */
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/FileVFS/RetriableOperation.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace FileVFSTests
{
namespace
{
// Stands in for the retry's sleep while it lives: records each wait, and creates the file at
// the given wait (1-based; 0 never).
class ScopedRecordedWaits
{
public:
    // The hook is a plain function pointer with no room for an object, so the state sits in static
    // members. They are set afresh for each case, before the hook is installed.
    ScopedRecordedWaits(std::string path, size_t createAtWait)
    {
        s_Path = std::move(path);
        s_CreateAtWait = createAtWait;
        s_Waits.clear();
        RetriableOperation::g_WaitForTests = &Record;
    }
    // Brings the real sleep back; a hook left in place would go on recording, and perhaps creating
    // files, in later tests.
    ~ScopedRecordedWaits() { RetriableOperation::g_WaitForTests = nullptr; }
    // Not copyable, because the destructor of a copy would remove the hook while the first object
    // still relied on it.
    ScopedRecordedWaits(const ScopedRecordedWaits&) = delete;
    ScopedRecordedWaits& operator=(const ScopedRecordedWaits&) = delete;

    const std::string& Path() const { return s_Path; }
    const std::vector<double>& Waits() const { return s_Waits; }

private:
    static void Record(double seconds)
    {
        s_Waits.push_back(seconds);
        // After the push the size is the number of this wait, counted from 1, so a value of 0
        // never matches. The stream is a temporary that closes at the end of the statement, so the
        // file is complete before the next try.
        if (s_Waits.size() == s_CreateAtWait)
            std::ofstream(s_Path) << "here";
    }
    static inline std::string s_Path;
    static inline size_t s_CreateAtWait = 0;
    static inline std::vector<double> s_Waits;
};
} // namespace
} // namespace FileVFSTests

namespace
{
class FileVFSTest : public ::testing::Test
{
protected:
    // Declared before the folder, so it is built first and destroyed last.
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};

TEST_F(FileVFSTest, ExistenceQueries)
{
    m_Folder.Write("file", "x");
    m_Folder.MakeDirectory("dir");
    struct Case
    {
        const char* path;
        bool isFile;
        bool isDirectory;
        bool exists;
    };
    // The missing path matters most for IsFileCreated, which would be true for it if it only ruled
    // out directories.
    const Case cases[] = {
        {"file", true, false, true},
        {"dir", false, true, true},
        {"missing", false, false, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = m_Folder.Path(c.path);
        EXPECT_EQ(IsFileCreated(path), c.isFile) << c.path;
        EXPECT_EQ(IsDirectoryCreated(path), c.isDirectory) << c.path;
        EXPECT_EQ(IsPathCreated(path), c.exists) << c.path;
    }

    // Relative paths are made absolute with the current directory.
    const std::string previous = GetFileSystem().SetCurrentDirectory(m_Folder.Path());
    EXPECT_TRUE(IsFileCreated("file"));
    EXPECT_TRUE(IsDirectoryCreated("dir"));
    EXPECT_EQ(PathToAbsolutePath("dir/x"), m_Folder.Path("dir/x"));
    EXPECT_FALSE(IsAbsoluteFilePath("dir/x"));
    EXPECT_TRUE(IsAbsoluteFilePath(m_Folder.Path()));
    // Put back before the fixture lets go of the folder.
    GetFileSystem().SetCurrentDirectory(previous);
}

TEST_F(FileVFSTest, WholeFileReadsAndWrites)
{
    const std::string path = m_Folder.Path("data");
    EXPECT_TRUE(WriteBytesToFile("hello world", 11, path));
    EXPECT_EQ(GetFileLength(path), 11u);
    // A marker value that shows whether a call wrote to the text or left it alone.
    std::string text = "untouched";
    EXPECT_TRUE(ReadStringFromFile(&text, path));
    EXPECT_EQ(text, "hello world");

    char part[5] = {};
    // Position 6 skips "hello ". The array gets no terminator, which is why the length is given
    // when it is compared.
    EXPECT_TRUE(ReadFromFile(path, part, 6, 5));
    EXPECT_EQ(std::string(part, 5), "world");

    text = "untouched";
    EXPECT_FALSE(ReadStringFromFile(&text, m_Folder.Path("missing")));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(ReadFromFile(m_Folder.Path("missing"), part, 0, 1));

    m_Folder.Write("empty", "");
    // An empty file must succeed and replace the marker, unlike the missing file above, which
    // fails and keeps it.
    EXPECT_TRUE(ReadStringFromFile(&text, m_Folder.Path("empty")));
    EXPECT_EQ(text, "");

    // Opening for writing does not create missing parent folders.
    EXPECT_FALSE(WriteBytesToFile("x", 1, m_Folder.Path("no-dir/file")));

    // The same calls reach the memory file system.
    GetFileSystem().MountMemoryFileSystem();
    EXPECT_TRUE(WriteBytesToFile("in memory", 9, "mem:/note"));
    EXPECT_TRUE(IsFileCreated("mem:/note"));
    EXPECT_TRUE(ReadStringFromFile(&text, "mem:/note"));
    EXPECT_EQ(text, "in memory");
    EXPECT_TRUE(DeleteFileOrDirectory("mem:/note"));
    EXPECT_FALSE(IsPathCreated("mem:/note"));
}

TEST_F(FileVFSTest, CreateDirectory)
{
    CapturedLog log;
    m_Folder.Write("file", "x");
    EXPECT_FALSE(CreateDirectory(m_Folder.Path("file"))); // a file stands there: no message
    // Checked before any call that is expected to print, so the log must still be empty.
    EXPECT_EQ(log.Text(), "");
    m_Folder.MakeDirectory("dir");
    EXPECT_TRUE(CreateDirectory(m_Folder.Path("dir")));
    EXPECT_TRUE(CreateDirectory(m_Folder.Path("dir/new")));
    EXPECT_TRUE(IsDirectoryCreated(m_Folder.Path("dir/new")));
    EXPECT_FALSE(CreateDirectory(m_Folder.Path("missing/new"))); // one level only
    // Compares only the fixed start of the message, since the reason after the colon comes from
    // the file system.
    EXPECT_TRUE(log.Contains("CreateDirectory '" + m_Folder.Path("missing/new") + "' failed: "));
}

TEST_F(FileVFSTest, FolderContentsAndDeletion)
{
    m_Folder.MakeDirectory("d/sub");
    m_Folder.Write("d/a", "");
    m_Folder.Write("d/.hidden", "");
    m_Folder.Write("d/sub/inner", "");
    std::set<std::string> paths;
    // Two of the entries must stay out: ".hidden" because of the flag, and "sub/inner" because the
    // listing does not descend. The folder "sub" itself is listed.
    EXPECT_TRUE(GetFolderContentsAtPath(m_Folder.Path("d"), kFileEnumerationSkipHiddenFiles, paths));
    EXPECT_EQ(paths, (std::set<std::string>{m_Folder.Path("d/a"), m_Folder.Path("d/sub")}));
    // A missing folder gives true as well, so the result says nothing about whether the folder
    // exists.
    EXPECT_TRUE(GetFolderContentsAtPath(m_Folder.Path("missing"), 0, paths));

    EXPECT_FALSE(IsFileOrDirectoryInUse(m_Folder.Path("d")));
    EXPECT_TRUE(SetFileFlags(m_Folder.Path("d/a"), 2, 2));
    // The folder still holds files and a subfolder, so this succeeds only with a recursive delete.
    // The second delete below finds nothing and reports false.
    EXPECT_TRUE(DeleteFileOrDirectory(m_Folder.Path("d")));
    EXPECT_FALSE(IsPathCreated(m_Folder.Path("d")));
    EXPECT_FALSE(DeleteFileOrDirectory(m_Folder.Path("d")));
}

// ---- File ----

TEST_F(FileVFSTest, FileReadsAndWritesTrackThePosition)
{
    File file;
    EXPECT_FALSE(file.IsValid());
    EXPECT_TRUE(file.Close()); // nothing open
    ASSERT_TRUE(file.Open(m_Folder.Path("f"), kFilePermissionReadWrite));
    EXPECT_TRUE(file.IsValid());
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.GetFileLength(), 6u);
    char buffer[8] = {};
    // Three bytes from position 2 leave the position at 5. The next read carries on from there,
    // asks for 8 bytes and gets only the "f", which leaves it at 6.
    EXPECT_EQ(file.Read(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.Read(buffer, 8), 1u);
    EXPECT_EQ(file.GetPosition(), 6u);
    // Past the end nothing is read, yet the position moves to the place that was asked for.
    EXPECT_EQ(file.Read(10, buffer, 3), 0u);
    EXPECT_EQ(file.GetPosition(), 10u);

    // Reopening releases what the file held.
    ASSERT_TRUE(file.Open(m_Folder.Path("f"), kFilePermissionRead));
    EXPECT_EQ(file.GetPosition(), 0u);
    // The file is now open for reading only, so the write is refused, but closing it still
    // succeeds.
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());
    // A failed open must leave the File closed, not holding an entry without an open accessor.
    EXPECT_FALSE(file.Open(m_Folder.Path("missing"), kFilePermissionRead));
    EXPECT_FALSE(file.IsValid());
}

TEST_F(FileVFSTest, ShortWriteFailsButAdvances)
{
    // A borrowed 4-byte buffer takes only 4 of 6 bytes.
    char storage[4] = {};
    // The entry works on the array itself, so the array is declared before the File and outlives
    // it.
    const FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemFile, kFilePermissionReadWrite, storage, sizeof(storage), false);
    File file;
    ASSERT_TRUE(file.OpenFileSystemEntry(entry, kFilePermissionReadWrite));
    EXPECT_FALSE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(std::string(storage, 4), "abcd");
    EXPECT_TRUE(file.Close());
}

TEST_F(FileVFSTest, RetriedOpenWaitsForALateFile)
{
    // The waits between tries are recorded, not slept: the file appears during one of them,
    // as when another process finishes writing it, so what is checked is the tries and their
    // spacing, on any machine.
    struct Case
    {
        const char* name;
        int behavior;
        size_t appearsDuringWait; // 0: never
        bool opens;
        std::vector<double> waits;
    };
    // Waits fall between tries, so five tries give four of them. A file that appears during the
    // second wait is found by the third try, and no third wait is recorded.
    const Case cases[] = {
        {"late", File::kRetryOnOpenFail, 2, true, {0.2, 0.2}},               // the third try, 0.4 s after the first
        {"at once", File::kRetryOnOpenFail, 0, false, {0.2, 0.2, 0.2, 0.2}}, // five tries, then failure
        {"never", File::kNormalBehavior, 0, false, {}},                      // one try without the bit
    };
    for (const Case& c : cases)
    {
        // Each case has its own file name, so the file created for "late" cannot make a later case
        // open.
        FileVFSTests::ScopedRecordedWaits waits(m_Folder.Path(std::string("file ") + c.name), c.appearsDuringWait);
        File file;
        EXPECT_EQ(file.Open(waits.Path(), kFilePermissionRead, c.behavior), c.opens) << c.name;
        EXPECT_EQ(file.IsValid(), c.opens) << c.name;
        // Exact comparison of doubles works here, because the delay constant reaches the hook
        // without any arithmetic.
        EXPECT_EQ(waits.Waits(), c.waits) << c.name;
    }
}

TEST(RetriableOperationTest, TriesAtLeastOnceAndAtMostTheAttempts)
{
    struct Counting
    {
        int tries = 0;
        int succeedAt = 0;
        // The count goes up before it is compared, so succeedAt 0 never matches and the operation
        // keeps failing.
        bool Run() { return ++tries == succeedAt; }
    };
    // Zero attempts still run once, because the first try comes before the loop that counts. With
    // {5, 3} the loop stops at the third try, and with {2, 1} a success leaves the second attempt
    // unused.
    const struct
    {
        int attempts;
        int succeedAt;
        bool result;
        int tries;
    } cases[] = {{0, 0, false, 1}, {1, 0, false, 1}, {5, 0, false, 5}, {5, 3, true, 3}, {2, 1, true, 1}};
    for (const auto& c : cases)
    {
        Counting operation{0, c.succeedAt};
        // No hook is installed here, so the retries really sleep; a delay of 0.0 keeps that short.
        EXPECT_EQ(RetriableOperation::Perform(operation, c.attempts, 0.0, RetriableOperation::kNoPrompt), c.result);
        EXPECT_EQ(operation.tries, c.tries);
    }
}

TEST_F(FileVFSTest, LocksThroughTheFile)
{
    m_Folder.Write("lock", "");
    File holder;
    ASSERT_TRUE(holder.Open(m_Folder.Path("lock"), kFilePermissionWrite));
    EXPECT_TRUE(holder.Lock(kFileLockExclusive, false));
    // This call builds an entry of its own from the path, so it sees the lock from outside the
    // File that holds it.
    EXPECT_TRUE(IsFileOrDirectoryInUse(m_Folder.Path("lock")));
    EXPECT_TRUE(holder.Close()); // closing lets the lock go
    EXPECT_FALSE(IsFileOrDirectoryInUse(m_Folder.Path("lock")));
}

TEST_F(FileVFSTest, CurrentDirectory)
{
    const std::string previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(m_Folder.Path());
    EXPECT_EQ(File::GetCurrentDirectory(), m_Folder.Path());
    // Cleanup leaves the current directory empty and does not return to an earlier one, so the
    // test restores it itself.
    File::CleanupClass();
    EXPECT_EQ(File::GetCurrentDirectory(), "");
    File::SetCurrentDirectory(previous);
}
} // namespace
