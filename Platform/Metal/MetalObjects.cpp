/*
 * Keeps textures, shader functions and pipeline objects as plain CPU memory, so code written for
 * Metal can run without a GPU. A device checks a descriptor and creates the object; a texture then
 * holds zero-filled bytes for each slice and mip level, which region writes and reads address
 * through one shared size calculation. Shader source is not compiled: a small tokeniser finds the
 * entry points and a library hands them out by name. Failures come back as null or false, with a
 * line on stderr for textures and an error object for pipelines and libraries.
 */
#include "Platform/Metal/MetalObjects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace mtl
{
// Zero means the format has no whole-texel size. The texture code takes that as "compressed" and
// switches to block arithmetic, so an uncompressed format missing from this list would be sized
// and copied as blocks.
int BytesPerPixel(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::A8Unorm:
    case PixelFormat::R8Unorm:
    case PixelFormat::R8Unorm_sRGB:
    case PixelFormat::Stencil8:
        return 1;
    case PixelFormat::R16Unorm:
    case PixelFormat::R16Float:
    case PixelFormat::B5G6R5Unorm:
    case PixelFormat::A1BGR5Unorm:
    case PixelFormat::ABGR4Unorm:
        return 2;
    case PixelFormat::RG16Float:
    case PixelFormat::RGBA8Unorm:
    case PixelFormat::RGBA8Unorm_sRGB:
    case PixelFormat::BGRA8Unorm:
    case PixelFormat::BGRA8Unorm_sRGB:
    case PixelFormat::RGB10A2Unorm:
    case PixelFormat::RG11B10Float:
    case PixelFormat::R32Sint:
    case PixelFormat::R32Float:
    case PixelFormat::Depth32Float:
        return 4;
    case PixelFormat::RG32Sint:
    case PixelFormat::RG32Float:
    case PixelFormat::RGBA16Float:
        return 8;
    case PixelFormat::RGBA32Sint:
    case PixelFormat::RGBA32Float:
        return 16;
    default:
        return 0;
    }
}

// ---- Texture ----
namespace
{
// Bytes of a compressed level: blocks of 4x4 (8x4 for 2 bpp), at the format's bits per texel.
size_t CompressedLevelBytes(PixelFormat f, int w, int h)
{
    // The branches below compare raw enum values, so they depend on the numbering of PixelFormat.
    const uint32_t v = static_cast<uint32_t>(f);
    int blockW = 4, blockH = 4, blockBytes = 8;
    if (v >= 160 && v <= 167)
    {
        const bool twoBpp = f == PixelFormat::PVRTC_RGB_2BPP || f == PixelFormat::PVRTC_RGB_2BPP_sRGB ||
                            f == PixelFormat::PVRTC_RGBA_2BPP || f == PixelFormat::PVRTC_RGBA_2BPP_sRGB;
        blockW = twoBpp ? 8 : 4;
        // PVRTC levels never take less than two blocks each way: a 1x1 level at 4 bpp is sized as
        // 8x8, giving 2 * 2 * 8 = 32 bytes.
        w = std::max(w, blockW * 2);
        h = std::max(h, 8);
    }
    else if (v >= 186 && v <= 221)
    {
        // The three tables run in parallel. Value 212 sits at index 3 of kLdr, so its blocks are
        // 8x8, and a 20x20 level needs 3 * 3 blocks of 16 bytes, 144 in all.
        static const int kSizes[] = {4, 5, 6, 8, 10, 12};
        static const uint32_t kLdr[] = {204, 206, 208, 212, 216, 221};
        static const uint32_t kSrgb[] = {186, 188, 190, 194, 198, 203};
        for (int i = 0; i < 6; ++i)
            if (v == kLdr[i] || v == kSrgb[i])
                blockW = blockH = kSizes[i];
        blockBytes = 16;
    }
    else if (f == PixelFormat::EAC_RG11Unorm || f == PixelFormat::EAC_RG11Snorm || f == PixelFormat::EAC_RGBA8 ||
             f == PixelFormat::EAC_RGBA8_sRGB)
        blockBytes = 16;
    // Rounds up, since a partly covered block is stored whole: a width of 5 with 4-wide blocks
    // gives 2.
    const size_t bw = static_cast<size_t>((w + blockW - 1) / blockW);
    const size_t bh = static_cast<size_t>((h + blockH - 1) / blockH);
    return bw * bh * static_cast<size_t>(blockBytes);
}
} // namespace

Texture::Texture(const TextureDescriptor& descriptor) : m_Desc(descriptor)
{
    label = descriptor.label;
    const int slices = SliceCount();
    // One entry for each pair of slice and level, so a cube with 3 levels gets 18.
    m_Levels.resize(static_cast<size_t>(slices) * static_cast<size_t>(m_Desc.mipmapLevelCount));
    for (int s = 0; s < slices; ++s)
        for (int l = 0; l < m_Desc.mipmapLevelCount; ++l)
        {
            const Size sz = LevelSize(l);
            const int bpp = BytesPerPixel(m_Desc.pixelFormat);
            // Samples of a multisample texel are stored together, so a 4x4 RGBA8 level with 4
            // samples takes 4 * 4 * 4 * 4 = 256 bytes.
            size_t bytes = bpp != 0 ? static_cast<size_t>(sz.width) * sz.height * sz.depth * bpp *
                                          static_cast<size_t>(std::max(1, m_Desc.sampleCount))
                                    : CompressedLevelBytes(m_Desc.pixelFormat, sz.width, sz.height) * sz.depth;
            Storage(l, s).assign(bytes, 0);
        }
}

int Texture::SliceCount() const
{
    // Each array element of a cube counts as six slices, and an array length of 0 counts as 1.
    return (m_Desc.textureType == TextureType::TypeCube ? 6 : 1) * std::max(1, m_Desc.arrayLength);
}

// Halves per level, rounding down but never below 1: 10x3 at level 2 is 2x1. Depth shrinks for 3D
// textures and is 1 for other types, whatever the descriptor says. The level must not be negative,
// as it is used as a shift count.
Size Texture::LevelSize(int level) const
{
    Size s;
    s.width = std::max(1, m_Desc.width >> level);
    s.height = std::max(1, m_Desc.height >> level);
    s.depth = m_Desc.textureType == TextureType::Type3D ? std::max(1, m_Desc.depth >> level) : 1;
    return s;
}

// Gives 0 for compressed formats, which have no byte size per texel.
size_t Texture::RowBytes(int level) const
{
    return static_cast<size_t>(LevelSize(level).width) * BytesPerPixel(m_Desc.pixelFormat) *
           static_cast<size_t>(std::max(1, m_Desc.sampleCount));
}

bool Texture::RegionInside(const Region& r, int level, int slice) const
{
    // Must come first: it rejects a bad level before LevelSize shifts by it.
    if (!HasStorage(level, slice))
        return false;
    const Size s = LevelSize(level);
    // Compares the size with the room left after the origin instead of adding the two, which could
    // overflow int for huge values. The origins are known to be non-negative by then. An empty
    // region passes, even right at the far edge.
    return r.origin.x >= 0 && r.origin.y >= 0 && r.origin.z >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
           r.size.depth >= 0 && r.size.width <= s.width - r.origin.x && r.size.height <= s.height - r.origin.y &&
           r.size.depth <= s.depth - r.origin.z;
}

// Copies row by row from the caller's bytes into the level's storage. For compressed formats the
// region is still bounds-checked in texels, but its origin and the row pitch play no part in the
// copy.
bool Texture::ReplaceRegion(const Region& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                            size_t byteCount)
{
    if (!RegionInside(region, level, slice))
    {
        std::fprintf(stderr, "Metal stand-in: replaceRegion outside texture '%s' (level %d slice %d)\n", label.c_str(),
                     level, slice);
        return false;
    }
    std::vector<uint8_t>& storage = Storage(level, slice);
    const int bpp = BytesPerPixel(m_Desc.pixelFormat) * std::max(1, m_Desc.sampleCount);
    if (bpp == 0)
    {
        // Compressed: kept as given, from the start of the level.
        std::memcpy(storage.data(), bytes, std::min(byteCount, storage.size()));
        return true;
    }
    const size_t rowBytes = static_cast<size_t>(region.size.width) * bpp;
    // A pitch of 0 means the rows are tightly packed.
    const size_t pitch = bytesPerRow != 0 ? bytesPerRow : rowBytes;
    const Size s = LevelSize(level);
    const uint8_t* src = static_cast<const uint8_t*>(bytes);
    for (int z = 0; z < region.size.depth; ++z)
        for (int y = 0; y < region.size.height; ++y)
        {
            // Depth slices of the source follow each other after region.size.height rows; there is
            // no separate slice pitch.
            const size_t srcAt = (static_cast<size_t>(z) * region.size.height + y) * pitch;
            // The last row needs its own bytes but not the padding after it: 3 rows of 40 bytes at
            // pitch 256 need 2 * 256 + 40 = 552. The check runs per row, so rows before a failing
            // one have already been written when false is returned.
            if (srcAt + rowBytes > byteCount)
            {
                std::fprintf(stderr, "Metal stand-in: replaceRegion given too few bytes\n");
                return false;
            }
            // Texel index times texel size: origin (2, 3) in an 8-wide RGBA8 level starts at (3 *
            // 8 + 2) * 4 = 104.
            const size_t dstAt =
                ((static_cast<size_t>(region.origin.z + z) * s.height + region.origin.y + y) * s.width +
                 region.origin.x) *
                bpp;
            std::memcpy(storage.data() + dstAt, src + srcAt, rowBytes);
        }
    return true;
}

// The reverse of ReplaceRegion, with the same pitch rule. No output size is passed, so the caller
// must provide room for height * depth rows at the pitch, the last one needing just its row bytes.
// Compressed formats are refused.
bool Texture::GetBytes(void* out, size_t bytesPerRow, const Region& region, int level, int slice) const
{
    const int bpp = BytesPerPixel(m_Desc.pixelFormat) * std::max(1, m_Desc.sampleCount);
    if (bpp == 0 || !RegionInside(region, level, slice))
    {
        std::fprintf(stderr, "Metal stand-in: getBytes outside texture '%s'\n", label.c_str());
        return false;
    }
    const std::vector<uint8_t>& storage = Storage(level, slice);
    const size_t rowBytes = static_cast<size_t>(region.size.width) * bpp;
    const size_t pitch = bytesPerRow != 0 ? bytesPerRow : rowBytes;
    const Size s = LevelSize(level);
    uint8_t* dst = static_cast<uint8_t*>(out);
    for (int z = 0; z < region.size.depth; ++z)
        for (int y = 0; y < region.size.height; ++y)
        {
            const size_t srcAt =
                ((static_cast<size_t>(region.origin.z + z) * s.height + region.origin.y + y) * s.width +
                 region.origin.x) *
                bpp;
            std::memcpy(dst + (static_cast<size_t>(z) * region.size.height + y) * pitch, storage.data() + srcAt,
                        rowBytes);
        }
    return true;
}

// ---- Library ----
std::shared_ptr<Function> Library::NewFunctionWithName(const std::string& name) const
{
    // Hands out the library's own shared object, so repeated calls return the same one. With
    // duplicate names the first wins.
    for (const std::shared_ptr<Function>& f : m_Functions)
        if (f->Name() == name)
            return f;
    return nullptr;
}

std::vector<std::string> Library::FunctionNames() const
{
    std::vector<std::string> names;
    for (const std::shared_ptr<Function>& f : m_Functions)
        names.push_back(f->Name());
    return names;
}

namespace
{
bool IsIdentChar(char c)
{
    // The cast matters: isalnum on a negative char, such as a UTF-8 byte where char is signed, is
    // undefined.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Tokens of the source: identifiers, and each other non-space character alone.
std::vector<std::string> TokeniseShaderSource(const std::string& s)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < s.size())
    {
        const char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/')
        {
            // Stops at the newline, which the whitespace case then skips.
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*')
        {
            const size_t end = s.find("*/", i + 2);
            // An unterminated block comment swallows the rest of the source.
            i = end == std::string::npos ? s.size() : end + 2;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (IsIdentChar(c))
        {
            size_t j = i;
            while (j < s.size() && IsIdentChar(s[j]))
                ++j;
            // Numbers land here too, as digits count as identifier characters.
            tokens.emplace_back(s, i, j - i);
            i = j;
            continue;
        }
        tokens.emplace_back(1, c);
        ++i;
    }
    return tokens;
}
} // namespace

// Takes the token just before the first "(" after a stage keyword as the function's name: "vertex
// Out main0(In in)" yields main0 as a vertex function. Comments are gone by then, but nothing is
// preprocessed, so declarations in disabled #if branches are found as well.
std::vector<std::pair<std::string, FunctionType>> ScanFunctionDeclarations(const std::string& source)
{
    std::vector<std::pair<std::string, FunctionType>> found;
    const std::vector<std::string> tokens = TokeniseShaderSource(source);
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const bool vertex = tokens[i] == "vertex";
        if (!vertex && tokens[i] != "fragment")
            continue;
        // The declaration ends at its parameter list or at a statement end.
        for (size_t j = i + 1; j < tokens.size(); ++j)
        {
            if (tokens[j] == ";" || tokens[j] == "{" || tokens[j] == "}")
                break;
            if (tokens[j] == "(")
            {
                // Needs a name between keyword and parenthesis, so "vertex(" adds nothing.
                if (j > i + 1 && IsIdentChar(tokens[j - 1][0]))
                    found.emplace_back(tokens[j - 1], vertex ? FunctionType::Vertex : FunctionType::Fragment);
                // Resumes after the parenthesis, so the tokens just passed are not scanned again.
                i = j;
                break;
            }
        }
    }
    return found;
}

// ---- Device ----
std::shared_ptr<Buffer> Device::NewBuffer(size_t length)
{
    // Also counts buffers made with initial bytes, since that overload calls this one.
    ++m_BuffersMade;
    return std::make_shared<Buffer>(length);
}

std::shared_ptr<Buffer> Device::NewBuffer(const void* bytes, size_t length)
{
    std::shared_ptr<Buffer> buffer = NewBuffer(length);
    if (bytes != nullptr && length != 0)
        std::memcpy(buffer->Contents(), bytes, length);
    return buffer;
}

std::shared_ptr<Texture> Device::NewTexture(const TextureDescriptor& d)
{
    const bool multisample = d.textureType == TextureType::Type2DMultisample;
    // More than one sample is accepted for the 2D multisample type alone. The level limit matches
    // the largest side: 16384 halves 14 times to reach 1, which makes 15 levels.
    if (d.width <= 0 || d.height <= 0 || d.depth <= 0 || d.mipmapLevelCount <= 0 ||
        d.pixelFormat == PixelFormat::Invalid || d.sampleCount < 1 || (!multisample && d.sampleCount != 1) ||
        d.width > 16384 || d.height > 16384 || d.depth > 2048 || d.mipmapLevelCount > 15)
    {
        std::fprintf(stderr, "Metal stand-in: refused texture %dx%dx%d format %u\n", d.width, d.height, d.depth,
                     static_cast<unsigned>(d.pixelFormat));
        return nullptr;
    }
    return std::make_shared<Texture>(d);
}

std::shared_ptr<SamplerState> Device::NewSamplerState(const SamplerDescriptor& d)
{
    // The device keeps a reference to each state it makes, here and for depth-stencil and pipeline
    // states, so they outlive the caller's pointer. Equal descriptors still give separate objects.
    m_Samplers.push_back(std::make_shared<SamplerState>(d));
    return m_Samplers.back();
}

std::shared_ptr<DepthStencilState> Device::NewDepthStencilState(const DepthStencilDescriptor& d)
{
    m_DepthStencils.push_back(std::make_shared<DepthStencilState>(d));
    return m_DepthStencils.back();
}

std::shared_ptr<RenderPipelineState> Device::NewRenderPipelineState(const RenderPipelineDescriptor& d,
                                                                    std::optional<Error>& error)
{
    // Clears what an earlier call may have left, so a set error belongs to this call.
    error.reset();
    // A preset error makes each call fail until it is changed elsewhere; it is not used up here.
    if (m_PipelineError)
    {
        error = m_PipelineError;
        return nullptr;
    }
    // The vertex function is required; a missing fragment function is let through.
    if (!d.vertexFunction)
    {
        error = Error{"No vertex function", "A render pipeline needs a vertex function."};
        return nullptr;
    }
    m_Pipelines.push_back(std::make_shared<RenderPipelineState>(d));
    return m_Pipelines.back();
}

std::shared_ptr<Library> Device::NewLibraryWithSource(const std::string& source, std::optional<Error>& error)
{
    error.reset();
    if (m_CompileError)
    {
        error = m_CompileError;
        // In warn-only mode the error is filled in and a library is still returned, so callers
        // must judge failure by the null result, not by the error.
        if (!m_CompileWarnOnly)
            return nullptr;
    }
    std::vector<std::shared_ptr<Function>> functions;
    // Source without entry points still gives a library, just an empty one.
    for (auto& [name, type] : ScanFunctionDeclarations(source))
        functions.push_back(std::make_shared<Function>(name, type));
    return std::make_shared<Library>(std::move(functions));
}
} // namespace mtl
