/*
 * Exercises the in-memory file system mounted at "mem:", mostly through the same entries and
 * accessors that serve disk files. Paths are reduced to normalized keys, and the tests check what
 * follows from that: one node for differently written paths, children found by key prefix, and
 * siblings that merely share a prefix left alone. They also cover who may open a node at the same
 * time and what happens to a node deleted while it is open. Each test mounts its own instance, so
 * no nodes carry over.
 */
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The global file system is set up by the first member, so it exists by the time SetUp() mounts
// the memory handler on it. The pointer is borrowed from the mount and is not deleted here.
class MemoryFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Memory = GetFileSystem().MountMemoryFileSystem(); }

    // The chain stops at the first step that fails, and a failing close counts as a failure too.
    // The written count is compared last, so a short write does not pass for success.
    bool WriteFile(const char* path, const std::string& content)
    {
        FileAccessor file;
        uint64_t written = 0;
        return file.Open(path, kFilePermissionWrite) && file.Write(content.size(), content.data(), &written) &&
               file.Close() && written == content.size();
    }
    // The marker text keeps a file that cannot be opened apart from an empty one, which gives "".
    // The result is cut to the bytes really read, so a short read shows up as missing text instead
    // of trailing zeros.
    std::string ReadFile(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, kFilePermissionRead))
            return "<closed>";
        std::string text(file.Size(), '\0');
        uint64_t got = 0;
        file.Read(0, text.size(), text.data(), &got);
        return text.substr(0, got);
    }
    // Unlike a disk listing, this one is not sorted: the tests rely on the order in which the
    // handler delivers the records. A slash is added to directories so that one comparison covers
    // both name and kind.
    std::vector<std::string> List(const char* folder, bool recursive)
    {
        FileEntryInfoList list;
        EXPECT_TRUE(GetFileSystem().Enumerate(folder, list, recursive, 0));
        std::vector<std::string> paths;
        for (const FileEntryInfo& record : list)
            paths.push_back(std::string(record.path) + (record.isDirectory ? "/" : ""));
        return paths;
    }

    ScopedFileSystem m_FileSystem;
    MemoryFileSystem* m_Memory = nullptr;
};

// A key is the path without mount point, outer slashes and upper case, so "mem:/Data/File" and
// "mem:/data/file/" both become "data/file". The root has the empty key. Two paths with the same
// key are the same node, which is why creating "mem:/a" after "mem:/A" fails.
TEST_F(MemoryFileSystemTest, KeysIgnoreCaseSlashesAndTheMountPoint)
{
    struct Case
    {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"mem:/Data/File", "data/file"},
        {"mem:/data/file/", "data/file"},
        {"mem:///x", "x"},
        {"mem:", ""},
        {"mem:/", ""},
        {"other/mem:/y", "other/mem:/y"}, // the mount point counts only at the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Memory->KeyOfPath(c.path), c.key) << c.path;
    EXPECT_EQ(m_Memory->GetMountPoint(), "mem:");
    EXPECT_TRUE(m_Memory->CanHandle("mem:/x"));
    EXPECT_FALSE(m_Memory->CanHandle("/var/mem:/x"));
    EXPECT_EQ(m_Memory->ToAbsolute("x/y"), "mem:/x/y");

    FileSystemEntry upper("mem:/A");
    FileSystemEntry lower("mem:/a");
    EXPECT_TRUE(upper.CreateAsFile());
    EXPECT_FALSE(lower.CreateAsFile()); // the same node
    EXPECT_TRUE(lower.Exists());
}

// Walks through who may hold a node open together. Refused opens must leave no trace, so the
// missing path is checked again after the failed read.
TEST_F(MemoryFileSystemTest, OpeningRules)
{
    FileSystemEntry dir("mem:/dir");
    ASSERT_TRUE(dir.CreateAsDir());
    FileAccessor refused;
    EXPECT_FALSE(refused.Open("mem:/dir", kFilePermissionWrite));    // a directory
    EXPECT_FALSE(refused.Open("mem:/missing", kFilePermissionRead)); // never created by reading
    EXPECT_FALSE(FileSystemEntry("mem:/missing").Exists());
    EXPECT_FALSE(refused.Open("mem:/x", static_cast<FilePermission>(7)));

    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/dir/file", kFilePermissionWrite));
    EXPECT_TRUE(FileSystemEntry("mem:/dir/file").IsLocked());
    FileAccessor second;
    EXPECT_FALSE(second.Open("mem:/dir/file", kFilePermissionAppend)); // one writer at a time
    EXPECT_FALSE(second.Open("mem:/dir/file", kFilePermissionRead));   // no reader while writing
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(3, "abc", &count));
    // The size already counts the three bytes although the writer has not closed yet.
    EXPECT_EQ(FileSystemEntry("mem:/dir/file").Size(), 3u);
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(FileSystemEntry("mem:/dir/file").IsLocked());

    // Readers share; a writer is not refused while readers are open.
    FileAccessor reader1;
    FileAccessor reader2;
    ASSERT_TRUE(reader1.Open("mem:/dir/file", kFilePermissionRead));
    // The other spelling reaches the same node, so this really is a second reader on one file.
    ASSERT_TRUE(reader2.Open("mem:/DIR/FILE", kFilePermissionRead));
    EXPECT_FALSE(reader1.Write(1, "x", &count));
    FileAccessor appender;
    ASSERT_TRUE(appender.Open("mem:/dir/file", kFilePermissionAppend));
    ASSERT_TRUE(appender.Write(2, "de", &count));
    appender.Close();
    reader1.Close();
    reader2.Close();
    // The appended bytes follow the existing ones: "abc" plus "de".
    EXPECT_EQ(ReadFile("mem:/dir/file"), "abcde");

    // Writing starts empty; a directory opens for reading as an empty file.
    ASSERT_TRUE(WriteFile("mem:/dir/file", "z"));
    EXPECT_EQ(ReadFile("mem:/dir/file"), "z");
    EXPECT_EQ(ReadFile("mem:/dir"), "");
    EXPECT_TRUE(FileSystemEntry("mem:/dir").IsDir());
    EXPECT_FALSE(FileSystemEntry("mem:/dir/file").IsDir());
}

// In byte order '-' comes before '/' and letters come after it, so the keys sort as a, a-b,
// a/inner, a/sub, a/sub/deep, ab. The children of "a" do not directly follow it, and a match on
// the bare prefix "a" would take "a-b" and "ab" as well. Only keys beginning with "a/" belong to
// the folder.
TEST_F(MemoryFileSystemTest, DeleteKeepsSiblingsWhoseKeysShareAPrefix)
{
    FileSystemEntry a("mem:/a");
    ASSERT_TRUE(a.CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/a/inner", "1"));
    ASSERT_TRUE(FileSystemEntry("mem:/a/sub").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/a/sub/deep", "2"));
    ASSERT_TRUE(WriteFile("mem:/ab", "sibling"));
    ASSERT_TRUE(WriteFile("mem:/a-b", "sibling2"));

    EXPECT_FALSE(a.Delete(false)); // has children
    EXPECT_TRUE(a.Delete(true));
    EXPECT_FALSE(FileSystemEntry("mem:/a/sub/deep").Exists());
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(ReadFile("mem:/ab"), "sibling");
    EXPECT_EQ(ReadFile("mem:/a-b"), "sibling2");
    EXPECT_FALSE(FileSystemEntry("mem:/").Delete(true)); // the root stays
    EXPECT_FALSE(FileSystemEntry("mem:/none").Delete(true));
}

// Deleting removes the name, while the data has to live as long as an accessor uses it. The reader
// was opened before the delete and still gets all ten bytes; the buffer is larger, so this is also
// a successful short read.
TEST_F(MemoryFileSystemTest, DeletedNodesStayReadableWhileOpen)
{
    ASSERT_TRUE(WriteFile("mem:/open", "still here"));
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/open", kFilePermissionRead));
    EXPECT_TRUE(FileSystemEntry("mem:/open").Delete(false));
    char buffer[16];
    uint64_t got = 0;
    ASSERT_TRUE(reader.Read(0, sizeof(buffer), buffer, &got));
    EXPECT_EQ(std::string(buffer, got), "still here");
    EXPECT_TRUE(reader.Close());
}

// After a move the source name is gone and the target holds its data, whether or not the target
// existed before. The refused moves leave "to" in place, so each following check can use it again.
TEST_F(MemoryFileSystemTest, AtomicMoveHandsTheDataOver)
{
    ASSERT_TRUE(WriteFile("mem:/from", "moved"));
    FileSystemEntry from("mem:/from");
    FileSystemEntry to("mem:/to");
    EXPECT_TRUE(m_Memory->AtomicMove(from, to));
    EXPECT_FALSE(from.Exists());
    EXPECT_EQ(ReadFile("mem:/to"), "moved");

    ASSERT_TRUE(WriteFile("mem:/other", "replacing"));
    FileSystemEntry other("mem:/other");
    EXPECT_TRUE(m_Memory->AtomicMove(other, to)); // an existing file is replaced
    EXPECT_EQ(ReadFile("mem:/to"), "replacing");

    FileSystemEntry dir("mem:/dir");
    dir.CreateAsDir();
    FileSystemEntry missing("mem:/missing");
    EXPECT_FALSE(m_Memory->AtomicMove(dir, to));     // directories do not move
    EXPECT_FALSE(m_Memory->AtomicMove(missing, to)); // nothing to move
    EXPECT_FALSE(m_Memory->AtomicMove(to, to));      // onto itself
    EXPECT_FALSE(m_Memory->AtomicMove(to, dir));     // onto a directory

    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/busy", kFilePermissionWrite));
    FileSystemEntry busy("mem:/busy");
    EXPECT_FALSE(m_Memory->AtomicMove(to, busy)); // onto a file open for writing
    writer.Close();
}

// A folder's listing takes the keys below it, so "listing" stays out of "list", and a trailing
// slash on the folder makes no difference. Records come in key order, with a directory ahead of
// its contents.
TEST_F(MemoryFileSystemTest, ListingsFollowTheKeys)
{
    FileSystemEntry("mem:/list").CreateAsDir();
    FileSystemEntry("mem:/list/sub").CreateAsDir();
    WriteFile("mem:/list/b", "");
    WriteFile("mem:/list/sub/c", "");
    WriteFile("mem:/listing", ""); // shares the folder's name as a prefix

    using Paths = std::vector<std::string>;
    EXPECT_EQ(List("mem:/list", false), (Paths{"mem:/list/b", "mem:/list/sub/"}));
    EXPECT_EQ(List("mem:/list/", true), (Paths{"mem:/list/b", "mem:/list/sub/", "mem:/list/sub/c"}));

    // Called on the handler directly, a folder given without the mount point yields records
    // without it too: "list/b" and not "mem:/list/b".
    FileEntryInfoList relative;
    ASSERT_TRUE(m_Memory->Enumerate("list", relative, false, nullptr, 0));
    ASSERT_EQ(relative.size(), 2u);
    EXPECT_STREQ(relative[0].path, "list/b");

    FileEntryInfoList missing;
    EXPECT_FALSE(GetFileSystem().Enumerate("mem:/nothing", missing, false, 0));

    // The parent must exist as a node: "mem:/gone" was never created, so the lookup for
    // "mem:/gone/x" fails although the path itself has a parent part.
    std::string parent;
    FileSystemEntry c("mem:/list/sub/c");
    EXPECT_TRUE(m_Memory->Parent(c, parent));
    EXPECT_EQ(parent, "mem:/list/sub");
    FileSystemEntry orphan("mem:/gone/x");
    EXPECT_FALSE(m_Memory->Parent(orphan, parent));
    EXPECT_STREQ(m_Memory->Filename(c), "c");
    // Memory nodes report no modification time, and explicit locks and flag changes are refused
    // even for a file that exists.
    EXPECT_TRUE(m_Memory->LastModified(c).IsEmpty());
    EXPECT_FALSE(m_Memory->Lock(c, kFileLockExclusive));
    EXPECT_FALSE(c.SetFlags(1, 1));
}
} // namespace
