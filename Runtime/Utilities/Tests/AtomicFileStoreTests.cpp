#include "Runtime/Utilities/AtomicFileStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AtomicFileStoreTesting
{
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AtomicFileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("atomic-store-" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        m_Target = (m_Folder / "bundle").string();
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Runs the store in a child under a 256 KiB file-size limit; its exit status is 0 when the
    // store reported success, 1 when it reported failure.
    int StoreUnderLimit(const std::string& bytes)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of a kill
            rlimit limit = {256 * 1024, 256 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string error;
            const bool ok = StoreFileAtomically(m_Target, bytes.data(), bytes.size(), &error);
            ::_exit(ok ? 0 : (error.rfind("write: ", 0) == 0 ? 1 : 2));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_Folder;
    std::string m_Target;
};

TEST_F(AtomicFileStoreTest, AStoreThatHitsTheFileSizeLimitLeavesTheOldFileAndNoTemporary)
{
    ASSERT_TRUE(StoreFileAtomically(m_Target, "old bundle", 10));
    EXPECT_EQ(StoreUnderLimit(std::string(1024 * 1024, 'n')), 1);
    EXPECT_EQ(ReadAll(m_Target), "old bundle");
    EXPECT_EQ(Entries(), std::vector<std::string>{"bundle"});

    // Without an old file nothing at all is left.
    fs::remove(m_Target);
    EXPECT_EQ(StoreUnderLimit(std::string(1024 * 1024, 'n')), 1);
    EXPECT_TRUE(Entries().empty());

    // Under the limit the store replaces the file whole.
    EXPECT_EQ(StoreUnderLimit(std::string(1000, 'm')), 0);
    EXPECT_EQ(ReadAll(m_Target), std::string(1000, 'm'));
}

TEST_F(AtomicFileStoreTest, AWriterCreatesFoldersResumesAndAbandonsCleanly)
{
    const std::string nested = (m_Folder / "a" / "b" / "file").string();
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(nested));
        ASSERT_TRUE(writer.Write("0123456789", 10));
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(ReadAll(nested), "0123456789");
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    {
        // A resume keeps the first bytes and appends; dropped without a commit, nothing changes.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(nested, true, 4));
        EXPECT_EQ(writer.Written(), 4);
        ASSERT_TRUE(writer.Write("abc", 3));
        EXPECT_EQ(ReadAll(writer.TemporaryPath()), "0123abc");
    }
    EXPECT_EQ(ReadAll(nested), "0123456789");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Folder / "a" / "b"), fs::directory_iterator()), 1);
    {
        // Keeping more than the file holds is a failure, not a shorter file.
        AtomicFileWriter writer;
        EXPECT_FALSE(writer.Open(nested, true, 100));
        EXPECT_FALSE(writer.Error().empty());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Folder / "a" / "b"), fs::directory_iterator()), 1);
}
} // namespace AtomicFileStoreTesting
