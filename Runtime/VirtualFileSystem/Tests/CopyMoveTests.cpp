// Copying and moving across handlers, with a failure injected at every step of a move: the
// source, and a destination the move replaces, must survive each one.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Each value picks the operation of FaultyLocalFileSystem that will fail. A fault is matched by
// its exact path, except WriteAfter, which ignores the path and looks at the bytes written through
// the whole handler.
enum class Fault
{
    None,
    OpenForWrite, // opening the path for writing fails
    WriteAfter,   // writes fail once `bytes` bytes went through this handler
    CloseWritten, // closing a file that was written fails (the file is closed all the same)
    RenameTo,     // an atomic move onto the path fails with "other"
    RenameCross,  // an atomic move onto the path fails with "cross device"
    Delete,       // deleting the path fails, nothing removed
    DeletePartly, // deleting the directory removes its first entry, then fails
};

// The local disk below one folder, as a handler of its own (so moves between it and the
// rest of the disk cross handlers), with one injected failure.
class FaultyLocalFileSystem : public LocalFileSystemPosix
{
public:
    explicit FaultyLocalFileSystem(std::string prefix) : m_Prefix(std::move(prefix)) {}

    // Faults add up, so a case can arm two at once, and each keeps firing on every match until
    // Clear. None is dropped here because nothing could ever reach it, and Triggered would then
    // stay false for a case without a fault.
    void Inject(Fault fault, const std::string& path, uint64_t bytes = 0)
    {
        if (fault != Fault::None)
            m_Faults.push_back({fault, path, bytes, false});
    }
    // The byte total is reset along with the faults, since a WriteAfter armed later compares
    // against everything written since the last Clear.
    void Clear()
    {
        m_Faults.clear();
        m_Written = 0;
    }
    // Every injected failure was reached.
    bool Triggered() const
    {
        // With no fault armed the loop has nothing to reject and the answer is true, so the plain
        // success cases pass the same check as the failing ones.
        for (const Injected& injected : m_Faults)
            if (!injected.triggered)
                return false;
        return true;
    }

    bool CanHandle(const char* path) const override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    const char* Name() const override { return "Faulty"; }

    // Opening for reading passes even when the path has an OpenForWrite fault. A refused open
    // returns before the local handler is called, so the file on disk is neither created nor
    // truncated.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override
    {
        if (permission != kFilePermissionRead && Hit(Fault::OpenForWrite, entry.path))
        {
            entry.lastError = kFileSystemErrorAccessDenied;
            return false;
        }
        return LocalFileSystemPosix::Open(entry, permission, behavior);
    }
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* written) override
    {
        for (Injected& injected : m_Faults)
        {
            // A write that would pass the limit is refused whole, and the total does not grow.
            // With a limit of 70000 and 60000 bytes already through, a write of 10000 passes
            // because 70000 is not above the limit, while one of 20000 fails and reports 0
            // written.
            if (injected.fault == Fault::WriteAfter && m_Written + size > injected.bytes)
            {
                injected.triggered = true;
                *written = 0;
                return false;
            }
        }
        // The total runs over all files written through this handler, so in a tree copy the limit
        // can fall in any file, not just the first.
        m_Written += size;
        return LocalFileSystemPosix::Write(entry, size, buffer, written);
    }
    bool Close(FileEntryData& entry) override
    {
        // The real close runs before the fault is looked up, so the file is released even when
        // failure is reported and the roll-back can still delete or replace it.
        const bool closed = LocalFileSystemPosix::Close(entry);
        if (Hit(Fault::CloseWritten, entry.path))
            return false;
        return closed;
    }
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override
    {
        // The destination path selects the fault, but the error goes into the source entry, which
        // is where the tests read the outcome of a Move.
        if (Hit(Fault::RenameTo, destination.path))
        {
            source.lastError = kFileSystemErrorOther;
            return false;
        }
        // The error code decides what Move does next: "cross device" sends it on to copy and
        // delete, while "other" ends it. SameHandlerMovesAreOneRename checks both outcomes.
        if (Hit(Fault::RenameCross, destination.path))
        {
            source.lastError = kFileSystemErrorCrossDevice;
            return false;
        }
        return LocalFileSystemPosix::AtomicMove(source, destination);
    }
    bool Delete(FileEntryData& entry, bool recursive) override
    {
        if (Hit(Fault::Delete, entry.path))
        {
            entry.lastError = kFileSystemErrorAccessDenied;
            return false;
        }
        if (Hit(Fault::DeletePartly, entry.path))
        {
            // Really removing one entry leaves the directory damaged, so a roll-back that only
            // renamed it back would give an incomplete source. That forces the move to rebuild the
            // source from the copy at the destination.
            FileEntryInfoList list;
            Enumerate(entry.path, list, false, nullptr, 0);
            // An empty directory has no first entry to remove; the call still reports failure.
            if (!list.empty())
                FileSystemEntry(list[0].path).Delete(true);
            entry.lastError = kFileSystemErrorAccessDenied;
            return false;
        }
        return LocalFileSystemPosix::Delete(entry, recursive);
    }

private:
    struct Injected
    {
        Fault fault;
        std::string path;
        uint64_t bytes;
        bool triggered;
    };

    // Looks for an armed fault with this operation and exactly this path text, and marks it as
    // reached. The fault stays in the list, so a retry of the same operation fails again.
    bool Hit(Fault fault, const char* path)
    {
        for (Injected& injected : m_Faults)
        {
            if (injected.fault == fault && injected.path == path)
            {
                injected.triggered = true;
                return true;
            }
        }
        return false;
    }

    std::string m_Prefix;
    std::vector<Injected> m_Faults;
    uint64_t m_Written = 0;
};

using Tree = std::map<std::string, std::string>; // relative path -> content ("/" marks a folder)

// Turns whatever lies at root into a map, so one comparison covers existence, kind, names and
// contents. Nothing there gives an empty map, a file gives one entry under the empty key, and a
// folder gives "/" under the empty key plus one entry for each item below it.
Tree Snapshot(const std::string& root)
{
    Tree tree;
    std::error_code error;
    if (!fs::exists(root, error))
        return tree;
    if (!fs::is_directory(root))
    {
        std::ifstream in(root, std::ios::binary);
        tree[""] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return tree;
    }
    tree[""] = "/";
    for (const auto& item : fs::recursive_directory_iterator(root))
    {
        // Cutting off the root makes trees at different places comparable. The separator stays in
        // front, so the tree from MakeDirectorySource has the keys "", "/a", "/sub", "/sub/b",
        // "/sub/deeper" and "/sub/deeper/c".
        const std::string relative = item.path().string().substr(root.size());
        if (item.is_directory())
            tree[relative] = "/";
        else
        {
            std::ifstream in(item.path(), std::ios::binary);
            tree[relative] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

// Gives each test a temporary folder with two sides: f/ is served by m_Faulty and p/ by the root
// handler. A move from one side to the other therefore crosses handlers although both lie on the
// same disk.
class CopyMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.MakeDirectory("f");
        m_Folder.MakeDirectory("p");
        GetFileSystem().MountHandler(&m_Faulty);
    }
    // The file system was given the address of a fixture member, so it has to be unmounted before
    // the fixture is destroyed.
    void TearDown() override { GetFileSystem().UnmountHandler(&m_Faulty); }

    void MakeFileSource(const std::string& path, size_t size)
    {
        std::string content(size, '\0');
        // The pattern repeats every 23 bytes: byte 22 is 'w' and byte 23 is 'a' again. As 23
        // divides no power of two, a block of such a size that is repeated or put at the wrong
        // offset changes the content.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>('a' + i % 23);
        std::ofstream(path, std::ios::binary) << content;
    }
    // Covers the shapes a tree copy has to handle: nested folders, a small file, a file longer
    // than one chunk and an empty file. Each temporary stream is flushed and closed at the end of
    // its statement, before a Snapshot reads the file.
    void MakeDirectorySource(const std::string& path)
    {
        fs::create_directories(path + "/sub/deeper");
        std::ofstream(path + "/a") << "alpha";
        std::ofstream(path + "/sub/b") << std::string(70000, 'b'); // more than one chunk
        std::ofstream(path + "/sub/deeper/c") << "";
    }
    // The old destination has the same kind as the source but other content, so a Snapshot tells
    // which of the two is in place after the move.
    void MakeOldDestination(const std::string& path, bool directory)
    {
        if (directory)
        {
            fs::create_directories(path + "/old");
            std::ofstream(path + "/old/x") << "old";
        }
        else
        {
            std::ofstream(path) << "old destination";
        }
    }

    // The order of these members matters: m_Faulty takes its prefix from m_Folder while it is
    // constructed, so the folder has to be declared before it.
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
    FaultyLocalFileSystem m_Faulty{m_Folder.Path("f/")};
};

// The other tests rest on this routing. If both sides had the same handler, a move between them
// would be a single rename and the faults set on the copying steps would not be reached.
TEST_F(CopyMoveTest, TheFaultyFolderIsAHandlerOfItsOwn)
{
    EXPECT_EQ(FileSystemEntry(m_Folder.Path("f/x")).handler, &m_Faulty);
    EXPECT_EQ(FileSystemEntry(m_Folder.Path("p/x")).handler, GetFileSystem().GetRootHandler());
}

// One row of the table below: what is moved and in which direction, which one or two steps fail,
// and what must be true afterwards.
struct MoveCase
{
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters and digits.
    const char* name;
    bool directory;
    bool sourceFaulty; // source under f/ (else p/); the destination lies on the other side
    bool oldDestination;
    Fault fault;
    const char* faultPath; // relative to the test folder; "" with WriteAfter
    // The limit for WriteAfter, handed to both faults of the row; the other kinds of fault do not
    // look at it.
    uint64_t bytes;
    Fault secondFault;
    const char* secondFaultPath;
    bool succeeds;
    const char* message; // a logged text that must appear, or null for none
    // True where "src.tmp" is expected to remain. A directory source is renamed to that name
    // before it is deleted, so a delete that fails leaves it there while "src" itself is restored.
    bool sourceLeftUnderTmp;
    bool dataAtDestination; // a roll-back that failed leaves the data where its message says
};

// GoogleTest finds this function by the type of its argument and prints the row's name in failure
// output instead of the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.name;
}

class MoveRollBackTest : public CopyMoveTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(MoveRollBackTest, SourceAndReplacedDestinationSurvive)
{
    const MoveCase& c = GetParam();
    const std::string sourceSide = c.sourceFaulty ? "f/" : "p/";
    const std::string destinationSide = c.sourceFaulty ? "p/" : "f/";
    const std::string source = m_Folder.Path(sourceSide + "src");
    const std::string destination = m_Folder.Path(destinationSide + "dst");
    if (c.directory)
        MakeDirectorySource(source);
    else
        MakeFileSource(source, 150000);
    if (c.oldDestination)
        MakeOldDestination(destination, c.directory);
    // Both snapshots have to be taken before Move, as they are the only record of what a roll-back
    // must bring back. Without an old destination the second one is empty, which then means that
    // nothing may be left there.
    const Tree sourceBefore = Snapshot(source);
    const Tree destinationBefore = Snapshot(destination);

    m_Faulty.Inject(c.fault, m_Folder.Path(c.faultPath), c.bytes);
    // A row with a single fault passes None here, which Inject ignores.
    m_Faulty.Inject(c.secondFault, m_Folder.Path(c.secondFaultPath), c.bytes);

    // Starts capturing after the setup, right before the move, so the comparison with an empty
    // text below concerns the move alone.
    CapturedLog log;
    FileSystemEntry from(source);
    FileSystemEntry to(destination);
    const bool moved = from.Move(to, kCopyMoveKeepBackup);
    EXPECT_EQ(moved, c.succeeds);
    // Guards the table itself: a row whose fault path is misspelt would otherwise run as an
    // ordinary move and prove nothing about the failing step.
    EXPECT_TRUE(m_Faulty.Triggered()) << "an injected failure was never reached";
    if (c.message != nullptr)
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    else
        EXPECT_EQ(log.Text(), "");

    if (c.succeeds)
    {
        EXPECT_EQ(Snapshot(destination), sourceBefore);
        EXPECT_FALSE(fs::exists(source));
        if (!c.directory)
        {
            // A file move that succeeded still carries "cross device" in the source entry, so
            // success has to be read from the return value and not from lastError.
            EXPECT_EQ(from.lastError, kFileSystemErrorCrossDevice);
        }
    }
    else if (c.dataAtDestination)
    {
        // This is the CopyBackFails row: the source was renamed to "src.tmp" and partly deleted,
        // and copying it back failed at "a". The only whole copy is now the one at the
        // destination, so it must stay there, with the replaced tree kept under ".bak".
        EXPECT_EQ(Snapshot(destination), sourceBefore);
        EXPECT_EQ(Snapshot(destination + ".bak"), destinationBefore);
    }
    else
    {
        // Whatever failed, the source is whole where it was.
        EXPECT_EQ(Snapshot(source), sourceBefore);
    }
    if (!c.succeeds && c.message == nullptr)
    {
        // A clean roll-back restores the replaced destination.
        EXPECT_EQ(Snapshot(destination), destinationBefore);
    }
    // The backup stays only where a message says so.
    if (c.message == nullptr || !strstr(c.message, "ackup"))
    {
        EXPECT_FALSE(fs::exists(destination + ".bak"));
    }
    // Compared in both directions, so a leftover "src.tmp" fails the rows that do not expect one.
    EXPECT_EQ(fs::exists(source + ".tmp"), c.sourceLeftUnderTmp);
}

// Faults on the source need the source under f/ and faults on the destination need the destination
// there, as only that side can fail. The byte limits fall inside a file: 70000 is within the
// 150000 bytes of a single source file, and 50000 is within the 70000 bytes of "sub/b". A row with
// null for the message demands an empty log, and if its move fails, the old destination must be
// back as well.
const MoveCase kMoveCases[] = {
    // name, directory, source faulty, old destination, fault, at, bytes, second fault, at,
    // succeeds, message, source left under "tmp", data at destination
    {"FileMoves", false, true, true, Fault::None, "", 0, Fault::None, "", true, nullptr, false, false},
    {"FileMovesWithoutOldDestination", false, false, false, Fault::None, "", 0, Fault::None, "", true, nullptr, false,
     false},
    {"DirectoryMoves", true, true, true, Fault::None, "", 0, Fault::None, "", true, nullptr, false, false},
    {"BackupRenameFails", false, false, true, Fault::RenameTo, "f/dst.bak", 0, Fault::None, "", false, nullptr, false,
     false},
    {"DestinationOpenFails", false, false, true, Fault::OpenForWrite, "f/dst", 0, Fault::None, "", false, nullptr,
     false, false},
    {"WriteFailsMidway", false, false, true, Fault::WriteAfter, "", 70000, Fault::None, "", false, nullptr, false,
     false},
    {"DestinationCloseFails", false, false, true, Fault::CloseWritten, "f/dst", 0, Fault::None, "", false, nullptr,
     false, false},
    {"SourceFileDeleteFails", false, true, true, Fault::Delete, "f/src", 0, Fault::None, "", false, nullptr, false,
     false},
    {"CleanupFails", false, false, true, Fault::WriteAfter, "", 70000, Fault::Delete, "f/dst", false,
     "Unable to cleanup copied data after failed file move operation", false, false},
    {"BackupDeleteFails", false, false, true, Fault::Delete, "f/dst.bak", 0, Fault::None, "", true,
     "Unable to delete backup after file move operation from", false, false},
    {"BackupRestoreFails", false, false, true, Fault::OpenForWrite, "f/dst", 0, Fault::RenameTo, "f/dst", false,
     "Backup is located at", false, false},
    {"NestedDirectoryWriteFails", true, false, true, Fault::WriteAfter, "", 50000, Fault::None, "", false, nullptr,
     false, false},
    {"NestedOpenFails", true, false, true, Fault::OpenForWrite, "f/dst/sub/deeper/c", 0, Fault::None, "", false,
     nullptr, false, false},
    {"TmpRenameFails", true, true, true, Fault::RenameTo, "f/src.tmp", 0, Fault::None, "", false, nullptr, false,
     false},
    {"TmpRenameUnsupported", true, true, true, Fault::RenameCross, "f/src.tmp", 0, Fault::None, "", true, nullptr,
     false, false},
    {"TmpDeleteFails", true, true, true, Fault::Delete, "f/src.tmp", 0, Fault::None, "", false, nullptr, true, false},
    {"TmpDeletePartlyFails", true, true, true, Fault::DeletePartly, "f/src.tmp", 0, Fault::None, "", false, nullptr,
     true, false},
    {"CopyBackFails", true, true, true, Fault::DeletePartly, "f/src.tmp", 0, Fault::OpenForWrite, "f/src/a", false,
     "Backup is located at", true, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, MoveRollBackTest, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The steps build on each other: the failed rename has to leave "f/src" for the second attempt,
// and the file that lands in "f/dst" is then moved on to p/ and renamed there.
TEST_F(CopyMoveTest, SameHandlerMovesAreOneRename)
{
    MakeFileSource(m_Folder.Path("f/src"), 10);
    FileSystemEntry source(m_Folder.Path("f/src"));
    FileSystemEntry destination(m_Folder.Path("f/dst"));

    // A rename that fails for another reason than the handler boundary ends the move.
    m_Faulty.Inject(Fault::RenameTo, m_Folder.Path("f/dst"));
    EXPECT_FALSE(source.Move(destination, kCopyMoveNone));
    EXPECT_EQ(source.lastError, kFileSystemErrorOther);
    EXPECT_TRUE(fs::exists(m_Folder.Path("f/src")));
    EXPECT_FALSE(fs::exists(m_Folder.Path("f/dst")));

    // One that cannot cross falls back to copying and deleting.
    m_Faulty.Clear();
    // The earlier fault had to be cleared first, because AtomicMove checks RenameTo before
    // RenameCross and would have failed with "other" again.
    m_Faulty.Inject(Fault::RenameCross, m_Folder.Path("f/dst"));
    EXPECT_TRUE(source.Move(destination, kCopyMoveNone));
    EXPECT_FALSE(fs::exists(m_Folder.Path("f/src")));
    EXPECT_EQ(m_Folder.Read("f/dst").size(), 10u);

    // Plain renames on the root handler.
    FileSystemEntry moved(m_Folder.Path("p/moved"));
    FileSystemEntry back(m_Folder.Path("f/dst"));
    EXPECT_TRUE(back.Move(moved, kCopyMoveNone)); // crosses handlers
    FileSystemEntry renamed(m_Folder.Path("p/renamed"));
    EXPECT_TRUE(moved.Move(renamed, kCopyMoveKeepBackup));
    // No error is left behind here, unlike the "cross device" after a move that was copied, which
    // shows that the rename alone did the work.
    EXPECT_EQ(moved.lastError, kFileSystemErrorNone);
    EXPECT_EQ(m_Folder.Read("p/renamed").size(), 10u);
}

TEST_F(CopyMoveTest, MovesBetweenMemoryAndDisk)
{
    // The mount has to come before the "mem:/file" entry is made, because an entry picks its
    // handler when it is constructed.
    GetFileSystem().MountMemoryFileSystem();
    m_Folder.Write("p/file", "to memory");
    FileSystemEntry disk(m_Folder.Path("p/file"));
    FileSystemEntry memory("mem:/file");
    EXPECT_TRUE(disk.Move(memory, kCopyMoveNone));
    EXPECT_EQ(disk.lastError, kFileSystemErrorCrossDevice);
    EXPECT_FALSE(fs::exists(m_Folder.Path("p/file")));
    // "to memory" has nine characters.
    EXPECT_EQ(memory.Size(), 9u);

    m_Folder.Write("p/back", "old");
    FileSystemEntry target(m_Folder.Path("p/back"));
    // The destination already exists, so this direction also goes through the backup: "old" is set
    // aside and its ".bak" is gone once the move has succeeded.
    EXPECT_TRUE(memory.Move(target, kCopyMoveKeepBackup));
    EXPECT_EQ(m_Folder.Read("p/back"), "to memory");
    EXPECT_FALSE(fs::exists(m_Folder.Path("p/back.bak")));
    EXPECT_FALSE(memory.Exists());
}

TEST_F(CopyMoveTest, LinksAreCopiedAsLinksOrLeftOutButNeverFollowed)
{
    MakeDirectorySource(m_Folder.Path("p/tree"));
    // A link back to the tree: following it copies the tree into itself, level after level.
    ASSERT_EQ(symlink(".", m_Folder.Path("p/tree/self").c_str()), 0);
    ASSERT_EQ(symlink("../a", m_Folder.Path("p/tree/sub/alias").c_str()), 0);
    FileSystemEntry tree(m_Folder.Path("p/tree"));
    // Counts real folders only. The iterator does not descend into links by default, but
    // is_directory follows them, so without the second test the link "self" would count as a
    // folder.
    auto realFolders = [this](const std::string& relative)
    {
        int count = 0;
        for (const auto& item : fs::recursive_directory_iterator(m_Folder.Path(relative)))
            count += item.is_directory() && !item.is_symlink() ? 1 : 0;
        return count;
    };

    FileSystemEntry local(m_Folder.Path("p/copy"));
    EXPECT_TRUE(tree.CopyTo(local, kCopyMoveNone));
    // Following "self" would add more folders with every level, so exactly two proves that the
    // link was not entered.
    EXPECT_EQ(realFolders("p/copy"), 2); // sub and sub/deeper
    ASSERT_TRUE(fs::is_symlink(m_Folder.Path("p/copy/self")));
    EXPECT_EQ(fs::read_symlink(m_Folder.Path("p/copy/self")), ".");
    // Compares the stored text of the link, which has to stay relative so that the copied link
    // points into the copy and not back into the source tree.
    EXPECT_EQ(fs::read_symlink(m_Folder.Path("p/copy/sub/alias")), "../a");
    EXPECT_EQ(m_Folder.Read("p/copy/sub/b"), std::string(70000, 'b'));

    CapturedLog log;
    FileSystemEntry other(m_Folder.Path("f/copy"));
    EXPECT_TRUE(tree.CopyTo(other, kCopyMoveNone));
    EXPECT_EQ(realFolders("f/copy"), 2);
    // Asks about the link itself. Plain exists would follow it and also answer false for a link
    // that is there but leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Folder.Path("f/copy/self"))));
    // One message for each link left out, "self" and "sub/alias"; the copy as a whole still
    // succeeds.
    EXPECT_EQ(log.Count("was not copied"), 2u) << log.Text();
    EXPECT_EQ(m_Folder.Read("f/copy/a"), "alpha");
}

TEST_F(CopyMoveTest, CopyToCopiesFilesAndTrees)
{
    m_Folder.Write("p/empty", "");
    FileSystemEntry empty(m_Folder.Path("p/empty"));
    FileSystemEntry emptyCopy(m_Folder.Path("f/empty"));
    EXPECT_TRUE(empty.CopyTo(emptyCopy, kCopyMoveNone));
    // An empty source has no bytes to write, yet the destination file has to be created.
    EXPECT_TRUE(fs::is_regular_file(m_Folder.Path("f/empty")));
    EXPECT_EQ(fs::file_size(m_Folder.Path("f/empty")), 0u);

    // Same handler: the handler's own copy.
    FileSystemEntry local(m_Folder.Path("p/empty2"));
    EXPECT_TRUE(empty.CopyTo(local, kCopyMoveNone));
    EXPECT_TRUE(fs::exists(m_Folder.Path("p/empty2")));

    MakeDirectorySource(m_Folder.Path("p/tree"));
    // The destination already has one folder in common with the source, an outdated "a" and a file
    // the source lacks, so the copy has to merge: replace what both have and leave the rest.
    fs::create_directories(m_Folder.Path("f/tree/sub"));
    m_Folder.Write("f/tree/a", "stale");
    m_Folder.Write("f/tree/extra", "kept");
    FileSystemEntry tree(m_Folder.Path("p/tree"));
    FileSystemEntry copy(m_Folder.Path("f/tree"));
    EXPECT_TRUE(tree.CopyTo(copy, kCopyMoveNone));
    EXPECT_EQ(m_Folder.Read("f/tree/a"), "alpha"); // direct entries are overwritten
    EXPECT_EQ(m_Folder.Read("f/tree/extra"), "kept");
    EXPECT_EQ(m_Folder.Read("f/tree/sub/b"), std::string(70000, 'b'));
    EXPECT_TRUE(fs::exists(m_Folder.Path("f/tree/sub/deeper/c")));

    // Bit 1 clears the destination first.
    EXPECT_TRUE(tree.CopyTo(copy, kCopyMoveDeleteDestination));
    EXPECT_FALSE(fs::exists(m_Folder.Path("f/tree/extra")));

    // A failure inside stops the copy.
    m_Faulty.Inject(Fault::OpenForWrite, m_Folder.Path("f/again/sub/b"));
    FileSystemEntry again(m_Folder.Path("f/again"));
    EXPECT_FALSE(tree.CopyTo(again, kCopyMoveNone));

    // A default-constructed entry has no handler; both CopyTo and Move have to answer false for it
    // instead of calling through a null pointer.
    FileSystemEntry none;
    EXPECT_FALSE(none.CopyTo(copy, kCopyMoveNone));
    EXPECT_FALSE(tree.CopyTo(none, kCopyMoveNone));
    EXPECT_FALSE(none.Move(copy, kCopyMoveNone));
}
} // namespace
