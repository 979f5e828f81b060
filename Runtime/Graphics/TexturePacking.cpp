/*
 * Packs textures into one atlas in two stages: first every size is placed in a tree of free
 * rectangles, then pixels are copied to those places. PackTextureAtlas chooses a copy mode from
 * the input formats, retries the tree at growing atlas sizes and then shrinking texture sizes,
 * writes the rectangles, and only then initialises the atlas and copies. PackTextureAtlasSimple
 * wraps it, folding nulls and repeats out of the input and mapping the results back, and may
 * finish with UploadTextureAtlas. The tree must outlive the copying, because each placement points
 * at a leaf inside it.
 */
#include "Runtime/Graphics/TexturePacking.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

// ---- The packing tree ----

void TexturePackingNode::Reset()
{
    // Deleting a child runs its own Reset through the destructor, so the whole subtree goes and
    // each leaf pointer Insert returned from it becomes invalid. The stored room values may stay
    // stale: they are read only while child[0] is set.
    delete child[0];
    delete child[1];
    child[0] = child[1] = nullptr;
    taken = false;
}

// Tries an existing split first, child[0] before child[1]; a free leaf that is too large is cut in
// two and the call repeats on the tight half. At most two cuts lead to the final leaf. A null
// result leaves the tree as it was.
TexturePackingNode* TexturePackingNode::Insert(int w, int h, int padding, bool alignTo4)
{
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), fp = static_cast<float>(padding);
    if (child[0])
    {
        // No free leaf below is wide or high enough: the walk would fail in every one of them.
        if (m_RoomWidth - fp + 0.5f < fw || m_RoomHeight - fp + 0.5f < fh)
            return nullptr;
        TexturePackingNode* found = child[0]->Insert(w, h, padding, alignTo4);
        if (!found)
            found = child[1]->Insert(w, h, padding, alignTo4);
        // Only a successful insert can change the free leaves below, so the room values are
        // refreshed just along the path back to the root.
        if (found)
            UpdateRoom();
        return found;
    }
    if (taken)
        return nullptr;
    // Sides are whole numbers held in floats, so the half pixel absorbs rounding without letting a
    // larger size in: a leaf 66 wide with padding 2 gives 64.5, which takes 64 and refuses 65.
    if (width - fp + 0.5f < fw || height - fp + 0.5f < fh)
        return nullptr;
    const float dw = width - fw;
    const float dh = height - fh;
    // Takes the whole leaf when cutting it would gain nothing. With padding 2, a 60 x 60 rectangle
    // in a 64 x 63 leaf leaves 4 and 3; past the padding a strip of at most 2 remains, too narrow
    // for any rectangle with its own padding. In aligned mode, less than one 4 x 4 block left over
    // is likewise given up. The leaf can therefore be larger than the rectangle plus padding.
    if ((dw <= 2.0f * fp && dh <= 2.0f * fp) || (alignTo4 && dw < 4.0f && dh < 4.0f))
    {
        taken = true;
        return this;
    }
    // Only now, where the rectangle and its padding fit the leaf, is their sum small enough for
    // an int: a script's padding may be anything.
    int sx = w + padding;
    int sy = h + padding;
    if (alignTo4)
    {
        // Rounding the offset of the second half keeps each leaf's x and y a multiple of 4, which
        // block copying depends on: 61 + 2 = 63 moves the neighbour to 64.
        sx = (sx + 3) & ~3;
        sy = (sy + 3) & ~3;
    }
    // Cuts across the side with more spare room, leaving the larger remainder in one piece. For
    // 100 x 60 with padding 2 in a 256 x 128 leaf, the spare room is 156 and 68, so the first cut
    // gives a 102 x 128 half and a free half starting at x = 102; the repeated call then cuts the
    // first half at y = 62.
    if (dw > dh)
    {
        child[0] = new TexturePackingNode(x, y, fw + fp, height);
        child[1] = new TexturePackingNode(x + sx, y, width - sx, height);
    }
    else
    {
        child[0] = new TexturePackingNode(x, y, width, fh + fp);
        child[1] = new TexturePackingNode(x, y + sy, width, height - sy);
    }
    TexturePackingNode* found = child[0]->Insert(w, h, padding, alignTo4);
    UpdateRoom();
    return found;
}

// Needs both children. The two maxima may come from different leaves, so passing the room test
// does not promise a fit; failing it proves there is none.
void TexturePackingNode::UpdateRoom()
{
    m_RoomWidth = std::max(child[0]->RoomWidth(), child[1]->RoomWidth());
    m_RoomHeight = std::max(child[0]->RoomHeight(), child[1]->RoomHeight());
}

// ---- Packing ----

namespace
{
// The mode also decides whether the tree aligns places to 4 pixels: both DXT modes do, the
// uncompressed one does not.
enum AtlasCopyMode
{
    kAtlasCopyDXT1,
    kAtlasCopyDXT5,
    kAtlasCopyUncompressed,
};

// Gives 1 for anything up to 1, and 128 for 100. The cap at 1 << 30 keeps the shift inside an int.
int AtlasNextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// Rounds down, so the result stays within the limit passed in: 100 gives 64.
int AtlasPowerOfTwoAtMost(int v)
{
    int p = 1;
    while (p * 2 <= v && p < (1 << 30))
        p <<= 1;
    return p;
}

struct AtlasPlacement
{
    int width = 0, height = 0; // size in the atlas
    // Not owned: points into the packing tree and is replaced on each packing pass.
    TexturePackingNode* leaf = nullptr;
};

// The common case of an uncompressed atlas: RGBA32 texels into ARGB32, unscaled. Each texel
// word rotates by one byte (R, G, B, A to A, R, G, B), far cheaper than the general converter.
void AtlasCopyRGBA32ToARGB32(const ImageReference& from, const ImageReference& to)
{
    const int width = from.GetWidth();
    for (int y = 0; y < from.GetHeight(); ++y)
    {
        // Rows are fetched one at a time because the two images may have different row strides.
        // The destination must be at least as large as the source, which the caller checks.
        const uint8_t* source = from.GetRowPtr(y);
        uint8_t* destination = to.GetRowPtr(y);
        for (int x = 0; x < width; ++x)
        {
            uint32_t texel;
            // memcpy reads and writes the word without requiring 4-byte alignment of the row.
            std::memcpy(&texel, source + x * 4, 4);
            // Little-endian words: R | G << 8 | B << 16 | A << 24 becomes A | R << 8 | G << 16 | B << 24.
            texel = (texel << 8) | (texel >> 24);
            std::memcpy(destination + x * 4, &texel, 4);
        }
    }
}

// Copies every texture's mips into its place, converting and scaling as needed.
void AtlasCopyUncompressed(Texture2D& atlas, Texture2D* const* textures, const std::vector<int>& order,
                           const std::vector<AtlasPlacement>& packed, int padding)
{
    SharedTextureData* atlasData = atlas.GetSharedTextureData();
    const int atlasMips = atlas.CountDataMipmaps();
    Image extracted;
    for (int k : order)
    {
        Texture2D& texture = *textures[k];
        const TexturePackingNode& leaf = *packed[k].leaf;
        int w = packed[k].width, h = packed[k].height;
        int x = static_cast<int>(leaf.x), y = static_cast<int>(leaf.y);
        // A leaf can be wider than the rectangle and its padding, so the copied size is capped at
        // the packed size. This keeps the pixels inside the rectangle reported for the texture.
        int spaceW = std::clamp(static_cast<int>(leaf.width) - padding, 1, w);
        int spaceH = std::clamp(static_cast<int>(leaf.height) - padding, 1, h);
        SharedTextureData* source = texture.GetSharedTextureData();
        // A texture with fewer levels than the atlas leaves its place in the remaining ones at
        // zero until the mips are rebuilt.
        const int mips = std::min(texture.CountDataMipmaps(), atlasMips);
        for (int m = 0; m < mips; ++m)
        {
            ImageReference level;
            if (!atlasData->GetImageReference(&level, 0, m))
                break;
            ImageReference from;
            if (!source || !source->GetImageReference(&from, 0, m))
            {
                // Without a readable level in the shared data, the pixels are extracted at this
                // level's packed size instead. If that fails too, the texture's remaining levels
                // are skipped and packing goes on with the next one.
                extracted.SetImage(w, h, kTexFormatRGBA32, false);
                if (!texture.ExtractImageImpl(&extracted, ImageReference::BLIT_BILINEAR, false, 0))
                    break;
                from = extracted;
            }
            const bool sameSize = from.GetWidth() == spaceW && from.GetHeight() == spaceH;
            ImageReference place = level.ClipImage(x, y, spaceW, spaceH);
            // The fast copy walks the source's full size with no bounds of its own, so the clipped
            // place must have exactly that size as well as the right formats.
            if (sameSize && from.GetFormat() == kTexFormatRGBA32 && place.GetFormat() == kTexFormatARGB32 &&
                place.GetWidth() == spaceW && place.GetHeight() == spaceH)
                AtlasCopyRGBA32ToARGB32(from, place);
            else
                place.BlitImage(from, sameSize ? ImageReference::BLIT_COPY : ImageReference::BLIT_BILINEAR);
            // The place halves with each level, rounding down: x = 5 becomes 2, then 1. Sizes stop
            // at 1 so that small textures still cover a texel.
            x /= 2;
            y /= 2;
            spaceW = std::max(spaceW / 2, 1);
            spaceH = std::max(spaceH / 2, 1);
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
    }
}

// Copies DXT blocks unchanged (DXT1 into DXT5 as opaque blocks) while the places stay aligned.
void AtlasCopyBlocks(Texture2D& atlas, AtlasCopyMode mode, Texture2D* const* textures, const std::vector<int>& order,
                     const std::vector<AtlasPlacement>& packed)
{
    // Bytes per 4 x 4 block: 8 for DXT1, 16 for DXT5.
    const size_t atlasBlock = mode == kAtlasCopyDXT1 ? 8 : 16;
    const TextureFormat atlasFormat = mode == kAtlasCopyDXT1 ? kTexFormatDXT1 : kTexFormatDXT5;
    SharedTextureData* atlasData = atlas.GetSharedTextureData();
    const int atlasMips = atlas.CountDataMipmaps();
    for (int k : order)
    {
        Texture2D& texture = *textures[k];
        SharedTextureData* source = texture.GetSharedTextureData();
        if (!source || !source->HasData())
        {
            ErrorStringObject(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access "
                                     "is enabled in the texture importer advanced settings\n",
                                     texture.GetName())
                                  .c_str(),
                              texture.GetInstanceID());
            continue;
        }
        const TexturePackingNode& leaf = *packed[k].leaf;
        const TextureFormat sourceFormat = source->GetFormat();
        int x = static_cast<int>(leaf.x), y = static_cast<int>(leaf.y);
        int leafW = static_cast<int>(leaf.width), leafH = static_cast<int>(leaf.height);
        // The packed size is still the texture's real size here, since halving or shrinking any
        // texture switches the whole atlas to the uncompressed mode.
        int sourceW = packed[k].width, sourceH = packed[k].height;
        int atlasW = atlas.GetDataWidth(), atlasH = atlas.GetDataHeight();
        const int mips = std::min(texture.CountDataMipmaps(), atlasMips);
        for (int m = 0; m < mips; ++m)
        {
            const uint8_t* from = source->GetMipData(0, m);
            uint8_t* level = atlasData->GetMipData(0, m);
            const int sbx = (sourceW + 3) / 4, sby = (sourceH + 3) / 4;
            const int dbx = (atlasW + 3) / 4, dby = (atlasH + 3) / 4;
            const size_t sourceBytes = static_cast<size_t>(CalculateImageSize(sourceW, sourceH, sourceFormat));
            // A place or a source level outside the data is never copied.
            if (!from || !level || x / 4 + sbx > dbx || y / 4 + sby > dby || source->GetMipDataSize(0, m) < sourceBytes)
                break;
            // Offsets count in blocks, not pixels. In a DXT1 atlas 256 wide there are 64 blocks a
            // row, so the place (64, 32) starts at (8 * 64 + 16) * 8 = 4224 bytes.
            uint8_t* place = level + (static_cast<size_t>(y / 4) * dbx + x / 4) * atlasBlock;
            if (sourceFormat == atlasFormat)
                BlitCopyCompressedImage(atlasFormat, from, sourceW, sourceH, place, atlasW, atlasH, false);
            else if (sourceFormat == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
                BlitCopyCompressedDXT1ToDXT5(from, sourceW, sourceH, place, atlasW, atlasH);
            // The next level needs a place that still starts on a block: x = 16 halves to 8, but x
            // = 12 would give 6, in the middle of one. A leaf side below 8 would halve to less
            // than a block.
            if (x % 8 != 0 || y % 8 != 0 || leafW < 8 || leafH < 8 || m + 1 >= mips)
                break;
            x /= 2;
            y /= 2;
            leafW /= 2;
            leafH /= 2;
            sourceW = std::max(sourceW / 2, 4);
            sourceH = std::max(sourceH / 2, 4);
            atlasW = std::max(atlasW / 2, 4);
            atlasH = std::max(atlasH / 2, 4);
        }
    }
}
} // namespace

// The rectangles are written before the atlas is initialised: when the textures do not fit, both
// are left untouched, but when initialising fails the rectangles already hold the new layout.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                      int padding, bool forceMipMaps)
{
    if (!atlas || count <= 0)
        return false;
    // The growth loop below compares sides with this limit for equality, which works only because
    // the limit and both sides are powers of two.
    maxAtlasSize = AtlasPowerOfTwoAtMost(std::max(maxAtlasSize, 8));
    // A negative padding would have every leaf split into a copy of itself without end.
    if (padding < 0)
    {
        WarningString(
            Format("Texture atlas padding %d is negative: the textures are packed without padding", padding).c_str());
        padding = 0;
    }

    std::vector<AtlasPlacement> packed(static_cast<size_t>(count));
    AtlasCopyMode mode = kAtlasCopyDXT1;
    bool allFourBit = true, anyMips = false, anyWithoutMips = false;
    for (int i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        // Halves each side on its own, so proportions may change: with a limit of 2048, 5000 x
        // 1000 becomes 1250 x 1000.
        auto fit = [maxAtlasSize](int side, bool& halved)
        {
            while (side > maxAtlasSize && side > 4)
            {
                const int before = side;
                side /= 2;
                halved = true;
                if (before <= 9)
                    break;
            }
            return side;
        };
        bool halved = false;
        packed[i].width = fit(texture.GetDataWidth(), halved);
        packed[i].height = fit(texture.GetDataHeight(), halved);
        const TextureFormat format = texture.GetTextureFormatCurrent();
        // The mode only moves one way: DXT1 until a DXT5 texture appears, and uncompressed for
        // good once a texture is scaled or has another format.
        if (halved || (format != kTexFormatDXT1 && format != kTexFormatDXT5))
            mode = kAtlasCopyUncompressed;
        else if (format == kTexFormatDXT5 && mode == kAtlasCopyDXT1)
            mode = kAtlasCopyDXT5;
        allFourBit &= format == kTexFormatARGB4444 || format == kTexFormatRGBA4444;
        (texture.HasMipMap() ? anyMips : anyWithoutMips) = true;
    }
    // A texture without mips has no blocks for the lower levels, and UploadTextureAtlas rebuilds
    // mips only for uncompressed atlases.
    if (anyMips && anyWithoutMips)
        mode = kAtlasCopyUncompressed;
    const bool atlasMips = anyMips || forceMipMaps;

    // Larger textures first; equal areas keep their input order.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    int64_t totalArea = 0;
    for (const AtlasPlacement& p : packed)
        totalArea += static_cast<int64_t>(p.width) * p.height;
    // Areas are compared in 64 bits, as the product of two sides can exceed an int.
    std::stable_sort(order.begin(), order.end(),
                     [&packed](int a, int b)
                     {
                         return static_cast<int64_t>(packed[a].width) * packed[a].height >
                                static_cast<int64_t>(packed[b].width) * packed[b].height;
                     });

    // The first guess is the smallest power-of-two shape near the total area, ignoring padding and
    // waste. Three 100 x 100 textures cover 30000: the root is 173, so the width is 256, and 30000
    // / 256 = 117 makes the height 128. Only two fit there, so the loop goes on to 256 x 256.
    int width =
        AtlasNextPowerOfTwo(static_cast<int>(std::min<double>(std::sqrt(static_cast<double>(totalArea)), 1 << 30)));
    width = std::min(width, maxAtlasSize);
    int height = AtlasNextPowerOfTwo(static_cast<int>(std::min<int64_t>(totalArea / width, 1 << 30)));
    height = std::min(height, maxAtlasSize);

    // Declared outside the loop because the leaves of the last pass are read by the rectangle and
    // copy steps below.
    TexturePackingNode root;
    int shrinkPasses = 0;
    for (;;)
    {
        // Each pass starts from an empty tree and places every texture again; leaves from the
        // previous pass are gone after this.
        root.Reset();
        root.x = root.y = 0.0f;
        root.width = static_cast<float>(width);
        root.height = static_cast<float>(height);
        bool placedAll = true;
        for (int k : order)
        {
            packed[k].leaf = root.Insert(packed[k].width, packed[k].height, padding, mode != kAtlasCopyUncompressed);
            if (!packed[k].leaf)
            {
                placedAll = false;
                break;
            }
        }
        if (placedAll)
            break;
        // Growth doubles the shorter side, or the height when they are equal, until both reach the
        // limit. From then on textures shrink by a quarter per pass, 100 to 75 to 56, for at most
        // 100 passes. Those with a side of 4 or less keep their size.
        if (width == maxAtlasSize && height == maxAtlasSize)
        {
            if (shrinkPasses == 100)
                return false;
            for (AtlasPlacement& p : packed)
            {
                if (p.width > 4 && p.height > 4)
                {
                    p.width = p.width * 3 / 4;
                    p.height = p.height * 3 / 4;
                }
            }
            // Blocks cannot be rescaled, so shrinking rules out block copying, and later passes
            // pack without alignment.
            mode = kAtlasCopyUncompressed;
            ++shrinkPasses;
        }
        else if (width == maxAtlasSize)
            height *= 2;
        else if (height == maxAtlasSize)
            width *= 2;
        else if (height <= width)
            height *= 2;
        else
            width *= 2;
    }

    const float W = static_cast<float>(width), H = static_cast<float>(height);
    for (int k = 0; k < count; ++k)
    {
        const float x = packed[k].leaf->x, y = packed[k].leaf->y;
        const float u0 = x / W, v0 = y / H;
        // Covers the packed size only, without the padding. With the three 100 x 100 textures in
        // 256 x 256, the third lands at (0, 100) and gets (0, 0.390625, 0.390625, 0.390625).
        rects[k] = Rectf(u0, v0, (x + packed[k].width) / W - u0, (y + packed[k].height) / H - v0);
    }

    TextureFormat format = kTexFormatARGB32;
    if (mode == kAtlasCopyDXT1)
        format = kTexFormatDXT1;
    else if (mode == kAtlasCopyDXT5)
        format = kTexFormatDXT5;
    else if (allFourBit)
    {
        // A 16-bit atlas is used only if every input has a four-bit format and the device supports
        // one of the two; otherwise ARGB32 stays.
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (caps.supportsTextureFormat[kTexFormatARGB4444])
            format = kTexFormatARGB4444;
        else if (caps.supportsTextureFormat[kTexFormatRGBA4444])
            format = kTexFormatRGBA4444;
    }
    // The bytes are cleared below: InitTexture need not fill them first.
    if (!atlas->InitTexture(width, height, format, (atlasMips ? Texture2D::kInitMipMaps : 0) | Texture2D::kInitNoFill,
                            1))
    {
        ErrorStringObject("Unable to init atlas texture", atlas->GetInstanceID());
        return false;
    }
    atlas->UnshareTextureData();
    // Gaps, padding and levels that no copy reaches keep these zero bytes.
    if (SharedTextureData* data = atlas->GetSharedTextureData(); data && data->HasData())
        std::fill(data->GetBytes().begin(), data->GetBytes().end(), uint8_t(0));
    if (mode == kAtlasCopyUncompressed)
        AtlasCopyUncompressed(*atlas, textures, order, packed, padding);
    else
        AtlasCopyBlocks(*atlas, mode, textures, order, packed);
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                            int padding, bool upload, bool makeNoLongerReadable)
{
    maxAtlasSize = std::min(maxAtlasSize, GetGraphicsCaps().maxTextureSize);
    // For the input A, null, B, A the distinct list is A, B and the slots are 0, -1, 1, 0, so both
    // uses of A receive the same rectangle.
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(static_cast<size_t>(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (!textures[i])
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // Taken before the push, which may invalidate the iterator; for a new texture this is
        // already the index it is about to get.
        slot[i] = static_cast<int>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    // With nothing but nulls the atlas is not repacked, yet the call succeeds and a requested
    // upload still runs.
    if (!distinct.empty())
    {
        std::vector<Rectf> placed(distinct.size());
        // On failure, nulls already have their zero rectangle, the other entries are not written,
        // and no upload happens.
        if (!PackTextureAtlas(atlas, maxAtlasSize, static_cast<int>(distinct.size()), distinct.data(), placed.data(),
                              padding, false))
            return false;
        for (int i = 0; i < count; ++i)
            if (slot[i] >= 0)
                rects[i] = placed[slot[i]];
    }
    if (upload)
        UploadTextureAtlas(atlas, makeNoLongerReadable);
    return true;
}

void UploadTextureAtlas(Texture2D* atlas, bool makeNoLongerReadable)
{
    // A null atlas can arrive here when PackTextureAtlasSimple had no texture to pack, since
    // PackTextureAtlas, which refuses null, was then not called.
    if (!atlas)
        return;
    if (!IsCompressedTextureFormat(atlas->GetTextureFormatCurrent()))
        atlas->RebuildMipMap();
    // Both flags are set before AwakeFromLoad so that it runs with them in place.
    if (makeNoLongerReadable)
    {
        atlas->SetIsReadable(false);
        atlas->SetIsUnreloadable(true);
    }
    atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
}
