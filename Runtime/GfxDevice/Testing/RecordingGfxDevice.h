#pragma once
// Test fake: a graphics device that writes every action it is asked for into a journal
// (queries are not written), with a settable present mode and device state, and a
// screenshot of a fixed pattern. Buffers live in CPU memory; every opened write range is a
// heap block of its own, copied into the buffer and freed when the write closes, so a write
// after the close or past the range is caught by the address sanitizer.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class RecordingGfxBuffer : public GfxBuffer
{
public:
    explicit RecordingGfxBuffer(GfxBufferTarget target, int number = 0) : GfxBuffer(target), number(number) {}
    std::vector<uint8_t> bytes;
    // 1, 2, ... in the order the device made its buffers.
    int number;
};

// One UpdateBuffer call as the device saw it, with a copy of the bytes given.
struct RecordedBufferUpdate
{
    int buffer = 0; // RecordingGfxBuffer::number
    GfxBufferTarget target = kGfxBufferTargetVertex;
    GfxBufferMode mode = kGfxBufferModeImmutable;
    GfxBufferLabel label = kGfxBufferLabelDefault;
    size_t size = 0;
    uint32_t flags = 0;
    bool hasData = false;
    std::vector<uint8_t> bytes;
};

// One DrawBuffers call as the device saw it.
struct RecordedDraw
{
    const GfxBuffer* indexBuffer = nullptr;
    const GfxBuffer* vertexBuffer = nullptr;
    uint32_t stride = 0;
    DrawBuffersRange range;
    const VertexDeclaration* declaration = nullptr;
    Matrix4x4f projection;
    // The properties set last before the draw: their count and the "_UseClipRect" value.
    int propertyCount = 0;
    // Which DrawBuffers call drew the range (counted from 1), with how many streams, and the
    // world matrix then.
    int call = 0;
    int streamCount = 0;
    Matrix4x4f world;
};

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // Writes into journal when given, else into its own.
    explicit RecordingGfxDevice(std::vector<std::string>* journal = nullptr);
    ~RecordingGfxDevice() override;

    const std::vector<std::string>& Calls() const { return *m_Journal; }
    void ClearCalls() { m_Journal->clear(); }
    // The journal and every record of past traffic (uploads, sampler changes, draws, buffer
    // updates, freed and deleted IDs, readbacks), and what is kept of textures since deleted: a
    // long-lived device (a fuzz process) then holds only what its live objects need.
    void ClearRecords();

    // Off: the journal is not written (the records outside it still are). A fuzz process that
    // never reads it turns it off, since its upload lines checksum every byte uploaded.
    bool journalling = true;

    // ---- What the device answers ----
    PresentMode presentMode = kPresentAfterDraw;
    // A lost device answers IsValidState with false until a successful HandleInvalidState.
    bool lost = false;
    bool handleInvalidStateSucceeds = true;
    bool captureSucceeds = true;
    // The device answers as the null renderer unless told otherwise.
    void SetRendererForTests(GfxDeviceRenderer renderer) { m_Renderer = renderer; }

    // The pixel the screenshot pattern holds at (x, y) of the back buffer.
    static void PatternPixel(int x, int y, uint8_t out[4]);

    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    // Kept, not journaled: every world matrix with its transform type sets it.
    void SetBackfaceMode(bool backface) override { m_BackfaceMode = backface; }
    bool GetBackfaceMode() const { return m_BackfaceMode; }
    PresentMode GetPresentMode() override { return presentMode; }
    void BeginFrame() override;
    void EndFrame() override;
    using GfxDevice::PresentFrame;
    void PresentFrame() override;
    void EndGeometryJobFrame() override;
    void SwapDynamicVBOBuffers(uint32_t frame) override;
    void SetStereoTarget(int eye) override;
    void SetDisplayTarget(uint32_t display) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetViewport(const RectInt& rect) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GfxBuffer* CreateVertexBuffer() override;
    GfxBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                      uint32_t flags) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration,
                     const ChannelAssigns& channels) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void ScheduleGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                      uint32_t count) override;
    void PutGeometryJobFence(GeometryJobFence fence) override;
    // Journalled as a put fence: the device in front of this one kept the fence itself.
    void PutGeometryJobSlot(uint32_t slot) override;
    // Journalled as "SetActiveContext <none|set>".
    void SetActiveContext(void* context) override;
    // Journalled as "SetWireframe <0|1>".
    void SetWireframe(bool wireframe) override;
    // Journalled as "DrawNullGeometryIndirect <topology> <buffer> <offset>".
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                  uint32_t bufferOffset) override;
    // Journalled as "DrawNullGeometry <topology> <vertices> <instances>".
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    // Journalled as "ReleaseSharedMeshData", then the reference is dropped.
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    // Journalled as "ReleaseAsyncCommandHeader", then the reference is dropped.
    void ReleaseAsyncCommandHeader(const ThreadSharedObject* object) override;

    // Buffer traffic outside the journal: every update, the last name set per buffer number,
    // and the numbers of deleted buffers in order.
    std::vector<RecordedBufferUpdate> bufferUpdates;
    std::map<int, std::string> bufferNames;
    std::vector<int> deletedBuffers;
    int sharedMeshDataReleases = 0;
    static int BufferNumber(const GfxBuffer* buffer)
    {
        return buffer ? static_cast<const RecordingGfxBuffer*>(buffer)->number : 0;
    }

    const std::vector<RecordedDraw>& Draws() const { return m_Draws; }
    void ClearDraws() { m_Draws.clear(); }

    // The bytes of one-byte-per-pixel textures as the sub-image uploads left them; a texture
    // grows to hold the rectangles written into it.
    struct RecordedTexture
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bytes;
        int uploads = 0;
        uint8_t At(int x, int y) const { return bytes[static_cast<size_t>(y) * width + x]; }
    };
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, TextureFormat format, int colorSpace) override;
    // Journalled as "UploadTexture2D <width>x<height> format <format>"; an Alpha8 level 0
    // replaces the recorded bytes.
    bool UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                         TextureColorSpace colorSpace) override;
    const RecordedTexture* FindTexture(TextureID texture) const;
    // Journalled as "UploadTextureCube <size> format <format> faces <faceDataSize>"; the upload
    // is kept in textureUploads (width = height = size, the bytes of all six faces).
    bool UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    // Journalled as "UploadTexture3D <w>x<h>x<d> format <format> mips <count> flags <flags>";
    // the upload is kept in volumeUploads.
    bool UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    struct RecordedVolumeUpload
    {
        TextureID texture;
        int width = 0, height = 0, depth = 0, mipCount = 0;
        TextureFormat format = TextureFormat{};
        uint32_t flags = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<RecordedVolumeUpload> volumeUploads;
    // Sparse textures: creation answers sparseTileSize; journalled as "CreateSparseTexture
    // <w>x<h> format <format> mips <count> colorspace <space>" and "UploadSparseTextureTile
    // <x> <y> mip <mip> size <size> pitch <pitch>" (with " null" for no data).
    SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                       TextureColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int rowPitch) override;
    struct RecordedTileUpload
    {
        TextureID texture;
        int tileX = 0, tileY = 0, mip = 0;
        bool hasData = false;
        int dataSize = 0, rowPitch = 0;
        std::vector<uint8_t> bytes;
    };
    SparseTileSize sparseTileSize{256, 256};
    std::vector<RecordedTileUpload> tileUploads;

    // Every 2D upload and sampler change, in order, outside the journal.
    struct RecordedUpload
    {
        TextureID texture;
        uint32_t flags = 0;
        int width = 0;
        int height = 0;
        int mipCount = 0;
        TextureFormat format = TextureFormat{};
        TextureColorSpace colorSpace = kTexColorSpaceLinear;
        std::vector<uint8_t> bytes; // the whole chain as given
    };
    struct RecordedSampler
    {
        TextureID texture;
        TextureDimension dimension = kTexDim2D;
        TextureFilterMode filter = kTexFilterBilinear;
        TextureWrapMode wrap = kTexWrapRepeat;
        int anisotropy = 0;
        float mipBias = 0.0f;
        bool hasMipMap = false;
        TextureColorSpace colorSpace = kTexColorSpaceLinear;
        ShadowSamplingMode shadow = kShadowSamplingNone;
    };
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisotropy, float mipBias, bool hasMipMap, TextureColorSpace colorSpace,
                          ShadowSamplingMode shadow) override;
    // Journalled with the ID, as are sampler changes and read-backs.
    void FreeTextureID(TextureID texture) override;
    void DeleteTexture(TextureID texture) override;
    // Read-backs, each filling its destination rectangle with readbackColor (as RGBA32, converted
    // to the image's format); refused (false, nothing written) when refuseReadback is set.
    struct RecordedReadback
    {
        int x = 0, y = 0, width = 0, height = 0, destX = 0, destY = 0;
        TextureFormat format = TextureFormat{};
    };
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
    std::vector<RecordedReadback> readbacks;
    uint32_t readbackColor = 0xFF0000FFu; // bytes R, G, B, A in memory
    bool refuseReadback = false;
    std::vector<RecordedUpload> textureUploads;
    std::vector<RecordedSampler> samplerChanges;
    std::vector<TextureID> freedTextureIDs;
    std::vector<TextureID> deletedTextures;
    // Native textures as registered (outside the journal and the process-wide ID map); an ID
    // answers GetNativeTexturePointer with its last registration until it is unregistered.
    struct RecordedNativeTexture
    {
        TextureID texture;
        uintptr_t native = 0;
        TextureDimension dimension = kTexDim2D;
    };
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override
    {
        nativeTextures.push_back({texture, static_cast<uintptr_t>(nativeTexture), dimension});
        nativeTextureHandles[texture.m_ID] = nativeTexture;
    }
    void UnregisterNativeTexture(TextureID texture) override
    {
        unregisteredNativeTextures.push_back(texture);
        nativeTextureHandles.erase(texture.m_ID);
    }
    intptr_t GetNativeTexturePointer(TextureID texture) override
    {
        auto it = nativeTextureHandles.find(texture.m_ID);
        return it != nativeTextureHandles.end() ? it->second : 0;
    }
    std::vector<RecordedNativeTexture> nativeTextures;
    std::vector<TextureID> unregisteredNativeTextures;
    std::map<uint32_t, intptr_t> nativeTextureHandles;
    // Refuses every BeginBufferWrite (a device that cannot map its buffers).
    bool refuseBufferWrites = false;

    // ---- Render state and programs ----
    // Creation is journalled ("CreateBlendState", ...), setting with the description's bytes
    // in hex ("SetBlendState 0f000000...").
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetStencilRefWhenStencilWasSkipped(int stencilRef) override;
    void AddSetPassStat() override;

    // One SetShadersThreadable call: per stage the program, the layout and a copy of the
    // packed values (empty for a stage without a program).
    struct RecordedShaders
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        std::vector<uint8_t> values[kShaderTypeCount];
    };
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    const std::vector<RecordedShaders>& Shaders() const { return m_Shaders; }
    // Programs of every type the renderer can run are made (without compiling anything), so
    // shaders build their passes on this device; their channels are those the shader text binds.
    GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                 CreateGpuProgramOutput& output) override;
    // The bytes of one stage's packed values, measured by walking them with the layout.
    static size_t PackedValuesSize(const GpuProgramParameters& params, const uint8_t* values);

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;

    // ---- Clears, scissor, names and thread ownership ----
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetConstantBufferInfo(int nameId, int size) override;
    void AddBatchingStats(int primitives, int vertices, int calls) override;
    void AddStaticBatchStats(int primitives, int vertices, int calls) override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    // Counted, not journalled: a threaded client moves the device between threads.
    void AcquireThreadOwnership() override { ++ownershipAcquires; }
    void ReleaseThreadOwnership() override { ++ownershipReleases; }
    int ownershipAcquires = 0;
    int ownershipReleases = 0;
    // The thread OnDeviceCreated ran on last (true: the device's own thread).
    void OnDeviceCreated(bool callingFromRenderThread) override;

    // ---- GPU skinning ----
    // Pose buffers are journalled as "p<n>" in the order made; an update with its bone count
    // and matrix bytes, a skinning pass with its buffers' kinds and counts.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                   bool last) override;

    // ---- Render surfaces and targets ----
    // Every target setup, as bound (the viewport and flip that follow are journalled).
    std::vector<GfxRenderTargetSetup> targetSetups;
    // Journalled as "SetRenderTargets <count> c0 <surface id> ... d <id> mip <m> face <f>
    // flags <x> load <...> dload <n>"; surfaces by the order they were made (back buffers b, d).
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    // Surface creation is journalled with its texture id, size, samples, format and flags;
    // failSurfaceCreation makes the platform step fail (the surface comes back dummy), as does
    // a colour format outside the known ones.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface) override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    RenderTextureFormat GetDefaultRTFormat() const override { return defaultRTFormat; }
    RenderTextureFormat GetDefaultHDRRTFormat() const override { return defaultHDRRTFormat; }
    bool failSurfaceCreation = false;
    RenderTextureFormat defaultRTFormat = kRTFormatARGB32;
    RenderTextureFormat defaultHDRRTFormat = kRTFormatARGBHalf;
    // The back buffer's surfaces, made with the device at this size.
    void SetBackBufferSize(int width, int height);
    // The name a surface has in the journal ("s<n>", "b" for back-buffer colour, "bd" depth).
    std::string SurfaceName(const RenderSurfaceBase* surface) const;
    int LiveSurfaceCount() const { return static_cast<int>(m_SurfaceNames.size()); }

private:
    void Record(const std::string& call)
    {
        if (journalling)
            m_Journal->push_back(call);
    }

    struct OpenWrite
    {
        uint8_t* block = nullptr;
        size_t offset = 0;
        size_t size = 0;
    };
    std::map<GfxBuffer*, OpenWrite> m_OpenWrites;
    int m_NextBufferNumber = 1;
    std::vector<RecordedDraw> m_Draws;
    std::vector<RecordedShaders> m_Shaders;
    std::map<uint32_t, RecordedTexture> m_Textures;
    int m_LastPropertyCount = 0;
    int m_DrawBuffersCalls = 0;
    std::vector<std::string> m_OwnJournal;
    std::vector<std::string>* m_Journal;
    bool m_SRGBWrite = true;
    bool m_BackfaceMode = false;
    // State descriptions already created (in hex): a creation is journalled once per description.
    std::set<std::string> m_CreatedStates;
    std::map<const GPUSkinPoseBuffer*, int> m_PoseBufferNames;
    int m_NextPoseBufferName = 1;
    std::string PoseBufferName(const GPUSkinPoseBuffer* poseBuffer) const;
    std::map<const RenderSurfaceBase*, int> m_SurfaceNames;
    int m_NextSurfaceName = 1;
};
