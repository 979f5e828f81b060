/*
 * Exercises the keychain and the atomic write on real files in a temporary folder made for each
 * test. The fixture points the keychain at a nested folder that does not exist yet, so adding an
 * item also tests folder creation. File modes are read back with stat, masked with 0777 to drop
 * the file type bits.
 */
#include "Platform/Keychain/Keychain.h"
#include "Platform/Keychain/SecureFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace
{
class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in the string itself, so pattern holds the real path
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-keychain-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        KeychainSetFolder(m_Root + "/state/nested");
    }
    void TearDown() override
    {
        // The folder setting is global to the process; clearing it keeps the next user from
        // pointing at the removed folder.
        KeychainSetFolder(std::string());
        std::filesystem::remove_all(m_Root);
    }
    std::string m_Root;
};
} // namespace

TEST_F(KeychainTest, ItemsAreAddedOnceAndReadBack)
{
    std::string data;
    // The folder itself is missing here, which must read as a missing item and not as an I/O
    // error.
    EXPECT_EQ(KeychainCopyGenericPassword("svc", "acct", &data), kKeychainItemNotFound);
    EXPECT_EQ(KeychainAddGenericPassword("svc", "acct", "secret", 6), kKeychainSuccess);
    EXPECT_EQ(KeychainAddGenericPassword("svc", "acct", "other", 5), kKeychainDuplicateItem);
    // Reading "secret" back proves that the refused add left the first value in place.
    ASSERT_EQ(KeychainCopyGenericPassword("svc", "acct", &data), kKeychainSuccess);
    EXPECT_EQ(data, "secret");
    EXPECT_EQ(KeychainCopyGenericPassword("svc", "other", &data), kKeychainItemNotFound);

    struct stat info = {};
    ASSERT_EQ(stat((m_Root + "/state/nested").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((m_Root + "/state/nested/svc@acct.keychain").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(KeychainDeleteGenericPassword("svc", "acct"), kKeychainSuccess);
    // The second delete finds nothing, which shows that the first one removed the file.
    EXPECT_EQ(KeychainDeleteGenericPassword("svc", "acct"), kKeychainItemNotFound);
}

TEST_F(KeychainTest, AnUpdateReplacesAnExistingItemOrLeavesItAsItWas)
{
    std::string data;
    EXPECT_EQ(KeychainUpdateGenericPassword("svc", "acct", "new", 3), kKeychainItemNotFound);
    EXPECT_EQ(KeychainCopyGenericPassword("svc", "acct", &data), kKeychainItemNotFound) << "an update adds nothing";
    ASSERT_EQ(KeychainAddGenericPassword("svc", "acct", "old", 3), kKeychainSuccess);
    EXPECT_EQ(KeychainUpdateGenericPassword("svc", "acct", "newer", 5), kKeychainSuccess);
    ASSERT_EQ(KeychainCopyGenericPassword("svc", "acct", &data), kKeychainSuccess);
    EXPECT_EQ(data, "newer");
    // 1 << 20 is 1048576 bytes, over the limit of 65536, so the update is refused before the write
    // and "newer" survives.
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(KeychainUpdateGenericPassword("svc", "acct", huge.data(), huge.size()), kKeychainParam);
    ASSERT_EQ(KeychainCopyGenericPassword("svc", "acct", &data), kKeychainSuccess);
    EXPECT_EQ(data, "newer");
    EXPECT_EQ(KeychainUpdateGenericPassword("../x", "acct", "x", 1), kKeychainParam);
    struct stat info = {};
    // The update put a new file in place of the old one, so the mode is checked again.
    ASSERT_EQ(stat((m_Root + "/state/nested/svc@acct.keychain").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, NamesThatCouldLeaveTheFolderAreRefused)
{
    std::string data;
    // The empty name, the leading dots, the slash and the space each break a rule of plain names.
    // Each is tried once as service and once as account.
    for (const char* name : {"", "..", "../x", "a/b", ".hidden", "sp ace"})
    {
        EXPECT_EQ(KeychainAddGenericPassword(name, "acct", "x", 1), kKeychainParam) << name;
        EXPECT_EQ(KeychainCopyGenericPassword("svc", name, &data), kKeychainParam) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/x"));
}

TEST_F(KeychainTest, AtomicWriteReplacesWholeAndPrivately)
{
    // The old content is longer than the new, so a write over it without truncation would leave a
    // tail.
    std::string path = m_Root + "/file";
    {
        std::ofstream old(path);
        old << "a much longer previous content";
    }
    ASSERT_EQ(WriteFileAtomically(path.c_str(), "new", 3), 0);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new");
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The parent folder is missing, so the temporary file cannot be created.
    EXPECT_NE(WriteFileAtomically((m_Root + "/missing/file").c_str(), "x", 1), 0);
    size_t entries = 0;
    // Counts regular files in the root only; "file" must be the single one after one success and
    // one failure.
    for (const auto& entry : std::filesystem::directory_iterator(m_Root))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u); // no temporary file left behind
}
