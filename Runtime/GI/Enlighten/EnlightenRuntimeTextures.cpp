// The textures and point lists the GI debug views draw: a system's albedo and emission as
// rendered, its irradiance and directionality cut out of its atlas, and its input points
// coloured by the light the kit found at them.
#include "Platform/GI/KitData.h"
#include "Runtime/GI/Enlighten/DynamicOutputTextures.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIUtils.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// These numbers arrive as plain ints, and CreateRuntimeTexture casts them straight to
// GITextureType, so the two sets of values have to stay in step.
constexpr int kRuntimeIrradiance = 3;
constexpr int kRuntimeAlbedo = 1;
constexpr int kRuntimeEmissive = 2;
constexpr int kRuntimeDirectionality = 4;
constexpr int kRuntimeLitPoints = 7;
// A whole chunked terrain's debug texture beyond this side is refused, not allocated.
constexpr int64_t kMaxTerrainTextureSize = 16384;

// Type 0 is a second way to ask for irradiance. Code that switches on or compares types passes
// them through here first and so needs no case for 0.
int CanonicalType(int type)
{
    return type == 0 ? kRuntimeIrradiance : type;
}

// 0 for negative or NaN, 255 above 1, else truncated x × 255 + 0.5.
uint8_t LitByte(float x)
{
    // The test is negated because NaN fails every ordered comparison: x <= 0 would let it through
    // to the integer cast, which is undefined for NaN. 0.5 gives 127.5 + 0.5 = 128, and exactly
    // 1.0 gives 255.5, cut to 255.
    if (!(x > 0.0f))
        return 0;
    if (x > 1.0f)
        return 255;
    return static_cast<uint8_t>(x * 255.0f + 0.5f);
}

// The chunk table whose main (first) chunk is this system, with counts that fit the systems;
// null for a system that is no chunked terrain's main chunk.
const EnlightenTerrainChunksInformation* FindTerrainChunks(const EnlightenSceneMapping& mapping,
                                                           const Hash128& inputHash)
{
    for (const EnlightenTerrainChunksInformation& chunks : mapping.GetTerrainChunks())
    {
        // The range test comes first because firstSystemId indexes the systems in the same
        // condition.
        if (chunks.firstSystemId < 0 || chunks.firstSystemId >= mapping.GetNumSystems() ||
            mapping.GetSystems()[static_cast<size_t>(chunks.firstSystemId)].inputSystemHash != inputHash)
            continue;
        // Widened so that two large counts cannot overflow before they are checked.
        const int64_t count = int64_t{chunks.numChunksInX} * int64_t{chunks.numChunksInY};
        // A table that names this system but does not fit ends the search, and the system is then
        // drawn as an ordinary one. With firstSystemId 5 and 3 by 2 chunks, ids 5 to 10 are used,
        // so at least 11 systems must exist.
        if (chunks.numChunksInX < 1 || chunks.numChunksInY < 1 || count < 2 ||
            int64_t{chunks.firstSystemId} + count > mapping.GetNumSystems())
            return nullptr;
        return &chunks;
    }
    return nullptr;
}

// The current hash goes in as SpookyHash's two seeds and the result replaces it, so calls chain:
// the final value depends on all the bytes mixed in and on their order.
void MixInto(Hash128& hash, const void* bytes, size_t length)
{
    uint64_t h1 = hash.hashData.u64[0];
    uint64_t h2 = hash.hashData.u64[1];
    SpookyHash::Hash128(bytes, length, &h1, &h2);
    hash.hashData.u64[0] = h1;
    hash.hashData.u64[1] = h2;
}
} // namespace

// Turns the input hash into a GUID, then looks up in m_SystemHashes the key the data manager uses.
// An unknown hash gives null, and callers test the result before using it.
SystemCoreData* EnlightenRuntimeManager::FindSystemData(const Hash128& inputHash) const
{
    const auto found = m_SystemHashes.find(Hash128ToGuid(inputHash));
    if (found == m_SystemHashes.end())
        return nullptr;
    // The data manager's lookup does not change it; the manager hands out its own data.
    return const_cast<RadiosityDataManager&>(m_RadiosityDataManager).GetSystemData(found->second);
}

// Use the sizes only when this returns true. GetRuntimeTextureData and CreateRuntimeTexture call
// it first and treat success as proof that the system's data and core exist.
bool EnlightenRuntimeManager::GetRuntimeTextureSize(const Hash128& inputHash, int type, int& width, int& height)
{
    width = height = 0;
    type = CanonicalType(type);
    SystemCoreData* data = FindSystemData(inputHash);
    if (data == nullptr || data->radSystemCore == nullptr)
        return false;
    switch (type)
    {
        case kRuntimeAlbedo:
        case kRuntimeEmissive:
            // This is the pointer GetRuntimeTextureData later copies from without testing it
            // again.
            if ((type == kRuntimeAlbedo ? data->GetAlbedoTextureData() : data->GetEmissiveTextureData()) == nullptr)
                return false;
            return data->GetAlbedoSize(width, height) && width > 0 && height > 0;
        case kRuntimeIrradiance:
        case kRuntimeDirectionality:
            width = data->radSystemCore->header.outputWidth;
            height = data->radSystemCore->header.outputHeight;
            return width > 0 && height > 0;
        case kRuntimeLitPoints:
        {
            const int n = GetNumLitDusterPoints(inputHash);
            if (n <= 0)
                return false;
            // A nearly square layout: the width is the truncated root, and the extra row takes the
            // remainder. 10 points give width 3 and height 10 / 3 + 1 = 4, so 12 texels; 9 points
            // also give 3 by 4. The product is always greater than n, which the point loop in
            // GetRuntimeTextureData relies on when it writes without a bounds check.
            width = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
            height = n / width + 1;
            return true;
        }
        default:
            return false;
    }
}

// Builds a key for noticing a changed picture without reading any pixels: the system, the type and
// an update counter are mixed in turn.
Hash128 EnlightenRuntimeManager::GetRuntimeTextureHash(const Hash128& inputHash, int type) const
{
    Hash128 hash = inputHash;
    const int32_t kind = type;
    // The type goes in as passed, so 0 and 3 give different hashes for the same irradiance
    // picture.
    MixInto(hash, &kind, sizeof(kind));
    const int canonical = CanonicalType(type);
    // Inputs and outputs have separate counters, so a step of m_OutputUpdateCount leaves the
    // albedo and emissive hashes as they were. An unknown type returns with no counter mixed in.
    int32_t count = 0;
    if (canonical == kRuntimeAlbedo || canonical == kRuntimeEmissive)
        count = m_AlbedoUpdateCount;
    else if (canonical == kRuntimeIrradiance || canonical == kRuntimeDirectionality || canonical == kRuntimeLitPoints)
        count = m_OutputUpdateCount;
    else
        return hash;
    MixInto(hash, &count, sizeof(count));
    return hash;
}

// Fills the caller's buffer with tightly packed rows. Irradiance and directionality return false
// here, since CreateRuntimeTexture cuts them out of the atlas itself. count is in pixels, not
// bytes, and a larger buffer than needed is accepted.
bool EnlightenRuntimeManager::GetRuntimeTextureData(const Hash128& inputHash, int type, ColorRGBA32* pixels,
                                                    size_t count)
{
    type = CanonicalType(type);
    int width = 0, height = 0;
    if (pixels == nullptr || !GetRuntimeTextureSize(inputHash, type, width, height) ||
        count < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    SystemCoreData* data = FindSystemData(inputHash);
    if (type == kRuntimeAlbedo || type == kRuntimeEmissive)
    {
        const uint8_t* source = type == kRuntimeAlbedo ? data->GetAlbedoTextureData() : data->GetEmissiveTextureData();
        std::memcpy(pixels, source, static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
        return true;
    }
    if (type != kRuntimeLitPoints)
        return false;
    dynamic_array<EnlightenDebugPoint> points;
    if (!GetLitDusterPoints(inputHash, points))
        return false;
    // The layout has more texels than points, so those after the last point stay transparent
    // black.
    std::fill(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height), ColorRGBA32(0, 0, 0, 0));
    for (size_t i = 0; i < points.size(); ++i)
    {
        // GetLitDusterPoints drops points the kit cannot describe, so texel i is the i-th point
        // kept, not necessarily point i of the workspace.
        const EnlightenDebugPoint& point = points[i];
        pixels[i] = ColorRGBA32(LitByte(point.lit[0]), LitByte(point.lit[1]), LitByte(point.lit[2]), LitByte(1.0f));
    }
    return true;
}

// Settles the size first, gathers the pixels in a CPU buffer, then copies them into a new texture.
// The pixels come from the atlas, from each terrain chunk in turn, or from the one system,
// depending on the type and on whether a chunk table was found.
Texture2D* EnlightenRuntimeManager::CreateRuntimeTexture(const Hash128& inputHash, int type)
{
    type = CanonicalType(type);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    int width = 0, height = 0;
    if (settings == nullptr || !GetRuntimeTextureSize(inputHash, type, width, height))
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemInformation* system = mapping.GetEnlightenSystemForInputSystemHash(inputHash);
    if (system == nullptr)
        return nullptr;
    // A terrain split in chunks shows whole: its main chunk's system names the chunk table, and
    // neighbouring chunks share their border texels.
    const EnlightenTerrainChunksInformation* chunks = FindTerrainChunks(mapping, inputHash);
    if (chunks != nullptr)
    {
        // Each shared border counts once: 4 chunks of 33 texels make 4 * 32 + 1 = 129, not 132.
        // The sum is done in 64 bits so that the limit is tested before narrowing to int.
        const int64_t wholeWidth = int64_t{chunks->numChunksInX} * (width - 1) + 1;
        const int64_t wholeHeight = int64_t{chunks->numChunksInY} * (height - 1) + 1;
        if (wholeWidth > kMaxTerrainTextureSize || wholeHeight > kMaxTerrainTextureSize)
            return nullptr;
        width = static_cast<int>(wholeWidth);
        height = static_cast<int>(wholeHeight);
    }
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (type == kRuntimeIrradiance || type == kRuntimeDirectionality)
    {
        // The atlas is looked up by the radiosity hash, unlike the other lookups here, which use
        // the input hash.
        Texture2D* atlas = GetSystemTexture(system->radiositySystemHash, type == kRuntimeIrradiance
                                                                             ? kDynamicTextureIrradiance
                                                                             : kDynamicTextureDirectional);
        // Texels are read from the atlas's CPU copy, so without one there is nothing to cut out
        // and the result is null.
        const SharedTextureData* source = atlas != nullptr ? atlas->GetSharedTextureData() : nullptr;
        if (source == nullptr || !source->HasData())
            return nullptr;
        const int atlasWidth = atlas->GetDataWidth();
        const int atlasHeight = atlas->GetDataHeight();
        // The system's rectangle, clipped to the atlas.
        for (int y = 0; y < height; ++y)
        {
            // For a chunked terrain, width and height already cover the whole, so the rectangle
            // starts at the main chunk's offset and runs on across that full size.
            const int ay = system->atlasOffsetY + y;
            if (ay < 0 || ay >= atlasHeight)
                continue;
            for (int x = 0; x < width; ++x)
            {
                const int ax = system->atlasOffsetX + x;
                if (ax < 0 || ax >= atlasWidth)
                    continue;
                // Row by row at 4 bytes a texel: ax 3, ay 2 in an atlas 256 wide starts at (2 *
                // 256 + 3) * 4 = 2060. The check below covers data shorter than the atlas size
                // implies.
                const size_t at = (static_cast<size_t>(ay) * static_cast<size_t>(atlasWidth) + static_cast<size_t>(ax)) * 4u;
                if (at + 4 > source->GetDataSize())
                    continue;
                const uint8_t* texel = source->GetData() + at;
                pixels[static_cast<size_t>(y * width + x)] = ColorRGBA32(texel[0], texel[1], texel[2], texel[3]);
            }
        }
    }
    else if (chunks != nullptr)
    {
        // The chunks follow the main one in the system list, row by row: with 4 in X, j = 5 is
        // column 1 of row 1. FindTerrainChunks has already checked that all these ids exist.
        const int count = chunks->numChunksInX * chunks->numChunksInY;
        for (int j = 0; j < count; ++j)
        {
            const Hash128& chunkHash =
                mapping.GetSystems()[static_cast<size_t>(chunks->firstSystemId + j)].inputSystemHash;
            int chunkWidth = 0, chunkHeight = 0;
            // A chunk without data is passed over, so the rest of the terrain still shows.
            if (!GetRuntimeTextureSize(chunkHash, type, chunkWidth, chunkHeight))
                continue;
            std::vector<ColorRGBA32> chunk(static_cast<size_t>(chunkWidth) * static_cast<size_t>(chunkHeight));
            if (!GetRuntimeTextureData(chunkHash, type, chunk.data(), chunk.size()))
                continue;
            // The chunk's scale-offset in the terrain's UVs, rounded to the nearest texel.
            const float u = static_cast<float>(j % chunks->numChunksInX) / static_cast<float>(chunks->numChunksInX);
            const float v = static_cast<float>(j / chunks->numChunksInX) / static_cast<float>(chunks->numChunksInY);
            // With 4 chunks of 33 texels in a width of 129, column 1 has u = 0.25 and lands at
            // 0.25 * 128 = 32, the last texel column of chunk column 0. The later chunk overwrites
            // that shared line.
            const int offsetX = static_cast<int>(std::floor(u * static_cast<float>(width - 1) + 0.5f));
            const int offsetY = static_cast<int>(std::floor(v * static_cast<float>(height - 1) + 0.5f));
            // Clipped into the texture: a chunk larger than the main one loses its far texels.
            for (int y = 0; y < chunkHeight && offsetY + y < height; ++y)
                for (int x = 0; x < chunkWidth && offsetX + x < width; ++x)
                    pixels[static_cast<size_t>(offsetY + y) * static_cast<size_t>(width) +
                           static_cast<size_t>(offsetX + x)] =
                        chunk[static_cast<size_t>(y) * static_cast<size_t>(chunkWidth) + static_cast<size_t>(x)];
        }
    }
    else if (!GetRuntimeTextureData(inputHash, type, pixels.data(), pixels.size()))
    {
        return nullptr;
    }
    Texture2D* texture = BuildSystemTexture(width, height, static_cast<GITextureType>(type),
                                            Format("Orvane GI textype:%d (%dx%d)", type, width, height).c_str());
    ImageReference image;
    if (texture == nullptr || !texture->GetWriteImageReference(&image, 0, 0))
        return texture;
    // Copied a row at a time, since the image's rows may lie further apart than width * 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), &pixels[static_cast<size_t>(y * width)], static_cast<size_t>(width) * 4u);
    // Apply uploads the CPU image, so it has to follow the last row.
    texture->Apply(false, false);
    return texture;
}

// -1 means no system data or no input workspace, while 0 is a workspace without points.
// GetRuntimeTextureSize refuses both.
int EnlightenRuntimeManager::GetNumLitDusterPoints(const Hash128& inputHash) const
{
    const SystemCoreData* data = FindSystemData(inputHash);
    if (data == nullptr || data->inputWorkspace == nullptr)
        return -1;
    return Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
}

// Joins two sources by point index: position and normal from the input workspace, light from a
// copy of the system's input lighting. The list is cleared first, so a false return leaves it
// empty.
bool EnlightenRuntimeManager::GetLitDusterPoints(const Hash128& inputHash, dynamic_array<EnlightenDebugPoint>& points)
{
    points.clear();
    const SystemCoreData* data = FindSystemData(inputHash);
    if (m_UpdateManager == nullptr || data == nullptr || data->inputWorkspace == nullptr)
        return false;
    std::vector<float> lighting;
    // This only queues the copy, and its target is a local vector. The flush must come before
    // lighting is read and before the method returns and destroys it.
    m_UpdateManager->EnqueueCopyInputLightingBuffer(Hash128ToGuid(inputHash), &lighting);
    m_UpdateManager->FlushCommands();
    const int count = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int i = 0; i < count; ++i)
    {
        EnlightenDebugPoint point;
        if (!Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, point.position, point.normal))
            continue;
        // Starts black, so a point for which the kit writes no light stays black.
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, i, lighting.data(), lighting.size(), rgb);
        // lit keeps the unclamped floats, while colour gets clamped bytes: a red of 1.7 stays 1.7
        // in lit and becomes 255 in colour.
        std::copy(rgb, rgb + 3, point.lit);
        point.lit[3] = 1.0f;
        const uint8_t bytes[4] = {LitByte(rgb[0]), LitByte(rgb[1]), LitByte(rgb[2]), 1};
        std::memcpy(&point.colour, bytes, sizeof(bytes));
        points.push_back(point);
    }
    return true;
}

// The order matters: drain the queue, forget the albedo in flight, then release the textures.
void EnlightenRuntimeManager::ClearAlbedoAndEmissiveInputs()
{
    // A queued SetAlbedoData still reads the buffers that go with the textures.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    m_AlbedoInFlight.clear();
    m_RadiosityDataManager.ReleaseTextureData();
}
