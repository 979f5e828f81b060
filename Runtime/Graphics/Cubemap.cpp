/*
 * Keeps six square images as one cube texture, hands them to the graphics device, rebuilds their
 * mip chains and smooths the seams where faces meet. Loading and creation both refuse faces that
 * are not square with a power-of-two side, so later steps can work from a single side length.
 * Pixel edits unshare the texture data first and change only the copy in main memory; a later
 * upload carries them to the device. The seam pass turns each mip level into float buffers, blends
 * them with the cube adjacency tables, then writes them back through the inverse colour
 * conversion.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <memory>
#include <new>

ORVANE_IMPLEMENT_OBJECT(Cubemap, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

namespace
{
constexpr int kCubeFaceCount = 6;
constexpr uint32_t kCubeUploadAlways = 0x1;
constexpr uint32_t kCubeUploadCreate = 0x2;

// Stands in when no conversion applies, so the pixel loops can call through the pointer without a
// null test.
ColorRGBAf UnchangedColor(const ColorRGBAf& color)
{
    return color;
}

// The conversion into the fix-up's linear floats and back, by the stored colour space.
using ColorConversion = ColorRGBAf (*)(const ColorRGBAf&);
// The two functions must be inverses of each other: every texel of a level makes the round trip,
// including those the seam pass leaves alone, and a mismatched pair would shift the whole image.
void ConversionsFor(int colorSpace, ColorConversion& in, ColorConversion& out)
{
    switch (colorSpace)
    {
    case 1:
        in = &GammaToLinearSpace;
        out = &LinearToGammaSpace;
        return;
    case 2:
        in = &GammaToLinearSpaceXenon;
        out = &LinearToGammaSpaceXenon;
        return;
    default:
        in = out = &UnchangedColor;
    }
}
} // namespace

// Starts with six null source references, one slot per face; a read may replace the list.
Cubemap::Cubemap(MemLabelIdentifier label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6) {}

Cubemap::~Cubemap() = default;

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    // The base fields go first, then the list, then the alignment. This order is the serialized
    // layout, so changing it breaks reading of existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
    if (!transfer.IsReading())
        return;
    const SharedTextureData* data = GetSharedTextureData();
    if (data == nullptr)
        return;
    // A cube texture that is not six square power-of-two faces cannot be uploaded as one.
    const char* refusal = nullptr;
    // The first failed test names the reason: 128x64 is reported as not square, 100x100 as not a
    // power of two. The image count is looked at only once the size has passed.
    if (data->GetWidth() != data->GetHeight())
        refusal = "faces are not square";
    else if (!IsPowerOfTwoSide(data->GetWidth()))
        refusal = "face size is not a power of two";
    else if (data->GetImageCount() != kCubeFaceCount)
        refusal = "image count is not 6";
    if (refusal == nullptr)
        return;
    // The message reads sizes through data, so it has to be built before the pixels are dropped
    // below.
    ErrorStringObject(Format("Cubemap '%s' refused: %s (%dx%d, %d images)", GetName(), refusal, data->GetWidth(),
                             data->GetHeight(), data->GetImageCount())
                          .c_str(),
                      GetInstanceID());
    ReplaceTextureData(nullptr);
}

// The unnamed fifth parameter is the caller's image count, which is ignored in favour of six.
bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, int mipCount,
                          intptr_t nativeTexture)
{
    // The power-of-two test comes first, so 100x50 gets this message and 128x64 gets the one about
    // square faces. Either way nothing has been allocated yet.
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, height, format, flags, kCubeFaceCount, mipCount, nativeTexture);
}

bool UploadCubemapData(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int mipCount,
                       TextureFormat format, uint32_t uploadFlags, TextureColorSpace colorSpace, GfxDevice& device)
{
    device.UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    return true;
}

void Cubemap::UploadTexture(bool fullUpload)
{
    // This test only logs. The image count test further down is what stops an upload with too few
    // faces.
    if (GetGLWidth() != GetGLHeight() || GetImageCount() != kCubeFaceCount)
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
    if (GetSharedTextureData() == nullptr || !GetSharedTextureData()->HasData() || !IsGfxDevice())
        return;
    // Six faces are read from the data: fewer would be read past its end.
    if (GetSharedTextureData()->GetImageCount() < kCubeFaceCount)
        return;
    // The data pointer is taken after this call, since unsharing can give the texture a different
    // data object from the one tested above.
    UnshareTextureData();
    SharedTextureData* data = GetSharedTextureData();
    // The device drops this reference once it has read the pixels.
    data->AddRef();
    // A full upload, or the first one, passes both bits (0x3); a later partial one passes only
    // 0x1.
    const uint32_t flags = (fullUpload || !IsUploaded()) ? (kCubeUploadAlways | kCubeUploadCreate) : kCubeUploadAlways;
    // The stored colour space matters only when rendering in linear space. Otherwise the texture
    // is declared linear, so its values are sampled without conversion.
    const TextureColorSpace colorSpace = GetActiveColorSpace() == kLinearColorSpace
                                             ? static_cast<TextureColorSpace>(GetStoredColorSpace())
                                             : kTexColorSpaceLinear;
    GfxDevice& device = GetGfxDevice();
    const int imageSize = data->GetImageSize();
    // One image size covers a face with its mip levels. If that is 84 bytes, the total passed is
    // 504 and face n starts at n * 84.
    UploadCubemapData(m_TexID, data->GetData(), kCubeFaceCount * imageSize, imageSize, GetGLWidth(),
                      data->GetMipCount(), data->GetFormat(), flags, colorSpace, device);
    device.ReleaseSharedTextureData(data);

    AddToTextureIDMap(m_TexID, this);
    // Cube faces never repeat.
    SetFilterAndWrapMode(GetFilterMode(), kTexWrapClamp);
    // Runs after the wrap mode is forced to clamp, so that the applied settings include it.
    ApplySettings();
    MarkUploaded();
    device.SetTextureName(m_TexID, GetName());
    // A texture that need not stay readable gives up its pixels here. The reference added before
    // the upload keeps them alive for a device that has not finished reading.
    if (!IsReadable())
        ReplaceTextureData(nullptr);
}

// Describes the file read as a single face whose size spans all images: six images of 84 bytes
// give faceDataSize 504, imageSize 84 and faceCount 1. Without texture data both sizes are 0.
void Cubemap::UpdateFileTextureUploadInstruction(FileTextureUploadInstruction* instruction)
{
    const SharedTextureData* data = GetSharedTextureData();
    const uint32_t imageSize = data ? static_cast<uint32_t>(data->GetImageSize()) : 0;
    const uint32_t imageCount = data ? static_cast<uint32_t>(std::max(data->GetImageCount(), 1)) : 1;
    instruction->faceDataSize = imageSize * imageCount;
    instruction->imageSize = imageSize;
    instruction->faceCount = 1;
    instruction->width = GetGLWidth();
    instruction->height = GetGLHeight();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Wrap bits 25-26 take clamp; no scaled, padded or second copies for a cube.
    constexpr uint32_t kWrapBits = 0x3u << 25, kCopyBits = (1u << 29) | (1u << 30);
    // Clears the wrap and copy bits before putting clamp in, since OR alone would mix with the old
    // wrap value. The other descriptor bits pass through unchanged.
    instruction->descriptor = (instruction->descriptor & ~(kWrapBits | kCopyBits)) | (uint32_t(kTexWrapClamp) << 25);
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    if (IsCompressedTextureFormat(GetTextureFormatCurrent()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Checked before unsharing, so a refused call does not copy the pixels.
    const SharedTextureData* shared = GetSharedTextureData();
    if (shared == nullptr || !shared->HasData() || shared->GetImageCount() != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareTextureData();
    SharedTextureData* data = GetSharedTextureData();
    const int width = data->GetWidth();
    // Each face is reduced on its own from its level 0, so no texel is filtered across a seam and
    // neighbouring edges can differ on the smaller levels. FixupEdges evens that out, and must run
    // after this because the levels are overwritten here.
    for (int face = 0; face < kCubeFaceCount; ++face)
        CreateMipMapLevels(data->GetMipData(face, 0), width, width, 1, data->GetFormat(), data->GetAvailableMipCount());
}

void Cubemap::FixupEdges(int fixupWidth)
{
    // Comes before the pointer below is fetched, so the writes go to this texture's own pixels.
    UnshareTextureData();
    if (fixupWidth == 0 || !HasMipMap())
        return;
    const SharedTextureData* shared = GetSharedTextureData();
    if (shared == nullptr || !shared->HasData() || shared->GetImageCount() != kCubeFaceCount)
        return;
    int size = shared->GetWidth();
    // Sized for level 0 and reused for the smaller levels. A 64x64 face takes 16384 floats, or 64
    // KiB, so six take 384 KiB.
    const size_t floats = static_cast<size_t>(size) * size * 4;
    std::unique_ptr<float[]> buffers[kCubeFaceCount];
    for (auto& buffer : buffers)
    {
        // All six buffers are obtained before any pixel changes, so a failed allocation leaves the
        // texture as it was and the earlier buffers free themselves.
        buffer.reset(new (std::nothrow) float[floats]);
        if (buffer == nullptr)
        {
            ErrorStringObject("Unable to allocate enough memory to process 'Fixup Edge Seemless' operation",
                              GetInstanceID());
            return;
        }
    }
    ColorConversion toLinear, fromLinear;
    ConversionsFor(GetStoredColorSpace(), toLinear, fromLinear);
    const int mipCount = CountDataMipmaps();
    // The side halves per level and stops at 1, matching the mip chain: 8, 4, 2, 1.
    for (int level = 0; level < mipCount; ++level, size = std::max(size / 2, 1))
    {
        CImageSurface surfaces[kCubeFaceCount];
        ImageReference images[kCubeFaceCount];
        bool readable = true;
        // Stops at the first face that cannot be opened. Nothing is written back until all six are
        // loaded, because blending needs both sides of every seam.
        for (int face = 0; face < kCubeFaceCount && readable; ++face)
        {
            surfaces[face] = CImageSurface{size, size, 4, buffers[face].get()};
            readable = GetWriteImageReference(&images[face], face, level);
            if (!readable)
                ErrorStringObject("Can't draw into cubemap", GetInstanceID());
            else
                ConvertGammaImageToFloatArray(buffers[face].get(), images[face], toLinear);
        }
        // A level that could not be read whole stays as it was.
        if (!readable)
            continue;
        // Type 2 spreads the edge correction inward with Hermite weights. The same width in texels
        // is asked for on each level, so the band covers a larger share of small ones until it is
        // capped at half the side.
        FixupCubeEdges(surfaces, 2, fixupWidth);
        for (int face = 0; face < kCubeFaceCount; ++face)
            ConvertFloatArrayToGammaImage(images[face], buffers[face].get(), fromLinear);
    }
}

// Fills width * width * 4 floats at out, which the caller must provide. The width serves for both
// axes, so the face has to be square.
void ConvertGammaImageToFloatArray(float* out, const ImageReference& face, ColorRGBAf (*convert)(const ColorRGBAf&))
{
    const int size = face.GetWidth();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const ColorRGBAf color = convert(
                GetImagePixel(face.GetImageData(), face.GetWidth(), face.GetHeight(), face.GetFormat(), 1, x, y));
            *out++ = color.r;
            *out++ = color.g;
            *out++ = color.b;
            *out++ = color.a;
        }
}

void ConvertFloatArrayToGammaImage(ImageReference& face, const float* in, ColorRGBAf (*convert)(const ColorRGBAf&))
{
    const int size = face.GetWidth();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x, in += 4)
            SetImagePixel(face, x, y, 1, convert(ColorRGBAf(in[0], in[1], in[2], in[3])));
}

// ---- Seam fix-up ----

namespace
{
// The values are used as numbers: they index the second dimension of sg_CubeNgh, and the test for
// opposite walking directions adds two of them.
enum CubeEdge
{
    kEdgeLeft = 0,
    kEdgeRight = 1,
    kEdgeTop = 2,
    kEdgeBottom = 3,
};

// The cube corner at each face corner: top-left, top-right, bottom-left, bottom-right.
constexpr uint8_t sg_CubeCornerList[6][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};
// Each of the 12 cube edges once, as (face, edge).
constexpr uint8_t sg_CubeEdgeList[12][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3},
};
// The (face, edge) across each face's edge.
constexpr uint8_t sg_CubeNgh[6][4][2] = {
    {{4, 1}, {5, 0}, {2, 1}, {3, 1}}, {{5, 1}, {4, 0}, {2, 0}, {3, 0}}, {{1, 2}, {0, 2}, {5, 2}, {4, 2}},
    {{1, 3}, {0, 3}, {4, 3}, {5, 3}}, {{1, 1}, {0, 0}, {2, 3}, {3, 2}}, {{0, 1}, {1, 0}, {2, 2}, {3, 3}},
};

// Where an edge walk starts and how it moves: along the edge and inward, in texels.
struct EdgeWalk
{
    int startX, startY, alongX, alongY, inX, inY;
};

// Gives the start and steps for one edge, with texel (0, 0) at the top left. The right edge of a
// size 8 face walked backwards starts at (7, 7), moves by (0, -1) and goes inward by (-1, 0).
EdgeWalk WalkOf(int edge, int size, bool backwards)
{
    const int last = size - 1;
    // Zeroed because each case sets only the steps that are not zero.
    EdgeWalk walk{};
    switch (edge)
    {
    case kEdgeLeft:
    case kEdgeRight:
        walk.startX = edge == kEdgeLeft ? 0 : last;
        walk.startY = backwards ? last : 0;
        walk.alongY = backwards ? -1 : 1;
        walk.inX = edge == kEdgeLeft ? 1 : -1;
        break;
    default:
        walk.startY = edge == kEdgeTop ? 0 : last;
        walk.startX = backwards ? last : 0;
        walk.alongX = backwards ? -1 : 1;
        walk.inY = edge == kEdgeTop ? 1 : -1;
        break;
    }
    return walk;
}

float* TexelAt(const CImageSurface& face, int x, int y)
{
    // Widened to size_t before multiplying, so large faces do not overflow int. With width 4 and 4
    // channels, (1, 2) is float (2 * 4 + 1) * 4 = 36. Coordinates are not range checked.
    return face.m_ImgData + (static_cast<size_t>(y) * face.m_Width + x) * face.m_NumChannels;
}

float* CornerTexel(const CImageSurface& face, int corner)
{
    const int last = face.m_Width - 1;
    // Bit 0 selects the right column and bit 1 the bottom row, which matches the column order of
    // sg_CubeCornerList: 2 is bottom-left.
    return TexelAt(face, (corner & 1) ? last : 0, (corner & 2) ? last : 0);
}
} // namespace

// Works in place, in two passes: corners first, then edges with their inner bands. Size and
// channel count come from the first face and are applied to all six.
void FixupCubeEdges(CImageSurface* faces, int fixupType, int fixupWidth)
{
    if (fixupType == 0 || fixupWidth == 0)
        return;
    const int size = faces[0].m_Width;
    const int channels = faces[0].m_NumChannels;
    // A single texel belongs to every edge and corner of its face, so the six are averaged into
    // one colour per channel.
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int face = 0; face < 6; ++face)
                sum += faces[face].m_ImgData[c];
            for (int face = 0; face < 6; ++face)
                faces[face].m_ImgData[c] = sum / 6.0f;
        }
        return;
    }
    // Only the edge-spreading kinds act on larger faces.
    if (fixupType < 1 || fixupType > 4)
        return;

    for (int corner = 0; corner < 8; ++corner)
    {
        float* shared[3];
        int found = 0;
        // Each cube corner appears in the table on exactly three faces and at most once per face,
        // so found ends at 3 and shared is filled completely.
        for (int face = 0; face < 6 && found < 3; ++face)
            for (int at = 0; at < 4; ++at)
                if (sg_CubeCornerList[face][at] == corner)
                    shared[found++] = CornerTexel(faces[face], at);
        for (int c = 0; c < channels; ++c)
        {
            const float mean = (shared[0][c] + shared[1][c] + shared[2][c]) * 0.33333334f;
            for (float* texel : shared)
                texel[c] = mean;
        }
    }

    // Half the side is the limit, so bands from opposite edges never overlap: size 8 with a width
    // of 10 gives 4, touching depths 0 to 3 from each side. A width of 1 changes only the edge
    // texels.
    const int width = std::min(fixupWidth, size / 2);
    const bool hermite = fixupType == 2 || fixupType == 4;
    const bool spreadEdge = fixupType == 1 || fixupType == 2;
    for (const auto& entry : sg_CubeEdgeList)
    {
        const int faceA = entry[0], edgeA = entry[1];
        const int faceB = sg_CubeNgh[faceA][edgeA][0], edgeB = sg_CubeNgh[faceA][edgeA][1];
        // Decides whether the two faces number their common edge in opposite directions. Face 0
        // left meets face 4 right (0 + 1) and both run from corner 7 to 5, so no reversal; face 0
        // top meets face 2 right (2 + 1 = 3), one running 7 to 6 and the other 6 to 7.
        const bool reversed = edgeA == edgeB || edgeA + edgeB == 3;
        const EdgeWalk walkA = WalkOf(edgeA, size, false);
        const EdgeWalk walkB = WalkOf(edgeB, size, reversed);
        // Both ends are skipped because they are corner texels, already averaged over three faces;
        // averaging them again over two would break that match. A size 2 face has no texels left
        // for this loop.
        for (int t = 1; t <= size - 2; ++t)
        {
            const int ax = walkA.startX + walkA.alongX * t, ay = walkA.startY + walkA.alongY * t;
            const int bx = walkB.startX + walkB.alongX * t, by = walkB.startY + walkB.alongY * t;
            float* a = TexelAt(faces[faceA], ax, ay);
            float* b = TexelAt(faces[faceB], bx, by);
            for (int c = 0; c < channels; ++c)
            {
                // The original values are kept because the spreading below needs their distance
                // from the average after both texels have been overwritten.
                const float edgeValueA = a[c], edgeValueB = b[c];
                const float average = (edgeValueA + edgeValueB) * 0.5f;
                a[c] = average;
                b[c] = average;
                // Inner steps never land on a border texel, so one edge's spreading cannot disturb
                // a seam already matched. Near a corner the bands of adjacent edges do overlap,
                // and their corrections add up.
                for (int depth = 1; depth < width; ++depth)
                {
                    // The weight falls from near 1 beside the edge towards 0 at the band's end.
                    // With width 4, depths 1 to 3 give 0.75, 0.5 and 0.25 linear, or about 0.84,
                    // 0.5 and 0.16 with Hermite.
                    const double f = static_cast<double>(width - depth) / width;
                    const float weight = static_cast<float>(hermite ? f * f * (3.0 - 2.0 * f) : f);
                    float* innerA = TexelAt(faces[faceA], ax + walkA.inX * depth, ay + walkA.inY * depth);
                    float* innerB = TexelAt(faces[faceB], bx + walkB.inX * depth, by + walkB.inY * depth);
                    // With edge values 0.8 and 0.4 the average is 0.6. Spreading at weight 0.75
                    // lowers the texel on face A by 0.15 and raises the one on face B by 0.15,
                    // keeping inner detail. Pulling instead moves an inner 1.0 to 0.7, which
                    // flattens detail towards the average.
                    const float deltaA = spreadEdge ? edgeValueA - average : innerA[c] - average;
                    const float deltaB = spreadEdge ? edgeValueB - average : innerB[c] - average;
                    innerA[c] -= weight * deltaA;
                    innerB[c] -= weight * deltaB;
                }
            }
        }
    }
}

void RegisterClass_Cubemap()
{
    // Passes RegisterClass on as a callback instead of calling it here.
    RegisterInitializeClassCallback(Cubemap::kClassID, &Cubemap::RegisterClass, nullptr, nullptr, nullptr);
}
