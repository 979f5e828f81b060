// What the update server sends, read strictly: version texts, bundle lists, bundle names of the
// cache, version order, digests and the LZMA form of served bundles.
#include "game/Global/ResManager.h"
#include "game/Global/ResUpdateInfo.h"
#include "tools/updateserver-sim/UpdateServerSim.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
TEST(ResUpdateInfo, VersionTextsCompareComponentByComponent)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool updated;
    };
    // Components compare as numbers: 9 is less than 10, so 1.0.10 is newer than 1.0.9 although it
    // sorts first as text. A component left out counts as zero, which makes 1.2 equal to 1.2.0 but
    // older than 1.2.1. A text that is empty, holds a letter or an empty component, or has a
    // number too large to hold gives false on either side.
    const Case cases[] = {
        {"1.0.9", "1.0.10", true}, {"1.2.10", "1.3.0", true}, {"1.3.0", "1.2.10", false},
        {"1.2", "1.2.0", false},   {"1.2", "1.2.1", true},    {"1.2.0", "1.2.0", false},
        {"", "1.0", false},        {"1.0", "", false},        {"1.x", "2.0", false},
        {"2.0", "1.x", false},     {"1..0", "2", false},      {"99999999999999999999", "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResManager::IsAppVersionUpdated(c.a, c.b), c.updated) << c.a << " vs " << c.b;
}

TEST(ResUpdateInfo, AVersionInfoHasExactlyTwoTabSeparatedFields)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* app;
        int res;
    };
    // The tab count alone decides success. A resource version that is no number still succeeds and
    // reads as 0, and an empty app version is accepted. A refused text sets the outputs to an
    // empty string and -1.
    const Case cases[] = {
        {"1.2.0\t7", true, "1.2.0", 7}, {"1.2.0\tseven", true, "1.2.0", 0}, {"\t3", true, "", 3}, {"", false, "", -1},
        {"1.2.0", false, "", -1},       {"1.2.0\t7\t8", false, "", -1},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with values that no case expects, so a call that left one of them
        // untouched would show.
        std::string app = "before";
        int32_t res = 99;
        EXPECT_EQ(ResManager::TryGetVersionNumber(c.text, app, res), c.ok) << c.text;
        EXPECT_EQ(app, c.app);
        EXPECT_EQ(res, c.res);
    }
}

TEST(ResUpdateInfo, BundleListsRoundTripAndMalformedListsAreRefused)
{
    VersionUpdateInfo info;
    info.appVersion = "1.0.0";
    info.resVersion = "4";
    // The quotes in the second name must be escaped when written and restored when read. An empty
    // digest and a size of 0 are allowed.
    info.bundles = {{"res/a.ab", "00ff", 12}, {"res/b \"q\".ab", "", 0}};
    VersionUpdateInfo back;
    std::string error;
    ASSERT_TRUE(ParseVersionUpdateInfo(WriteVersionUpdateInfo(info), back, error)) << error;
    EXPECT_EQ(back.appVersion, "1.0.0");
    EXPECT_EQ(back.resVersion, "4");
    ASSERT_EQ(back.bundles.size(), 2u);
    EXPECT_EQ(back.bundles[1].name, "res/b \"q\".ab");
    EXPECT_EQ(back.bundles[0].size, 12);

    // Each text breaks one level of the structure: unfinished JSON, a root that is a list, bundles
    // that are no list, an entry that is no object, a negative size, and a size given as text.
    for (const char* bad : {"{", "[1]", R"({"bundles": 3})", R"({"bundles": [1]})",
                            R"({"bundles": [{"name": "a", "size": -1}]})", R"({"bundles": [{"size": "3"}]})"})
    {
        EXPECT_FALSE(ParseVersionUpdateInfo(bad, back, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // A JSON null is refused too, but without an error text, which tells it apart from a malformed
    // list. The loop above left an error behind, so the call has to clear it.
    EXPECT_FALSE(ParseVersionUpdateInfo("null", back, error));
    EXPECT_TRUE(error.empty());
}

TEST(ResUpdateInfo, OnlyRelativeCacheNamesAreSafe)
{
    // Two dots inside a longer component, as in a..b.ab, do not climb to a parent folder; only a
    // component that is exactly two dots does.
    for (const char* good : {"a.ab", "res/group/ui.ab", "iOS", "a..b.ab"})
        EXPECT_TRUE(IsSafeBundleName(good)) << good;
    // Besides absolute and climbing paths, this refuses backslashes, colons, empty components (a
    // doubled or trailing slash) and a single-dot component.
    for (const char* bad :
         {"", "/etc/passwd", "../a.ab", "res/../../a.ab", "res/..", "a\\b.ab", "res//a.ab", "./a.ab", "res/", "c:a.ab"})
        EXPECT_FALSE(IsSafeBundleName(bad)) << bad;
}

TEST(ResUpdateInfo, DigestsAreLowerCaseHex)
{
    const std::string abc = "abc";
    EXPECT_EQ(Md5Hex(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()), "900150983cd24fb0d6963f7d28e17f72");
    // No data at all gives an empty digest, while data of length zero gives the MD5 of nothing, so
    // callers can tell the two apart.
    EXPECT_EQ(ResManager::GetFileMd5(nullptr), "");
    const std::vector<uint8_t> empty;
    EXPECT_EQ(ResManager::GetFileMd5(&empty), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ResUpdateInfo, LzmaBundlesDecodeAndBadHeadersAreRefusedBeforeAllocating)
{
    std::vector<uint8_t> plain(5000);
    // The pattern repeats every 251 bytes, so it compresses well, yet a decoder that misplaces a
    // byte would not reproduce it.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7 % 251);
    const std::vector<uint8_t> served = UpdateServerSim::LzmaBundle(plain);
    std::vector<uint8_t> out;
    ASSERT_EQ(DecompressLzmaBundle(served.data(), served.size(), out), kLzmaBundleOk);
    EXPECT_EQ(out, plain);

    // Builds the served bundle with another declared size. An LZMA header is 5 bytes of properties
    // followed by the decoded size as 8 little-endian bytes, so the loop rewrites bytes 5 to 12
    // and leaves the coded data alone.
    auto withSize = [&](uint64_t size)
    {
        std::vector<uint8_t> bytes = served;
        for (int i = 0; i < 8; ++i)
            bytes[5 + i] = static_cast<uint8_t>(size >> (8 * i));
        return bytes;
    };
    // All bits set is the format's mark for an unknown size. It is refused like an oversized one,
    // since nothing then bounds the output beforehand.
    std::vector<uint8_t> unknown = withSize(UINT64_MAX);
    EXPECT_EQ(DecompressLzmaBundle(unknown.data(), unknown.size(), out), kLzmaBundleTooLarge);
    std::vector<uint8_t> huge = withSize(kMaxBundleBytes + 1);
    EXPECT_EQ(DecompressLzmaBundle(huge.data(), huge.size(), out), kLzmaBundleTooLarge);
    // A declared size beyond the coded data: the stream ends early.
    std::vector<uint8_t> longer = withSize(plain.size() + 100);
    EXPECT_NE(DecompressLzmaBundle(longer.data(), longer.size(), out), kLzmaBundleOk);
    // The first call left 5000 bytes in this buffer; after a failed decode no partial or earlier
    // data may remain.
    EXPECT_TRUE(out.empty());
    // Twelve bytes are one short of the 13-byte header. Half of the bundle, in the next check, has
    // a whole header but cut data.
    EXPECT_EQ(DecompressLzmaBundle(served.data(), 12, out), kLzmaBundleTruncated);
    EXPECT_NE(DecompressLzmaBundle(served.data(), served.size() / 2, out), kLzmaBundleOk);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a lost bundle fails the content
    // comparisons below.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bundle of 1 MiB stored by a child under a 256 KiB file-size limit: the cache keeps the old
// bundle whole, and no temporary file stays beside it.
TEST(ResUpdateInfo, AStoreThatFailsKeepsTheOldBundle)
{
    // The process id keeps parallel runs apart, and the folder is removed first in case an earlier
    // process had the same id.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lzma-store-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "res" / "a.ab").string();
    const std::vector<uint8_t> small(300, 's');
    const std::vector<uint8_t> servedSmall = UpdateServerSim::LzmaBundle(small);
    // Nothing here creates the res folder, so the store has to make the missing folders itself.
    // What lands on disk is the decoded content.
    ASSERT_EQ(StoreLzmaBundle(servedSmall.data(), servedSmall.size(), path), kLzmaBundleOk);
    EXPECT_EQ(ReadFile(path), std::string(300, 's'));

    std::vector<uint8_t> big(1024 * 1024);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 13 % 241);
    const std::vector<uint8_t> servedBig = UpdateServerSim::LzmaBundle(big);
    // The size limit applies to a whole process, so it is set in a child and the parent can go on
    // writing files freely.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // By default this signal ends a process that writes past its limit. Ignored, it lets the
        // write return an error that the store can report. The child then leaves through _exit,
        // which skips the exit handlers and buffers inherited from the parent.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(StoreLzmaBundle(servedBig.data(), servedBig.size(), path) == kLzmaBundleWriteFailed ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store did not report its failure";
    EXPECT_EQ(ReadFile(path), std::string(300, 's'));
    // Exactly one entry may remain, a.ab itself; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "res"), std::filesystem::directory_iterator()),
              1);

    // The copy step's check: the whole stored size of the served file, nothing less.
    const std::string servedPath = (folder / "served").string();
    std::ofstream(servedPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(servedSmall.data()), static_cast<std::streamsize>(servedSmall.size()));
    // The size is the decoded one, 300 bytes, not the length of the compressed file.
    EXPECT_EQ(LzmaBundleStoredSize(servedPath), 300);
    EXPECT_TRUE(IsStoredBundleComplete(path, servedPath));
    // One byte less, 299 against 300, is enough to make the stored bundle incomplete. A missing
    // file on either side also gives false.
    std::filesystem::resize_file(path, 299);
    EXPECT_FALSE(IsStoredBundleComplete(path, servedPath));
    EXPECT_FALSE(IsStoredBundleComplete(path, (folder / "missing").string()));
    EXPECT_FALSE(IsStoredBundleComplete((folder / "missing").string(), servedPath));
    std::filesystem::remove_all(folder);
}
} // namespace
