#pragma once
// ApiGLES: the one object every OpenGL ES (and desktop core) call of the engine goes
// through. It holds the driver's entry points (ApiFuncGLES, filled by Load), the translator,
// and a shadow copy of the GL state the engine changes: each state-changing operation skips
// the GL call when the request equals the shadow value and the shadow is valid. Invalidate
// puts GL into a known state and makes the shadow valid again; it runs on every context
// switch and whenever foreign code has touched GL. Included by the back end's sources only.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"
#include "Runtime/GfxDevice/opengles/ApiFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstdint>
#include <string>
#include <thread>

class TranslateGLES;
class DebugGLES;
class GfxContextGLES;
struct ColorRGBAf;

class ApiGLES : public ApiFuncGLES
{
public:
    enum
    {
        kMaxVertexAttributes = 11,
        kMaxTextureUnits = 32,
        kMaxUniformBufferBindings = 64,
        kMaxTransformFeedbackBufferBindings = 4,
        kMaxShaderStorageBufferBindings = 24,
        kMaxAtomicCounterBufferBindings = 8,
    };

    // One generic attribute as last given to GL.
    struct VertexArray
    {
        const void* pointer = nullptr;
        int32_t stride = 0;
        uint32_t buffer = 0;
        uint8_t format = 0; // kind bits 0-1, component count bits 2-3, type bits 4-6
        bool operator==(const VertexArray& o) const
        {
            return pointer == o.pointer && stride == o.stride && buffer == o.buffer && format == o.format;
        }
    };

    // The bits of the bound framebuffer; fields the device cannot report stay 0.
    struct FramebufferInfo
    {
        int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
        int sampleBuffers = 0, samples = 0, coverageBuffers = 0, coverageSamples = 0;
    };

    ApiGLES();
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // ---- Life cycle ----
    // Makes this gGL, loads the entry points, detects the capabilities (which may lower
    // `level`) and builds the translator.
    void Init(const GfxContextGLES& context, GfxDeviceLevelGL& level);
    void Load(GfxDeviceLevelGL level);
    void Invalidate(const GfxContextGLES& context);

    // ---- Queries ----
    bool QueryExtension(const char* name) const;
    std::string GetExtensionString() const;
    std::string GetDriverString(gl::DriverQuery query) const;
    int QueryCap(uint32_t cap) const;
    FramebufferInfo GetFramebufferInfo() const;
    void Submit(gl::SubmitMode mode);

    // ---- Draws ----
    void DrawArrays(GfxPrimitiveType topology, uint32_t first, uint32_t count, uint32_t instances);
    void DrawElements(GfxPrimitiveType topology, const void* indexOffset, uint32_t count, uint32_t baseVertex,
                      uint32_t instances);
    void DrawCapture(GfxPrimitiveType topology, uint32_t count);
    void DrawIndirect(GfxPrimitiveType topology, intptr_t offset);
    void Clear(uint32_t mask, const ColorRGBAf& color, float depth, int stencil);

    // ---- Shaders and programs ----
    uint32_t CreateShader(gl::ShaderStage stage, const char* source);
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram();
    uint32_t CreateGraphicsProgram(uint32_t vertex, uint32_t control, uint32_t evaluation, uint32_t geometry,
                                   uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t shader);
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    void DeleteProgram(uint32_t& program);
    void BindProgram(uint32_t program, bool hasPatches);

    // ---- Framebuffers ----
    uint32_t CreateFramebuffer();
    void BindFramebuffer(gl::FramebufferTarget target, uint32_t framebuffer);
    uint32_t GetFramebufferBinding(gl::FramebufferTarget target) const;
    // Puts back a binding saved with GetFramebufferBinding. A saved binding that was not known
    // (after Invalidate or foreign GL calls) is left as it now stands, which is known, instead
    // of binding the invalid name.
    void RestoreFramebufferBinding(gl::FramebufferTarget target, uint32_t saved);
    bool CheckFramebuffer(uint32_t framebuffer, bool report);
    void DeleteFramebuffer(uint32_t& framebuffer, uint32_t fallback);
    void BindFramebufferDrawBuffers(uint32_t framebuffer, int count, const uint32_t* buffers);
    void BlitFramebuffer(uint32_t source, gl::FramebufferRead readBuffer, uint32_t destination, uint32_t resolveTarget,
                         int srcX, int srcY, int srcWidth, int srcHeight, int dstX, int dstY, int dstWidth,
                         int dstHeight, gl::FramebufferMask mask);
    void BlitFramebuffer(uint32_t source, gl::FramebufferRead readBuffer, uint32_t destination, int width, int height,
                         gl::FramebufferMask mask);
    uint32_t CreateRenderbuffer(int samples, gl::TexFormat format, int width, int height);
    void DeleteRenderbuffer(uint32_t& renderbuffer);

    // ---- Textures and samplers ----
    void ActiveTextureUnit(uint32_t unit);
    void BindTexture(uint32_t unit, uint32_t texture, TextureDimension dimension);
    void BindTexture(uint32_t texture, TextureDimension dimension);
    uint32_t GenTexture();
    // Allocates storage; returns the mip count used.
    int CreateTexture(uint32_t texture, TextureDimension dimension, gl::TexFormat format, int mipCount, int width,
                      int height, int depth);
    uint32_t CreateTexture(TextureDimension dimension, gl::TexFormat format, int mipCount, int width, int height,
                           int depth);
    // A 2D texture whose pages are committed on demand (the mip tail at once). False, with a
    // logged error, when the size is not a multiple of the format's page size.
    bool CreateSparseTexture(uint32_t texture, gl::TexFormat format, int mipCount, int width, int height);
    void CommitSparseTexturePages(uint32_t texture, int mipLevel, int x, int y, int width, int height, bool commit);
    void DeleteTexture(uint32_t& texture);
    void TextureSampler(uint32_t texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                        int anisotropy, float mipBias, bool hasMipMap, ShadowSamplingMode shadow,
                        gl::TextureSrgbDecode decode);
    void TextureSwizzle(uint32_t texture, TextureDimension dimension, gl::TextureSwizzleFunc swizzle);
    // Uploads one level (a cube face for cube maps); `depth` 0 for 2D and cube textures.
    void TextureImage(uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format, int mipLevel,
                      int width, int height, int depth, size_t size, const void* data);
    void TextureSubImage(uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format, int mipLevel,
                         int x, int y, int width, int height, size_t size, const void* data);
    void GenerateMipmap(uint32_t texture, TextureDimension dimension);
    uint32_t CreateSampler(TextureFilterMode filter, TextureWrapMode wrap, int anisotropy);
    void DeleteSampler(uint32_t& sampler);
    void BindSampler(uint32_t unit, uint32_t sampler);

    // ---- Buffers ----
    uint32_t CreateBuffer(gl::BufferTarget target, size_t size, const void* data, uint32_t usage);
    void RecreateBuffer(uint32_t buffer, gl::BufferTarget target, size_t size, const void* data, uint32_t usage);
    void UploadBufferSubData(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t size, const void* data);
    void* MapBuffer(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t length, uint32_t access);
    void UnmapBuffer(uint32_t buffer, gl::BufferTarget target);
    void FlushBuffer(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t length);
    void CopyBufferSubData(uint32_t destination, uint32_t source, size_t readOffset, size_t writeOffset, size_t size);
    void ClearBuffer(uint32_t buffer, gl::BufferTarget target);
    void ClearBufferSubData(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t size);
    void DeleteBuffer(uint32_t& buffer);
    // Binds through the general target chosen at capability time; returns the GL target used.
    uint32_t BindMemoryBuffer(uint32_t buffer, gl::BufferTarget target);
    void UnbindMemoryBuffer(gl::BufferTarget target);
    void BindElementArrayBuffer(uint32_t buffer);
    void BindDrawIndirectBuffer(uint32_t buffer);
    void BindUniformBuffer(uint32_t index, uint32_t buffer);
    void BindTransformFeedbackBuffer(uint32_t index, uint32_t buffer);
    void BindShaderStorageBuffer(uint32_t index, uint32_t buffer);
    void BindAtomicCounterBuffer(uint32_t index, uint32_t buffer);

    // ---- Vertex input and fixed state ----
    uint32_t CreateVertexArray();
    void DeleteVertexArray(uint32_t& vertexArray);
    void BindVertexArray(uint32_t vertexArray);
    bool IsVertexArray(uint32_t vertexArray) const;
    void EnableVertexArrayAttrib(uint32_t index, uint32_t buffer, gl::VertexArrayAttribKind kind, int componentCount,
                                 int vertexFormat, int stride, const void* pointer);
    void DisableVertexArrayAttrib(uint32_t index);
    void SetPatchVertices(int count);
    void BindStencilState(const GfxStencilState* state, int ref);
    void SetPolygonMode(bool wireframe);
    void SetCullMode(CullMode mode);
    void Enable(gl::EnabledCap cap);
    void Disable(gl::EnabledCap cap);
    bool IsEnabled(gl::EnabledCap cap) const { return (enabledCaps >> cap) & 1; }

    // ---- Debug names ----
    void DebugLabel(gl::ObjectType type, uint32_t name, int length, const char* label) const;
    void GetDebugLabel(gl::ObjectType type, uint32_t name, int bufferSize, int* length, char* label) const;

    // ---- State (read by the device and the tests) ----
    TranslateGLES* ownedTranslate;
    DebugGLES* ownedDebug;
    const TranslateGLES& translate;
    const DebugGLES& debug;
    uint32_t currentProgram = 0;
    bool currentProgramHasPatches = false;
    uint32_t framebufferBinding[gl::kFramebufferTargetCount] = {};
    uint32_t bufferBinding[gl::kBufferTargetSingleBindingCount] = {};
    uint32_t uniformBufferBinding[kMaxUniformBufferBindings] = {};
    uint32_t transformFeedbackBufferBinding[kMaxTransformFeedbackBufferBindings] = {};
    uint32_t shaderStorageBufferBinding[kMaxShaderStorageBufferBindings] = {};
    uint32_t atomicCounterBufferBinding[kMaxAtomicCounterBufferBindings] = {};
    uint32_t vertexArrayBinding = 0;
    VertexArray vertexAttribute[kMaxVertexAttributes];
    uint32_t defaultVertexArray = 0;
    uint32_t enabledAttributeMask = 0;
    CullMode cullMode = kCullOff;
    int32_t patchVertices = 0;
    const GfxStencilState* stencilState = nullptr;
    int32_t stencilRef = 0;
    uint64_t enabledCaps = 0;
    bool wireframe = false;
    uint32_t activeTextureUnit = 0;
    uint32_t textureBinding[kMaxTextureUnits] = {};
    TextureDimension textureTarget[kMaxTextureUnits];
    uint32_t samplerBinding[kMaxTextureUnits] = {};
    void* context = nullptr;
    std::thread::id threadId;
    bool cacheValid = false;

private:
    class ScopedTextureBinding;
    void BindBufferSlot(gl::BufferTarget target, uint32_t buffer);
    void ResetBufferSlot(gl::BufferTarget target, uint32_t buffer);
    uint32_t PrimitiveOf(GfxPrimitiveType topology) const;
    void UploadTextureLevel(bool sub, uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format,
                            int mipLevel, int x, int y, int width, int height, int depth, size_t size,
                            const void* data);
};

// The ApiGLES in use (set by Init).
extern ApiGLES* gGL;

namespace gl
{
// The GL context current on the calling thread, as the shell knows it (null: none).
void* GetCurrentContext();
} // namespace gl
