/*
 * Exercises the POSIX local file system handler and its iPhone variant against real files, links,
 * locks and extended attributes. Test bodies prepare the disk through the temporary folder helper
 * or raw system calls, act through an entry, an accessor or the handler, and then read the disk
 * back independently. The handler is reached through the global file system, so the fixture sets
 * that up before anything else. Tests that change shared state, such as the current directory,
 * HOME or the platform folders, put it back at the end. Log text is checked where a refusal is
 * reported there.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Members are constructed in declaration order and destroyed in reverse, so the file system is in
// place before the temporary folder appears and is still there while the folder is being removed.
// Keep that order when adding members.
class LocalFileSystemTest : public ::testing::Test
{
protected:
    // The cast is unchecked: it relies on the installed local handler deriving from
    // LocalFileSystemPosix. It gives the tests access to handler calls that take entries directly.
    LocalFileSystemPosix& Local() { return static_cast<LocalFileSystemPosix&>(GetFileSystem().LocalFileSystem()); }
    FileSystemEntry Entry(const std::string& relative) { return FileSystemEntry(m_Folder.Path(relative)); }

    // Returns names relative to the temporary folder. Cutting size() + 1 characters drops the
    // folder and its slash, so with a folder "/t/x" the record "/t/x/d/file" becomes "d/file".
    // Names are sorted because the operating system promises no order for directory entries. A
    // failed enumeration is reported, but the records gathered so far are still returned.
    std::vector<std::string> List(const std::string& relative, bool recursive, uint32_t flags = 0)
    {
        FileEntryInfoList list;
        EXPECT_TRUE(GetFileSystem().Enumerate(m_Folder.Path(relative).c_str(), list, recursive, flags));
        std::vector<std::string> names;
        for (const FileEntryInfo& record : list)
            names.push_back(std::string(record.path).substr(m_Folder.Path().size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};

// Runs each permission against present and absent files and checks three things: whether the open
// succeeds, which error it leaves, and what the file holds after a two-byte write. Write
// permission truncates, so "abc" becomes "XY", while append keeps the old bytes and gives "abcXY".
TEST_F(LocalFileSystemTest, OpenModesFollowThePermission)
{
    m_Folder.Write("file", "abc");
    struct Case
    {
        const char* name;
        FilePermission permission;
        bool exists;
        bool opens;
        // Null for the cases that do not open; the loop leaves those before this is compared.
        const char* after; // content after writing "XY" at the current position
        FileSystemError error;
    };
    const Case cases[] = {
        {"file", kFilePermissionRead, true, true, "abc", kFileSystemErrorNone},
        {"missing-read", kFilePermissionRead, false, false, nullptr, kFileSystemErrorNotFound},
        {"file", kFilePermissionWrite, true, true, "XY", kFileSystemErrorNone},
        {"missing-write", kFilePermissionWrite, false, true, "XY", kFileSystemErrorNone},
        {"missing-rw", kFilePermissionReadWrite, false, true, "XY", kFileSystemErrorNone},
        {"append", kFilePermissionAppend, true, true, "abcXY", kFileSystemErrorNone},
        {"no-dir/file", kFilePermissionWrite, false, false, nullptr, kFileSystemErrorNotFound},
    };
    for (const Case& c : cases)
    {
        // Both files are rewritten in each round because earlier cases change them. The write case
        // leaves "XY" in "file", for example, and a later case must not depend on that.
        m_Folder.Write("file", "abc");
        m_Folder.Write("append", "abc");
        FileAccessor accessor;
        EXPECT_EQ(accessor.Open(m_Folder.Path(c.name).c_str(), c.permission), c.opens) << c.name;
        EXPECT_EQ(accessor.GetLastError(), c.error) << c.name;
        if (!c.opens)
            continue;
        uint64_t written = 0;
        // With read permission the refusal may show in the return value or in the count, since a
        // buffered stream can report it either way. The check below therefore only rules out
        // success together with two bytes written; the unchanged "abc" is the firm proof.
        const bool wrote = accessor.Write(2, "XY", &written);
        EXPECT_TRUE(accessor.Close());
        if (c.permission == kFilePermissionRead)
        {
            EXPECT_FALSE(wrote && written == 2) << c.name;
        }
        EXPECT_EQ(m_Folder.Read(c.name), c.after) << c.name;
    }
}

// Guards the reuse of one accessor for several files. The first file is read back through a
// separate path while the accessor is already on the second, so the bytes can only be there if the
// earlier stream was really closed.
TEST_F(LocalFileSystemTest, OpeningAnOpenAccessorClosesItsFileFirst)
{
    m_Folder.Write("second", "2");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(m_Folder.Path("first").c_str(), kFilePermissionWrite));
    uint64_t written = 0;
    ASSERT_TRUE(accessor.Write(3, "abc", &written)); // still in the stream's buffer
    ASSERT_TRUE(accessor.Open(m_Folder.Path("second").c_str(), kFilePermissionRead));
    EXPECT_EQ(m_Folder.Read("first"), "abc"); // flushed by the close, not left in a lost stream
    char byte = 0;
    uint64_t got = 0;
    EXPECT_TRUE(accessor.Read(1, &byte, &got));
    EXPECT_EQ(byte, '2');

    // Reopening its own entry works the same way.
    ASSERT_TRUE(accessor.Open(accessor.GetEntry(), kFilePermissionRead));
    // The positioned read starts at offset 0, so it yields the single byte of "second" again
    // whatever the stream position is after reopening.
    EXPECT_TRUE(accessor.Read(0, 1, &byte, &got));
    EXPECT_EQ(got, 1u);
}

// Pins down how the two kinds of read differ at the end of a file. A read at the current position
// fails once nothing is left, yet sets no error; a read at an explicit offset succeeds with a
// count of zero. Callers that loop until a read fails depend on the first form.
TEST_F(LocalFileSystemTest, ReadsAtTheEnd)
{
    m_Folder.Write("file", "12345");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(m_Folder.Path("file").c_str(), kFilePermissionRead));
    char buffer[8] = {};
    uint64_t got = 0;
    EXPECT_TRUE(accessor.Read(8, buffer, &got)); // a short read is fine
    EXPECT_EQ(got, 5u);
    EXPECT_FALSE(accessor.Read(8, buffer, &got)); // nothing left at the current position
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(accessor.GetLastError(), kFileSystemErrorNone);
    EXPECT_TRUE(accessor.Read(5, 8, buffer, &got)); // positioned read at the end
    EXPECT_EQ(got, 0u);
    // Offset 1 and length 3 in "12345" give "234", and the stream position ends up at 1 + 3 = 4.
    // Positioned reads thus move the current position, which the relative seek further down builds
    // on.
    EXPECT_TRUE(accessor.Read(1, 3, buffer, &got));
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(accessor.Position(), 4u);
    // One back from the end of five bytes is position 4, and two back from there is position 2.
    // Asking for the size afterwards must still report the whole file and not the part that
    // remains.
    EXPECT_TRUE(accessor.Seek(-1, kFileOriginEnd));
    EXPECT_EQ(accessor.Position(), 4u);
    EXPECT_TRUE(accessor.Seek(-2, kFileOriginCurrent));
    EXPECT_EQ(accessor.Position(), 2u);
    EXPECT_EQ(accessor.Size(), 5u);
}

// Three bytes are written and may still sit in the stream's buffer when the size is asked for, so
// a size taken from the disk alone could come out as zero. The length then grows to 10 and is cut
// to 2, and the file must end as "ab": the buffered bytes may not be flushed late, over the
// shortened file.
TEST_F(LocalFileSystemTest, LengthAndSizeSeeBufferedBytes)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(m_Folder.Path("grow").c_str(), kFilePermissionReadWrite));
    uint64_t written = 0;
    ASSERT_TRUE(accessor.Write(3, "abc", &written));
    EXPECT_EQ(accessor.Size(), 3u);
    EXPECT_TRUE(accessor.SetLength(10));
    EXPECT_EQ(accessor.Size(), 10u);
    EXPECT_TRUE(accessor.SetLength(2));
    accessor.Close();
    EXPECT_EQ(m_Folder.Read("grow"), "ab");
}

// With an empty current directory a relative path comes back unchanged; otherwise the directory
// and a slash are put in front. Absolute paths ignore the current directory, and a leading "~" is
// replaced by the home directory.
TEST_F(LocalFileSystemTest, ToAbsolute)
{
    // The setter returns the directory that was in force before, which is kept here so that the
    // last line can restore it.
    const std::string previous = Local().SetCurrentDirectory("");
    EXPECT_EQ(Local().ToAbsolute("relative/x"), "relative/x");
    Local().SetCurrentDirectory("/base/dir");
    EXPECT_EQ(Local().ToAbsolute("relative/x"), "/base/dir/relative/x");
    EXPECT_EQ(Local().ToAbsolute("/abs"), "/abs");
    const std::string home = Local().GetHomeDirectoryPath();
    EXPECT_EQ(Local().ToAbsolute("~"), home);
    EXPECT_EQ(Local().ToAbsolute("~/x"), home + "/x");
    Local().SetCurrentDirectory(previous);
}

// A refused directory leaves the old one in force. The setter's return value is "/kept" either
// way, so it cannot tell the caller about the refusal; only CurrentDirectory() and the log message
// show it.
TEST_F(LocalFileSystemTest, CurrentDirectoryRefusesOverlongPaths)
{
    CapturedLog log;
    const std::string previous = Local().SetCurrentDirectory("/kept");
    EXPECT_EQ(Local().SetCurrentDirectory(std::string(1100, 'x')), "/kept");
    EXPECT_EQ(Local().CurrentDirectory(), "/kept");
    EXPECT_TRUE(log.Contains("Current directory is too long"));
    Local().SetCurrentDirectory(previous);
}

// Trailing separators are dropped before the last part is cut off, so "a/b//" gives "a", and a
// backslash separates just like a slash. A path directly under the root has an empty parent but
// still counts as found, whereas "single" has no separator and therefore no parent.
TEST_F(LocalFileSystemTest, Parent)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    const Case cases[] = {
        {"/name", true, ""}, {"a/b//", true, "a"}, {"a\\b", true, "a"}, {"single", false, ""}, {"/a/b/c", true, "/a/b"},
    };
    for (const Case& c : cases)
    {
        FileEntryData entry;
        // An unbounded copy, so paths added to the table must stay shorter than the entry's path
        // array.
        strcpy(entry.path, c.path);
        std::string parent = "untouched";
        EXPECT_EQ(Local().Parent(entry, parent), c.found) << c.path;
        if (c.found)
        {
            EXPECT_EQ(parent, c.parent) << c.path;
        }
    }
}

// The target of a link is its stored text, neither resolved nor made absolute: "link" yields
// "file" and not the full path. An entry that is no link is its own target and the call still
// succeeds.
TEST_F(LocalFileSystemTest, Targets)
{
    m_Folder.Write("file", "x");
    ASSERT_EQ(symlink("file", m_Folder.Path("link").c_str()), 0);
    const std::string longText(1024, 'l');
    // The link points at nothing, which is fine because only its text is read. 1023 characters
    // plus the terminator fill 1024 bytes exactly, making this the longest text that fits.
    ASSERT_EQ(symlink(longText.substr(0, 1023).c_str(), m_Folder.Path("long-ok").c_str()), 0);

    FileSystemEntry file = Entry("file");
    FileSystemEntry link = Entry("link");
    FileSystemEntry target;
    EXPECT_TRUE(Local().Target(file, target));
    EXPECT_STREQ(target.Path(), m_Folder.Path("file").c_str());
    EXPECT_TRUE(Local().Target(link, target));
    EXPECT_STREQ(target.Path(), "file");
    FileSystemEntry longOk = Entry("long-ok");
    EXPECT_TRUE(Local().Target(longOk, target));
    EXPECT_EQ(strlen(target.Path()), 1023u);

    // A link text of 1024 bytes or more does not fit the buffer: the call fails.
    const std::string& tooLong = longText; // link texts are not checked as paths
    ASSERT_EQ(symlink(tooLong.c_str(), m_Folder.Path("long-bad").c_str()), 0);
    FileSystemEntry longBad = Entry("long-bad");
    EXPECT_FALSE(Local().Target(longBad, target));
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_FALSE(Local().IsSymLink(file));
}

// A recursive delete must remove links as links, both when the entry itself is one and when one
// turns up inside the folder. The file "outside/keep" is the witness: it would vanish if either
// link were followed.
TEST_F(LocalFileSystemTest, DeleteRespectsRecursionAndLinks)
{
    m_Folder.MakeDirectory("dir/sub");
    m_Folder.Write("dir/sub/f", "x");
    m_Folder.MakeDirectory("outside");
    m_Folder.Write("outside/keep", "keep");
    ASSERT_EQ(symlink(m_Folder.Path("outside").c_str(), m_Folder.Path("dir/link").c_str()), 0);
    ASSERT_EQ(symlink(m_Folder.Path("outside").c_str(), m_Folder.Path("toplink").c_str()), 0);

    FileSystemEntry dir = Entry("dir");
    EXPECT_FALSE(dir.Delete(false)); // not empty
    EXPECT_TRUE(m_Folder.Exists("dir/sub/f"));

    FileSystemEntry topLink = Entry("toplink");
    EXPECT_TRUE(topLink.Delete(true)); // the link goes, not what it points to
    EXPECT_FALSE(m_Folder.Exists("toplink"));
    EXPECT_EQ(m_Folder.Read("outside/keep"), "keep");

    // This folder still holds "link", which points at "outside". The walk has to unlink it without
    // entering, or the delete would empty a folder beyond the tree.
    EXPECT_TRUE(dir.Delete(true));
    EXPECT_FALSE(m_Folder.Exists("dir"));
    EXPECT_EQ(m_Folder.Read("outside/keep"), "keep");

    FileSystemEntry missing = Entry("missing");
    EXPECT_FALSE(missing.Delete(true));
}

// Builds one folder with a hidden, a visible, an ignored and a temporary name, partly as files and
// partly as directories, then applies one filter flag at a time to see exactly which names each
// removes.
TEST_F(LocalFileSystemTest, ListingsAndFilters)
{
    m_Folder.MakeDirectory("d/sub");
    m_Folder.MakeDirectory("d/.hiddendir");
    m_Folder.MakeDirectory("d/CVS");
    m_Folder.Write("d/file", "");
    m_Folder.Write("d/.hidden", "");
    m_Folder.Write("d/backup~", "");
    m_Folder.Write("d/temp.TMP", "");
    m_Folder.Write("d/sub/inner", "");
    m_Folder.MakeDirectory("d/dir.tmp");

    using Names = std::vector<std::string>;
    EXPECT_EQ(List("d", false),
              (Names{"d/.hidden", "d/.hiddendir", "d/CVS", "d/backup~", "d/dir.tmp", "d/file", "d/sub", "d/temp.TMP"}));
    // The eight direct children plus "d/sub/inner" make nine. The other subdirectories are empty
    // and add only themselves.
    EXPECT_EQ(List("d", true).size(), 9u);

    struct Case
    {
        uint32_t flags;
        Names expected;
    };
    // File flags leave directories alone: "dir.tmp" survives the temporary filter while "temp.TMP"
    // goes, which also shows that the suffix is compared without regard to case. The ignored-names
    // flag applies to both kinds and removes the dot names, "CVS" and "backup~". The recursive
    // check after the table expects five because "sub" is dropped and "inner" with it.
    const Case cases[] = {
        {kFileEnumerationSkipHiddenFiles,
         {"d/.hiddendir", "d/CVS", "d/backup~", "d/dir.tmp", "d/file", "d/sub", "d/temp.TMP"}},
        {kFileEnumerationSkipHiddenDirectories,
         {"d/.hidden", "d/CVS", "d/backup~", "d/dir.tmp", "d/file", "d/sub", "d/temp.TMP"}},
        {kFileEnumerationSkipVisibleFiles, {"d/.hidden", "d/.hiddendir", "d/CVS", "d/dir.tmp", "d/sub"}},
        {kFileEnumerationSkipVisibleDirectories, {"d/.hidden", "d/.hiddendir", "d/backup~", "d/file", "d/temp.TMP"}},
        {kFileEnumerationSkipIgnoredNames, {"d/dir.tmp", "d/file", "d/sub", "d/temp.TMP"}},
        {kFileEnumerationSkipTemporaryFiles,
         {"d/.hidden", "d/.hiddendir", "d/CVS", "d/backup~", "d/dir.tmp", "d/file", "d/sub"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List("d", false, c.flags), c.expected) << c.flags;

    // A dropped directory is not entered either.
    EXPECT_EQ(List("d", true, kFileEnumerationSkipVisibleDirectories).size(), 5u);

    FileEntryInfoList list;
    EXPECT_FALSE(GetFileSystem().Enumerate(m_Folder.Path("missing").c_str(), list, false, 0));
    EXPECT_TRUE(list.empty());
}

// Here "up" leads back to the root of the listing and "self" to its own folder, so entering either
// would repeat the tree under ever longer paths. Both must appear as records without children,
// while "out" leads to a folder not yet on the path and contributes "tree/out/g".
TEST_F(LocalFileSystemTest, ListingsDoNotFollowLinksIntoCycles)
{
    m_Folder.MakeDirectory("tree/a/b");
    m_Folder.Write("tree/a/b/f", "x");
    ASSERT_EQ(symlink(m_Folder.Path("tree").c_str(), m_Folder.Path("tree/a/b/up").c_str()), 0);
    ASSERT_EQ(symlink(".", m_Folder.Path("tree/a/self").c_str()), 0);
    m_Folder.MakeDirectory("elsewhere");
    m_Folder.Write("elsewhere/g", "x");
    ASSERT_EQ(symlink(m_Folder.Path("elsewhere").c_str(), m_Folder.Path("tree/out").c_str()), 0);

    const std::vector<std::string> names = List("tree", true);
    // The links are listed; the cycles are not entered; a link out of the tree is.
    EXPECT_EQ(names, (std::vector<std::string>{"tree/a", "tree/a/b", "tree/a/b/f", "tree/a/b/up", "tree/a/self",
                                               "tree/out", "tree/out/g"}));

    FileEntryInfoList list;
    GetFileSystem().Enumerate(m_Folder.Path("tree/a").c_str(), list, false, 0);
    for (const FileEntryInfo& record : list)
    {
        // A link to a directory carries both marks: "self" is reported as a symbolic link and,
        // judged by what it leads to, as a directory. The real folder "b" beside it has only the
        // directory mark.
        const bool isLink = strcmp(FilenameOfPath(record.path), "self") == 0;
        EXPECT_EQ(record.isSymbolicLink, isLink) << record.path;
        EXPECT_TRUE(record.isDirectory) << record.path;
        EXPECT_FALSE(record.lastModified.IsEmpty());
    }
}

// An entry whose full path does not fit makes the enumeration fail, but the listing goes on past
// it and keeps the others. Callers can therefore get false together with a partly filled list.
TEST_F(LocalFileSystemTest, ListingsRefuseOverlongPaths)
{
    CapturedLog log;
    std::string deep = m_Folder.Path();
    // The loop ends at a length of at least kMaxPathLength - 50. The slash and the 100-character
    // name add 101 more, so that path is over the limit by 51 or more wherever the temporary
    // folder lies.
    while (deep.size() < kMaxPathLength - 50)
        deep += "/" + std::string(200, 'd');
    fs::create_directories(deep);
    const std::string name(100, 'n');
    std::ofstream(deep + "/" + name) << "x";
    std::ofstream(deep + "/short") << "x";

    FileEntryInfoList list;
    EXPECT_FALSE(GetFileSystem().Enumerate(deep.c_str(), list, false, 0));
    ASSERT_EQ(list.size(), 1u); // the record that fits is still listed
    EXPECT_STREQ(FilenameOfPath(list[0].path), "short");
    EXPECT_TRUE(log.Contains("Path is too long"));

    // A recursive delete cannot empty the folder and so leaves it, never a cut path.
    FileSystemEntry top(m_Folder.Path() + "/" + std::string(200, 'd'));
    EXPECT_FALSE(top.Delete(true));
    EXPECT_TRUE(fs::exists(deep + "/" + name));
}

// Follows a lock through both ways of holding it. Given an accessor, the lock lives with that
// accessor and ends when it closes; without one, the entry keeps the open file in its own handle
// until it is released. A folder counts as locked when a file inside it is.
TEST_F(LocalFileSystemTest, LocksAreAdvisoryAndSeenByIsLocked)
{
    m_Folder.Write("file", "content");
    m_Folder.MakeDirectory("dir");
    m_Folder.Write("dir/inner", "x");
    FileSystemEntry file = Entry("file");
    FileSystemEntry dir = Entry("dir");
    FileSystemEntry inner = Entry("dir/inner");
    EXPECT_FALSE(file.IsLocked());
    EXPECT_FALSE(dir.IsLocked());

    FileAccessor holder;
    ASSERT_TRUE(inner.Lock(kFileLockExclusive, &holder));
    EXPECT_EQ(inner.handle, nullptr); // the accessor took the open file over
    EXPECT_TRUE(inner.IsLocked());
    EXPECT_TRUE(dir.IsLocked());
    // Another open stream cannot take the lock either.
    FileSystemEntry second = Entry("dir/inner");
    EXPECT_FALSE(second.Lock(kFileLockShared));
    // A failed attempt must not leave the file open in the entry, or the handle would later pass
    // for a lock that is held.
    EXPECT_EQ(second.handle, nullptr);
    holder.Close();
    EXPECT_FALSE(inner.IsLocked());

    // A shared lock is enough for IsLocked() to answer true, even through the very entry that
    // holds it. Releasing closes the file and clears the handle, so a second release has nothing
    // to work on and fails.
    ASSERT_TRUE(file.Lock(kFileLockShared));
    EXPECT_TRUE(file.IsLocked()); // an exclusive lock cannot be had
    EXPECT_TRUE(file.Lock(kFileLockRelease));
    EXPECT_EQ(file.handle, nullptr);
    EXPECT_FALSE(file.IsLocked());
    EXPECT_FALSE(file.Lock(kFileLockRelease)); // nothing held
    // Locking opens the file, and that must neither truncate nor change it.
    EXPECT_EQ(m_Folder.Read("file"), "content");

    FileSystemEntry missing = Entry("missing");
    EXPECT_FALSE(missing.IsLocked());
}

// With two links back to the folder, a walk that followed them would meet 2 paths at depth one, 4
// at depth two and 1024 at depth ten. The third link leads to a file that really is locked, so
// following it would give a wrong answer instead of a slow one.
TEST_F(LocalFileSystemTest, IsLockedNeverWalksIntoALink)
{
    m_Folder.MakeDirectory("dir");
    m_Folder.Write("dir/inner", "x");
    // Two links back to the folder itself: a walk through them branches without end.
    ASSERT_EQ(symlink(".", m_Folder.Path("dir/l1").c_str()), 0);
    ASSERT_EQ(symlink(".", m_Folder.Path("dir/l2").c_str()), 0);
    m_Folder.MakeDirectory("elsewhere");
    m_Folder.Write("elsewhere/held", "x");
    ASSERT_EQ(symlink(m_Folder.Path("elsewhere").c_str(), m_Folder.Path("dir/out").c_str()), 0);
    FileAccessor held;
    // The entry is a temporary that dies at the end of the statement. The lock outlasts it because
    // the accessor has taken over the open file.
    ASSERT_TRUE(Entry("elsewhere/held").Lock(kFileLockExclusive, &held));

    EXPECT_FALSE(Entry("dir").IsLocked()); // what a link leads to is not the folder's
    FileAccessor inner;
    // The counterpart to the check above: a lock on a real file in the folder is still found with
    // the links present.
    ASSERT_TRUE(Entry("dir/inner").Lock(kFileLockExclusive, &inner));
    EXPECT_TRUE(Entry("dir").IsLocked());
}

// Covers the small operations in one pass. The second move fails because the first one took the
// source away, and the reason is stored in the source entry. Creating a folder that already exists
// is a failure, so callers that only need it to be there must check first.
TEST_F(LocalFileSystemTest, MovesCreatesAndStatus)
{
    m_Folder.Write("src", "data");
    FileSystemEntry source = Entry("src");
    FileSystemEntry destination = Entry("dst");
    EXPECT_TRUE(Local().AtomicMove(source, destination));
    EXPECT_EQ(m_Folder.Read("dst"), "data");
    EXPECT_FALSE(Local().AtomicMove(source, destination));
    EXPECT_EQ(source.lastError, kFileSystemErrorNotFound);

    FileSystemEntry created = Entry("created");
    EXPECT_TRUE(created.CreateAsFile());
    EXPECT_TRUE(created.Exists());
    EXPECT_FALSE(created.IsDir());
    FileSystemEntry folder = Entry("folder");
    EXPECT_TRUE(folder.CreateAsDir());
    EXPECT_FALSE(folder.CreateAsDir());
    EXPECT_TRUE(folder.FolderExists());
    EXPECT_FALSE(Local().IsHidden(folder));
    EXPECT_FALSE(Local().LastModified(folder).IsEmpty());
    // For a missing entry the queries answer with neutral values, an empty time and a size of
    // zero. A size of zero alone therefore does not tell an empty file from an absent one.
    FileSystemEntry missing = Entry("missing");
    EXPECT_TRUE(Local().LastModified(missing).IsEmpty());
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_TRUE(Local().MakeLocal(folder, false));
    EXPECT_FALSE(Local().MakeLocal(folder, true));
    EXPECT_FALSE(Local().MakeLocal(missing, false));
}

// EPERM and EACCES share one code, so callers cannot tell them apart. ENOSPC stands for the
// numbers without a code of their own, which fall through to the general one.
TEST_F(LocalFileSystemTest, ErrorNumbersMapToCodes)
{
    const std::pair<int, FileSystemError> cases[] = {
        {0, kFileSystemErrorNone},
        {EPERM, kFileSystemErrorAccessDenied},
        {EACCES, kFileSystemErrorAccessDenied},
        {ENOENT, kFileSystemErrorNotFound},
        {EXDEV, kFileSystemErrorCrossDevice},
        {ENOSPC, kFileSystemErrorOther},
    };
    for (const auto& [error, code] : cases)
        EXPECT_EQ(FileSystemErrorFromErrno(error), code) << error;
}

// The number in the expected message is ENOENT, which is 2 on the usual platforms. The success
// half needs a volume with at least some free space.
TEST_F(LocalFileSystemTest, DiskSpaceIsSixtyFourBit)
{
    CapturedLog log;
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem().GetAvailableDiskSpace(m_Folder.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(GetFileSystem().GetAvailableDiskSpace(m_Folder.Path("missing").c_str(), bytes));
    EXPECT_TRUE(log.Contains("statvfs failed with errno=2; path was " + m_Folder.Path("missing")));
}

// Points HOME at the temporary folder so that the folders are created there and not in the real
// home. The config folder is made on first request with access for its owner alone, and the cache
// folder is created below it.
TEST_F(LocalFileSystemTest, UserFoldersLieUnderHome)
{
    CapturedLog log;
    const char* oldHome = getenv("HOME");
    // Copied because setenv may invalidate the text that getenv returned. Afterwards the old
    // pointer is used only to tell an unset variable from an empty one.
    const std::string saved = oldHome != nullptr ? oldHome : "";
    setenv("HOME", m_Folder.Path().c_str(), 1);
    LocalFileSystemPosix posix;
    const std::string config = m_Folder.Path(".config/orvane3d");
    EXPECT_EQ(posix.GetUserConfigFolder(), config);
    EXPECT_TRUE(fs::is_directory(config));
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(log.Contains("Creating user config folder: " + config));
    EXPECT_EQ(posix.GetUserAppDataFolder(), config);
    EXPECT_EQ(posix.GetUserAppCacheFolder(), config + "/Caches");
    EXPECT_TRUE(fs::is_directory(config + "/Caches"));
    // Clearing the log isolates the second call: had it created the folder again, the creation
    // message would show up here.
    log.Clear();
    posix.GetUserConfigFolder();
    EXPECT_EQ(log.Text(), ""); // created once

    // The same object now answers with empty paths, so HOME is read on each call and not
    // remembered from the first one. Without a home, no cache folder is made up either.
    setenv("HOME", "", 1);
    EXPECT_EQ(posix.GetUserConfigFolder(), "");
    EXPECT_EQ(posix.GetUserAppCacheFolder(), "");
    if (oldHome != nullptr)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

// ---- The platform's folders and the no-backup attribute ----

class LocalFileSystemiPhoneTest : public LocalFileSystemTest
{
protected:
    // Runs after the members are constructed, so the temporary folder's path is available here.
    // Both locations lie inside it, which keeps the tests off the real application folders.
    void SetUp() override
    {
        AppFolders::Folders folders;
        folders.bundle = m_Folder.Path("App");
        folders.caches = m_Folder.Path("Caches");
        AppFolders::Configure(folders);
    }
    // The configuration is reached through static calls and would otherwise carry over into
    // whichever test runs next.
    void TearDown() override { AppFolders::Reset(); }
};

// The contents and managed paths are derived from the bundle by appending "Data" and
// "Data/Managed". Nothing creates these folders here, so the getters must answer without needing
// them on disk.
TEST_F(LocalFileSystemiPhoneTest, FoldersComeFromThePlatform)
{
    LocalFileSystemHandler& local = GetFileSystem().LocalFileSystem();
    EXPECT_EQ(local.GetApplicationPath(), m_Folder.Path("App"));
    EXPECT_EQ(local.GetApplicationFolder(), m_Folder.Path("App"));
    EXPECT_EQ(local.GetApplicationContentsPath(), m_Folder.Path("App/Data"));
    EXPECT_EQ(local.GetApplicationManagedPath(), m_Folder.Path("App/Data/Managed"));
    EXPECT_EQ(local.GetUserAppCacheFolder(), m_Folder.Path("Caches"));
    EXPECT_EQ(GetFileSystem().GetApplicationFolder(), m_Folder.Path("App"));
}

// True only for a value of exactly one byte that equals 1. A missing attribute makes getxattr
// return -1, and so does a value longer than the one-byte buffer.
bool HasNoBackupAttribute(const std::string& path)
{
    char value = 0;
    return getxattr(path.c_str(), kNoBackupAttributeName, &value, 1) == 1 && value == 1;
}

// Each case starts from a known attribute state, applies a mask and flags, and looks at the
// attribute directly. The probe first finds out whether the file system stores such attributes at
// all, since without them the test would fail for reasons unrelated to the handler.
TEST_F(LocalFileSystemiPhoneTest, FlagsDriveTheNoBackupAttribute)
{
    m_Folder.Write("file", "x");
    const std::string path = m_Folder.Path("file");
    char probe = 1;
    if (setxattr(path.c_str(), kNoBackupAttributeName, &probe, 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    removexattr(path.c_str(), kNoBackupAttributeName);

    FileSystemEntry entry(path);
    struct Case
    {
        uint32_t mask;
        uint32_t flags;
        bool before;
        bool after;
    };
    // Only bits 1 and 8 matter. Either one sets the attribute when it is in both mask and flags;
    // clearing needs bit 8 in the mask and neither bit in the flags, as in 8/0. In 11/3 the mask
    // holds both bits but the flags only bit 1, which is enough to keep the attribute.
    const Case cases[] = {
        {2, 2, false, false}, // neither bit in the mask: nothing changes
        {1, 1, false, true},  {8, 0, true, false},
        {8, 8, false, true},  {1, 0, true, true}, // mask bit 1 alone, flags without the bits: nothing changes
        {3, 3, false, true},  {11, 3, true, true},
    };
    for (const Case& c : cases)
    {
        // Results are ignored on purpose: removexattr fails when the attribute is already absent,
        // and that is the wanted state.
        if (c.before)
            setxattr(path.c_str(), kNoBackupAttributeName, &probe, 1, 0);
        else
            removexattr(path.c_str(), kNoBackupAttributeName);
        EXPECT_TRUE(entry.SetFlags(c.mask, c.flags)) << c.mask << "/" << c.flags;
        EXPECT_EQ(HasNoBackupAttribute(path), c.after) << c.mask << "/" << c.flags;
    }
    FileSystemEntry missing(m_Folder.Path("missing"));
    EXPECT_FALSE(missing.SetFlags(1, 1));
}
} // namespace
