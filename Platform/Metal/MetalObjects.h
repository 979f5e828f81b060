#pragma once
// A stand-in for the GPU framework the Metal device drives: a device making buffers, textures,
// samplers, pipeline and depth-stencil states and libraries, all plain CPU objects that keep
// their descriptions so tests can read them back. Nothing is rasterised; the command queue
// (MetalCommandQueue.h) carries out the rest.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mtl
{
// ---- Enumerations (our own numbering) ----
enum class PixelFormat : uint32_t
{
    Invalid = 0,
    A8Unorm = 1,
    R8Unorm = 10,
    R8Unorm_sRGB = 11,
    R16Unorm = 20,
    R16Float = 25,
    RG16Float = 65,
    B5G6R5Unorm = 40,
    A1BGR5Unorm = 41,
    ABGR4Unorm = 42,
    RGBA8Unorm = 70,
    RGBA8Unorm_sRGB = 71,
    BGRA8Unorm = 80,
    BGRA8Unorm_sRGB = 81,
    RGB10A2Unorm = 90,
    RG11B10Float = 92,
    R32Sint = 54,
    R32Float = 55,
    RG32Sint = 104,
    RG32Float = 105,
    RGBA16Float = 115,
    RGBA32Sint = 124,
    RGBA32Float = 125,
    PVRTC_RGB_2BPP = 160,
    PVRTC_RGB_2BPP_sRGB = 161,
    PVRTC_RGB_4BPP = 162,
    PVRTC_RGB_4BPP_sRGB = 163,
    PVRTC_RGBA_2BPP = 164,
    PVRTC_RGBA_2BPP_sRGB = 165,
    PVRTC_RGBA_4BPP = 166,
    PVRTC_RGBA_4BPP_sRGB = 167,
    EAC_R11Unorm = 170,
    EAC_R11Snorm = 172,
    EAC_RG11Unorm = 174,
    EAC_RG11Snorm = 176,
    EAC_RGBA8 = 178,
    EAC_RGBA8_sRGB = 179,
    ETC2_RGB8 = 180,
    ETC2_RGB8_sRGB = 181,
    ETC2_RGB8A1 = 182,
    ETC2_RGB8A1_sRGB = 183,
    ASTC_4x4_sRGB = 186,
    ASTC_5x5_sRGB = 188,
    ASTC_6x6_sRGB = 190,
    ASTC_8x8_sRGB = 194,
    ASTC_10x10_sRGB = 198,
    ASTC_12x12_sRGB = 203,
    ASTC_4x4_LDR = 204,
    ASTC_5x5_LDR = 206,
    ASTC_6x6_LDR = 208,
    ASTC_8x8_LDR = 212,
    ASTC_10x10_LDR = 216,
    ASTC_12x12_LDR = 221,
    Depth32Float = 252,
    Stencil8 = 253,
};

// Bytes of one texel of an uncompressed format; 0 for block-compressed and unknown formats.
int BytesPerPixel(PixelFormat format);

enum class TextureType : uint32_t
{
    Type2D = 2,
    Type2DMultisample = 4,
    TypeCube = 5,
    Type3D = 7,
};
enum class LoadAction : uint32_t
{
    DontCare = 0,
    Load = 1,
    Clear = 2,
};
enum class StoreAction : uint32_t
{
    DontCare = 0,
    Store = 1,
    MultisampleResolve = 2,
};
enum class SamplerMinMagFilter : uint32_t
{
    Nearest = 0,
    Linear = 1,
};
enum class SamplerMipFilter : uint32_t
{
    NotMipmapped = 0,
    Nearest = 1,
    Linear = 2,
};
enum class SamplerAddressMode : uint32_t
{
    ClampToEdge = 0,
    Repeat = 2,
};
enum class BlendFactor : uint32_t
{
    Zero = 0,
    One,
    SourceColor,
    OneMinusSourceColor,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationColor,
    OneMinusDestinationColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    SourceAlphaSaturated,
};
enum class BlendOperation : uint32_t
{
    Add = 0,
    Subtract,
    ReverseSubtract,
    Min,
    Max,
};
enum class CompareFunction : uint32_t
{
    Never = 0,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};
enum class StencilOperation : uint32_t
{
    Keep = 0,
    Zero,
    Replace,
    IncrementClamp,
    DecrementClamp,
    Invert,
    IncrementWrap,
    DecrementWrap,
};
enum class CullMode : uint32_t
{
    None = 0,
    Front,
    Back,
};
enum class Winding : uint32_t
{
    Clockwise = 0,
    CounterClockwise = 1,
};
enum class TriangleFillMode : uint32_t
{
    Fill = 0,
    Lines = 1,
};
enum class PrimitiveType : uint32_t
{
    Point = 0,
    Line,
    LineStrip,
    Triangle,
    TriangleStrip,
};
enum class IndexType : uint32_t
{
    UInt16 = 0,
    UInt32 = 1,
};
enum class VertexFormat : uint32_t
{
    Invalid = 0,
    UChar2 = 1,
    UChar3,
    UChar4,
    UChar4Normalized = 12,
    Half2 = 25,
    Half3,
    Half4,
    Float = 28,
    Float2,
    Float3,
    Float4,
};
enum class VertexStepFunction : uint32_t
{
    Constant = 0,
    PerVertex = 1,
};
enum class ColorWriteMask : uint32_t
{
    None = 0,
    All = 15,
};
enum class FunctionType : uint32_t
{
    Vertex = 1,
    Fragment = 2,
};

struct Origin
{
    int x = 0, y = 0, z = 0;
};
struct Size
{
    int width = 0, height = 0, depth = 1;
};
struct Region
{
    Origin origin;
    Size size;
};
struct ClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 0;
};
// A reported failure: the description and why (either may be empty).
struct Error
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// ---- Objects ----
class Object
{
public:
    virtual ~Object() = default;
    std::string label;
};

class Buffer : public Object
{
public:
    explicit Buffer(size_t length) : m_Contents(length) {}
    void* Contents() { return m_Contents.data(); }
    size_t Length() const { return m_Contents.size(); }

private:
    std::vector<uint8_t> m_Contents;
};

// ---- Descriptors: made through the bundle's classes (MetalBundle.h) ----
struct TextureDescriptor : Object
{
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8Unorm;
    int width = 1, height = 1, depth = 1;
    int mipmapLevelCount = 1;
    int arrayLength = 1;
    int sampleCount = 1;
};

struct SamplerDescriptor : Object
{
    SamplerMinMagFilter minFilter = SamplerMinMagFilter::Nearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilter::Nearest;
    SamplerMipFilter mipFilter = SamplerMipFilter::NotMipmapped;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode rAddressMode = SamplerAddressMode::ClampToEdge;
    int maxAnisotropy = 1;
};

struct StencilDescriptor : Object
{
    CompareFunction stencilCompareFunction = CompareFunction::Always;
    StencilOperation stencilFailureOperation = StencilOperation::Keep;
    StencilOperation depthFailureOperation = StencilOperation::Keep;
    StencilOperation depthStencilPassOperation = StencilOperation::Keep;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

struct DepthStencilDescriptor : Object
{
    CompareFunction depthCompareFunction = CompareFunction::Always;
    bool depthWriteEnabled = false;
    // Copies, so a state keeps what it was made from; absent faces test always and keep.
    std::optional<StencilDescriptor> frontFaceStencil;
    std::optional<StencilDescriptor> backFaceStencil;
};

struct RenderPipelineColorAttachmentDescriptor : Object
{
    PixelFormat pixelFormat = PixelFormat::Invalid;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendOperation rgbBlendOperation = BlendOperation::Add;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
    BlendOperation alphaBlendOperation = BlendOperation::Add;
    uint32_t writeMask = 15;
};

struct VertexAttributeDescriptor : Object
{
    VertexFormat format = VertexFormat::Invalid;
    int offset = 0;
    int bufferIndex = 0;
};
struct VertexBufferLayoutDescriptor : Object
{
    int stride = 0;
    VertexStepFunction stepFunction = VertexStepFunction::PerVertex;
    int stepRate = 1;
};
struct VertexDescriptor : Object
{
    static constexpr int kMaxAttributes = 31;
    static constexpr int kMaxLayouts = 31;
    VertexAttributeDescriptor attributes[kMaxAttributes];
    VertexBufferLayoutDescriptor layouts[kMaxLayouts];
};

class Function;
struct RenderPipelineDescriptor : Object
{
    static constexpr int kMaxColorAttachments = 8;
    RenderPipelineColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid;
    PixelFormat stencilAttachmentPixelFormat = PixelFormat::Invalid;
    int sampleCount = 1;
    std::shared_ptr<Function> vertexFunction;
    std::shared_ptr<Function> fragmentFunction;
    std::optional<VertexDescriptor> vertexDescriptor;
};

class Texture;
struct RenderPassAttachmentDescriptor : Object
{
    std::shared_ptr<Texture> texture;
    int level = 0;
    int slice = 0;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
    std::shared_ptr<Texture> resolveTexture;
};
struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor
{
    ClearColor clearColor;
};
struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor
{
    double clearDepth = 1.0;
};
struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor
{
    uint32_t clearStencil = 0;
};
struct RenderPassDescriptor : Object
{
    RenderPassColorAttachmentDescriptor colorAttachments[RenderPipelineDescriptor::kMaxColorAttachments];
    RenderPassDepthAttachmentDescriptor depthAttachment;
    RenderPassStencilAttachmentDescriptor stencilAttachment;
};

// ---- Resources ----
// CPU bytes per level and slice (samples of a multisampled texture lie side by side, per
// texel). The queue thread writes them while it carries out a command buffer; read them after
// the buffer completed.
class Texture : public Object
{
public:
    explicit Texture(const TextureDescriptor& descriptor);
    const TextureDescriptor& Descriptor() const { return m_Desc; }
    PixelFormat GetPixelFormat() const { return m_Desc.pixelFormat; }
    int Width() const { return m_Desc.width; }
    int Height() const { return m_Desc.height; }
    int MipmapLevelCount() const { return m_Desc.mipmapLevelCount; }
    int SliceCount() const;
    int SampleCount() const { return m_Desc.sampleCount; }
    // Size of a level (at least 1 each way).
    Size LevelSize(int level) const;
    // Bytes of one row of the level (0 for compressed formats, whose bytes are kept as given).
    size_t RowBytes(int level) const;

    // Copies bytes into the region of a level and slice; rows `bytesPerRow` apart (0: packed, or
    // the whole image for compressed formats). False, with a log line, when the region, level or
    // slice lies outside the texture.
    bool ReplaceRegion(const Region& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                       size_t byteCount);
    // The same with the bytes per image the caller passed, which the texture remembers.
    bool ReplaceRegion(const Region& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage, size_t byteCount)
    {
        m_LastBytesPerRow = bytesPerRow;
        m_LastBytesPerImage = bytesPerImage;
        return ReplaceRegion(region, level, slice, bytes, bytesPerRow, byteCount);
    }
    // What the last replace with bytes per image was given, for tests.
    size_t LastBytesPerRow() const { return m_LastBytesPerRow; }
    size_t LastBytesPerImage() const { return m_LastBytesPerImage; }
    bool ReplaceRegion(const Region& region, int level, const void* bytes, size_t bytesPerRow, size_t byteCount)
    {
        return ReplaceRegion(region, level, 0, bytes, bytesPerRow, byteCount);
    }
    // Copies the region out; false, logged, when outside.
    bool GetBytes(void* out, size_t bytesPerRow, const Region& region, int level, int slice = 0) const;
    // The whole storage of a level and slice.
    std::vector<uint8_t>& Storage(int level, int slice) { return m_Levels[slice * m_Desc.mipmapLevelCount + level]; }
    const std::vector<uint8_t>& Storage(int level, int slice) const
    {
        return m_Levels[slice * m_Desc.mipmapLevelCount + level];
    }
    bool HasStorage(int level, int slice) const
    {
        return level >= 0 && level < m_Desc.mipmapLevelCount && slice >= 0 && slice < SliceCount();
    }

private:
    bool RegionInside(const Region& region, int level, int slice) const;
    TextureDescriptor m_Desc;
    std::vector<std::vector<uint8_t>> m_Levels;
    size_t m_LastBytesPerRow = 0;
    size_t m_LastBytesPerImage = 0;
};

class SamplerState : public Object
{
public:
    explicit SamplerState(const SamplerDescriptor& d) : descriptor(d) { label = d.label; }
    const SamplerDescriptor descriptor;
};
class DepthStencilState : public Object
{
public:
    explicit DepthStencilState(const DepthStencilDescriptor& d) : descriptor(d) { label = d.label; }
    const DepthStencilDescriptor descriptor;
};
class RenderPipelineState : public Object
{
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& d) : descriptor(d) { label = d.label; }
    const RenderPipelineDescriptor descriptor;
};

class Function : public Object
{
public:
    Function(std::string name, FunctionType type) : m_Name(std::move(name)), m_Type(type) {}
    const std::string& Name() const { return m_Name; }
    FunctionType Type() const { return m_Type; }

private:
    std::string m_Name;
    FunctionType m_Type;
};

// The functions a source declares `vertex` or `fragment`.
class Library : public Object
{
public:
    explicit Library(std::vector<std::shared_ptr<Function>> functions) : m_Functions(std::move(functions)) {}
    std::shared_ptr<Function> NewFunctionWithName(const std::string& name) const;
    std::vector<std::string> FunctionNames() const;

private:
    std::vector<std::shared_ptr<Function>> m_Functions;
};

// The names a source declares with `vertex` or `fragment`: the identifier right before the
// first "(" after the keyword. Comments are skipped.
std::vector<std::pair<std::string, FunctionType>> ScanFunctionDeclarations(const std::string& source);

class Device
{
public:
    explicit Device(std::string name = "Stand-in GPU") : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }

    std::shared_ptr<Buffer> NewBuffer(size_t length);
    std::shared_ptr<Buffer> NewBuffer(const void* bytes, size_t length);
    // Null, logged, for a zero size, an invalid format or a sample count that is not 1 for a
    // texture that is not multisampled.
    std::shared_ptr<Texture> NewTexture(const TextureDescriptor& descriptor);
    std::shared_ptr<SamplerState> NewSamplerState(const SamplerDescriptor& descriptor);
    std::shared_ptr<DepthStencilState> NewDepthStencilState(const DepthStencilDescriptor& descriptor);
    // Null with the error when the hook refuses pipelines or the descriptor has no vertex function.
    std::shared_ptr<RenderPipelineState> NewRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                std::optional<Error>& error);
    // The library, or null with an error when the compile hook fails it; a warning hook
    // gives both.
    std::shared_ptr<Library> NewLibraryWithSource(const std::string& source, std::optional<Error>& error);

    // Answers the sample-count query; without a set the device does not have the query.
    bool RespondsToSupportsTextureSampleCount() const { return m_SampleCounts.has_value(); }
    bool SupportsTextureSampleCount(int count) const
    {
        return m_SampleCounts.has_value() && m_SampleCounts->count(count) != 0;
    }

    // ---- Hooks for tests ----
    void SetSupportedSampleCounts(std::optional<std::set<int>> counts) { m_SampleCounts = std::move(counts); }
    // The next compilations fail (or, with `warnOnly`, succeed) with this error; reset clears.
    void SetCompileError(const Error& error, bool warnOnly)
    {
        m_CompileError = error;
        m_CompileWarnOnly = warnOnly;
    }
    void ClearCompileError() { m_CompileError.reset(); }
    void SetPipelineError(std::optional<Error> error) { m_PipelineError = std::move(error); }
    // Every pipeline, depth-stencil and sampler state made, in order.
    const std::vector<std::shared_ptr<RenderPipelineState>>& Pipelines() const { return m_Pipelines; }
    const std::vector<std::shared_ptr<DepthStencilState>>& DepthStencilStates() const { return m_DepthStencils; }
    const std::vector<std::shared_ptr<SamplerState>>& SamplerStates() const { return m_Samplers; }
    int BuffersMade() const { return m_BuffersMade; }

private:
    std::string m_Name;
    std::optional<std::set<int>> m_SampleCounts;
    std::optional<Error> m_CompileError;
    bool m_CompileWarnOnly = false;
    std::optional<Error> m_PipelineError;
    std::vector<std::shared_ptr<RenderPipelineState>> m_Pipelines;
    std::vector<std::shared_ptr<DepthStencilState>> m_DepthStencils;
    std::vector<std::shared_ptr<SamplerState>> m_Samplers;
    int m_BuffersMade = 0;
};
} // namespace mtl
