/*
 * Reads and writes the JSON bundle lists, reads the bundle URL table, compares dotted versions,
 * and checks and unpacks LZMA bundles. Both parsers go through ParseObject, fill a local record
 * and move it to the caller only when the whole text was accepted. Storing a bundle decodes it
 * fully in memory before the file is replaced. IsStoredBundleComplete can later compare the stored
 * file with the size in the served bundle's header, without decoding anything. The functions share
 * no changing state, only constants and the decoder's allocator table.
 */
#include "game/Global/ResUpdateInfo.h"

#include "PlatformDependent/CommonApple/MD5Hash.h"
#include "Runtime/Utilities/AtomicFileStore.h"

#include <lzma/LzmaDec.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// A missing member and one of an unsupported kind both come back as an empty string, so callers
// can't tell them apart. The number 12 becomes "12", while 1.5 or true becomes empty.
std::string MemberString(const rapidjson::Value& object, const char* name)
{
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd())
        return std::string();
    if (found->value.IsString())
        return std::string(found->value.GetString(), found->value.GetStringLength());
    // A version written as a number still names that version.
    if (found->value.IsInt64())
        return std::to_string(found->value.GetInt64());
    return std::string();
}

bool ParseObject(const std::string& json, rapidjson::Document& document, std::string& error)
{
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError())
    {
        error = std::string("JSON error at ") + std::to_string(document.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    if (document.IsNull())
    {
        // A JSON null fails with an empty error text, which sets it apart from malformed text and
        // from other values that aren't objects.
        error.clear();
        return false;
    }
    if (!document.IsObject())
    {
        error = "not a JSON object";
        return false;
    }
    return true;
}

// The decoder passes its allocator table as the first argument; malloc and free need no state, so
// it is ignored.
void* LzmaAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void LzmaFree(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_LzmaAlloc = {&LzmaAlloc, &LzmaFree};
} // namespace

// On failure out keeps its old content and error says why, except for a JSON null, which leaves
// error empty. One bad bundle entry rejects the whole list.
bool ParseVersionUpdateInfo(const std::string& json, VersionUpdateInfo& out, std::string& error)
{
    rapidjson::Document document;
    if (!ParseObject(json, document, error))
        return false;
    const rapidjson::Value& root = document;
    VersionUpdateInfo info;
    info.appVersion = MemberString(root, BundleListJson::kAppVersion);
    info.resVersion = MemberString(root, BundleListJson::kResVersion);
    const auto bundles = root.FindMember(BundleListJson::kBundles);
    // An absent or null bundle member is accepted and gives an empty list; any other value that
    // isn't an array is an error.
    if (bundles != root.MemberEnd() && !bundles->value.IsNull())
    {
        if (!bundles->value.IsArray())
        {
            error = "the bundle list is not an array";
            return false;
        }
        for (const rapidjson::Value& entry : bundles->value.GetArray())
        {
            if (!entry.IsObject())
            {
                error = "a bundle entry is not an object";
                return false;
            }
            BundleUpdateInfo bundle;
            bundle.name = MemberString(entry, BundleListJson::kName);
            bundle.md5 = MemberString(entry, BundleListJson::kMd5);
            const auto size = entry.FindMember(BundleListJson::kSize);
            if (size != entry.MemberEnd())
            {
                // The size must be a whole JSON number from 0 to 2147483647. The text "12", the
                // number 1.5 and 2147483648 are all refused. An entry without a size keeps the
                // record's default.
                if (!size->value.IsInt() || size->value.GetInt() < 0)
                {
                    error = "bundle " + bundle.name + " has no valid size";
                    return false;
                }
                bundle.size = size->value.GetInt();
            }
            info.bundles.push_back(std::move(bundle));
        }
    }
    out = std::move(info);
    return true;
}

// Writes the same members that ParseVersionUpdateInfo reads, so a stored list can be read back.
// The resource version is written as a string: a list that arrived with the number 12 is stored
// with "12", and MemberString reads both alike.
std::string WriteVersionUpdateInfo(const VersionUpdateInfo& info)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(BundleListJson::kAppVersion);
    writer.String(info.appVersion.c_str(), static_cast<rapidjson::SizeType>(info.appVersion.size()));
    writer.Key(BundleListJson::kResVersion);
    writer.String(info.resVersion.c_str(), static_cast<rapidjson::SizeType>(info.resVersion.size()));
    writer.Key(BundleListJson::kBundles);
    writer.StartArray();
    for (const BundleUpdateInfo& bundle : info.bundles)
    {
        writer.StartObject();
        writer.Key(BundleListJson::kName);
        writer.String(bundle.name.c_str(), static_cast<rapidjson::SizeType>(bundle.name.size()));
        writer.Key(BundleListJson::kMd5);
        writer.String(bundle.md5.c_str(), static_cast<rapidjson::SizeType>(bundle.md5.size()));
        writer.Key(BundleListJson::kSize);
        writer.Int(bundle.size);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Accepts only relative names with forward slashes whose parts are all real names, so that a name
// joined to a folder doesn't step out of it. "res/ui/a.ab" passes; "/a", "a//b", "../a" and "c:a"
// don't.
bool IsSafeBundleName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The comparison includes the end of the string so that a trailing slash is caught: for "a/"
    // the second pass starts at 2, equal to the size, and finds an empty part.
    while (start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

BundleUrlInfo::BundleUrlInfo() : urls{{"Windows", ""}, {"Android", ""}, {"iOS", ""}} {}

bool ParseBundleUrlInfo(const std::string& json, BundleUrlInfo& out, std::string& error)
{
    rapidjson::Document document;
    if (!ParseObject(json, document, error))
        return false;
    const rapidjson::Value& root = document;
    const auto urls = root.FindMember(BundleUrlInfo::kUrlsMember);
    if (urls == root.MemberEnd() || !urls->value.IsObject())
    {
        error = std::string("no object ") + BundleUrlInfo::kUrlsMember;
        return false;
    }
    BundleUrlInfo info;
    // Removes the constructor's entries, so a platform absent from the JSON is absent from the
    // result too. Members that aren't strings are skipped without an error.
    info.urls.clear();
    for (const auto& member : urls->value.GetObject())
    {
        if (member.value.IsString())
            info.urls[member.name.GetString()] = member.value.GetString();
    }
    out = std::move(info);
    return true;
}

namespace
{
// Splits "1.10.3" into 1, 10 and 3, appending to parts, which the caller passes in empty. Signs,
// blanks, letters, empty parts as in "1..2" or "1.", and numbers beyond 64 bits make it fail,
// possibly with some parts already added.
bool SplitVersion(const std::string& text, std::vector<uint64_t>& parts)
{
    if (text.empty())
        return false;
    size_t start = 0;
    while (true)
    {
        const size_t end = std::min(text.find('.', start), text.size());
        uint64_t value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (first == last || ec != std::errc() || ptr != last)
            return false;
        parts.push_back(value);
        if (end == text.size())
            return true;
        start = end + 1;
    }
}
} // namespace

// Compares number by number, so "1.10" is newer than "1.9", which a text comparison would get
// wrong. Returns false and leaves cmp untouched when either text isn't a dotted number.
bool CompareVersionTexts(const std::string& a, const std::string& b, int& cmp)
{
    std::vector<uint64_t> left, right;
    if (!SplitVersion(a, left) || !SplitVersion(b, right))
        return false;
    const size_t count = std::max(left.size(), right.size());
    // The shorter version is padded with zeros, which makes "1.2" equal to "1.2.0". Without this
    // the vector comparison would rank the shorter one lower.
    left.resize(count, 0);
    right.resize(count, 0);
    cmp = left < right ? -1 : (right < left ? 1 : 0);
    return true;
}

// Gives 32 lowercase hex digits, high half of each byte first, so the byte 0xA7 becomes "a7". An
// empty result means the hash couldn't be computed.
std::string Md5Hex(const uint8_t* data, size_t size)
{
    uint8_t digest[16];
    static const uint8_t kEmpty = 0;
    // An empty vector may have a null data pointer, so empty input is hashed through the address
    // of a dummy byte.
    if (!ComputeMD5Hash(size ? data : &kEmpty, size, digest))
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(sizeof(digest) * 2);
    for (size_t i = 0; i < sizeof(digest); ++i)
    {
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 15]);
    }
    return text;
}

// The input starts with the LZMA properties, then the unpacked size in eight bytes, then the coded
// stream. Returns kLzmaBundleOk, one of the other bundle codes, or the decoder's own error code.
// After any failure out is empty.
int DecompressLzmaBundle(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    out.clear();
    if (data == nullptr || size < kLzmaBundleHeaderSize)
        return kLzmaBundleTruncated;
    uint64_t declared = 0;
    // The size is stored low byte first, so the loop runs from the last byte down: bytes 0, 1, 0,
    // 0, 0, 0, 0, 0 give 256.
    for (int i = 7; i >= 0; --i)
        declared = (declared << 8) | data[LZMA_PROPS_SIZE + i];
    // All bits set is how the LZMA header marks an unknown size. It is refused because the loop
    // below needs a final size to stop at.
    if (declared == UINT64_MAX || declared > kMaxBundleBytes)
        return kLzmaBundleTooLarge;
    if (declared == 0)
        return kLzmaBundleOk;
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    // Allocates only the probability tables. The decoder gets no dictionary of its own, because
    // the output vector serves as one, and so LzmaDec_FreeProbs is the matching release.
    SRes result = LzmaDec_AllocateProbs(&decoder, data, LZMA_PROPS_SIZE, &g_LzmaAlloc);
    if (result != SZ_OK)
        return result;
    // The output grows with what actually decodes, up to the declared size: a header cannot
    // make us allocate more than the data behind it produces. A real bundle fits the first
    // guess and decodes in one pass straight into the output, as the one-call decoder does.
    const size_t coded = size - kLzmaBundleHeaderSize;
    // With 100000 coded bytes and a declared size of 10000000, the buffer starts at 3200000, then
    // grows to 6400000 and 10000000. With 1000 coded bytes the 1 MiB minimum applies, unless the
    // declared size is smaller.
    size_t capacity =
        static_cast<size_t>(std::min<uint64_t>(declared, std::max<uint64_t>(uint64_t(1) << 20, uint64_t(coded) * 32)));
    out.resize(capacity);
    decoder.dic = out.data();
    decoder.dicBufSize = capacity;
    LzmaDec_Init(&decoder);
    const uint8_t* source = data + kLzmaBundleHeaderSize;
    size_t left = coded;
    int outcome = kLzmaBundleOk;
    while (true)
    {
        // Goes in as the bytes available and comes back as the bytes used, so the next pass
        // continues where this one stopped.
        SizeT consumed = left;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        result = LzmaDec_DecodeToDic(&decoder, decoder.dicBufSize, source, &consumed, LZMA_FINISH_ANY, &status);
        source += consumed;
        left -= consumed;
        if (result != SZ_OK)
        {
            outcome = result;
            break;
        }
        // Tested before the room check, since a finished bundle may or may not fill the buffer's
        // last step. Input left after the declared size is ignored.
        if (decoder.dicPos == declared)
            break;
        if (decoder.dicPos < decoder.dicBufSize)
        {
            // Room left but the stream has ended or ran out of input.
            outcome = kLzmaBundleShort;
            break;
        }
        // Reached only with a full buffer that is still below the declared size, so each pass
        // really grows it and the loop ends.
        capacity = static_cast<size_t>(std::min<uint64_t>(declared, uint64_t(capacity) * 2));
        out.resize(capacity);
        // Resizing can move the vector, so the decoder must be pointed at the new memory. Its
        // position stays valid, and the copied bytes still serve as the history that later matches
        // refer to.
        decoder.dic = out.data();
        decoder.dicBufSize = capacity;
    }
    LzmaDec_FreeProbs(&decoder, &g_LzmaAlloc);
    if (outcome != kLzmaBundleOk)
        out.clear();
    return outcome;
}

// Nothing is written unless the whole bundle decoded, so a damaged download leaves the file at the
// path alone. A declared size of zero stores an empty file.
int StoreLzmaBundle(const uint8_t* data, size_t size, const std::string& path)
{
    std::vector<uint8_t> plain;
    const int result = DecompressLzmaBundle(data, size, plain);
    if (result != kLzmaBundleOk)
        return result;
    // Later launches read whatever stands at the path: a failed write must leave the old
    // bundle (or nothing), never a part of the new one.
    return StoreFileAtomically(path, plain.data(), plain.size()) ? kLzmaBundleOk : kLzmaBundleWriteFailed;
}

// Reads just the header and returns the unpacked size it declares, or -1 when the file can't be
// read, is shorter than the header or declares more than the limit.
int64_t LzmaBundleStoredSize(const std::string& servedPath)
{
    std::ifstream file(servedPath, std::ios::binary);
    uint8_t header[kLzmaBundleHeaderSize];
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)))
        return -1;
    uint64_t declared = 0;
    for (int i = 7; i >= 0; --i)
        declared = (declared << 8) | header[LZMA_PROPS_SIZE + i];
    return declared > kMaxBundleBytes ? -1 : static_cast<int64_t>(declared);
}

// Compares sizes, not contents: if the served header declares 5000 bytes, a cached file of 4096
// counts as incomplete, but one of 5000 with wrong bytes passes.
bool IsStoredBundleComplete(const std::string& cachedPath, const std::string& servedPath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(cachedPath, error))
        return false;
    const int64_t expected = LzmaBundleStoredSize(servedPath);
    const uintmax_t actual = std::filesystem::file_size(cachedPath, error);
    // Both guards are needed. A failed file_size returns the largest value, which is also what an
    // expected size of -1 turns into when cast, so two failures would otherwise compare as equal.
    return expected >= 0 && !error && actual == static_cast<uintmax_t>(expected);
}
