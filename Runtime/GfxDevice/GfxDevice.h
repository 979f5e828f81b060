#pragma once
// GfxDevice: the device-independent base of every graphics device, as far as the frame,
// presentation and the plug-in registry use it. The API devices derive from it; the null
// device stands in where no drawing happens. The process-wide accessors live here too.
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/CallbackArray.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AsyncFence;
class BuiltinShaderParamValues;
class DrawImmediate;
class DynamicVBO;
struct DynamicVBOChunkHandle;
class GeometryJobTasks;
class GpuProgram;
class GpuProgramParameters;
struct CreateGpuProgramOutput;
namespace Prismel
{
class SubProgram;
}
class GPUSkinPoseBuffer;
class GfxComputeDevice;
class ImageReference;
class SharedMeshData;
class ThreadSharedObject;
struct JobFence;
class SharedTextureData;
struct ColorRGBAf;
struct DeviceStateObjects;
class ShaderPropertySheet;
class UniqueIDGenerator;
struct RenderSurfaceBase;
struct VertexChannelsInfo;

// The renderer kinds a device reports (the plug-in registry hands them on).
enum GfxDeviceRenderer : int
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

class GfxDevice
{
public:
    // When the drawn frame reaches the screen.
    enum PresentMode : int
    {
        kPresentBeforeUpdate = 0, // at the start of the next frame
        kPresentAfterDraw = 1,    // right after drawing
    };

    explicit GfxDevice(GfxDeviceRenderer renderer);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // ---- State ----
    // Forgets the cached render state.
    virtual void InvalidateState() {}
    // A native plug-in may change any state behind the device's back.
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    // Flips the projection vertically (rendering into a texture); no change when equal.
    virtual void SetInvertProjectionMatrix(bool enable);
    // The projection as the device's clip space takes it: unchanged in OpenGL's clip space;
    // otherwise the second row negated when invertY, and depth mapped from -1..1 to 0..1.
    virtual Matrix4x4f CalculateDeviceProjectionMatrix(const Matrix4x4f& m, bool usesOpenGLClipSpace,
                                                       bool invertY) const;
    // A rectangle flipped vertically for a target `height` high, clamped to the target's top
    // and bottom; x and width stay.
    static RectInt FlipRectForViewport(const RectInt& rect, int height);
    // One GPU everywhere here.
    virtual int GetMultiGPUCount() const { return 1; }
    virtual int GetCurrentGPU() const { return 0; }
    // Takes the other device's built-in shader values (a context sharing this one's state).
    virtual void CopyContextDataFrom(const GfxDevice& other);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // The API's feature level (an OpenGL device's GfxDeviceLevelGL); 0 where there is none.
    virtual int GetDeviceLevel() const { return 0; }
    // The API's own device object (for native plug-ins); null where there is none.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;

    // ---- State objects ----
    // One object per distinct description, owned by the device; the same description gives
    // the same pointer.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state);
    virtual void SetBlendState(const DeviceBlendState* state) {}
    virtual void SetDepthState(const DeviceDepthState* state) {}
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) {}
    virtual void SetRasterState(const DeviceRasterState* state) {}
    // A pass that leaves the stencil state alone still hands over its reference value.
    virtual void SetStencilRefWhenStencilWasSkipped(int stencilRef) { m_StencilRefWhenStencilWasSkipped = stencilRef; }
    int GetStencilRefWhenStencilWasSkipped() const { return m_StencilRefWhenStencilWasSkipped; }
    // "orvane_LODFade" = (fade, fade quantised to sixteenths and at most 15/16, 0, 0).
    virtual void SetLODFade(float fade);

    // ---- GPU programs ----
    // The device program of one compiled sub-program; null when this device cannot run the
    // type (see CreateGpuProgram in GpuProgram.h).
    virtual GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                         CreateGpuProgramOutput& output);
    // Binds the programs of a pass and uploads their values from the two sheets. A device that
    // takes prepared parameter buffers (IsThreadable) refuses it.
    virtual void SetShadersMainThread(Prismel::SubProgram* const programs[kShaderTypeCount],
                                      const ShaderPropertySheet* localProperties,
                                      const ShaderPropertySheet* globalProperties)
    {
    }
    virtual bool IsShaderActive(ShaderType stage) const { return false; }
    // Deletes the sub-program (which destroys its GPU program through this device).
    virtual void DestroySubProgram(Prismel::SubProgram* subProgram);
    virtual void DestroyGpuProgram(GpuProgram* program);
    // The device takes packed parameter buffers through SetShadersThreadable.
    bool IsThreadable() const { return m_IsThreadable; }

    // ---- Frame ----
    virtual PresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // A present that draws with the channels a presenting pass binds; without, the plain one.
    virtual void PresentFrame(const ChannelAssigns* channels) { PresentFrame(); }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // Closes every geometry-job slot of the frame and frees every fence id.
    virtual void EndGeometryJobFrame();
    // The frame `frame` ended: its dynamic-VBO chunks may be overwritten.
    virtual void SwapDynamicVBOBuffers(uint32_t frame);
    virtual void SetStereoTarget(int eye) {}
    virtual void SetDisplayTarget(uint32_t display) {}
    // False while the device is lost; HandleInvalidState tries to recover it.
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    // Waits until the device has finished all submitted work.
    virtual void FinishRendering() = 0;
    // Clears the active render target's buffers named by the flags (GfxClearFlags).
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) {}
    // Reads a rectangle of the back buffer as 4-byte RGBA pixels; false when it cannot.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) = 0;

    // ---- Statistics ----
    // Counters every device shares; the API devices keep their own draw counters beside them.
    struct Stats
    {
        int setPassCalls = 0;
        int dynamicBatches = 0;
        int dynamicBatchedDrawCalls = 0;
        int dynamicBatchedPrimitives = 0;
        int dynamicBatchedVertices = 0;
        int staticBatches = 0;
        int staticBatchedDrawCalls = 0;
        int staticBatchedPrimitives = 0;
        int staticBatchedVertices = 0;
        // Draws counted outside DrawBuffers (procedural draws).
        int drawSubmissions = 0;
        int drawCalls = 0;
        int primitives = 0;
        int vertices = 0;
        uint64_t clearTicks = 0;           // host clock ticks spent in camera clears
        uint64_t dynamicBatchingTicks = 0; // host clock ticks from each batch's start to its draw
        int gpuSkinnedVertices = 0;        // vertices skinned on the GPU
        int shadowCasters = 0;             // caster parts drawn into shadow maps
        // The screen as the API device last reported it (SetScreenParams).
        int screenWidth = 64;
        int screenHeight = 64;
        int frontBufferBytesPerPixel = 4;
        int backBufferBytesPerPixel = 4;
        int depthBytesPerPixel = 4;
        int antiAliasingSamples = 0;
        int64_t screenBytes = 49152;
    };
    // Width and height always; each of the other four only when not negative. The screen's
    // bytes follow: width × height × (front + max(samples, 1) × (back + depth)).
    void SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples);
    const Stats& GetStats() const { return m_Stats; }
    void AddClearTime(uint64_t ticks) { m_Stats.clearTicks += ticks; }
    void AddGPUSkinningStats(int vertices) { m_Stats.gpuSkinnedVertices += vertices; }
    void AddShadowCasterStats(int casters) { m_Stats.shadowCasters += casters; }
    virtual void AddSetPassStat() { ++m_Stats.setPassCalls; }
    virtual void AddBatchingStats(int primitives, int vertices, int calls);
    virtual void AddStaticBatchStats(int primitives, int vertices, int calls);
    void AddDrawStats(int submissions, int draws, int primitives, int vertices)
    {
        m_Stats.drawSubmissions += submissions;
        m_Stats.drawCalls += draws;
        m_Stats.primitives += primitives;
        m_Stats.vertices += vertices;
    }
    virtual void SaveDrawStats() { m_SavedStats = m_Stats; }
    virtual void RestoreDrawStats() { m_Stats = m_SavedStats; }
    virtual void ResetFrameStats() {}
    virtual void BeginFrameStats() {}
    virtual void EndFrameStats() {}

    // ---- Native plug-ins ----
    // Script-issued render event: reaches every plug-in's render-event entry.
    virtual void InsertCustomMarker(int eventId);

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // ---- Matrices and viewport ----
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) { m_WorldMatrix = matrix; }
    virtual void SetViewMatrix(const Matrix4x4f& matrix) { m_ViewMatrix = matrix; }
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) { m_ProjectionMatrix = matrix; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    // View times world, as the draws use it.
    virtual const Matrix4x4f& GetWorldViewMatrix();
    // The projection as the device's clip space takes it (see CalculateDeviceProjectionMatrix).
    virtual Matrix4x4f GetDeviceProjectionMatrix() const;
    virtual void SetViewport(const RectInt& rect) { m_Viewport = rect; }
    const RectInt& GetViewport() const { return m_Viewport; }

    // ---- Shader properties ----
    // The sheet's values override the material's for the next draws; the device keeps a copy.
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) {}
    // The same for a sheet its owner keeps unchanged meanwhile; a device that reads it later
    // holds a reference on it until then.
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties)
    {
        SetShaderPropertiesCopied(properties);
    }

    // ---- Buffers and draws ----
    virtual GfxBuffer* CreateVertexBuffer();
    virtual GfxBuffer* CreateIndexBuffer();
    // Sets the buffer's mode, label and size; with data the contents are replaced, without
    // data the buffer is only resized (its contents are undefined afterwards).
    virtual void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size,
                              const void* data, uint32_t flags);
    virtual void DeleteBuffer(GfxBuffer* buffer);
    // The device's declaration of the channel layout, one per distinct layout, kept while the
    // device lives; draws take it back. A device without vertex state of its own answers a
    // declaration that only carries the layout.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                             const DrawBuffersRange* drawRanges, int drawRangeCount,
                             VertexDeclaration* vertexDeclaration, const ChannelAssigns& channels)
    {
    }
    // A range of the buffer to write from any thread until EndBufferWrite; null when the
    // device cannot open one.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) { return nullptr; }
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) {}
    // Drops the reference on a mesh's data that an upload handed over with shared (uncopied)
    // buffer contents, once the device reads them no more.
    virtual void ReleaseSharedMeshData(SharedMeshData* data);

    // ---- Skinning on the GPU ----
    // Null when the device cannot skin on the GPU; the caller deletes it through the device.
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count) {}
    // Skins `vertexCount` vertices of the source stream with the skin buffer's bone indices and
    // weights into `destination`; requests may wait until the one marked `last`.
    virtual void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                           GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool last)
    {
    }

    // ---- Geometry jobs ----
    // Opens each instruction's buffer ranges, fills its job data's write pointers and runs
    // the job on the job system under the instruction's fence.
    virtual void ScheduleGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                              uint32_t count);
    // Waits for the job of the fence and closes its buffer writes; 0 and unknown fences do
    // nothing.
    virtual void PutGeometryJobFence(GeometryJobFence fence);
    // Lays the instructions' vertices out in one dynamic-VBO chunk of the primitive (each at a
    // multiple of its own stride) and runs all jobs together under the first one's fence; the
    // chunk's handle is given back for drawing once the fence is put back.
    virtual void ScheduleDynamicVBOGeometryJobsInternal(GeometryJobFunc* function,
                                                        const GeometryJobInstruction* instructions, uint32_t count,
                                                        GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk);
    GeometryJobTasks& GetGeometryJobTasks() { return *m_GeometryJobs; }
    // Whether geometry jobs may still run after their fence was put back: a device that only
    // records the schedule runs them when its worker replays it. Their data must then hold
    // copies of what the caller owns; here every job has run when its fence is put back.
    virtual bool DefersGeometryJobs() const { return false; }

    // ---- Immediate mode ----
    enum ImmediateShapeType : int
    {
        kShapeCube = 0,
        kShapeDodecahedron = 1,
    };
    // The device's vertex-by-vertex drawer, made on first use (after the capabilities are
    // known).
    DrawImmediate& GetImmediate();
    // A cube (24 quad corners of half size `size`) or a dodecahedron around (x, y, z).
    virtual void ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels);
    virtual void ImmediateEnd();

    // ---- Dynamic batching ----
    // Opens one dynamic-VBO chunk for a batch of small meshes transformed on the CPU; the batch
    // stays inactive (nothing drawn, no statistics) when no chunk is given.
    virtual void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t availableChannels, uint32_t stride,
                                      VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                      GfxPrimitiveType primitive);
    // Appends one mesh's sub-range: indices rebased onto the vertices written so far, vertices
    // transformed by the matrix.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const struct VertexBufferData& vertexData,
                                  uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                  uint32_t indexCount, uint32_t transformFlags);
    // Draws the batch with an identity world matrix of the transform type.
    virtual void EndDynamicBatching(int transformType);
    bool IsDynamicBatchActive() const { return m_BatchActive; }
    // The most indices one static-batch draw takes.
    static constexpr uint32_t GetMaxStaticBatchIndices() { return 49152; }

    // ---- Draws without vertex data, plug-in callbacks, wireframe ----
    // Draws vertexCount vertices (instanceCount times) from no buffers: the program makes them.
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                          uint32_t bufferOffset)
    {
    }
    // Runs a plug-in's callback with the event id between the plug-in render brackets.
    virtual void InsertCustomMarkerCallback(void (*callback)(int), int eventId);
    virtual void SetWireframe(bool wireframe) { m_Wireframe = wireframe; }
    virtual bool GetWireframe() const { return m_Wireframe; }
    // The world matrix with the kind of transform it holds (scale, mirroring), for the draws.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
    {
        m_WorldMatrixType = transformType;
        SetWorldMatrix(matrix);
    }
    int GetWorldMatrixType() const { return m_WorldMatrixType; }

    // ---- Textures ----
    // A fresh texture ID (never 0), safe from any thread; FreeTextureID hands one back.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture) {}
    // The process-wide counter behind CreateTextureID, for objects made before any device.
    static TextureID NextTextureID();
    // Deletes the device texture of the ID (the ID itself stays allocated).
    virtual void DeleteTexture(TextureID texture) {}
    // Creates the texture's storage and fills every level (mipCount levels packed one after
    // the other, largest first); false when the device keeps no textures or the data is short.
    virtual bool UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                                 int width, int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                 TextureColorSpace colorSpace)
    {
        return false;
    }
    // The cube counterpart: six faces of faceDataSize bytes each (every face's mip chain), of
    // size x size texels at level 0; false when the device keeps no textures or the data is short.
    virtual bool UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   TextureFormat format, int mipCount, uint32_t uploadFlags,
                                   TextureColorSpace colorSpace)
    {
        return false;
    }
    // The volume counterpart: mipCount levels packed one after the other, largest first, each
    // level's slices one after another; false when the device keeps no volume textures or the
    // data is short.
    virtual bool UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                                 TextureFormat format, int mipCount, uint32_t uploadFlags)
    {
        return false;
    }
    // A texture whose storage is committed tile by tile; the answer is the device's tile size
    // (1 x 1 where it makes no sparse textures).
    struct SparseTileSize
    {
        int width = 1;
        int height = 1;
    };
    virtual SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format,
                                               int mipCount, TextureColorSpace colorSpace)
    {
        return {};
    }
    // Commits and fills one tile of a level (rows rowPitch bytes apart), or with null data
    // leaves it empty.
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                         int dataSize, int rowPitch)
    {
    }
    // Hands a texture's sampling settings to the device texture.
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                  TextureWrapMode wrap, int anisotropy, float mipBias, bool hasMipMap,
                                  TextureColorSpace colorSpace, ShadowSamplingMode shadow)
    {
    }
    // Replaces a rectangle of a texture's mip level with tightly packed rows of the format.
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                        int y, int width, int height, TextureFormat format, int colorSpace)
    {
    }
    // Drops one reference of pixels handed over with an upload, once the device reads them no
    // more (a device on another thread drops it later).
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    // Copies the rectangle (x, y, width, height) of the current render target into the image at
    // (destX, destY), converting to its format; false when the device cannot read back into it.
    virtual bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
    {
        return false;
    }
    // Makes the texture ID name a texture the API made itself (a GL name, a camera frame's); it
    // stays its maker's: the device never deletes it, and UnregisterNativeTexture forgets it.
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    // The API's own handle of the texture (a GL name); 0 when there is none.
    virtual intptr_t GetNativeTexturePointer(TextureID texture) { return 0; }

    // ---- Programs, bindings and default vertex data ----
    // A program's constant buffer (property name id, size in bytes), told when it is reflected.
    virtual void SetConstantBufferInfo(int nameId, int size) {}
    // Binds the textures of one program stage.
    virtual void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) {}
    // Binds a compute buffer (and its counter) to a program's storage-buffer binding.
    virtual void SetComputeBuffer(ComputeBufferID buffer, int binding, int counterBinding, int counterOffset) {}
    // A fresh id, unique in the process.
    virtual ComputeBufferID CreateComputeBufferID();
    // Vertex data for channels a mesh lacks, 8 bytes per vertex for at least `vertexCount`
    // vertices: kind 1 (normals, tangents) holds 0x00FF0000 and 0x000000FF, kind 0 holds
    // 0xFFFFFFFF and 0. The device owns the buffer; null for another kind.
    GfxBuffer* GetDefaultVertexBuffer(int kind, uint32_t vertexCount);

    // The device's compute operations; null where it has no compute shaders.
    virtual GfxComputeDevice* GetComputeDevice() { return nullptr; }

    // ---- Frames, barriers, culling, depth bias, names, random writes, 3D and sparse textures ----
    // Frames the device may queue ahead of the GPU; -1 leaves it to the device.
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    // Makes what the bound targets were drawn with visible to the draws that read them next.
    virtual void RenderTargetBarrier() {}
    // Back faces inverted on the user's request; a cull mode forced on every pass (unknown:
    // none).
    virtual void SetUserBackfaceMode(bool enable) { m_UserBackfaceRequested = enable; }
    // What the user last asked of the back faces (scripts read it back).
    virtual bool GetUserBackfaceMode() const { return m_UserBackfaceRequested; }
    virtual void SetForceCullMode(CullMode cullMode) {}
    // The world matrix mirrors (front faces wind the other way).
    virtual void SetBackfaceMode(bool backface) {}
    // Added to every raster state's slope-scaled bias (factor) and constant bias (units).
    virtual void SetGlobalDepthBias(float factor, float units) {}
    // Frame brackets of a head-mounted display; nothing without one.
    virtual void BeginFrameVR(uint32_t frame) {}
    virtual void EndFrameVR(uint32_t frame) {}
    virtual void EndEyeVR(uint32_t eye) {}
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) {}
    // Random-write targets of the next draws (a texture or a compute buffer per index).
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) {}
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) {}
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTarget() const { return false; }
    // Wakes the thread that runs the device's commands, where there is one.
    virtual void WakeRenderThread() {}

    // ---- Resource reload ----
    // Recreates what the device keeps on the GPU, as after a lost context.
    virtual void ReloadResources() {}
    enum ReloadFlags : unsigned
    {
        kReloadReleaseRenderTextures = 1,
        kReloadShaders = 2, // cannot be done here: reported
        kReloadTextures = 4,
    };
    // The device-independent part of a reload, in the order textures, shaders, render textures.
    static void CommonReloadResources(unsigned flags);
    // Set by the texture modules; none set means there is nothing of that kind to reload.
    static void SetReloadAllTexturesFunction(void (*reload)());
    static void SetReleaseAllRenderTexturesFunction(void (*release)());

    // ---- Dynamic vertex buffer ----
    // The device's buffer for geometry rebuilt every frame, made on first use by
    // CreateDynamicVBO; DeleteDynamicVBO drops it (the next use makes a fresh one).
    DynamicVBO& GetDynamicVBO();
    void DeleteDynamicVBO();
    bool HasDynamicVBO() const { return m_DynamicVBO != nullptr; }

    // Fence IDs of geometry jobs.
    UniqueIDGenerator& GetGeometryJobIDGenerator() { return *m_GeometryJobIDs; }
    GeometryJobFence CreateGeometryJobFence();

    // Run when the device resets its dynamic resources (buffers, declarations).
    static CallbackArray& ResetGfxDeviceDynamicResourcesCallbacks();
    // Run when the device creates (or recreates) its resources, and when it releases them.
    static CallbackArray& InitializeGfxDeviceResourcesCallbacks();
    static CallbackArray& CleanupGfxDeviceResourcesCallbacks();

    // ---- Built-in shader parameters ----
    // The values of the parameters the device keeps itself, read by every draw.
    BuiltinShaderParamValues& GetBuiltinParamValues() { return *m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return *m_BuiltinParamValues; }

    // ---- Scissor, names, CPU fences and thread ownership ----
    virtual void SetScissorRect(const RectInt& rect)
    {
        m_ScissorRect = rect;
        m_ScissorEnabled = true;
    }
    virtual void DisableScissor() { m_ScissorEnabled = false; }
    virtual bool IsScissorEnabled() const { return m_ScissorEnabled; }
    virtual void GetScissorRect(RectInt& rect) const { rect = m_ScissorRect; }
    // Debug names of device objects (shown by GPU debuggers).
    virtual void SetTextureName(TextureID texture, const char* name) {}
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) {}
    // A fence that the main thread can wait on until the device has reached it; 0 where the
    // device runs on the calling thread (nothing to wait for).
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) {}
    // ---- Asynchronous work ----
    // Runs function(data) once the fence has completed. The devices of this host run it at
    // once on the calling thread, after waiting for the fence.
    virtual void ExecuteAsync(void (*function)(void* data), void* data, JobFence& dependsOn);
    // Drops the caller's reference on an object handed to ExecuteAsync (made in temporary job
    // memory); the work keeps its own until it is done.
    virtual void ReleaseAsyncCommandHeader(const ThreadSharedObject* object);
    // The calling thread takes the device (its context) until it releases it again.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // ---- Render surfaces and targets ----
    // Binds the setup's surfaces for the next draws. The base keeps the setup for the getters.
    virtual void SetRenderTargets(const GfxRenderTargetSetup& setup);
    // A surface of a render texture: allocated, described and handed to the platform step;
    // when that fails the surface comes back all the same, marked dummy (no storage).
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, TextureDimension dimension,
                                                        RenderTextureFormat format, uint32_t flags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        TextureDimension dimension, DepthBufferFormat format,
                                                        uint32_t flags);
    // Frees the surface and clears the handle; null and back-buffer surfaces are left alone.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    // Copies a multisampled colour surface into its single-sample partner.
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) {}
    // Copies the active target's depth into the destination depth surface's texture.
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) {}
    // The surface's contents need not survive.
    virtual void DiscardContents(RenderSurfaceBase* surface) {}
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface) {}
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) const;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const;
    virtual int GetActiveRenderTargetCount() const;
    // The setup SetRenderTargets bound last (its mip level and cube face).
    virtual const GfxRenderTargetSetup& GetActiveRenderTargetSetup() const { return m_ActiveTargets; }
    int GetActiveRenderSurfaceWidth() const;
    int GetActiveRenderSurfaceHeight() const;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    // Takes the descriptions of the shell's surfaces; both are marked as back buffer.
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    // The bytes of the surface record AllocRenderSurface makes for this device.
    virtual size_t RenderSurfaceStructMemorySize(bool color) const;
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    // The API's part of creating and destroying a surface's storage.
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format)
    {
        return true;
    }
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) { return true; }
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) {}
    // The description (size, samples, flags, kind), not the API names.
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    // Both sides within the device's largest render texture.
    virtual bool IsRenderTargetConfigValid(int width, int height, RenderTextureFormat color, DepthBufferFormat depth);
    // Flags the devices of this build accept and ignore (on APIs that keep surface memory
    // hints).
    virtual void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask) {}
    // Copies a rectangle of the active colour target into the colour surface's texture.
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                       int height)
    {
    }
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) {}
    virtual RenderTextureFormat GetDefaultRTFormat() const { return kRTFormatARGB32; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; }
    // Bytes the created render textures hold, and grabs of the active target, for statistics.
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    void AddGrabCall() { ++m_GrabCalls; }
    int GetGrabCalls() const { return m_GrabCalls; }

    // ---- Contexts, statistics hand-over, draw brackets and fence slots ----
    // Makes the graphics context current for the device's further work (null: its own).
    virtual void SetActiveContext(void* context) {}
    // Brings the statistics of the thread that draws to the thread that asks; a device that
    // draws where it is called has them already.
    virtual void SynchronizeStats() {}
    // Called right before a draw into the active targets.
    virtual void BeforeDrawCall() {}
    // Called right after it.
    virtual void AfterDrawCall() {}
    // Drops the device's per-frame buffers (a lost context, a reset): the modules that keep
    // geometry in them let go of it first, then the dynamic vertex buffer goes, to be made
    // anew on its next use.
    virtual void ResetDynamicResources();
    // Makes the display of that index show frames, at the given size and refresh rate.
    virtual void ActivateDisplay(uint32_t display, int width, int height, int refreshRate) {}
    // Runs a slice of the asynchronous texture uploads with this device; the synchronous form
    // runs slices until the fence has completed.
    virtual void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB);
    virtual void SyncAsyncResourceUpload(const AsyncFence& fence, int bufferSizeMB);
    // Every vertex and index buffer the device made and has not deleted, by kind; devices call
    // OnCreateBuffer and OnDeleteBuffer as buffers come and go.
    void OnCreateBuffer(GfxBuffer* buffer);
    void OnDeleteBuffer(GfxBuffer* buffer);
    // The newest live buffer of the kind; each buffer's predecessor follows through NextLiveBuffer.
    GfxBuffer* GetFirstLiveBuffer(GfxBufferTarget target) const { return m_LiveBuffers[ListOf(target)]; }
    static GfxBuffer* NextLiveBuffer(const GfxBuffer* buffer) { return buffer->m_NextLive; }
    size_t GetLiveBufferCount(GfxBufferTarget target) const { return m_LiveBufferCounts[ListOf(target)]; }
    // Deletes what the device shares between its draws: the immediate drawer and the default
    // vertex buffers.
    void CleanupSharedBuffers() { ReleaseDefaultVertexBuffers(); }
    // Waits for the jobs of one task slot and closes their writes, without the fence
    // bookkeeping: for a device whose fences are handed out by the device in front of it.
    virtual void PutGeometryJobSlot(uint32_t slot);
    // While set, a client in front of a real device follows what each render surface went
    // through (cleared, drawn, switched away from).
    void SetRenderTargetUsageTracking(bool track) { m_TrackRenderTargetUsage = track; }
    bool IsTrackingRenderTargetUsage() const { return m_TrackRenderTargetUsage; }

protected:
    // Over the device's ordinary buffers, dynamic mode, no minimum sizes.
    virtual std::unique_ptr<DynamicVBO> CreateDynamicVBO();

    // Puts back every fence still held; a derived device calls it from its destructor, while
    // its buffer writes can still be closed.
    void PutAllGeometryJobFences();
    // Deletes the default vertex buffers and the immediate drawer (with its buffers) through
    // DeleteBuffer; a derived device calls it from its destructor, while its own DeleteBuffer
    // still runs.
    void ReleaseDefaultVertexBuffers();

    bool m_InsideFrame = false;
    bool m_InvertProjectionMatrix = false;
    bool m_IsThreadable = false;
    Matrix4x4f m_WorldViewMatrix;
    static int ListOf(GfxBufferTarget target) { return target == kGfxBufferTargetIndex ? 1 : 0; }
    GfxBuffer* m_LiveBuffers[2] = {};
    size_t m_LiveBufferCounts[2] = {};
    int m_StencilRefWhenStencilWasSkipped = 0;
    Stats m_Stats;
    Stats m_SavedStats;
    GfxDeviceRenderer m_Renderer;
    std::unique_ptr<BuiltinShaderParamValues> m_BuiltinParamValues;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    RectInt m_Viewport;
    std::unique_ptr<UniqueIDGenerator> m_GeometryJobIDs;
    std::unique_ptr<GeometryJobTasks> m_GeometryJobs;
    std::unique_ptr<DeviceStateObjects> m_StateObjects;
    // Deleted by the derived device's destructor, while its DeleteBuffer still runs.
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
    // Packed values of the last SetShaderPropertiesCopied, kept for reuse across draws.
    std::vector<unsigned char> m_OverrideValues;
    GfxBuffer* m_DefaultVertexBuffers[2] = {};
    uint32_t m_DefaultVertexCounts[2] = {};
    RectInt m_ScissorRect;
    bool m_ScissorEnabled = false;
    // What SetRenderTargets bound last (devices that keep it themselves answer the getters).
    GfxRenderTargetSetup m_ActiveTargets;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    int64_t m_RenderTextureBytes = 0;
    int m_GrabCalls = 0;
    std::unique_ptr<DrawImmediate> m_Imm;
    bool m_Wireframe = false;
    int m_WorldMatrixType = 0;
    // The dynamic batch being built.
    struct DynamicBatchState;
    std::unique_ptr<DynamicBatchState> m_Batch;
    bool m_BatchActive = false;
    bool m_TrackRenderTargetUsage = false;
    int m_MaxBufferedFrames = -1;
    bool m_UserBackfaceRequested = false;
};

// The base of the devices that take a pass's programs with their values packed beforehand
// (GraphicsHelper::PrepareShaderParameterBuffer), so the upload can run on the device's own
// thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(GfxDeviceRenderer renderer) : GfxDevice(renderer) { m_IsThreadable = true; }

    virtual void OnDeviceCreated(bool callingFromRenderThread) {}
    // Logs an error: values for this device are packed by the caller.
    void SetShadersMainThread(Prismel::SubProgram* const programs[kShaderTypeCount],
                              const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;
    // Per stage: the program, its layout and its packed values (null for unused stages).
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      const GpuProgramParameters* const params[kShaderTypeCount],
                                      const uint8_t* const paramsBuffer[kShaderTypeCount]) = 0;
};

// ---- The process-wide device ----
bool IsGfxDevice();
// The current device; it must exist.
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
// Changes whenever a device is destroyed: objects made by a device (buffers, declarations)
// compare it with the value at their making, since a new device may take the old one's address.
uint32_t GetGfxDeviceGeneration();
// The device does not take ownership; null removes it.
void SetGfxDevice(GfxDevice* device);
// The real API device when a recording client stands in front of it, else the current one.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// The calling thread is the one that may use the real device directly.
void SetRealGfxDeviceThreadOwnership();
bool IsRealGfxDeviceThreadOwner();
