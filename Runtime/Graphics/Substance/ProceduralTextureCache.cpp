/*
 * Stores generated substance outputs on disk so that materials with a caching load behaviour can
 * reuse them. Each output is a file with a short header and an LZ4-compressed mip chain, kept in a
 * folder named after the material data's hash beside an info file that lists the names. PreProcess
 * decodes what is there, hands it to the substance system and reports the package UIDs it found;
 * PostProcess takes that set and writes the remaining results. Files that fail to read or write
 * are dropped from disk and list, and a folder left with no entries is deleted. Decoded pixels are
 * allocated with SubstanceSystem::OnMalloc, so whoever ends up holding them must release them with
 * OnFree.
 */
#include "Runtime/Graphics/Substance/ProceduralTextureCache.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralMaterialData.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Compression/Lz4Compression.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
// Preamble 4, width 2, height 2, pixel format 1, channel order 1, level count 1, filler 1,
// compressed size 4 and uncompressed size 4 make 20 bytes. The decoder and encoder use these
// offsets directly and must change together.
constexpr size_t kHeaderSize = 20;

bool IsCacheBehavior(int behavior)
{
    return behavior == 4 || behavior == 5;
}

// The bytes a result's level chain takes; the results are always 32-bit pixels.
int64_t ChainBytes(int width, int height, int mips)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Zero stands for the full chain, as in the texture upload.
    if (mips == 0)
        mips = CalculateMipMapCount3D(width, height, 1);
    // An 8 x 8 image has 4 levels, 256 + 64 + 16 + 4 = 340 bytes; asking for 5 levels gives 0,
    // which both callers refuse.
    if (mips < 1 || mips > CalculateMipMapCount3D(width, height, 1))
        return 0;
    return CalculateMipMapOffset(width, height, kTexFormatRGBA32, mips);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n = 0;
    // A read error ends the loop just like the end of the file. The decoder's exact size check
    // then rejects the shortened data.
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return true;
}

// The folder's list holds names inside the folder (the caching manager refuses anything else).
void ForgetFile(const std::string& path, std::vector<std::string>& files)
{
    std::error_code error;
    // The error_code form does not throw, so a file that is already gone is no problem.
    std::filesystem::remove(path, error);
    const std::string name = std::filesystem::path(path).filename().string();
    files.erase(std::remove(files.begin(), files.end(), name), files.end());
}
} // namespace

std::string GetProceduralCacheFilename(const ProceduralTextureData& record)
{
    // The name comes from packageUID alone, 7 giving "7.cache", so reading, writing and the info
    // list agree on it without storing a path.
    return Format("%u.cache", record.packageUID);
}

// Checks the header fully before allocating, and clears out first so that a failure leaves it
// empty. On success out.buffer belongs to the caller. With checkOnly the data is still
// decompressed as a test, but only the header fields are returned.
bool DecodeProceduralCacheFile(const uint8_t* bytes, size_t size, SubstanceTexture_& out, bool checkOnly)
{
    out = SubstanceTexture_();
    if (bytes == nullptr || size < kHeaderSize)
        return false;
    uint32_t preamble = 0, compressed = 0, uncompressed = 0;
    std::memcpy(&preamble, bytes, 4);
    std::memcpy(&compressed, bytes + 12, 4);
    std::memcpy(&uncompressed, bytes + 16, 4);
    // The file must end exactly where the compressed data does: a compressed size of 100 needs a
    // file of 120 bytes, so cut-off and overlong files both fail.
    if (preamble != kSubstanceCachePreamble || compressed == 0 || uncompressed == 0 ||
        size != kHeaderSize + static_cast<size_t>(compressed))
        return false;
    // Filled separately from out, which must stay empty until the pixels have decompressed.
    SubstanceTexture_ header;
    std::memcpy(&header.level0Width, bytes + 4, 2);
    std::memcpy(&header.level0Height, bytes + 6, 2);
    header.pixelFormat = bytes[8];
    header.channelsOrder = bytes[9];
    header.mipmapCount = bytes[10];
    // ChainBytes assumes 4 bytes per pixel, so only pixel format 0 is accepted. The stored size
    // must match the dimensions: 8 x 8 with 4 levels has to say 340, otherwise a later upload
    // would read a different amount than was allocated.
    if (header.pixelFormat != 0 ||
        static_cast<int64_t>(uncompressed) != ChainBytes(header.level0Width, header.level0Height, header.mipmapCount) ||
        !Lz4Decompressor::ValidateBufferSize(compressed) || !Lz4Decompressor::ValidateBufferSize(uncompressed))
        return false;
    void* pixels = SubstanceSystem::OnMalloc(uncompressed, 16);
    if (pixels == nullptr)
        return false;
    Lz4Decompressor lz4;
    // Both lengths go in as limits and come back as the amounts used, so they need their own
    // variables.
    unsigned long consumed = compressed;
    unsigned long produced = uncompressed;
    // A shorter output would leave the end of the buffer unfilled, so it counts as failure even if
    // the decompressor reports success.
    const bool ok = lz4.DecompressMemory(bytes + kHeaderSize, &consumed, pixels, &produced) && produced == uncompressed;
    if (!ok || checkOnly)
    {
        SubstanceSystem::OnFree(pixels);
        if (ok)
            out = header;
        return ok;
    }
    out = header;
    out.buffer = pixels;
    return true;
}

// The counterpart of DecodeProceduralCacheFile. An empty vector means failure, and the texture's
// buffer stays with the caller.
std::vector<uint8_t> EncodeProceduralCacheFile(const SubstanceTexture_& texture)
{
    const int64_t size = ChainBytes(texture.level0Width, texture.level0Height, texture.mipmapCount);
    if (size <= 0 || texture.buffer == nullptr ||
        !Lz4Decompressor::ValidateBufferSize(static_cast<unsigned long>(size)))
        return {};
    Lz4Compressor lz4;
    unsigned long bound = lz4.CalculateCompressedBufferSize(static_cast<unsigned long>(size));
    std::vector<uint8_t> bytes;
    // Room for the worst case, since the compressed size is known only afterwards.
    bytes.resize(kHeaderSize + bound);
    unsigned long compressed = bound;
    if (!lz4.CompressMemory(texture.buffer, static_cast<unsigned long>(size), bytes.data() + kHeaderSize, &compressed,
                            kCompressionLevelNormal) ||
        compressed == 0)
    {
        ErrorString("LZ4 compression failure during cache data compression");
        return {};
    }
    // Trimmed to the real length because the decoder demands that file size and header agree.
    bytes.resize(kHeaderSize + compressed);
    const uint32_t preamble = kSubstanceCachePreamble;
    const uint32_t compressed32 = static_cast<uint32_t>(compressed);
    const uint32_t uncompressed32 = static_cast<uint32_t>(size);
    std::memcpy(bytes.data(), &preamble, 4);
    std::memcpy(bytes.data() + 4, &texture.level0Width, 2);
    std::memcpy(bytes.data() + 6, &texture.level0Height, 2);
    bytes[8] = texture.pixelFormat;
    bytes[9] = texture.channelsOrder;
    // Stored unchanged, so 0 stays 0 and the decoder works out the full chain by the same rule.
    bytes[10] = texture.mipmapCount;
    bytes[11] = 0;
    std::memcpy(bytes.data() + 12, &compressed32, 4);
    std::memcpy(bytes.data() + 16, &uncompressed32, 4);
    return bytes;
}

bool ReadCachedTexture(std::string& path, std::map<int, SubstanceTexture_>& results, const std::string& folder,
                       const ProceduralTextureData& record, bool checkOnly)
{
    // Set before anything can fail, because PreProcess uses the path to forget a file that could
    // not be read.
    path = folder + "/" + GetProceduralCacheFilename(record);
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes))
        return false;
    SubstanceTexture_ texture;
    if (!DecodeProceduralCacheFile(bytes.data(), bytes.size(), texture, checkOnly))
        return false;
    if (checkOnly)
        return true;
    // If the map already holds a result for this texture, its buffer is released before being
    // replaced. The assignment then passes the new buffer to the map.
    SubstanceTexture_& slot = results[record.texture.GetInstanceID()];
    SubstanceSystem::OnFree(slot.buffer);
    slot = texture;
    return true;
}

bool WriteCachedTexture(std::string& path, const std::string& folder, const ProceduralTextureData& record,
                        const SubstanceTexture_& texture)
{
    path = folder + "/" + GetProceduralCacheFilename(record);
    std::error_code error;
    // A file already on disk is kept when the texture shows baked or generated pixels. Returning
    // true makes PostProcess list it like a newly written one.
    if (std::filesystem::exists(path, error) && (record.uploadState == ProceduralTextureData::kUploadBaked ||
                                                 record.uploadState == ProceduralTextureData::kUploadGenerated))
        return true;
    const std::vector<uint8_t> bytes = EncodeProceduralCacheFile(texture);
    if (bytes.empty())
        return false;
    // Space is requested for the finished file, header included, before it is opened.
    if (!GetCachingManager().GetCurrentCache().FreeSpace(bytes.size()))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write. PostProcess then removes the partial file.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        ErrorString("Error while writing compressed cache data");
        return false;
    }
    OrvaneUpdateNoBackupFlag(path.c_str(), 1);
    return true;
}

// ---- The material data's share ----

std::string ProceduralMaterialData::GetCacheFolder() const
{
    std::string name;
    // The hash bytes are joined as decimal numbers without padding or separators: 10, 0, 255
    // becomes "100255".
    for (unsigned char byte : hash.hashData.u8)
        name += Format("%d", byte);
    return GetCachingManager().GetCurrentCache().GetFolder(name, true);
}

bool ProceduralMaterialData::PreProcess(SubstanceUIDSet& cached)
{
    if (!IsCacheBehavior(loadingBehavior) || IsFlagSet(ProceduralMaterial::kFlagCacheDirty))
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> files;
    if (folder.empty() || !CachingManager::ReadInfoFile(folder, nullptr, &files) || files.empty())
        return false;
    std::map<int, SubstanceTexture_> results;
    bool all = true;
    for (const ProceduralTextureData& output : outputs)
    {
        // An output without a texture has nowhere to put a result, so it neither counts as missing
        // nor loses its file.
        if (output.texture.IsNull())
            continue;
        std::string path;
        // UIDs added here tell PostProcess that the file is already good and need not be written
        // again.
        if (ReadCachedTexture(path, results, folder, output, false))
            cached.insert(output.packageUID);
        else
        {
            // Removing the bad file and its list entry lets PostProcess store a fresh one.
            ForgetFile(path, files);
            all = false;
        }
    }
    // Whatever was read is handed over even if other outputs are missing. Without a system nobody
    // would take the buffers, so they are freed here.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->ForceSubstanceResults(results);
    else
        for (auto& [id, texture] : results)
            SubstanceSystem::OnFree(texture.buffer);
    if (files.empty())
    {
        DeleteFileOrDirectoryIfExists(folder, true);
        return false;
    }
    // One time stamp goes to both the info file and the cache's own record, marking the folder as
    // just used.
    const int now = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, files, now);
    GetCachingManager().GetCurrentCache().UpdateTimestamp(folder, now);
    // True only if each output with a texture came from the cache; after false, the cached set
    // tells which ones did.
    return all;
}

void ProceduralMaterialData::PostProcess(const SubstanceResults& results, const SubstanceUIDSet& cached)
{
    if (!IsCacheBehavior(loadingBehavior) || IsFlagSet(ProceduralMaterial::kFlagCacheWritten) ||
        IsFlagSet(ProceduralMaterial::kFlagCacheDirty))
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> files;
    // The return value is not needed: with no info file the list simply starts empty.
    CachingManager::ReadInfoFile(folder, nullptr, &files);
    for (const auto& [textureID, texture] : results)
    {
        // The ID is copied into the capture because a C++17 lambda cannot capture a structured
        // binding directly.
        const auto record =
            std::find_if(outputs.begin(), outputs.end(),
                         [id = textureID](const ProceduralTextureData& o) { return o.texture.GetInstanceID() == id; });
        // Skips results that belong to none of this material's outputs and those PreProcess
        // already found on disk.
        if (record == outputs.end() || cached.count(record->packageUID) != 0)
            continue;
        std::string path;
        if (WriteCachedTexture(path, folder, *record, texture))
        {
            const std::string name = GetProceduralCacheFilename(*record);
            // A rewritten file may already be listed, and a second entry would name the same file
            // twice.
            if (std::find(files.begin(), files.end(), name) == files.end())
                files.push_back(name);
        }
        else
            ForgetFile(path, files);
    }
    if (!files.empty())
    {
        CachingManager::WriteInfoFile(folder, files, CachingManager::GenerateTimeStamp());
        // Set only once there is something to list, so later calls return early. If nothing was
        // stored the flag stays clear and the next call tries again.
        EnableFlag(ProceduralMaterial::kFlagCacheWritten);
    }
    else
        DeleteFileOrDirectoryIfExists(folder, true);
}

bool ProceduralMaterialData::IsCachedDataAvailable() const
{
    const std::string folder = GetCacheFolder();
    std::vector<std::string> files;
    if (folder.empty() || !CachingManager::ReadInfoFile(folder, nullptr, &files) || files.empty())
        return false;
    // Stays empty, because ReadCachedTexture returns before touching the map when only checking,
    // so there are no buffers to free.
    std::map<int, SubstanceTexture_> unused;
    for (const ProceduralTextureData& output : outputs)
    {
        std::string path;
        // The first unreadable output settles the answer. Unlike PreProcess, this removes nothing
        // from disk and leaves the info file as it is.
        if (!ReadCachedTexture(path, unused, folder, output, true))
            return false;
    }
    return true;
}
