/*
 * Drives the bundle cache against a real temporary folder with a clock the tests control. The
 * tests write bundle folders straight to disk, each with a data file and an __info description,
 * then create the manager, whose index is read from those folders. From there they check key
 * naming, description parsing, eviction order, expiry and cleaning, comparing the index in memory
 * with what is left on disk. Bundles meant for the first index must therefore be written before
 * the manager is created.
 */
#include "Runtime/Misc/CachingManager.h"

#include "Platform/AppFolders/AppFolders.h"
#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/Misc/Testing/TestWebStreamHost.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Shared by the clock function and the tests; SetUp puts it back to the same start, so ages such
// as s_Now - 300 are exact and no test depends on real time.
int s_Now = 1500000000;
int TestClock()
{
    return s_Now;
}

class CachingManagerTest : public ::testing::Test
{
protected:
    // Downloaded bundles decode through the web plugin's streams, and the bundle cache's
    // folders are named by it.
    ScopedWebPluginHost m_WebPlugin;
    void SetUp() override
    {
        s_Now = 1500000000;
        // The clock and the library folder are set before the first GetCachingManager call,
        // because creating the manager already clears temporary folders and reads bundle times.
        SetCachingClockForTests(&TestClock);
        AppFolders::Folders folders;
        folders.library = m_Folder.Path("Library");
        m_Folder.MakeDirectory("Library");
        AppFolders::Configure(folders);
        m_Root = m_Folder.Path("Library/OrvaneCache");
    }
    void TearDown() override
    {
        // Released while the test clock and the folders are still configured, so that the manager
        // does not outlive the paths it was created with.
        ReleaseCachingManager();
        AppFolders::Reset();
        SetCachingClockForTests(nullptr);
    }
    CachingManager& Manager()
    {
        CachingManager& manager = GetCachingManager();
        // The index must be complete before a test looks at it; without the wait, sizes and
        // entries could still be missing.
        manager.GetCurrentCache().WaitForIndex();
        return manager;
    }
    // A bundle folder of the shared cache with one file of the given size and a description.
    std::string AddBundle(const std::string& key, size_t size, int time)
    {
        // Writes only to disk and tells no manager. A bundle enters the index when a manager
        // created later reads the folder, or through an explicit AddToCache.
        const std::string folder = "Library/OrvaneCache/Shared/" + key;
        m_Folder.MakeDirectory(folder);
        m_Folder.Write(folder + "/__data", std::string(size, 'x'));
        EXPECT_GT(CachingManager::WriteInfoFile(m_Folder.Path(folder), {"__data"}, time), 0);
        return m_Folder.Path(folder);
    }
    std::vector<std::string> IndexPaths()
    {
        // Keeps the order of the index, which runs from the least to the most recently used entry,
        // so comparing whole vectors also checks the eviction order.
        std::vector<std::string> paths;
        for (const Cache::CachedFile& entry : GetCachingManager().GetCurrentCache().GetIndexForTests())
            paths.push_back(entry.path);
        return paths;
    }

    // Declared before the temporary folder and so destroyed after it, which leaves the file system
    // in place while the folder is removed.
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
    std::string m_Root;
};

TEST_F(CachingManagerTest, KeyDropsTheQueryAndAppendsTheVersion)
{
    Cache& cache = Manager().GetCurrentCache();
    // A zero Hash128 adds nothing to the hashed text, so the key is that of the bare file name;
    // host and directories do not count either.
    const std::string plain = cache.URLToPath("http://host/bundles/level.bundle", Hash128());
    EXPECT_EQ(plain, "ea93c7507b836ec421c01a7deed40e13c7a8932f"); // SHA-1 of "level.bundle"
    EXPECT_EQ(cache.URLToPath("https://other/x/level.bundle?v=3", Hash128()), plain);
    const Hash128 version(0x0123456789abcdefull, 0x1ull);
    const std::string text = "level.bundle" + Hash128ToString(version);
    // With a version, the hash is taken over the file name followed directly by the version's
    // text, with no separator and still without the query.
    EXPECT_EQ(cache.URLToPath("level.bundle?v=3", version), GenerateHash(text.data(), text.size()));
    // An empty key yields the cache's own folder. Callers must therefore reject an empty key
    // before they look for a description, which the next test checks.
    EXPECT_EQ(cache.GetFolder("", false), m_Root + "/Shared");
}

TEST_F(CachingManagerTest, TheWebStreamHostNamesTheBundleFoldersAndWithoutOneNoneIsNamed)
{
    CachingManager& manager = Manager();
    {
        // Lives only in this block, where its own naming replaces the SHA-1 key.
        TestWebStreamHost host;
        EXPECT_EQ(manager.GetCurrentCache().URLToPath("http://host/b.bundle?v=1", Hash128()), "key-b.bundle");
    }
    SetWebStreamHost(nullptr);
    CapturedLog log;
    EXPECT_EQ(manager.GetCurrentCache().URLToPath("http://host/b.bundle", Hash128()), "");
    EXPECT_TRUE(log.Contains("No web stream host registered")) << log.Text();
    // A valid description in the cache's own folder is no bundle's.
    m_Folder.MakeDirectory("Library/OrvaneCache/Shared");
    m_Folder.Write("Library/OrvaneCache/Shared/__info", "-1\n1500000000\n1\n__data\n");
    // With no host the key is empty and would lead to the valid __info just written in Shared;
    // both calls have to stop before reading it.
    EXPECT_FALSE(manager.IsCached("b.bundle", Hash128()));
    EXPECT_FALSE(manager.MarkAsUsed("b.bundle", Hash128()));
}

TEST_F(CachingManagerTest, DescriptionValidity)
{
    // A description holds a first number, the time of last use, a file count and then the names. A
    // first number of 1 is refused while -1 and -5 pass, and blank lines are skipped: "-5,
    // 1500000000, 2, a, b, ignored" gives a and b, as the count ends the list. When files are
    // wanted, a fourth line must exist even for a count of 0.
    struct Case
    {
        const char* text;
        bool valid;
        std::vector<std::string> files;
    } cases[] = {
        {"-1\n1500000000\n1\n__data\n", true, {"__data"}},
        {"1\n1500000000\n1\n__data\n", false, {}},
        {"-1\n1500000000\n0\n", false, {}},
        {"-1\n1500000000\n0\nextra\n", true, {}},
        {"-5\n\n1500000000\n\n2\na\n\nb\nignored\n", true, {"a", "b"}},
        {"-1\n1500000000\n2\na\n", false, {}},
        {"-1\n1500000000\n-3\na\n", false, {}},
        {"-1\n1500000000\n99999999999\na\n", false, {}},
        {"-1\nsoon\n1\na\n", false, {}},
        // Every name must stay inside the bundle's folder.
        {"-1\n1500000000\n1\n..\n", false, {}},
        {"-1\n1500000000\n2\n__data\n../../escape\n", false, {}},
        {"-1\n1500000000\n1\nsub/../../escape\n", false, {}},
        {"-1\n1500000000\n1\n/etc/passwd\n", false, {}},
        {"-1\n1500000000\n1\n.\n", false, {}},
        {"-1\n1500000000\n1\nsub//x\n", false, {}},
        {"-1\n1500000000\n1\nsub\\..\\x\n", false, {}},
        {"-1\n1500000000\n1\nsub/__data..x\n", true, {"sub/__data..x"}},
        {"", false, {}},
    };
    CachingManager& manager = Manager();
    // IsCached derives the same key from the URL, so the folder it inspects is the one rewritten
    // for each case.
    const std::string key = manager.GetCurrentCache().URLToPath("b.bundle", Hash128());
    m_Folder.MakeDirectory("Library/OrvaneCache/Shared/" + key);
    for (const Case& c : cases)
    {
        m_Folder.Write("Library/OrvaneCache/Shared/" + key + "/__info", c.text);
        EXPECT_EQ(manager.IsCached("b.bundle", Hash128()), c.valid) << c.text;
        std::vector<std::string> files;
        // Parses the same text directly, so that the manager's answer and the static reader are
        // held to one rule.
        EXPECT_EQ(CachingManager::ReadInfoFile(m_Folder.Path("Library/OrvaneCache/Shared/" + key), nullptr, &files),
                  c.valid)
            << c.text;
        // The list is compared only after success; what a failed read leaves in it is not part of
        // the contract.
        if (c.valid)
        {
            EXPECT_EQ(files, c.files) << c.text;
        }
    }
    // Without a file list three lines suffice.
    int time = 0;
    m_Folder.Write("Library/OrvaneCache/Shared/" + key + "/__info", "-1\n1500000000\n0\n");
    EXPECT_TRUE(CachingManager::ReadInfoFile(m_Folder.Path("Library/OrvaneCache/Shared/" + key), &time, nullptr));
    EXPECT_EQ(time, 1500000000);
}

TEST_F(CachingManagerTest, EvictionSkipsInUseAndLockedFoldersLeastRecentlyUsedFirst)
{
    // Each description takes 23 bytes, so the folders weigh 300, 200, 250 and 150 bytes.
    const std::string oldest = AddBundle("a-oldest", 277, s_Now - 300);
    const std::string locked = AddBundle("b-locked", 177, s_Now - 200);
    const std::string older = AddBundle("c-older", 227, s_Now - 100);
    const std::string newest = AddBundle("d-newest", 127, s_Now);
    Cache& cache = Manager().GetCurrentCache();
    ASSERT_EQ(cache.GetBytesUsed(), 900);
    // With 900 bytes used, 100 are left under this limit, and the requests below are chosen around
    // that number.
    cache.SetMaximumDiskSpaceAvailable(1000);

    // Marks the folder as in use, so eviction must pass over it although it is first in line.
    cache.DidLoadAssetBundle(oldest);
    File lock;
    // The lock file is empty and adds no bytes. Holding its lock, not its mere presence, is what
    // protects the folder.
    ASSERT_TRUE(lock.Open(locked + "/__lock", kFilePermissionWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive, false));

    // 900 + 50 stays within 1000, so nothing has to go.
    EXPECT_TRUE(cache.FreeSpace(50));
    EXPECT_EQ(IndexPaths().size(), 4u);
    // 900 + 200 is 100 too many; dropping the 250 bytes of c-older brings the use down to 650,
    // which is enough, so d-newest stays.
    EXPECT_TRUE(cache.FreeSpace(200)); // the in-use and the locked one stay; c-older goes
    EXPECT_EQ(IndexPaths(), (std::vector<std::string>{oldest, locked, newest}));
    EXPECT_FALSE(IsDirectoryCreated(older));
    // A request larger than the limit can't be met, but it still evicts d-newest before it reports
    // failure.
    EXPECT_FALSE(cache.FreeSpace(100000)); // all that may go is gone
    EXPECT_EQ(IndexPaths(), (std::vector<std::string>{oldest, locked}));

    // The usable space counts each evicted size without asking the disk again.
    cache.DidUnloadAssetBundle(oldest);
    EXPECT_TRUE(cache.FreeUsableSpace(800)); // 500 free, then the 300 of a-oldest
    EXPECT_EQ(IndexPaths(), (std::vector<std::string>{locked}));
    lock.Close();
}

TEST_F(CachingManagerTest, ExpirationDelayIsClampedWithAnError)
{
    Cache& cache = Manager().GetCurrentCache();
    CapturedLog log;
    // Above the limit the value is cut to the limit, not rejected. There is no matching lower
    // bound: -5 below is stored as it is and logs nothing.
    cache.SetExpirationDelay(20000000);
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000"));
    EXPECT_EQ(cache.GetExpirationDelay(), 12960000);
    log.Clear();
    cache.SetExpirationDelay(-5);
    EXPECT_EQ(cache.GetExpirationDelay(), -5);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CachingManagerTest, ClearTempFolderKeepsOnlyLockedDownloads)
{
    // These folders have to exist before the manager does, since its creation is what clears them.
    m_Folder.MakeDirectory("Library/OrvaneCache/Temp/locked");
    m_Folder.MakeDirectory("Library/OrvaneCache/Temp/abandoned");
    m_Folder.MakeDirectory("Library/OrvaneCache/Temp/stale-lock");
    m_Folder.Write("Library/OrvaneCache/Temp/abandoned/__data", "x");
    // A lock file that nobody holds, as a crashed download could leave behind; it must not save
    // the folder.
    m_Folder.Write("Library/OrvaneCache/Temp/stale-lock/__lock", "");
    File lock;
    ASSERT_TRUE(lock.Open(m_Folder.Path("Library/OrvaneCache/Temp/locked/__lock"), kFilePermissionWrite));
    // The lock is taken in the same process as the manager, so the manager's check has to notice a
    // lock held through another File object too.
    ASSERT_TRUE(lock.Lock(kFileLockExclusive, false));
    Manager(); // creating the manager resets it, which clears the temporary folders
    EXPECT_TRUE(m_Folder.Exists("Library/OrvaneCache/Temp/locked"));
    EXPECT_FALSE(m_Folder.Exists("Library/OrvaneCache/Temp/abandoned"));
    EXPECT_FALSE(m_Folder.Exists("Library/OrvaneCache/Temp/stale-lock"));
    const std::string temp = CachingManager::GetTempFolder();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the new folder lies below Temp, not at Temp itself.
    EXPECT_EQ(temp.rfind(m_Root + "/Temp/", 0), 0u) << temp;
    EXPECT_TRUE(IsDirectoryCreated(temp));
    lock.Close();
}

TEST_F(CachingManagerTest, MarkAsUsedMovesTheEntryBehindEqualAndOlderTimes)
{
    // This first manager only supplies the key. It is released before the bundles are written, so
    // that the second one reads all three into its index.
    CachingManager& probe = Manager();
    const std::string key = probe.GetCurrentCache().URLToPath("first.bundle", Hash128());
    ReleaseCachingManager();
    const std::string first = AddBundle(key, 10, s_Now - 50);
    const std::string second = AddBundle("e-second", 10, s_Now);
    const std::string third = AddBundle("f-third", 10, s_Now);
    CachingManager& manager = Manager();
    EXPECT_EQ(IndexPaths(), (std::vector<std::string>{first, second, third}));
    // The entry takes the current time, equal to that of the other two, and goes behind them: of
    // equal times, the one just used is evicted last.
    EXPECT_TRUE(manager.MarkAsUsed("http://x/first.bundle", Hash128()));
    EXPECT_EQ(IndexPaths(), (std::vector<std::string>{second, third, first}));
    int time = 0;
    // The new time must reach the description on disk as well, or a restart would bring back the
    // old order.
    EXPECT_TRUE(CachingManager::ReadInfoFile(first, &time, nullptr));
    EXPECT_EQ(time, s_Now);
    EXPECT_FALSE(manager.MarkAsUsed("http://x/missing.bundle", Hash128()));
}

// A write cut by a file-size limit (in a child, so that the limit binds nobody else) fails and
// leaves the old info file as it was, with no temporary beside it.
TEST_F(CachingManagerTest, AFailedInfoFileWriteKeepsTheOldInfoFile)
{
    const std::string folder = AddBundle("kept", 10, 1400000000);
    const std::string before = m_Folder.Read("Library/OrvaneCache/Shared/kept/__info");
    // 64 names of 41 characters plus newlines come to 2688 bytes, far more than the 256 the child
    // may write.
    const std::vector<std::string> many(64, "a-file-name-long-enough-to-pass-the-limit");
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of a kill
        rlimit limit = {256, 256};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(CachingManager::WriteInfoFile(folder, many, 1500000000) == 0 ? 0 : 1);
    }
    // The parent first makes sure that the child exited by itself; an exit code of 0 then means
    // that WriteInfoFile returned 0, its sign of failure.
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as done";
    EXPECT_EQ(m_Folder.Read("Library/OrvaneCache/Shared/kept/__info"), before);
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"__data", "__info"}));
    int time = 0;
    std::vector<std::string> files;
    ASSERT_TRUE(CachingManager::ReadInfoFile(folder, &time, &files));
    EXPECT_EQ(time, 1400000000);
    EXPECT_EQ(files, std::vector<std::string>{"__data"});
}

TEST_F(CachingManagerTest, IndexReadingDeletesExpiredBundlesAndSelectingWritesNoRootDescription)
{
    // The two ages lie one second on either side of the delay of 12960000, which pins the boundary
    // without testing equality.
    const std::string expired = AddBundle("g-expired", 10, s_Now - 12960001);
    const std::string fresh = AddBundle("h-fresh", 10, s_Now - 12959999);
    CachingManager& manager = Manager();
    EXPECT_TRUE(manager.GetIsReady());
    // Expiry acts while the index is read: the old bundle is neither listed nor counted, and its
    // folder is gone from disk.
    EXPECT_EQ(IndexPaths(), std::vector<std::string>{fresh});
    EXPECT_FALSE(m_Folder.Exists("Library/OrvaneCache/Shared/g-expired"));
    EXPECT_EQ(manager.GetCachingDiskSpaceUsed(), GetFolderSizeRecursive(fresh));
    EXPECT_FALSE(m_Folder.Exists("Library/OrvaneCache/__info"));
    // The named cache's description: its expiration, format 1 and the oldest use.
    EXPECT_EQ(m_Folder.Read("Library/OrvaneCache/Shared/__info"),
              std::to_string(s_Now + 12960000) + "\n1\n" + std::to_string(s_Now - 12959999) + "\n");
}

// A script names the cache to clean: only a folder directly below the cache root may go, never
// the root itself nor anything the name reaches past it.
TEST_F(CachingManagerTest, CleaningANamedCacheDeletesNothingOutsideTheCacheRoot)
{
    AddBundle("kept", 10, s_Now);
    CachingManager& manager = Manager();
    // Sentinels for names that climb: ".." from the cache root is Library, and the Outside folder
    // is also named by its absolute path. Other/key checks that a name may not reach two levels
    // down.
    m_Folder.Write("Library/keep", "settings");
    m_Folder.MakeDirectory("Outside");
    m_Folder.Write("Outside/keep", "data");
    m_Folder.MakeDirectory("Library/OrvaneCache/Other/key");
    m_Folder.Write("Library/OrvaneCache/Other/key/__data", "x");
    const std::string names[] = {
        "..", "../..", "../Library", "Other/../..", "Other/key", ".", "", "/", m_Folder.Path("Outside"), "Other\\key"};
    for (const std::string& name : names)
    {
        CapturedLog log;
        // Each refusal must both return false and log, and the sentinels are read again after each
        // name so that a deletion is traced to the name that caused it.
        EXPECT_FALSE(manager.CleanCache(name)) << name;
        EXPECT_TRUE(log.Contains("not the name of a cache folder")) << name;
        EXPECT_EQ(m_Folder.Read("Library/keep"), "settings") << name;
        EXPECT_EQ(m_Folder.Read("Outside/keep"), "data") << name;
        EXPECT_TRUE(m_Folder.Exists("Library/OrvaneCache/Shared/kept/__data")) << name;
        EXPECT_TRUE(m_Folder.Exists("Library/OrvaneCache/Other/key/__data")) << name;
    }
    EXPECT_TRUE(manager.CleanCache("Other"));
    EXPECT_FALSE(m_Folder.Exists("Library/OrvaneCache/Other"));
    EXPECT_TRUE(m_Folder.Exists("Library/OrvaneCache/Shared/kept/__data"));
    // A cache that does not exist counts as cleaned, since a valid name with nothing to delete is
    // no error.
    EXPECT_TRUE(manager.CleanCache("Missing"));
}

// The loader stores a bundle again into its folder when the old copy turned out broken: the
// folder keeps one entry with the new size, and evicting everything leaves nothing counted.
TEST_F(CachingManagerTest, ABundleStoredAgainIntoItsFolderReplacesItsEntry)
{
    const std::string folder = AddBundle("a-bundle", 100, s_Now - 10);
    const std::string other = AddBundle("b-other", 10, s_Now);
    Cache& cache = Manager().GetCurrentCache();
    ASSERT_EQ(IndexPaths(), (std::vector<std::string>{folder, other}));
    const int64_t otherSize = GetFolderSizeRecursive(other);
    // Removes the files behind the cache's back; the index still holds the old entry when
    // AddToCache is called.
    ASSERT_TRUE(DeleteFileOrDirectory(folder));
    AddBundle("a-bundle", 40, s_Now + 5);
    const int64_t newSize = GetFolderSizeRecursive(folder);
    // The old size must be subtracted as the entry is replaced. Sizes go from 123 + 33 to 63 + 33
    // = 96; a duplicate entry would leave 219. The later time also moves the bundle behind the
    // other one.
    cache.AddToCache(folder, newSize);
    EXPECT_EQ(IndexPaths(), (std::vector<std::string>{other, folder}));
    EXPECT_EQ(cache.GetBytesUsed(), otherSize + newSize);

    // With a limit of 0 even a request for 0 bytes forces out each entry, so a size counted twice
    // would show as a remainder.
    cache.SetMaximumDiskSpaceAvailable(0);
    EXPECT_TRUE(cache.FreeSpace(0));
    EXPECT_EQ(IndexPaths(), std::vector<std::string>{});
    EXPECT_EQ(cache.GetBytesUsed(), 0);
}
} // namespace
