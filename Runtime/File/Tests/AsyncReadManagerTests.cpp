/*
 * Tests the asynchronous reader, the open-file cache, the streamed resource record and the data
 * paths. The fixtures set up a file system and a temporary folder, and the reader's fixture also
 * starts the manager before each test and stops it after. The order of reads is seen from inside
 * the worker, by a handler mounted over the folder that notes each read before passing it on. The
 * test without a manager uses no fixture and depends on the others having cleaned up.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/DataPaths.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// How many of this process's descriptors are open on the path.
int OpenDescriptorsOn(const std::string& path)
{
    int count = 0;
    // Each entry here is a symbolic link to what one descriptor has open, so the links that lead
    // to the path are counted.
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // A descriptor may close while the listing runs. With an error code, read_symlink then
        // returns an empty path, which does not match, instead of throwing.
        std::error_code error;
        if (std::filesystem::read_symlink(item.path(), error).string() == path)
            ++count;
    }
    return count;
}

class AsyncReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAsyncReadManager();
        // Seven files are two more than the cache's five slots, so reading them in turn forces
        // evictions.
        for (int i = 0; i < 7; ++i)
            m_Folder.Write("file" + std::to_string(i), "content of file " + std::to_string(i));
    }
    // Runs before the fixture's members are destroyed, so the worker has stopped and closed its
    // files while the folder and the file system still exist.
    void TearDown() override { CleanupAsyncReadManager(); }

    std::string Path(int i) const { return m_Folder.Path("file" + std::to_string(i)); }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};

// The local disk below the test folder, recording, for each read the worker makes, which
// command it serves (by its buffer) and whether every command before it had completed.
class ReadOrderRecorder : public LocalFileSystemPosix
{
public:
    ReadOrderRecorder(std::string prefix, const std::vector<AsyncReadCommand>& commands,
                      const std::vector<std::string>& buffers)
        : m_Prefix(std::move(prefix)), m_Commands(commands), m_Buffers(buffers)
    {
    }
    // Claims just the paths below the test folder.
    bool CanHandle(const char* path) const override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    const char* Name() const override { return "ReadOrder"; }
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        for (size_t i = 0; i < m_Buffers.size(); ++i)
        {
            // The buffer's address identifies the command, since each command reads into a string
            // of its own.
            if (m_Buffers[i].data() != buffer)
                continue;
            // Taken before this read is performed, so true means that the earlier commands had
            // their status published, not merely that their reads had begun.
            bool earlierDone = true;
            for (size_t j = 0; j < i; ++j)
                earlierDone = earlierDone && m_Commands[j].status == AsyncReadCommand::kReadDone;
            // The worker appends to the lists while the test thread may ask for them; the getters
            // return copies made under the same mutex.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Order.push_back(int(i));
            m_EarlierDone.push_back(earlierDone);
        }
        return LocalFileSystemPosix::Read(entry, position, size, buffer, bytesRead);
    }
    std::vector<int> Order()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Order;
    }
    std::vector<bool> EarlierDone()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_EarlierDone;
    }

private:
    std::string m_Prefix;
    // Both vectors are held by reference and must outlive the recorder. They must not be resized
    // while reads run either, as the buffer addresses serve as keys.
    const std::vector<AsyncReadCommand>& m_Commands;
    const std::vector<std::string>& m_Buffers;
    std::mutex m_Mutex;
    std::vector<int> m_Order;
    std::vector<bool> m_EarlierDone;
};

TEST_F(AsyncReadTest, ReadsCompleteInRequestOrder)
{
    constexpr int kCount = 40;
    // A command can be neither copied nor moved, so the vector is made at its full size.
    std::vector<AsyncReadCommand> commands(kCount);
    std::vector<std::string> buffers(kCount, std::string(4, '\0'));
    ReadOrderRecorder recorder(m_Folder.Path(""), commands, buffers);
    // Mounted before the first request, so that every file is opened through the recorder.
    GetFileSystem().MountHandler(&recorder);
    for (int i = 0; i < kCount; ++i)
    {
        AsyncReadCommand& command = commands[i];
        EXPECT_EQ(command.status, AsyncReadCommand::kReadNotRequested);
        // Files come round every seven requests but only five stay open, so each read has to open
        // its file anew: when file 0 returns at i = 7, the slots hold files 2 to 6.
        command.fileName = Path(i % 7);
        command.buffer = buffers[i].data();
        command.size = 4;
        command.offset = 11; // "file N" starts at 11
        AsyncReadRequest(&command);
    }
    // The last request done means all earlier ones are: the worker keeps their order.
    AsyncReadWaitDone(&commands.back());
    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(commands[i].status, AsyncReadCommand::kReadDone) << i;
        EXPECT_EQ(buffers[i], "file") << i;
    }
    // The order as it happened: each read in request order, each after the ones before it
    // had completed.
    std::vector<int> expected(kCount);
    for (int i = 0; i < kCount; ++i)
        expected[i] = i;
    EXPECT_EQ(recorder.Order(), expected);
    EXPECT_EQ(recorder.EarlierDone(), std::vector<bool>(kCount, true));
    AsyncReadForceCloseAllFiles(); // the cached files name the recorder
    // The recorder is a local object, so the file system must drop its pointer before the test
    // returns.
    GetFileSystem().UnmountHandler(&recorder);
    // Finished commands may be waited on and reused.
    AsyncReadWaitDone(&commands[0]);
    // The word "file" starts at 11 and takes four bytes, the space is at 15, and so 16 is the
    // digit, '0' for file 0.
    commands[0].offset = 16;
    commands[0].size = 1;
    AsyncReadRequest(&commands[0]);
    AsyncReadWaitDone(&commands[0]);
    EXPECT_EQ(commands[0].status, AsyncReadCommand::kReadDone);
    EXPECT_EQ(buffers[0][0], '0');
}

TEST_F(AsyncReadTest, FailuresFinishWithStatusTwo)
{
    CapturedLog log;
    char buffer[64];
    AsyncReadCommand missing;
    missing.fileName = m_Folder.Path("missing");
    missing.buffer = buffer;
    missing.size = 4;
    // A failed open leaves nothing in the cache, so the second attempt tries the file again and
    // logs a second error. It also shows that a failed command can be requested again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        AsyncReadRequest(&missing);
        AsyncReadWaitDone(&missing);
        EXPECT_EQ(missing.status, AsyncReadCommand::kReadFailed);
    }
    EXPECT_EQ(log.Count("Could not open file " + m_Folder.Path("missing") + " for read"), 2u);

    // Past the end: the bytes up to the end arrive, but the read failed.
    AsyncReadCommand pastEnd;
    pastEnd.fileName = Path(3);
    pastEnd.buffer = buffer;
    pastEnd.offset = 16;
    // The file is 17 bytes long: 16 for the text and one for the digit. From offset 16 only one
    // byte is left, so the read returns 1 instead of 10.
    pastEnd.size = 10;
    AsyncReadRequest(&pastEnd);
    AsyncReadWaitDone(&pastEnd);
    EXPECT_EQ(pastEnd.status, AsyncReadCommand::kReadFailed);
    EXPECT_EQ(buffer[0], '3');

    AsyncReadCommand unknownKind;
    // Not one of the request kinds, so the worker takes its default branch and needs neither a
    // path nor a buffer.
    unknownKind.requestKind = 7;
    AsyncReadRequest(&unknownKind);
    AsyncReadWaitDone(&unknownKind);
    EXPECT_EQ(unknownKind.status, AsyncReadCommand::kReadFailed);

    // Nothing will ever signal this command, so the wait has to go by the status and not by the
    // semaphore.
    AsyncReadCommand neverRequested;
    AsyncReadWaitDone(&neverRequested); // returns at once
    EXPECT_EQ(neverRequested.status, AsyncReadCommand::kReadNotRequested);
}

TEST_F(AsyncReadTest, ForceCloseLetsTheFileGo)
{
    char buffer[4];
    AsyncReadCommand read;
    read.fileName = Path(1);
    read.buffer = buffer;
    read.size = 4;
    AsyncReadRequest(&read);
    AsyncReadWaitDone(&read);
    ASSERT_EQ(read.status, AsyncReadCommand::kReadDone);
    EXPECT_EQ(OpenDescriptorsOn(Path(1)), 1); // kept open for the next read

    // The call returns only after the worker has handled the close, so the descriptors can be
    // counted right away.
    AsyncReadForceCloseFile(Path(1));
    EXPECT_EQ(OpenDescriptorsOn(Path(1)), 0);
    AsyncReadForceCloseFile(m_Folder.Path("never-cached")); // finishes all the same

    // The finished command is reused with just another path; its buffer, size and offset still
    // apply.
    read.fileName = Path(2);
    AsyncReadRequest(&read);
    AsyncReadWaitDone(&read);
    EXPECT_EQ(OpenDescriptorsOn(Path(2)), 1);
    AsyncReadForceCloseAllFiles();
    EXPECT_EQ(OpenDescriptorsOn(Path(2)), 0);
}

TEST_F(AsyncReadTest, WaitersOnManyThreads)
{
    // Three threads share the one worker, each with one command outstanding at a time.
    struct Reader
    {
        std::string path;
        int done = 0;
        static void* Run(void* self)
        {
            Reader* reader = static_cast<Reader*>(self);
            char buffer[4];
            for (int i = 0; i < 50; ++i)
            {
                // A new command each round, destroyed soon after its wait returns, so the worker
                // must be finished with it by then.
                AsyncReadCommand command;
                command.fileName = reader->path;
                command.buffer = buffer;
                command.size = 4;
                AsyncReadRequest(&command);
                AsyncReadWaitDone(&command);
                // The comparison adds 1 for a read that succeeded and 0 otherwise.
                reader->done += command.status == AsyncReadCommand::kReadDone;
            }
            return nullptr;
        }
    };
    // Only the path is given; done keeps its initial 0. The array outlives the threads that use
    // it, because they are waited for below.
    Reader readers[3] = {{Path(0)}, {Path(1)}, {Path(2)}};
    Thread threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i].Run(&Reader::Run, &readers[i]);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    // The threads have ended, so done can be read without a lock.
    for (const Reader& reader : readers)
        EXPECT_EQ(reader.done, 50);
}

TEST(AsyncReadWithoutManagerTest, RequestsFail)
{
    ASSERT_FALSE(IsAsyncReadManagerRunning());
    AsyncReadCommand command;
    // With no worker to finish it, the request itself sets the failed status, and the wait then
    // returns at once.
    AsyncReadRequest(&command);
    AsyncReadWaitDone(&command);
    EXPECT_EQ(command.status, AsyncReadCommand::kReadFailed);
}

// ---- The open-file cache ----

class OpenFileCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file's single byte is its own number, so a read shows which file a slot really has
        // open.
        for (int i = 0; i < 7; ++i)
            m_Folder.Write("f" + std::to_string(i), std::to_string(i));
    }
    std::string Path(int i) const { return m_Folder.Path("f" + std::to_string(i)); }
    bool Holds(const OpenFileCache& cache, int file) const
    {
        // A free slot has an empty path and so matches none of the files.
        for (int slot = 0; slot < OpenFileCache::kSlotCount; ++slot)
            if (cache.GetSlotPath(slot) == Path(file))
                return true;
        return false;
    }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};

TEST_F(OpenFileCacheTest, SixthFileEvictsTheLeastRecentlyUsed)
{
    OpenFileCache cache;
    File* first = nullptr;
    for (int i = 0; i < 5; ++i)
    {
        File* file = cache.OpenCached(Path(i));
        ASSERT_NE(file, nullptr);
        if (i == 0)
            first = file;
    }
    // Filling gave files 0 to 4 the stamps 1 to 5. This hit raises file 0 to 6 and leaves file 1
    // lowest with 2.
    EXPECT_EQ(cache.OpenCached(Path(0)), first); // a hit, no reopen; file 1 is now oldest
    ASSERT_NE(cache.OpenCached(Path(5)), nullptr);
    EXPECT_TRUE(Holds(cache, 0));
    EXPECT_FALSE(Holds(cache, 1));
    EXPECT_EQ(cache.GetSlotPath(1), Path(5)); // it took the evicted file's slot

    // Reading a file again reopens it only when it was the one evicted.
    ASSERT_NE(cache.OpenCached(Path(1)), nullptr); // evicts file 2, the oldest now
    EXPECT_FALSE(Holds(cache, 2));
    EXPECT_TRUE(Holds(cache, 0));

    char byte = 0;
    // File 5 is still cached in slot 1. Reading its byte proves that the slot's File object, which
    // had file 1 open before, now reads the new file.
    File* five = cache.OpenCached(Path(5));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->Read(0, &byte, 1), 1u);
    EXPECT_EQ(byte, '5');
}

TEST_F(OpenFileCacheTest, FailedOpenFreesTheSlot)
{
    CapturedLog log;
    OpenFileCache cache;
    // Slots 0 to 4 get the stamps 1 to 5, so the failing open below picks slot 0. It closes file 0
    // before it knows whether the new file can be opened.
    for (int i = 0; i < 5; ++i)
        cache.OpenCached(Path(i));
    EXPECT_EQ(cache.OpenCached(m_Folder.Path("missing")), nullptr);
    EXPECT_TRUE(log.Contains("Could not open file " + m_Folder.Path("missing") + " for read"));
    EXPECT_EQ(cache.GetSlotPath(0), ""); // the oldest slot was given up
    // Slot 0 now has stamp 0, below the 2 to 5 of the others, so no open file is evicted.
    ASSERT_NE(cache.OpenCached(Path(6)), nullptr);
    EXPECT_EQ(cache.GetSlotPath(0), Path(6)); // the free slot is taken first

    cache.ForceClose(Path(3));
    EXPECT_FALSE(Holds(cache, 3));
    // A path that is not cached matches no slot and changes nothing.
    cache.ForceClose(m_Folder.Path("unknown"));
    // Slot 3 is free already, so this runs over a mix of open and free slots.
    cache.ForceCloseAll();
    for (int slot = 0; slot < OpenFileCache::kSlotCount; ++slot)
        EXPECT_EQ(cache.GetSlotPath(slot), "");
}

TEST_F(OpenFileCacheTest, PathsMatchExactly)
{
    OpenFileCache cache;
    File* file = cache.OpenCached(Path(0));
    ASSERT_NE(file, nullptr);
    const std::string other = m_Folder.Path("sub/../f0"); // the same file under another spelling
    // POSIX resolves a path part by part, so sub must exist for "sub/.." to lead back to the
    // folder.
    std::filesystem::create_directories(m_Folder.Path("sub"));
    File* again = cache.OpenCached(other);
    ASSERT_NE(again, nullptr);
    // Paths are compared as text, so one file now takes two slots. Closing it by one spelling
    // would leave the other slot open.
    EXPECT_NE(again, file);
}

// ---- Streamed resources ----

struct RecordingTransfer
{
    // StreamedResource::Transfer is a template that needs only a matching Transfer member, so this
    // type can take a serializer's place. It keeps names and flags in call order and ignores the
    // values.
    std::vector<std::string> names;
    std::vector<int> flags;
    template<class T>
    void Transfer(T&, const char* name, int metaFlags)
    {
        names.push_back(name);
        flags.push_back(metaFlags);
    }
};

TEST(StreamedResourceTest, ComparesAllThreeFieldsAndTransfersThemInOrder)
{
    StreamedResource a;
    a.m_Source = "archive:/bundle/clip.resource";
    // More than 32 bits can hold, as the offset is a 64-bit field.
    a.m_Offset = 5000000000ull;
    a.m_Size = 12;
    StreamedResource b = a;
    EXPECT_EQ(a, b);
    b.m_Size = 13;
    EXPECT_NE(a, b);
    // Reset to a before each change, so that exactly one field differs and a comparison that left
    // it out would be noticed.
    b = a;
    b.m_Offset = 1;
    EXPECT_NE(a, b);
    b = a;
    b.m_Source = "other";
    EXPECT_NE(a, b);

    RecordingTransfer transfer;
    a.Transfer(transfer);
    EXPECT_EQ(transfer.names, (std::vector<std::string>{"m_Source", "m_Offset", "m_Size"}));
    EXPECT_EQ(transfer.flags, (std::vector<int>{1, 1, 1}));
}

// ---- Data paths ----

class DataPathsTest : public ::testing::Test
{
protected:
    // Keeps the folders configured by one test from reaching the next.
    void TearDown() override { AppFolders::Reset(); }
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};

TEST_F(DataPathsTest, FoldersFollowTheApplicationAndArePreparedOnDemand)
{
    AppFolders::Folders folders;
    folders.bundle = m_Folder.Path("App");
    folders.documents = m_Folder.Path("state/Documents");
    folders.caches = m_Folder.Path("state/Library/Caches");
    AppFolders::Configure(folders);

    // The test never creates App, so these two results do not depend on the folder being there.
    EXPECT_EQ(GetAppDataPath(), m_Folder.Path("App/Data"));
    EXPECT_EQ(GetStreamingAssetsPath(), m_Folder.Path("App/Data/Raw"));
    EXPECT_EQ(GetDefaultApplicationIdentifierForCache(), "Shared");

    std::string path;
    // The documents folder does not exist yet, hence false, but path is filled in all the same.
    EXPECT_FALSE(GetApplicationSpecificDataPathAppendix(folders.documents, path));
    EXPECT_EQ(path, folders.documents);
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), folders.documents); // created with its parents
    EXPECT_TRUE(std::filesystem::is_directory(folders.documents));
    // The same question is now answered with true, because the call above created the folder.
    EXPECT_TRUE(GetApplicationSpecificDataPathAppendix(folders.documents, path));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), folders.caches);
    EXPECT_TRUE(std::filesystem::is_directory(folders.caches));

    // No platform folder, no path; a file in the way, no path either.
    folders.documents.clear();
    folders.caches = m_Folder.Path("blocked/Caches");
    // No directory can be made below a plain file, so the creation fails and the result is empty
    // instead of a path that cannot be used.
    m_Folder.Write("blocked", "a file");
    AppFolders::Configure(folders);
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), "");
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), "");
}
} // namespace
