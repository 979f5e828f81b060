#pragma once
// A device between the engine's rendering code and a real device. Threaded, it writes every
// operation into a command queue that its worker runs on the real device on another thread,
// and answers queries from shadows and client-side objects so the caller rarely waits. Not
// threaded, it forwards every operation at once with its client objects replaced by the real
// ones.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"

#include <cstring>
#include <map>
#include <memory>

class GfxDeviceWorker;
class ThreadedComputeDevice;
class GfxDisplayList;
class ThreadedDisplayList;
struct DisplayListContext;
class ThreadedBuffer;
class ThreadedStreamBuffer;
class ThreadedVertexDeclarationCache;
struct ClientDeviceBlendState;
struct ClientDeviceDepthState;
struct ClientDeviceStencilState;
struct ClientDeviceRasterState;

template<typename T>
struct memcmp_less
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

class GfxDeviceClient : public GfxDevice
{
public:
    GfxDeviceClient(bool threaded, uint32_t flags);
    ~GfxDeviceClient() override;

    // With null: no real device (renderer kind null). Otherwise takes its kind and pre-builds
    // the common state objects on it.
    void SetRealGfxDevice(GfxThreadableDevice* device);
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    // Publishes what was written and wakes the worker.
    void SubmitCommands();
    // Wakes the worker when it sleeps.
    void WakeRenderThread() override;

    static ThreadedStreamBuffer* m_MainThreadCommandQueue;

    // ---- State ----
    void InvalidateState() override;
    void BeforePluginRender() override {}
    void AfterPluginRender() override {}
    void SetInvertProjectionMatrix(bool enable) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetStencilRefWhenStencilWasSkipped(int stencilRef) override;
    void SetLODFade(float fade) override;

    // ---- GPU programs ----
    GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                 CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(Prismel::SubProgram* const programs[kShaderTypeCount],
                              const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(Prismel::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int nameId, int size) override;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;

    // ---- Frame ----
    PresentMode GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    // The channels travel with the present.
    void PresentFrame(const ChannelAssigns* channels) override;
    void EndGeometryJobFrame() override;
    void SwapDynamicVBOBuffers(uint32_t frame) override;
    void SetStereoTarget(int eye) override;
    void SetDisplayTarget(uint32_t display) override;
    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB) override;
    void SyncAsyncResourceUpload(const AsyncFence& fence, int bufferSizeMB) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;

    // ---- Statistics ----
    void AddSetPassStat() override;
    void AddBatchingStats(int primitives, int vertices, int calls) override;
    void AddStaticBatchStats(int primitives, int vertices, int calls) override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void InsertCustomMarker(int eventId) override;

    // ---- Matrices, viewport, scissor ----
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    void GetScissorRect(RectInt& rect) const override { rect = m_Scissor; }

    // ---- Properties, buffers and draws ----
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    // Threaded, the sheet gets a reference that the worker drops once the device has it.
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GfxBuffer* CreateVertexBuffer() override;
    GfxBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                      uint32_t flags) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration,
                     const ChannelAssigns& channels) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;

    // ---- GPU skinning ----
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    // The matrices are copied: the caller may change them once this returns.
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                   bool last) override;

    // ---- Textures and names ----
    // IDs come from the real device (thread-safe); freeing one waits its turn in the queue.
    TextureID CreateTextureID() override;
    void FreeTextureID(TextureID texture) override;
    void DeleteTexture(TextureID texture) override;
    bool UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                         TextureColorSpace colorSpace) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisotropy, float mipBias, bool hasMipMap, TextureColorSpace colorSpace,
                          ShadowSamplingMode shadow) override;
    // Synchronous: the image is written when it returns.
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, TextureFormat format, int colorSpace) override;
    // Registered in queue order; the pointer is asked of the real device while this thread
    // holds it.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    // Released after the commands written before it, which may still read the data.
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    // Released after the buffer updates written before it, which may share the mesh's bytes.
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    // Dropped after the commands written before it, which may still use the object.
    void ReleaseAsyncCommandHeader(const ThreadSharedObject* object) override;

    // ---- Render surfaces and targets ----
    // Surfaces are client objects answered from their descriptions; the worker makes the real
    // ones. A real surface that could not be made shows as flag 0x40 once the worker ran.
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    size_t RenderSurfaceStructMemorySize(bool color) const override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    // The targets are kept as shadows for the getters.
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // Asked of the real device at once.
    bool IsRenderTargetConfigValid(int width, int height, RenderTextureFormat color, DepthBufferFormat depth) override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;

    // ---- Geometry jobs ----
    // Threaded, the worker schedules the jobs on the real device's buffers; the fences stay
    // this device's, and a put reaches the real device by its task slot.
    void ScheduleGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                      uint32_t count) override;
    void PutGeometryJobFence(GeometryJobFence fence) override;
    bool DefersGeometryJobs() const override { return RecordsDraws(); }

    // ---- Immediate mode, dynamic batching, draws without vertex data ----
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t availableChannels, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                              GfxPrimitiveType primitive) override;
    // The vertex data and the indices are read by the worker: they stay the caller's to keep
    // until the batch has been drawn.
    void DynamicBatchMesh(const Matrix4x4f& matrix, const struct VertexBufferData& vertexData, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t transformFlags) override;
    void EndDynamicBatching(int transformType) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                  uint32_t bufferOffset) override;
    void InsertCustomMarkerCallback(void (*callback)(int), int eventId) override;
    void SetWireframe(bool wireframe) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;

    // ---- Contexts, statistics, draw brackets ----
    // Synchronous: the worker has made the context current when it returns.
    void SetActiveContext(void* context) override;
    // Threaded, the worker's statistics arrive one call late: this takes what the previous
    // call had the worker publish, then asks for the next.
    void SynchronizeStats() override;
    void BeforeDrawCall() override;

    // ---- CPU fences and thread ownership ----
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ReloadResources() override {}
    // The real device drops its buffers itself (and runs the modules' callbacks once).
    void ResetDynamicResources() override
    {
        if (m_RealDevice)
            m_RealDevice->ResetDynamicResources();
    }

    // ---- Compute ----
    // The client's compute operations, in front of the real device's (asked once, while this
    // thread holds the device); null when the real device has none.
    GfxComputeDevice* GetComputeDevice() override;
    void SetComputeBuffer(ComputeBufferID buffer, int binding, int counterBinding, int counterOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    // Set since the last clear, where the device can write randomly at all.
    bool HasActiveRandomWriteTarget() const override;

    // ---- Frames, barriers, culling, depth bias, VR frames, names, 3D and sparse textures ----
    void SetMaxBufferedFrames(int frames) override;
    void RenderTargetBarrier() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode cullMode) override;
    void SetBackfaceMode(bool backface) override;
    void SetGlobalDepthBias(float factor, float units) override;
    void BeginFrameVR(uint32_t frame) override;
    void EndFrameVR(uint32_t frame) override;
    void EndEyeVR(uint32_t eye) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // Synchronous: the tile size is the real device's.
    SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                       TextureColorSpace colorSpace) override;
    // The tile's bytes are copied.
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int dataSize, int rowBytes) override;
    // Copied, as the 2D upload.
    bool UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;

    // Embeds a data block after a record (by address when shared).
    void WriteBufferData(const void* data, uint32_t size, bool shared);

    // ---- Display lists ----
    // Starts recording into a list of its own; false (with an error) while a recording is open.
    bool BeginRecording();
    // Ends the recording and runs the list once with the properties. True with the list in
    // *outList (the caller's reference); false and null when the recording cannot be replayed.
    bool EndRecording(GfxDisplayList** outList, const ShaderPropertySheet& properties);
    bool IsRecording() const { return m_RecordingDepth != 0; }
    // The active stages a replayed list leaves behind.
    void UpdateShadersActive(const bool stages[kShaderTypeCount]);
    // Marks the recording (if any) as one that can only run once.
    void MarkNotReplayable();
    // While recording: the list called inside the recording, whose reference the recorded list keeps.
    void KeepCalledList(ThreadedDisplayList* list);

    // ---- Dynamic vertex buffer ----
    // Threaded, the worker writes each chunk into the real device's buffer before it draws it.
    void ScheduleDynamicVBOGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                                uint32_t count, GfxPrimitiveType primitive,
                                                DynamicVBOChunkHandle* chunk) override;

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    friend class ThreadedComputeDevice;
    void AllocCommandQueue();
    void WaitForWorker();
    void Submit() { SubmitCommands(); }
    DisplayListContext& CurrentContext() { return *m_Contexts[m_RecordingDepth]; }
    // Draws, geometry jobs, batches, skinning and dynamic-VBO chunks go through the queue when
    // threaded, and into a recording on any client.
    bool RecordsDraws() const { return m_Threaded || m_RecordingDepth > 0; }
    // Creations go through the queue only when threaded: a recording on a client that is not
    // threaded creates at once, so a replay never creates twice.
    bool CreatesThroughQueue() const { return m_Threaded && m_Serialize; }

    // Pre-built states: blending off with write mask m; depth [write * 9 + compare function];
    // raster per cull mode without bias.
    std::unique_ptr<ClientDeviceBlendState[]> m_FastBlendStates;
    std::unique_ptr<ClientDeviceDepthState[]> m_FastDepthStates;
    std::unique_ptr<ClientDeviceRasterState[]> m_FastRasterStates;
    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    std::unique_ptr<ThreadedStreamBuffer> m_MainQueue;
    ThreadedStreamBuffer* m_CommandQueue = nullptr;
    std::map<GfxBlendState, std::unique_ptr<ClientDeviceBlendState>, memcmp_less<GfxBlendState>> m_BlendStateMap;
    std::map<GfxDepthState, std::unique_ptr<ClientDeviceDepthState>, memcmp_less<GfxDepthState>> m_DepthStateMap;
    std::map<GfxStencilState, std::unique_ptr<ClientDeviceStencilState>, memcmp_less<GfxStencilState>>
        m_StencilStateMap;
    std::map<GfxRasterState, std::unique_ptr<ClientDeviceRasterState>, memcmp_less<GfxRasterState>> m_RasterStateMap;
    std::unique_ptr<ThreadedVertexDeclarationCache> m_VertexDeclarationCache;
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_MatrixDirty = 7;
    RectInt m_Scissor{};
    int32_t m_ScissorState = -1;
    // Index 0: the main queue; index 1: a recording. The current one is [m_RecordingDepth].
    std::unique_ptr<DisplayListContext> m_Contexts[2];
    int32_t m_RecordingDepth = 0;
    bool m_SRGBWrite = false;
    bool m_PresentPending = false;
    int32_t m_PresentCounter = 0;
    int32_t m_ThreadOwnershipCount = 0;
    uint32_t m_CurrentCPUFence = 0;
    std::unique_ptr<ThreadedComputeDevice> m_ComputeDevice;
    bool m_ComputeDeviceAsked = false;
    bool m_RandomWriteTargetActive = false;
};
