/*
 * Checks how paths find their handler, how entries keep it, and how several handlers are combined
 * into one. ScriptedHandler stands at the centre: a test sets its answers, mounts it or pushes it
 * on a HandlerChain, and reads from the result or the recorded calls who was asked and in which
 * order. The file system is reached through GetFileSystem and refers to mounted handlers by
 * address, so tests unmount their local handlers before these go out of scope. The last tests lay
 * an archive over the data folder and run a whole start and shutdown.
 */
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A handler that claims paths beginning with its prefix and answers every question with
// what it was told to, recording the calls it gets.
class ScriptedHandler : public FileSystemHandler
{
public:
    // The list of calls belongs to the test and has to outlive the handler. Several handlers can
    // share one list, which then shows the order between them; with null nothing is recorded.
    explicit ScriptedHandler(std::string prefix, std::vector<std::string>* calls = nullptr)
        : m_Prefix(std::move(prefix)), m_Calls(calls)
    {
    }

    // The answers can be changed between calls. "result" is shared by Open, CreateAsDir, Delete,
    // Enumerate and IsAbsoluteFilePath, so setting it switches all of them at once.
    bool exists = false;
    bool isDir = false;
    bool result = false;
    uint64_t size = 0;
    const char* filename = nullptr;
    std::string absolute;

    // Takes over the entry only when the open succeeds. A refused open leaves the entry's handlers
    // as they were, which lets a chain go on to its next handler.
    bool Open(FileEntryData& entry, FilePermission, FileAutoBehavior) override
    {
        Record("Open");
        if (result)
        {
            entry.handler = this;
            entry.accessorHandler = this;
        }
        return result;
    }
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData&) override { return true; }
    bool Seek(FileEntryData&, int64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData&) override
    {
        Record("Size");
        return size;
    }
    bool CanHandle(const char* path) const override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    // With no answer set, the path comes back unchanged, which a chain treats as "not mine" and
    // asks the next handler.
    std::string ToAbsolute(const char* path) const override { return absolute.empty() ? path : absolute; }
    bool IsAbsoluteFilePath(const char* path) const override { return CanHandle(path) && result; }
    void InitializeFileEntry(FileEntryData& entry) override
    {
        entry.handler = this;
        entry.accessorHandler = this;
    }
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return m_Prefix.c_str(); }
    const char* Filename(FileEntryData&) override { return filename; }
    bool IsDir(FileEntryData&) override
    {
        Record("IsDir");
        return isDir;
    }
    bool CreateAsDir(FileEntryData&) override { return Answer("CreateAsDir"); }
    bool Delete(FileEntryData&, bool) override { return Answer("Delete"); }
    // Adds one item named after the prefix even when it reports false, so a test can see whose
    // listing was merged and in which order.
    bool Enumerate(const char*, FileEntryInfoList& out, bool, void*, uint32_t) override
    {
        Record("Enumerate");
        FileEntryInfo info = {};
        strcpy(info.path, m_Prefix.c_str());
        out.push_back(info);
        return result;
    }
    bool Exists(FileEntryData&) override
    {
        Record("Exists");
        return exists;
    }

private:
    // Writes the prefix and the call as one text, such as "second.Delete".
    void Record(const char* call)
    {
        if (m_Calls != nullptr)
            m_Calls->push_back(m_Prefix + "." + call);
    }
    bool Answer(const char* call)
    {
        Record(call);
        return result;
    }

    std::string m_Prefix;
    std::vector<std::string>* m_Calls;
};

class FileSystemTest : public ::testing::Test
{
protected:
    ScopedFileSystem m_FileSystem;
};

TEST_F(FileSystemTest, RoutesByMountPointPrefixNewestFirst)
{
    FileSystem& fileSystem = GetFileSystem();
    MemoryFileSystem* memory = fileSystem.MountMemoryFileSystem();
    ScriptedHandler bundles("archive:/");
    // Its prefix extends the one of "bundles", so both claim "archive:/special/x" and only the
    // order of mounting can decide between them.
    ScriptedHandler overlapping("archive:/special");
    fileSystem.MountHandler(&bundles);

    struct Case
    {
        const char* path;
        FileSystemHandler* expected;
    };
    const Case cases[] = {
        {"mem:/x", memory},
        {"mem:/Data/File", memory},
        {"archive:/bundle/file", &bundles},
        {"/tmp/mem:/x", fileSystem.GetRootHandler()}, // contains the mount point, does not begin with it
        {"data/archive:/x", fileSystem.GetRootHandler()},
        {"relative/file", fileSystem.GetRootHandler()},
    };
    // A mount point counts only at the very start of a path; anything no mounted handler claims
    // goes to the root handler.
    for (const Case& c : cases)
        EXPECT_EQ(FileSystemEntry(c.path).handler, c.expected) << c.path;

    // Two claimants: the one mounted last wins; unmounting gives the path back.
    fileSystem.MountHandler(&overlapping);
    EXPECT_EQ(FileSystemEntry("archive:/special/x").handler, &overlapping);
    // The newest handler is asked first but does not claim this path, so the search goes on to the
    // older one.
    EXPECT_EQ(FileSystemEntry("archive:/other").handler, &bundles);
    fileSystem.UnmountHandler(&overlapping);
    EXPECT_EQ(FileSystemEntry("archive:/special/x").handler, &bundles);
    fileSystem.UnmountHandler(&bundles);
}

// The handler is looked up once, when the entry is constructed, and mounting or unmounting later
// does not change it. An entry may therefore point to a handler that is no longer mounted, which
// has to live as long as the entry is used.
TEST_F(FileSystemTest, EntriesKeepTheirHandlerWhenMountsChange)
{
    ScriptedHandler handler("scripted:");
    FileSystemEntry before("scripted:/a");
    GetFileSystem().MountHandler(&handler);
    FileSystemEntry after("scripted:/a");
    GetFileSystem().UnmountHandler(&handler);
    EXPECT_EQ(before.handler, GetFileSystem().GetRootHandler());
    EXPECT_EQ(after.handler, &handler);
}

TEST_F(FileSystemTest, UnmountRemovesEveryOccurrenceAndMemoryMountsOnce)
{
    FileSystem& fileSystem = GetFileSystem();
    // Counts are compared with this starting value, so the test does not depend on what is mounted
    // already.
    const size_t base = fileSystem.GetMountedHandlerCount();
    ScriptedHandler handler("twice:");
    fileSystem.MountHandler(&handler);
    fileSystem.MountHandler(&handler);
    fileSystem.MountHandler(nullptr);
    // The same handler counts twice and null is ignored, hence two more and not three. A single
    // unmount then has to remove both.
    EXPECT_EQ(fileSystem.GetMountedHandlerCount(), base + 2);
    fileSystem.UnmountHandler(&handler);
    EXPECT_EQ(fileSystem.GetMountedHandlerCount(), base);
    EXPECT_EQ(FileSystemEntry("twice:/x").handler, fileSystem.GetRootHandler());

    MemoryFileSystem* first = fileSystem.MountMemoryFileSystem();
    const size_t afterFirst = fileSystem.GetMountedHandlerCount();
    EXPECT_EQ(fileSystem.MountMemoryFileSystem(), first);
    EXPECT_EQ(fileSystem.MountMemoryFileSystem(), first);
    EXPECT_EQ(fileSystem.GetMountedHandlerCount(), afterFirst);
    // Repeated mounts return the same handler and add nothing to the list, but each request is
    // counted. The three calls above give at least 3.
    EXPECT_GE(fileSystem.GetMemoryMountCount(), 3);
}

TEST_F(FileSystemTest, FilenameLooksForASlashFirst)
{
    // Setting the path turns "a/b\c" into "a/b/c", so the name is "c". A path that ends in a slash
    // has an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b\\c", "c"}, // back-slashes become slashes when the path is set
        {"a\\b", "b"},
        {"plain", "plain"},
        {"dir/", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_STREQ(FileSystemEntry(path).Filename(), name) << path;

    // The record form (a path kept as given) looks for '/' before '\'.
    EXPECT_STREQ(FilenameOfPath("a/b\\c"), "b\\c");
    EXPECT_STREQ(FilenameOfPath("a\\b"), "b");
}

TEST_F(FileSystemTest, OverlongPathsAreRefusedNotCut)
{
    CapturedLog log;
    // A path of exactly the limit is still accepted, which fixes the boundary: only longer ones
    // are refused.
    const std::string exact(kMaxPathLength, 'a');
    FileSystemEntry kept(exact);
    EXPECT_EQ(strlen(kept.Path()), kMaxPathLength);
    EXPECT_NE(kept.handler, nullptr);

    // A 1500-character path whose first 1039 characters name an existing folder must not
    // reach that folder: a cut path handed to a recursive delete would wipe it.
    TemporaryFolder folder;
    std::string victim = folder.Path();
    // Grows the path to exactly the limit in parts of at most 200 characters, since common file
    // systems do not allow much longer names. At 1000 of 1039 characters the last part is a slash
    // and 38 letters.
    while (victim.size() < kMaxPathLength)
        victim += "/" + std::string(std::min<size_t>(200, kMaxPathLength - victim.size() - 1), 'v');
    ASSERT_EQ(victim.size(), kMaxPathLength);
    std::filesystem::create_directories(victim);
    // Adds a slash and 460 letters to the 1039 characters, so cutting the result at the limit
    // would give exactly the path of the existing folder.
    const std::string overlong = victim + "/" + std::string(1500 - victim.size() - 1, 'w');
    ASSERT_EQ(overlong.size(), 1500u);

    // A refused entry has an empty path and no handler, so the Delete below has nothing to act on.
    // The reason stays readable in lastError.
    FileSystemEntry refused(overlong);
    EXPECT_STREQ(refused.Path(), "");
    EXPECT_EQ(refused.handler, nullptr);
    EXPECT_EQ(refused.lastError, kFileSystemErrorOther);
    EXPECT_FALSE(refused.Delete(true));
    // The call that takes a plain path has to refuse it too, as it does not go through the entry
    // made above.
    EXPECT_FALSE(GetFileSystem().Delete(overlong.c_str(), true));
    EXPECT_TRUE(std::filesystem::is_directory(victim));
    EXPECT_TRUE(log.Contains("Path is too long (1500 characters"));

    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(overlong.c_str(), kFilePermissionWrite));
}

TEST_F(FileSystemTest, CopiedEntriesStartClosedAndClean)
{
    // Declared before the entries, so it is destroyed after them, and they can point to it until
    // the end of the test.
    ScriptedHandler handler("copy:");
    GetFileSystem().MountHandler(&handler);
    FileSystemEntry original("copy:/a");
    // Any non-null pointer will do as a handle here; it only has to be seen missing in the copies.
    // A handle shared by two entries could be closed twice.
    original.handle = &handler;
    original.lastError = kFileSystemErrorAccessDenied;
    FileSystemEntry copy(original);
    EXPECT_STREQ(copy.Path(), "copy:/a");
    EXPECT_EQ(copy.handler, &handler);
    EXPECT_EQ(copy.handle, nullptr);
    EXPECT_EQ(copy.lastError, kFileSystemErrorNone);
    FileSystemEntry assigned;
    // Assignment follows the same rule as the copy constructor: path and handlers are taken over,
    // the open handle is not.
    assigned = original;
    EXPECT_EQ(assigned.handle, nullptr);
    EXPECT_EQ(assigned.accessorHandler, &handler);
    GetFileSystem().UnmountHandler(&handler);
}

TEST_F(FileSystemTest, EntryWithoutHandlerAnswersFalse)
{
    FileSystemEntry empty;
    EXPECT_FALSE(empty.Exists());
    EXPECT_FALSE(empty.IsDir());
    EXPECT_FALSE(empty.CreateAsDir());
    EXPECT_FALSE(empty.Delete(true));
    EXPECT_EQ(empty.Size(), 0u);
    FileAccessor accessor;
    // Closing what was never opened counts as success, so callers can close without checking
    // first.
    EXPECT_TRUE(accessor.Close()); // never opened
    EXPECT_FALSE(accessor.Open(empty, kFilePermissionRead));
    uint64_t count = 0;
    // The same variable serves as the one-byte buffer and the count, as nothing is to be read.
    EXPECT_FALSE(accessor.Read(1, &count, &count));
    EXPECT_EQ(accessor.Size(), 0u);
}

TEST_F(FileSystemTest, AbsolutePathsAskTheMountedHandlersFirst)
{
    FileSystem& fileSystem = GetFileSystem();
    fileSystem.MountMemoryFileSystem();
    // A fixed current directory makes the results below predictable: "rel/x" becomes
    // "/base/rel/x". The old one is kept and put back at the end, so later tests do not see the
    // change.
    const std::string previous = fileSystem.SetCurrentDirectory("/base");
    // The memory handler claims this path and calls it absolute, so the current directory is not
    // put in front although there is no leading slash.
    EXPECT_EQ(fileSystem.ToAbsolute("mem:/x"), "mem:/x");
    EXPECT_TRUE(fileSystem.IsAbsoluteFilePath("mem:/x"));
    EXPECT_EQ(fileSystem.ToAbsolute("rel/x"), "/base/rel/x");
    EXPECT_EQ(fileSystem.ToAbsolute("/abs"), "/abs");
    EXPECT_FALSE(fileSystem.IsAbsoluteFilePath("rel"));
    fileSystem.SetCurrentDirectory(previous);
}

// ---- Handler chain ----

TEST(HandlerChainTest, AsksTheLastPushedFirst)
{
    // Both handlers write into this one list, so it shows the order across the chain.
    std::vector<std::string> calls;
    ScriptedHandler first("first", &calls);
    ScriptedHandler second("second", &calls);
    HandlerChain chain;
    chain.PushHandler(&first);
    chain.PushHandler(&second);
    FileEntryData entry;
    chain.InitializeFileEntry(entry);
    // The entry first belongs to the chain, so each call on it goes through all handlers until one
    // of them opens it.
    EXPECT_EQ(entry.handler, &chain);
    EXPECT_EQ(entry.accessorHandler, &chain);

    // First true wins: the second handler answers, the first is never asked.
    second.result = true;
    EXPECT_TRUE(chain.Delete(entry, true));
    EXPECT_EQ(calls, std::vector<std::string>{"second.Delete"});

    // None true: both asked, newest first.
    calls.clear();
    second.result = false;
    EXPECT_FALSE(chain.CreateAsDir(entry));
    EXPECT_EQ(calls, (std::vector<std::string>{"second.CreateAsDir", "first.CreateAsDir"}));

    // Opening hands the entry to the handler that opened it.
    first.result = true;
    // The second handler still answers false, so the open falls through to the first, which puts
    // itself into the entry. Later calls on the entry then go straight to it.
    EXPECT_TRUE(chain.Open(entry, kFilePermissionRead, kFileAutoBehaviorNone));
    EXPECT_EQ(entry.handler, &first);
}

TEST(HandlerChainTest, QueriesGoToTheFirstHandlerWhereThePathExists)
{
    ScriptedHandler disk("disk");
    ScriptedHandler archive("archive");
    HandlerChain chain;
    chain.PushHandler(&disk);
    chain.PushHandler(&archive);
    disk.exists = true;
    disk.isDir = true;
    disk.size = 7;
    archive.size = 99;
    FileEntryData entry;
    EXPECT_TRUE(chain.Exists(entry));
    // The archive is newer but does not have the path, so its size of 99 and its "not a folder"
    // are passed over and the disk answers.
    EXPECT_TRUE(chain.IsDir(entry));
    EXPECT_EQ(chain.Size(entry), 7u);

    archive.exists = true; // now the archive is asked first and it says "file"
    // Once a handler has the path, its answer is final even when it is false. This differs from
    // Delete and CreateAsDir, where false moves on to the next handler.
    EXPECT_FALSE(chain.IsDir(entry));
    EXPECT_EQ(chain.Size(entry), 99u);

    // With no handler having the path, the chain falls back to neutral answers: false, 0 and an
    // empty time.
    disk.exists = archive.exists = false;
    EXPECT_FALSE(chain.Exists(entry));
    EXPECT_EQ(chain.Size(entry), 0u);
    EXPECT_TRUE(chain.LastModified(entry).IsEmpty());
}

TEST(HandlerChainTest, CombinedAnswers)
{
    ScriptedHandler disk("disk");
    ScriptedHandler archive("archive");
    HandlerChain chain;
    chain.PushHandler(&disk);
    chain.PushHandler(&archive);
    FileEntryData entry;

    // Listings from every handler land in one array, newest first.
    FileEntryInfoList list;
    disk.result = true;
    // The archive reports failure and the disk success: one success is enough for the whole, and
    // the archive's item stays in the list.
    EXPECT_TRUE(chain.Enumerate("x", list, false, nullptr, 0));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].path, "archive");
    EXPECT_STREQ(list[1].path, "disk");

    disk.filename = "from-disk";
    // The archive is asked first but answers null, so the disk's name is used until the archive
    // has one of its own.
    EXPECT_STREQ(chain.Filename(entry), "from-disk");
    archive.filename = "from-archive";
    EXPECT_STREQ(chain.Filename(entry), "from-archive");

    EXPECT_EQ(chain.ToAbsolute("p"), "p");
    disk.absolute = "/disk/p";
    // The archive returns "p" unchanged, so the chain goes on to the disk, whose changed path is
    // taken.
    EXPECT_EQ(chain.ToAbsolute("p"), "/disk/p");

    // One handler that claims the path is enough for the chain to claim it.
    EXPECT_TRUE(chain.CanHandle("disk/x"));
    EXPECT_FALSE(chain.CanHandle("other"));
    EXPECT_TRUE(chain.Close(entry));
    EXPECT_FALSE(chain.Touch(entry));
    EXPECT_STREQ(chain.Name(), "Chain");
}

// ---- The player data archive ----

FileSystemHandler* s_FactoryResult = nullptr;
// The factory is set as a plain function, which carries no state of its own, so what it was given
// and what it returns pass through file-level variables.
std::string s_FactoryMountPoint;
FileSystemHandler* RecordingFactory(const std::string& mountPoint, const std::string&, std::string& error)
{
    s_FactoryMountPoint = mountPoint;
    // The error text is set even when a handler is returned. The last mount below still succeeds,
    // so it is the null result that means failure.
    error = "refused";
    return s_FactoryResult;
}

TEST_F(FileSystemTest, DataArchiveIsLaidOverTheDataFolder)
{
    CapturedLog log;
    TemporaryFolder folder;
    FileSystem& fileSystem = GetFileSystem();
    FileSystemHandler* root = fileSystem.GetRootHandler();
    const std::string archive = folder.Path(kPlayerDataArchiveName);

    FileSystem::SetDataArchiveFactory(&RecordingFactory);
    // An archive that is not there is a normal case: the root handler stays and nothing is logged.
    fileSystem.MountDataFolderFileSystem(folder.Path(), archive); // no archive file
    EXPECT_EQ(fileSystem.GetRootHandler(), root);
    EXPECT_EQ(log.Text(), "");

    folder.Write(kPlayerDataArchiveName, "archive bytes");
    s_FactoryResult = nullptr;
    // The archive file exists now, so the factory is called; its null leads to a message and the
    // root handler stays as it was.
    fileSystem.MountDataFolderFileSystem(folder.Path(), archive);
    EXPECT_TRUE(log.Contains("Failed to install Player data archive: " + archive + "!"));
    EXPECT_EQ(fileSystem.GetRootHandler(), root);

    s_FactoryResult = new ScriptedHandler(folder.Path());
    fileSystem.MountDataFolderFileSystem(folder.Path(), archive);
    EXPECT_EQ(s_FactoryMountPoint, folder.Path());
    EXPECT_EQ(fileSystem.GetDataArchive(), s_FactoryResult);
    // Success replaces the root handler by a chain, so data folder paths now go to the chain,
    // which can look in the archive as well as on disk.
    ASSERT_NE(fileSystem.GetRootHandler(), root);
    EXPECT_STREQ(fileSystem.GetRootHandler()->Name(), "Chain");
    EXPECT_EQ(FileSystemEntry(folder.Path("globalgamemanagers")).handler, fileSystem.GetRootHandler());

    log.Clear();
    // A second mount changes nothing and only logs. The comparison with the whole text shows that
    // no other message comes with it.
    fileSystem.MountDataFolderFileSystem(folder.Path(), archive);
    EXPECT_EQ(log.Text(), "Player data archive is already mounted!\n\n");
    // The factory is set on the class and outlasts this file system, so it has to be reset or
    // later tests would call it.
    FileSystem::SetDataArchiveFactory(nullptr);
}

TEST(FileSystemLifecycleTest, StartAndShutdown)
{
    // Starting and shutting down here would take the file system away from a run-time that already
    // uses it, so the test is skipped in that case.
    if (FileSystemIsMounted())
        GTEST_SKIP() << "started by the run-time";
    FileSystem::Start();
    EXPECT_TRUE(FileSystemIsMounted());
    EXPECT_STREQ(GetFileSystem().GetRootHandler()->Name(), "Local");
    // The root handler is there from the start but is not counted among the mounted ones.
    EXPECT_EQ(GetFileSystem().GetMountedHandlerCount(), 0u);
    FileSystem::Shutdown();
    EXPECT_FALSE(FileSystemIsMounted());
}
} // namespace
