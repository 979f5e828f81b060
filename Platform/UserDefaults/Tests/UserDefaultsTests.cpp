#include "Platform/UserDefaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// A preferences path in a folder of its own, removed with everything in it at the end of the test.
struct TempPath
{
    explicit TempPath(const char* name)
        : folder(std::string("/tmp/orvane-userdefaults-") + std::to_string(::getpid()) + "-" + name),
          path(folder + "/preferences")
    {
    }
    ~TempPath() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string path;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}
} // namespace

TEST(UserDefaults, ValuesSurviveARestartWithTheirTypes)
{
    const TempPath temp("restart");
    const std::string& path = temp.path;
    {
        UserDefaults defaults(path);
        defaults.SetInt("count", -7);
        defaults.SetFloat("volume", 0.25f);
        defaults.SetString("name", "tab\there\nline \\ end");
        defaults.SetString("empty", "");
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults reloaded(path);
    EXPECT_TRUE(reloaded.LoadedCleanly());
    UserDefaults::Value value;
    ASSERT_TRUE(reloaded.Get("count", value));
    EXPECT_EQ(value.type, UserDefaults::Type::kInt);
    EXPECT_EQ(value.intValue, -7);
    ASSERT_TRUE(reloaded.Get("volume", value));
    EXPECT_EQ(value.type, UserDefaults::Type::kFloat);
    EXPECT_EQ(value.floatValue, 0.25f);
    ASSERT_TRUE(reloaded.Get("name", value));
    EXPECT_EQ(value.text, "tab\there\nline \\ end");
    EXPECT_TRUE(reloaded.HasKey("empty"));
    EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1); // nothing left behind
}

// A file that cannot be read is moved aside whole, under a name of its own for each bad file,
// and the store starts empty: a later write can never overwrite what it held.
TEST(UserDefaults, MalformedFilesAreKeptAsideAndTheStoreStartsEmpty)
{
    const TempPath temp("malformed");
    const std::string& path = temp.path;
    {
        UserDefaults defaults(path);
        defaults.SetInt("x", 1);
        ASSERT_TRUE(defaults.Synchronize());
    }
    const std::string good = ReadFile(path);
    struct Case
    {
        const char* name;
        std::string contents;
    } cases[] = {
        {"no header", "s\tk\tv\n"},
        {"truncated line", good.substr(0, good.size() - 1)},
        {"unknown type", "orvane-preferences 1\nq\tk\tv\n"},
        {"bad escape", "orvane-preferences 1\ns\tk\\q\tv\n"},
        {"integer overflow", "orvane-preferences 1\ni\tk\t99999999999\n"},
        {"not a number", "orvane-preferences 1\nf\tk\t1.5x\n"},
        {"missing value tab", "orvane-preferences 1\ns\tkey-only\n"},
    };
    std::vector<std::string> asides;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.contents);
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.LoadedCleanly());
        EXPECT_FALSE(defaults.HasKey("x"));
        ASSERT_FALSE(defaults.GetSetAsidePath().empty());
        EXPECT_EQ(ReadFile(defaults.GetSetAsidePath()), c.contents);
        for (const std::string& earlier : asides)
            EXPECT_NE(defaults.GetSetAsidePath(), earlier);
        asides.push_back(defaults.GetSetAsidePath());
        defaults.SetInt("y", 2);
        ASSERT_TRUE(defaults.Synchronize());
        EXPECT_EQ(ReadFile(defaults.GetSetAsidePath()), c.contents);
        UserDefaults reloaded(path);
        EXPECT_TRUE(reloaded.LoadedCleanly());
        EXPECT_TRUE(reloaded.HasKey("y"));
    }
}

// A bad file that cannot be renamed stays where it is, and nothing of this run replaces it.
TEST(UserDefaults, AnUnreadableFileThatCannotBeMovedIsNeverOverwritten)
{
    const TempPath temp("stuck");
    const std::string& path = temp.path;
    std::filesystem::create_directories(temp.folder);
    const std::string bad = "orvane-preferences 1\ns\tlast-account\tsomeone"; // truncated last line
    WriteFile(path, bad);
    // Every name the file could be moved to is taken.
    WriteFile(path + ".unreadable", "taken");
    for (int attempt = 2; attempt <= 1000; ++attempt)
        WriteFile(path + ".unreadable-" + std::to_string(attempt), "taken");

    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.LoadedCleanly());
    EXPECT_TRUE(defaults.GetSetAsidePath().empty());
    defaults.SetInt("level", 3);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(ReadFile(path), bad);
    UserDefaults::Value value;
    ASSERT_TRUE(defaults.Get("level", value)); // still there for this run
    EXPECT_EQ(value.intValue, 3);
}

// A file that exists but cannot be opened is not an empty store: it is moved aside, not replaced.
TEST(UserDefaults, AFileThatCannotBeOpenedIsKeptAside)
{
    const TempPath temp("unopenable");
    const std::string& path = temp.path;
    std::filesystem::create_directories(temp.folder);
    // A link to itself: opening it fails, and it still is a file of the folder.
    ASSERT_EQ(::symlink("preferences", path.c_str()), 0);

    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.LoadedCleanly());
    ASSERT_FALSE(defaults.GetSetAsidePath().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(defaults.GetSetAsidePath()));
    defaults.SetInt("level", 3);
    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_TRUE(std::filesystem::is_symlink(defaults.GetSetAsidePath()));
    UserDefaults reloaded(path);
    EXPECT_TRUE(reloaded.LoadedCleanly());
    EXPECT_TRUE(reloaded.HasKey("level"));
}

TEST(UserDefaults, AFailedWriteKeepsTheOldFileAndRetriesLater)
{
    const TempPath temp("readonly");
    const std::string& path = temp.path;
    {
        UserDefaults defaults(path);
        defaults.SetString("k", "old");
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults defaults(path);
    defaults.SetString("k", "new");
    const std::string folder = path.substr(0, path.rfind('/'));
    // A directory where the temporary file should go makes the write fail.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_FALSE(defaults.Synchronize());
    UserDefaults::Value value;
    ASSERT_TRUE(UserDefaults(path).Get("k", value));
    EXPECT_EQ(value.text, "old");
    ::rmdir((path + ".tmp").c_str());
    EXPECT_TRUE(defaults.Synchronize());
    ASSERT_TRUE(UserDefaults(path).Get("k", value));
    EXPECT_EQ(value.text, "new");
    (void)folder;
}

TEST(UserDefaults, SerializeAndParseAreInverse)
{
    UserDefaults::Store store;
    store["a"].type = UserDefaults::Type::kInt;
    store["a"].intValue = 2147483647;
    store["b\tc"].type = UserDefaults::Type::kFloat;
    store["b\tc"].floatValue = -1.0e-20f;
    store[""].text = "\r\n";
    const std::string text = UserDefaults::Serialize(store);
    UserDefaults::Store parsed;
    ASSERT_TRUE(UserDefaults::Parse(text.data(), text.size(), parsed));
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed["a"].intValue, 2147483647);
    EXPECT_EQ(parsed["b\tc"].floatValue, -1.0e-20f);
    EXPECT_EQ(parsed[""].text, "\r\n");
}

TEST(UserDefaults, WithoutAStateFolderValuesStayInMemoryAndSavingFails)
{
    UserDefaults store{std::string()};
    store.SetInt("level", 7);
    UserDefaults::Value value;
    ASSERT_TRUE(store.Get("level", value));
    EXPECT_EQ(value.intValue, 7);
    EXPECT_FALSE(store.Synchronize());
    EXPECT_FALSE(std::ifstream(".tmp").good()); // nothing lands in the working folder
}

TEST(UserDefaults, ConcurrentSavesEachWriteAWholeFile)
{
    const TempPath temp("concurrent");
    UserDefaults defaults(temp.path);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    // Files of different lengths, so a mix of two is never a valid file.
    auto valueOf = [](int thread, int round)
    { return std::string(size_t(100 + 7 * round + thread), char('a' + round)); };
    std::atomic<int> failedSaves{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    defaults.SetString("key" + std::to_string(t), valueOf(t, round));
                    if (!defaults.Synchronize())
                        ++failedSaves;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(failedSaves.load(), 0);
    UserDefaults reloaded(temp.path);
    EXPECT_TRUE(reloaded.LoadedCleanly());
    for (int t = 0; t < kThreads; ++t)
    {
        UserDefaults::Value value;
        ASSERT_TRUE(reloaded.Get("key" + std::to_string(t), value)) << t;
        EXPECT_EQ(value.text, valueOf(t, kRounds - 1)) << t;
    }
}
