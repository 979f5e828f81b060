// What the update server and the bundle cache exchange: the version info text, the bundle list
// (JSON by member name), the URL table, bundle digests and the LZMA form bundles travel in.
// Every reader here takes outside bytes and refuses what it cannot trust, with the reason.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct BundleUpdateInfo
{
    BundleUpdateInfo() = default;
    BundleUpdateInfo(std::string name_, std::string md5_, int32_t size_)
        : name(std::move(name_)), md5(std::move(md5_)), size(size_)
    {
    }
    std::string name;
    std::string md5; // lower-case hexadecimal digest of the file as served
    int32_t size = 0;
};

struct VersionUpdateInfo
{
    std::string appVersion;
    std::string resVersion; // decimal
    std::vector<BundleUpdateInfo> bundles;
};

// JSON members of the bundle list.
namespace BundleListJson
{
constexpr const char* kAppVersion = "appVersion";
constexpr const char* kResVersion = "resVersion";
constexpr const char* kBundles = "bundles";
constexpr const char* kName = "name";
constexpr const char* kMd5 = "md5";
constexpr const char* kSize = "size";
} // namespace BundleListJson

// False with the reason for text that is not such an object (or is JSON null: empty reason).
bool ParseVersionUpdateInfo(const std::string& json, VersionUpdateInfo& out, std::string& error);
std::string WriteVersionUpdateInfo(const VersionUpdateInfo& info);

// A bundle list names files of the cache: relative, '/'-separated, no "..", no '\', no NUL.
bool IsSafeBundleName(const std::string& name);

// The URL table: download root by platform name. A platform is ResManager::TargetPlatform's
// value; its name is the table's key.
struct BundleUrlInfo
{
    BundleUrlInfo();
    std::map<std::string, std::string> urls;
    static constexpr const char* kUrlsMember = "urls";

    // The root stored under the platform's name, as written (no substitution).
    std::string GetInterpretedDownloadUrl(int platform) const;
    // Every "${NAME}" replaced by EnvVarToString(NAME).
    static std::string InterpretPath(const std::string& text, int platform);
    // DATA_PATH, PERSISTENT_DATA_PATH, STREAMING_ASSETS_PATH or PLATFORM; any other name logs an
    // error and gives the empty text.
    static std::string EnvVarToString(const std::string& name, int platform);
};
bool ParseBundleUrlInfo(const std::string& json, BundleUrlInfo& out, std::string& error);

// Version texts compared component by component on '.', as numbers, a missing component
// counting 0. False (and cmp untouched) when either is not such a text.
bool CompareVersionTexts(const std::string& a, const std::string& b, int& cmp);

// Lower-case hexadecimal MD5 of the bytes, two digits a byte.
std::string Md5Hex(const uint8_t* data, size_t size);

// A served bundle: 5 LZMA property bytes, the uncompressed size (8 bytes little-endian), the
// coded data. Sizes above this limit, and the unknown size (all bytes FF), are refused before
// anything is allocated.
constexpr uint64_t kMaxBundleBytes = uint64_t(1) << 30;
constexpr size_t kLzmaBundleHeaderSize = 13;
enum LzmaBundleResult : int
{
    kLzmaBundleOk = 0,
    // Values 1 to 16 are the decoder's own result codes.
    kLzmaBundleTruncated = 100,
    kLzmaBundleTooLarge = 101,
    kLzmaBundleShort = 102, // the stream ended before the declared size
    kLzmaBundleWriteFailed = 103,
};
int DecompressLzmaBundle(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
// The cache's half of a download: decompresses the served bytes and replaces the file at path
// (its folder made when missing). Nothing is written unless the whole bundle decodes.
// The old file stays whole when the store fails (a temporary file is renamed over it).
int StoreLzmaBundle(const uint8_t* data, size_t size, const std::string& path);
// The decompressed size a served bundle file declares; -1 when it cannot be read or is refused.
int64_t LzmaBundleStoredSize(const std::string& servedPath);
// Whether the cache holds the whole decompressed bundle: a file of exactly the size the served
// file declares (a cut or stale file is copied again).
bool IsStoredBundleComplete(const std::string& cachedPath, const std::string& servedPath);
