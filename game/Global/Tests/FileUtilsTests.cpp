/*
 * Checks the game's file helpers, writable folder lookup and JSON formatter against real files.
 * GameFolderScope points the game's folders at a scratch home, and the fixture's log sink records
 * each line with its level so that tests can count errors and warnings. Those counts run on
 * through a test, so a later expectation includes earlier failures. The number, split and
 * formatter tests need neither and use plain TEST.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/FileUtils.h"
#include "game/Global/GameLog.h"
#include "game/Global/JsonFormatter.h"
#include "game/Global/Tests/GameFolderScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because OrvaneDocumentsDir answers with the scratch home only while the
        // scope is alive.
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome("file-utils"));
        home = OrvaneDocumentsDir();
        SetGameLogSink([this](GameLogLevel level, const std::string& text) { log.emplace_back(level, text); });
    }
    void TearDown() override
    {
        // The sink holds this fixture's pointer, so it is removed before the fixture goes away.
        SetGameLogSink(nullptr);
        folders.reset();
    }
    // Reads without FileUtils, so a write is not checked by the code under test. Binary mode keeps
    // line ends as they are; a missing file reads as empty text.
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    size_t Count(GameLogLevel level) const
    {
        size_t n = 0;
        for (const auto& entry : log)
            n += entry.first == level;
        return n;
    }

    // Held by pointer so that the redirection starts in SetUp and ends in TearDown.
    std::unique_ptr<GameFolderScope> folders;
    std::string home;
    std::vector<std::pair<GameLogLevel, std::string>> log;
};
} // namespace

TEST_F(FileUtilsTest, WritesReadsAndAppends)
{
    const std::string path = home + "/notes.txt";
    ASSERT_TRUE(FileUtils::WriteStringToFile(path, "one\r\ntwo\n"));
    // Appending adds no line end of its own; "three" is a line here only because the text before
    // it ends in one.
    ASSERT_TRUE(FileUtils::AppendStringToFile(path, "three"));
    // The old entry shows that reading replaces the list and does not add to it.
    std::vector<std::string> lines{"stale"};
    ASSERT_TRUE(FileUtils::ReadStringFromFile(path, lines));
    // Reading by lines drops both kinds of line end, while reading the content below keeps them.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(FileUtils::ReadContentFromPersistantFilepath("notes.txt"), "one\r\ntwo\nthree");

    const std::vector<uint8_t> bytes{0, 1, 255, '\n'};
    ASSERT_TRUE(FileUtils::WriteBinaryDataToFile(home + "/raw.bin", bytes));
    // The length is given because the leading zero byte would otherwise end the text at once.
    EXPECT_EQ(Read(home + "/raw.bin"), std::string("\0\1\xff\n", 4));
    // Items are written with nothing between them: indices 0, 1 and 2 give "0", "2" and "4", hence
    // "024".
    ASSERT_TRUE(FileUtils::WriteListToTextFile(home + "/list.txt", 3, [](int i) { return std::to_string(i * 2); }));
    EXPECT_EQ(Read(home + "/list.txt"), "024");
    EXPECT_EQ(Count(GameLogLevel::Error), 0u);
}

TEST_F(FileUtilsTest, FailuresAreLoggedAndAnswered)
{
    std::vector<std::string> lines{"stale"};
    EXPECT_FALSE(FileUtils::ReadStringFromFile(home + "/missing.txt", lines));
    // A failed read empties the list, so a caller never takes old lines for the file's.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Count(GameLogLevel::Error), 1u);

    EXPECT_EQ(FileUtils::ReadContentFromPersistantFilepath("missing.txt"), "");
    // The content reader logs a missing file as a warning, so the error count stays at 1.
    EXPECT_EQ(Count(GameLogLevel::Warning), 1u);

    // No folder is created for a write.
    EXPECT_FALSE(FileUtils::WriteStringToFile(home + "/no/such/folder.txt", "x"));
    EXPECT_FALSE(fs::exists(home + "/no"));
    EXPECT_FALSE(FileUtils::AppendStringToFile(home + "/no/x.txt", "x"));
    // One error from the failed read above, one from the write and one from the append.
    EXPECT_EQ(Count(GameLogLevel::Error), 3u);

    int value = 7;
    EXPECT_FALSE(FileUtils::GetFileInt(home + "/missing.txt", value));
    // On failure the number is set to 0; the earlier 7 does not survive.
    EXPECT_EQ(value, 0);
    // Spaces and a line end around the number are accepted, but "4x2" below is refused as a whole
    // and not read as 4.
    FileUtils::WriteStringToFile(home + "/n.txt", " 42\n");
    EXPECT_TRUE(FileUtils::GetFileInt(home + "/n.txt", value));
    EXPECT_EQ(value, 42);
    FileUtils::WriteStringToFile(home + "/bad.txt", "4x2");
    EXPECT_FALSE(FileUtils::GetFileInt(home + "/bad.txt", value));
    EXPECT_NE(log.back().second.find("4x2"), std::string::npos);
}

// A replacing write never shows a reader part of a file: a reader that opened the old file goes
// on reading the old bytes whole, the path gives the new ones, and a failed write leaves the
// old file and no temporary behind.
TEST_F(FileUtilsTest, AtomicWritesReplaceTheFileWhole)
{
    const std::string path = home + "/version.txt";
    ASSERT_TRUE(FileUtils::WriteStringToFile(path, "1.0.0\t1"));
    // Opened before the replacement and read after it: the open stream must still give the old
    // bytes.
    std::ifstream earlier(path, std::ios::binary);
    const std::string text = "1.0.0\t2, and longer";
    ASSERT_TRUE(FileUtils::WriteFileAtomically(path, text.data(), text.size()));
    std::stringstream seen;
    seen << earlier.rdbuf();
    EXPECT_EQ(seen.str(), "1.0.0\t1");
    EXPECT_EQ(Read(path), text);
    // The replacing file must be readable by its owner, as any file written the plain way would
    // be.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);

    // A folder that is not empty cannot be replaced by a file, which forces the write to fail at
    // its target.
    fs::create_directories(home + "/taken/inside");
    EXPECT_FALSE(FileUtils::WriteFileAtomically(home + "/taken", "x", 1));
    EXPECT_EQ(Count(GameLogLevel::Error), 1u);
    // The store makes the folders a target lacks.
    EXPECT_TRUE(FileUtils::WriteFileAtomically(home + "/new/folder.txt", "x", 1));
    EXPECT_EQ(Read(home + "/new/folder.txt"), "x");
    // No temporary is left beside any target ("<name>.<six characters>").
    size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(home))
    {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 asks whether the name starts with the prefix. The dot at the end
        // keeps version.txt and the folder taken themselves out of the count.
        entries += name.rfind("version.txt.", 0) == 0 || name.rfind("taken.", 0) == 0;
    }
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(Read(path), text);
}

TEST_F(FileUtilsTest, FoldersCopiesAndDeletes)
{
    // Backslashes count as separators, and the last part is taken for a file name, so only the
    // folders before it are made.
    FileUtils::CheckTargetPath(home + "\\made\\level\\file.name.txt");
    EXPECT_TRUE(fs::is_directory(home + "/made/level"));
    EXPECT_FALSE(fs::exists(home + "/made/level/file.name.txt"));
    // Here the whole path is a folder; the dot in "dir.d" does not make it a file name.
    FileUtils::CheckTargetDirectory(home + "/dir.d/inner");
    EXPECT_TRUE(fs::is_directory(home + "/dir.d/inner"));
    FileUtils::EnsureDirectoryExists(home + "/ensured/a/b.txt");
    EXPECT_TRUE(fs::is_directory(home + "/ensured/a"));

    FileUtils::WriteStringToFile(home + "/made/one.txt", "1");
    FileUtils::WriteStringToFile(home + "/made/two.txt", "2");
    FileUtils::CopyPathFile(home + "/made", home + "/copy");
    EXPECT_EQ(Read(home + "/copy/two.txt"), "2");
    // Only the files directly in the folder are copied, not its subfolders.
    EXPECT_FALSE(fs::exists(home + "/copy/level"));
    FileUtils::CopyFile(home + "/made/one.txt", home + "/deep/er/one.txt");
    EXPECT_EQ(Read(home + "/deep/er/one.txt"), "1");
    // A missing source leaves nothing behind, not even the target's folder.
    FileUtils::CopyFile(home + "/made/none.txt", home + "/x/none.txt");
    EXPECT_FALSE(fs::exists(home + "/x"));

    // A link inside a deleted folder goes, what it points at stays.
    fs::create_directory_symlink(home + "/copy", home + "/made/link");
    FileUtils::DeleteFolder(home + "/made");
    EXPECT_FALSE(fs::exists(home + "/made"));
    EXPECT_TRUE(fs::exists(home + "/copy/two.txt"));
    FileUtils::DeleteFile(home + "/copy/two.txt");
    EXPECT_FALSE(fs::exists(home + "/copy/two.txt"));
    EXPECT_TRUE(FileUtils::IsFileExist(home + "/copy/one.txt"));
    // An existing folder does not count as a file.
    EXPECT_FALSE(FileUtils::IsFileExist(home + "/copy"));
    EXPECT_EQ(FileUtils::GetApplicationProjectPath(), std::string(OrvaneApplicationDir()));
}

TEST(FileUtils, NumbersTimesAndSplits)
{
    struct Digits
    {
        int value, start, count, result;
    };
    // Digits are counted from the right, starting at 0: from 123456, start 1 skips the 6 and three
    // digits give 345. Start 4 with count 5 takes the two that are left, 12. A start outside the
    // number or a count of 0 gives -1, and a negative value keeps its sign.
    const Digits digits[] = {{123456, 1, 3, 345}, {123456, 10, 1, -1},   {123456, -1, 1, -1}, {123456, 0, 0, -1},
                             {123456, 4, 5, 12},  {2147483647, 9, 1, 2}, {-123, 0, 2, -23}};
    for (const Digits& d : digits)
        EXPECT_EQ(FileUtils::GetIntNumber(d.value, d.start, d.count), d.result) << d.value << " " << d.start;

    // 3725 s is 1 h (3600), 2 min (120) and 5 s.
    EXPECT_EQ(FileUtils::GetTimeDiffFormatString(3725), "01:02:05");
    EXPECT_EQ(FileUtils::GetTimeDiffFormatString(0), FileUtils::kNoTimeLeftText);

    const std::vector<std::string> types{"int", "String", "float"};
    // An empty field takes its type's default, "0" for numbers and empty text for String. Fields
    // missing altogether, as in "7" below, stay empty whatever their type.
    EXPECT_EQ(FileUtils::VqSplit("1||", types, '|'), (std::vector<std::string>{"1", "", "0"}));
    EXPECT_EQ(FileUtils::VqSplit("|a|2.5", types, '|'), (std::vector<std::string>{"0", "a", "2.5"}));
    EXPECT_EQ(FileUtils::VqSplit("7", types, '|'), (std::vector<std::string>{"7", "", ""}));
    EXPECT_EQ(FileUtils::VqSplit("", types, '|'), std::nullopt);
    // Four fields for three types: the surplus field throws and is not dropped.
    EXPECT_THROW(FileUtils::VqSplit("1|2|3|4", types, '|'), System::IndexOutOfRangeException);
}

// No writable base: one alert, then the empty text for the rest of the run, and nothing is
// made at the root of the file system.
TEST(PahtUtils, AnUnwritableHomeAlertsOnce)
{
    // A plain file stands where a folder is needed, so making folders below it fails whatever
    // rights the test runs with.
    const std::string blocker = std::string(OrvaneDocumentsDir()) + "/blocker";
    std::ofstream(blocker) << "a file where the folders would be";
    GameFolderScope scope(AppFolders::FromDataAndStateFolders(blocker + "/Data", blocker));
    EXPECT_EQ(Base::PahtUtils::PersistentDataPath(), "");
    EXPECT_EQ(Base::PahtUtils::PersistentDataPath(), "");
    ASSERT_EQ(scope.alerts.size(), 1u);
    // The cache folder has an alert of its own, independent of the one for the persistent folder.
    EXPECT_EQ(Base::PahtUtils::TemporaryCachePath(), "");
    EXPECT_EQ(scope.alerts.size(), 2u);
    // Joined to an empty base, this name would become the absolute path /etc/passwd; the answer
    // has to be empty text instead.
    EXPECT_EQ(FileUtils::ReadContentFromPersistantFilepath("etc/passwd"), "");
    EXPECT_FALSE(fs::exists("/WriteTest"));
    std::remove(blocker.c_str());
}

TEST(PahtUtils, WritableFoldersAreTestedOnce)
{
    GameFolderScope scope(GameFolderScope::ScratchHome("paths"));
    const std::string documents = OrvaneDocumentsDir();
    EXPECT_EQ(Base::PahtUtils::PersistentDataPath(), documents);
    // The folder made by the write test stays behind and shows that the test took place.
    EXPECT_TRUE(fs::is_directory(documents + "/WriteTest"));
    EXPECT_EQ(Base::PahtUtils::TemporaryCachePath(), std::string(OrvaneCachesDir()));
    EXPECT_TRUE(scope.alerts.empty());
}

TEST(JsonFormatter, ReindentsOutsideStrings)
{
    // Each level indents by four spaces. A comma is followed by the current indent, a line end and
    // the indent again, which explains the spaces at line ends. Blanks outside strings are
    // dropped, while the comma and braces in "x, {y}" stay untouched.
    EXPECT_EQ(JsonFormatter::PrettyPrint(R"({"a": 1,"b":[2, "x, {y}"]})"),
              "{\n    \"a\" : 1,    \n    \"b\" : \n    [\n        2,        \n        \"x, {y}\"\n    ]\n}");
    // Single quotes open a string too, and an escaped quote does not close one, so the brace after
    // it causes no new level.
    EXPECT_EQ(JsonFormatter::PrettyPrint(R"({'q':"it's \"{\""})"), "{\n    'q' : \"it's \\\"{\\\"\"\n}");
    // Stray closers never underflow; each call starts afresh.
    EXPECT_EQ(JsonFormatter::PrettyPrint("]]\""), "\n]\n]\"");
    // An empty object still gets its opening and closing line ends, with an indented blank line
    // between them.
    EXPECT_EQ(JsonFormatter::PrettyPrint("{}"), "{\n    \n}");
}
