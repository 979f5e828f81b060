#pragma once
// The record of each command the client writes and the worker reads, in the stream's own
// layout. Packed structs are the brace groups: their fields lie in order without padding.
// Variable parts (arrays, data blocks, strings) follow the record as the command's code says.
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Graphics/AsyncFence.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <vector>

class GpuProgram;
class ImageReference;
class GpuProgramParameters;
class ShaderPropertySheet;
class SharedMeshData;
class SharedTextureData;
class ThreadSharedObject;
class ThreadedBuffer;
class ThreadedVertexDeclaration;
class ThreadedGPUSkinPoseBuffer;
class GfxDeviceClient;
class ThreadedDisplayList;
struct ClientDeviceBlendState;
struct ClientDeviceDepthState;
struct ClientDeviceStencilState;
struct ClientDeviceRasterState;
struct ClientDeviceRenderSurface;
struct ClientComputeProgram;
struct ClientComputeConstantBuffer;
struct ComputeBufferCounter;
struct ComputeShaderCB;
struct ComputeShaderKernel;
struct ComputeShaderParam;
struct CreateGpuProgramOutput;
namespace Prismel
{
class SubProgram;
}

namespace GfxCmd
{
#pragma pack(push, 1)
struct ClearArgs
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    uint32_t stencil;
};
struct TexturesHeader
{
    int32_t shaderType;
    int32_t count;
};
struct CreateGpuProgramArgs
{
    uint32_t programType;
    const uint8_t* source;
    uint32_t sourceLength;
    CreateGpuProgramOutput* output;
    GpuProgram** result;
};
struct ShadersArgs
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* params[kShaderTypeCount];
};
struct StatsU32
{
    uint32_t a, b, c;
};
struct StatsI32
{
    int32_t a, b, c;
};
struct UploadTextureSubData2DArgs
{
    uint32_t texture;
    int32_t dataSize;
    int32_t mipLevel, x, y, width, height;
    uint32_t format;
    uint32_t colorSpace;
};
struct UploadTexture2DArgs
{
    uint32_t texture;
    uint32_t dimension;
    int32_t dataSize;
    int32_t width, height;
    uint32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    uint32_t colorSpace;
};
struct SetTextureParamsArgs
{
    uint32_t texture;
    uint32_t dimension;
    uint32_t filter;
    uint32_t wrap;
    int32_t anisotropy;
    float mipBias;
    uint32_t hasMipMap;
    uint32_t colorSpace;
    uint32_t shadow;
};
struct ReadbackImageArgs
{
    ImageReference* image;
    int32_t x, y, width, height, destX, destY;
    bool* result;
};
struct PresentArgs
{
    uint8_t signal;
    uint8_t hasChannels;
    uint8_t zero[2];
    int32_t presentCounter;
};
struct CaptureScreenshotArgs
{
    int32_t x, y, width, height;
    uint8_t* pixels;
    bool* result;
};
struct UpdateBufferArgs
{
    ThreadedBuffer* buffer;
    uint32_t mode;
    uint32_t label;
    uint32_t size;
    uint32_t flags;
    uint32_t hasData;
};
struct EndBufferWriteArgs
{
    ThreadedBuffer* buffer;
    uint32_t offset;
    uint32_t size;
};
struct DrawBuffersArgs
{
    ThreadedBuffer* indexBuffer;
    int32_t streamCount;
    int32_t rangeCount;
    ThreadedVertexDeclaration* declaration;
    ChannelAssigns channels;
};
struct ScheduleDynamicVBOJobsArgs
{
    GeometryJobFunc* function;
    uint32_t count;
    uint32_t primitive;
    DynamicVBOChunkHandle chunk;
};
struct DynamicVBOReleaseChunkArgs
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t primitive;
    DynamicVBOChunkHandle chunk;
};
struct DynamicVBODrawChunkArgs
{
    ChannelAssigns channels;
    uint32_t channelMask;
    ThreadedVertexDeclaration* declaration;
    DynamicVBOChunkHandle chunk;
    int32_t paramsCount;
};
struct SurfacePairArgs
{
    ClientDeviceRenderSurface* source;
    ClientDeviceRenderSurface* destination;
};
struct SetSurfaceFlagsArgs
{
    ClientDeviceRenderSurface* surface;
    uint32_t flags;
    uint32_t keepMask;
};
struct GrabIntoRenderTextureArgs
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int32_t x, y, width, height;
};
struct SkinOnGPUArgs
{
    VertexStreamSource source; // with the client buffer
    ThreadedBuffer* skin;
    ThreadedGPUSkinPoseBuffer* poseBuffer;
    ThreadedBuffer* destination;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
    uint8_t last;
    uint8_t zero[3];
};
struct RegisterNativeTextureArgs
{
    uint32_t texture;
    intptr_t nativeTexture;
    uint32_t dimension;
    uint32_t zero;
};
struct UploadTextureCubeArgs
{
    uint32_t texture;
    int32_t dataSize;
    int32_t faceDataSize;
    int32_t size;
    uint32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    uint32_t colorSpace;
};
struct Float3
{
    float x, y, z;
};
struct Float4
{
    float x, y, z, w;
};
struct ImmediateTexCoordArgs
{
    int32_t unit;
    float x, y, z;
};
struct ImmediateBeginArgs
{
    uint32_t primitive;
    uint32_t hasChannels;
};
struct BeginDynamicBatchingArgs
{
    ChannelAssigns channels;
    uint32_t availableChannels;
    uint32_t stride;
    ThreadedVertexDeclaration* declaration;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t primitive;
};
struct DynamicBatchMeshArgs
{
    Matrix4x4f matrix;
    VertexBufferData vertexData;
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices; // in the caller's memory, alive until the batch is drawn
    uint32_t indexCount;
    uint32_t transformFlags;
};
// VertexStreamSource with the client buffer.
struct StreamSource
{
    ThreadedBuffer* buffer;
    uint32_t stride;
};
struct ResolveComputeArgs
{
    ClientComputeProgram* program;
    ComputeShaderKernel* kernel;
    std::vector<ComputeShaderCB>* constantBuffers;
    std::vector<ComputeShaderParam>* uniforms;
    uint8_t resolved;
    uint8_t zero[3];
};
// One constant buffer of an update: the client handle and where its bytes lie in the data.
struct ComputeConstantBufferUpdate
{
    ClientComputeConstantBuffer* buffer;
    uint32_t size;
    uint32_t offset;
    int32_t bindPoint;
};
struct ComputeTextureBinding
{
    uint32_t texture;
    int32_t bindPoint;
};
struct ComputeBufferBinding
{
    uint32_t buffer;
    int32_t bindPoint;
    int32_t counterBindPoint;
    int32_t counterOffset;
};
struct ComputeTargetBinding
{
    uint32_t buffer;
    uint32_t texture;
    uint32_t bindPoint;
    int32_t counterBindPoint;
    int32_t counterOffset;
};
struct UploadTexture3DArgs
{
    uint32_t texture;
    int32_t dataSize;
    int32_t width, height, depth;
    uint32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
struct CreateSparseTextureArgs
{
    uint32_t texture;
    int32_t width, height;
    uint32_t format;
    int32_t mipCount;
    uint32_t colorSpace;
    int32_t* tileSize; // two values, 1 and 1 until the worker answers
};
struct UploadSparseTextureTileArgs
{
    uint32_t texture;
    int32_t tileX, tileY, mipLevel;
    int32_t dataSize;
    int32_t rowBytes;
};
struct ComputeDispatchArgs
{
    ClientComputeProgram* program;
    uint32_t x, y, z;
};
#pragma pack(pop)

using B32 = uint32_t;

using InvalidateState = Record<kGfxCmd_InvalidateState>;
using Clear = Record<kGfxCmd_Clear, ClearArgs>;
using SetInvertProjectionMatrix = Record<kGfxCmd_SetInvertProjectionMatrix, B32>;
using CreateBlendState = Record<kGfxCmd_CreateBlendState, ClientDeviceBlendState*>;
using CreateDepthState = Record<kGfxCmd_CreateDepthState, ClientDeviceDepthState*>;
using CreateStencilState = Record<kGfxCmd_CreateStencilState, ClientDeviceStencilState*>;
using CreateRasterState = Record<kGfxCmd_CreateRasterState, ClientDeviceRasterState*>;
using SetBlendState = Record<kGfxCmd_SetBlendState, const ClientDeviceBlendState*>;
using SetDepthState = Record<kGfxCmd_SetDepthState, const ClientDeviceDepthState*>;
using SetStencilState = Record<kGfxCmd_SetStencilState, const ClientDeviceStencilState*, int32_t>;
using SetRasterState = Record<kGfxCmd_SetRasterState, const ClientDeviceRasterState*>;
using SetSRGBWrite = Record<kGfxCmd_SetSRGBWrite, B32>;
using SetWorldMatrix = Record<kGfxCmd_SetWorldMatrix, Matrix4x4f>;
using SetViewMatrix = Record<kGfxCmd_SetViewMatrix, Matrix4x4f>;
using SetProjectionMatrix = Record<kGfxCmd_SetProjectionMatrix, Matrix4x4f>;
using SetLODFade = Record<kGfxCmd_SetLODFade, float>;
using SetViewport = Record<kGfxCmd_SetViewport, RectInt>;
using SetScissorRect = Record<kGfxCmd_SetScissorRect, RectInt>;
using DisableScissor = Record<kGfxCmd_DisableScissor>;
// Then count × GfxTextureParam as one item.
using SetTextures = Record<kGfxCmd_SetTextures, TexturesHeader>;
// Then the sheet's flat form, size bytes as one item.
using SetShaderPropertiesCopied = Record<kGfxCmd_SetShaderPropertiesCopied, uint32_t>;
// One reference added by the client, dropped by the worker.
using SetShaderPropertiesShared = Record<kGfxCmd_SetShaderPropertiesShared, const ShaderPropertySheet*>;
using CreateGpuProgram = Record<kGfxCmd_CreateGpuProgram, CreateGpuProgramArgs>;
// Then per stage with a program: u32 size and the prepared values as one item.
using SetShadersMainThread = Record<kGfxCmd_SetShadersMainThread, ShadersArgs>;
using DestroySubProgram = Record<kGfxCmd_DestroySubProgram, Prismel::SubProgram*>;
using SetConstantBufferInfo = Record<kGfxCmd_SetConstantBufferInfo, int32_t, int32_t>;
using EndGeometryJobFrame = Record<kGfxCmd_EndGeometryJobFrame>;
// The fence's task slot (its low 24 bits).
using PutGeometryJobFence = Record<kGfxCmd_PutGeometryJobFence, uint32_t>;
// Then count × GeometryJobInstruction (with client buffers) as one item.
using ScheduleGeometryJobs = Record<kGfxCmd_ScheduleGeometryJobs, GeometryJobFunc*, uint32_t>;
using BeginDynamicBatching = Record<kGfxCmd_BeginDynamicBatching, BeginDynamicBatchingArgs>;
using DynamicBatchMesh = Record<kGfxCmd_DynamicBatchMesh, DynamicBatchMeshArgs>;
using EndDynamicBatching = Record<kGfxCmd_EndDynamicBatching, uint32_t>;
using ImmediateVertex = Record<kGfxCmd_ImmediateVertex, Float3>;
using ImmediateNormal = Record<kGfxCmd_ImmediateNormal, Float3>;
using ImmediateColor = Record<kGfxCmd_ImmediateColor, Float4>;
using ImmediateTexCoordAll = Record<kGfxCmd_ImmediateTexCoordAll, Float3>;
using ImmediateTexCoord = Record<kGfxCmd_ImmediateTexCoord, ImmediateTexCoordArgs>;
// Then ChannelAssigns when hasChannels.
using ImmediateBegin = Record<kGfxCmd_ImmediateBegin, ImmediateBeginArgs>;
using ImmediateEnd = Record<kGfxCmd_ImmediateEnd>;
using SetWireframe = Record<kGfxCmd_SetWireframe, B32>;
using DrawNullGeometry = Record<kGfxCmd_DrawNullGeometry, uint32_t, int32_t, int32_t>;
using DrawNullGeometryIndirect = Record<kGfxCmd_DrawNullGeometryIndirect, uint32_t, uint32_t, uint32_t>;
using InsertCustomMarkerCallback = Record<kGfxCmd_InsertCustomMarkerCallback, void (*)(int), int32_t>;
// Then the six faces as a data block (shared when upload flags bit 0).
using UploadTextureCube = Record<kGfxCmd_UploadTextureCube, UploadTextureCubeArgs>;
using SetActiveContext = Record<kGfxCmd_SetActiveContext, void*>;
using SynchronizeStats = Record<kGfxCmd_SynchronizeStats>;
using AddStaticBatchStats = Record<kGfxCmd_AddStaticBatchStats, StatsU32>;
using AddBatchingStats = Record<kGfxCmd_AddBatchingStats, StatsI32>;
using AddSetPassStat = Record<kGfxCmd_AddSetPassStat>;
// Then the pixels as a data block (copied).
using UploadTextureSubData2D = Record<kGfxCmd_UploadTextureSubData2D, UploadTextureSubData2DArgs>;
// Then the whole chain as a data block (copied).
using UploadTexture2D = Record<kGfxCmd_UploadTexture2D, UploadTexture2DArgs>;
using SetTextureParams = Record<kGfxCmd_SetTextureParams, SetTextureParamsArgs>;
using DeleteTexture = Record<kGfxCmd_DeleteTexture, uint32_t>;
using CreateGPUSkinPoseBuffer = Record<kGfxCmd_CreateGPUSkinPoseBuffer, ThreadedGPUSkinPoseBuffer*>;
using DeleteGPUSkinPoseBuffer = Record<kGfxCmd_DeleteGPUSkinPoseBuffer, ThreadedGPUSkinPoseBuffer*>;
// Then bone count x 64 bytes of matrices (copied).
using UpdateSkinPoseBuffer = Record<kGfxCmd_UpdateSkinPoseBuffer, ThreadedGPUSkinPoseBuffer*, int32_t>;
using SkinOnGPU = Record<kGfxCmd_SkinOnGPU, SkinOnGPUArgs>;
using RegisterNativeTexture = Record<kGfxCmd_RegisterNativeTexture, RegisterNativeTextureArgs>;
using UnregisterNativeTexture = Record<kGfxCmd_UnregisterNativeTexture, uint32_t>;
using ReleaseSharedTextureData = Record<kGfxCmd_ReleaseSharedTextureData, SharedTextureData*>;
using ReleaseSharedMeshData = Record<kGfxCmd_ReleaseSharedMeshData, SharedMeshData*>;
using ReleaseAsyncCommandHeader = Record<kGfxCmd_ReleaseAsyncCommandHeader, const ThreadSharedObject*>;
using FreeTextureID = Record<kGfxCmd_FreeTextureID, uint32_t>;
using ReadbackImage = Record<kGfxCmd_ReadbackImage, ReadbackImageArgs>;
using BeginFrame = Record<kGfxCmd_BeginFrame>;
using EndFrame = Record<kGfxCmd_EndFrame>;
using PresentFrame = Record<kGfxCmd_PresentFrame, PresentArgs>;
using HandleInvalidState = Record<kGfxCmd_HandleInvalidState, bool*>;
using FinishRendering = Record<kGfxCmd_FinishRendering>;
using InsertCPUFence = Record<kGfxCmd_InsertCPUFence>;
using CaptureScreenshot = Record<kGfxCmd_CaptureScreenshot, CaptureScreenshotArgs>;
using ResetFrameStats = Record<kGfxCmd_ResetFrameStats>;
using BeginFrameStats = Record<kGfxCmd_BeginFrameStats>;
using EndFrameStats = Record<kGfxCmd_EndFrameStats>;
using SaveDrawStats = Record<kGfxCmd_SaveDrawStats>;
using RestoreDrawStats = Record<kGfxCmd_RestoreDrawStats>;
using Quit = Record<kGfxCmd_Quit>;
using CreateIndexBuffer = Record<kGfxCmd_CreateIndexBuffer, ThreadedBuffer*>;
using CreateVertexBuffer = Record<kGfxCmd_CreateVertexBuffer, ThreadedBuffer*>;
using DeleteBuffer = Record<kGfxCmd_DeleteBuffer, ThreadedBuffer*>;
// Then the contents as a data block when hasData (shared when flags bit 0).
using UpdateBuffer = Record<kGfxCmd_UpdateBuffer, UpdateBufferArgs>;
// Then the staged bytes as a data block (copied).
using EndBufferWrite = Record<kGfxCmd_EndBufferWrite, EndBufferWriteArgs>;
using GetVertexDeclaration = Record<kGfxCmd_GetVertexDeclaration, ThreadedVertexDeclaration*, VertexChannelsInfo>;
// Then streamCount × StreamSource and rangeCount × DrawBuffersRange, each as one item.
using DrawBuffers = Record<kGfxCmd_DrawBuffers, DrawBuffersArgs>;
using SwapDynamicVBOBuffers = Record<kGfxCmd_SwapDynamicVBOBuffers, uint32_t>;
// Then count × GeometryJobInstruction (with client buffers) as one item.
using ScheduleDynamicVBOGeometryJobs = Record<kGfxCmd_ScheduleDynamicVBOGeometryJobs, ScheduleDynamicVBOJobsArgs>;
// Then the vertices (vertexCount × stride bytes) and, when indexCount is not 0, the indices as
// streamed blocks.
using DynamicVBOReleaseChunk = Record<kGfxCmd_DynVBO_ReleaseChunk, DynamicVBOReleaseChunkArgs>;
// Then paramsCount × DynamicVBO::DrawParams as one item.
using DynamicVBODrawChunk = Record<kGfxCmd_DynVBO_DrawChunk, DynamicVBODrawChunkArgs>;
// One reference added by the caller, dropped by the worker at the list's end; then the list's
// patch values.
using DisplayListCall = Record<kGfxCmd_DisplayList_Call, ThreadedDisplayList*>;
using DisplayListEnd = Record<kGfxCmd_DisplayList_End>;
using ReleaseThreadOwnership = Record<kGfxCmd_ReleaseThreadOwnership>;
using AcquireThreadOwnership = Record<kGfxCmd_AcquireThreadOwnership>;
using InsertCustomMarker = Record<kGfxCmd_InsertCustomMarker, int32_t>;
using DestroyGpuProgram = Record<kGfxCmd_DestroyGpuProgram, GpuProgram*>;
using SetStereoTarget = Record<kGfxCmd_SetStereoTarget, uint32_t>;
using SetDisplayTarget = Record<kGfxCmd_SetDisplayTarget, uint32_t>;
// The asynchronous upload manager's step on the worker's device: {time slice ms, buffer MB}.
using AsyncResourceUpload = Record<kGfxCmd_AsyncResourceUpload, int32_t, int32_t>;
// Runs the step until the fence completes, then signals: {fence, buffer MB}.
using SyncAsyncResourceUpload = Record<kGfxCmd_SyncAsyncResourceUpload, AsyncFence, int32_t>;
using SwitchCommandQueue = Record<kGfxCmd_SwitchCommandQueue, ThreadedStreamBuffer*>;
using ReleaseClientDevice = Record<kGfxCmd_ReleaseClientDevice, GfxDeviceClient*>;
// Names: the pair {object, length with the terminating zero}, then the bytes as one item.
using SetTextureName = Record<kGfxCmd_SetTextureName, uint32_t, uint32_t>;
using SetBufferName = Record<kGfxCmd_SetBufferName, ThreadedBuffer*, uint32_t>;
// Render surfaces and targets. Client surfaces stand for real ones the worker makes.
using AllocRenderSurface = Record<kGfxCmd_AllocRenderSurface, ClientDeviceRenderSurface*, uint8_t>;
using CreateColorRenderSurfacePlatform =
    Record<kGfxCmd_CreateColorRenderSurfacePlatform, ClientDeviceRenderSurface*, uint32_t>;
using CreateDepthRenderSurfacePlatform =
    Record<kGfxCmd_CreateDepthRenderSurfacePlatform, ClientDeviceRenderSurface*, uint32_t>;
using DestroyRenderSurfacePlatform = Record<kGfxCmd_DestroyRenderSurfacePlatform, ClientDeviceRenderSurface*>;
using DeallocRenderSurface = Record<kGfxCmd_DeallocRenderSurface, ClientDeviceRenderSurface*>;
using CopyRenderSurfaceDesc =
    Record<kGfxCmd_CopyRenderSurfaceDesc, ClientDeviceRenderSurface*, const ClientDeviceRenderSurface*>;
using DiscardContents = Record<kGfxCmd_DiscardContents, ClientDeviceRenderSurface*>;
using SetRenderTargets = Record<kGfxCmd_SetRenderTargets, GfxRenderTargetSetup>;
using ResolveColorSurface = Record<kGfxCmd_ResolveColorSurface, ClientDeviceRenderSurface*, ClientDeviceRenderSurface*>;
using ResolveDepthIntoTexture = Record<kGfxCmd_ResolveDepthIntoTexture, SurfacePairArgs>;
using SetSurfaceFlags = Record<kGfxCmd_SetSurfaceFlags, SetSurfaceFlagsArgs>;
using GrabIntoRenderTexture = Record<kGfxCmd_GrabIntoRenderTexture, GrabIntoRenderTextureArgs>;
using SetRenderSurfaceName = Record<kGfxCmd_SetRenderSurfaceName, ClientDeviceRenderSurface*, uint32_t>;
using SetBackBufferColorDepthSurface =
    Record<kGfxCmd_SetBackBufferColorDepthSurface, ClientDeviceRenderSurface*, ClientDeviceRenderSurface*>;

// Compute. Code and buffer contents always travel as streamed blocks.
// Then the contents, streamed.
using SetComputeBufferData = Record<kGfxCmd_SetComputeBufferData, uint32_t, uint32_t>;
// Buffer, size, destination in the caller's memory and the reply cell.
using GetComputeBufferData = Record<kGfxCmd_GetComputeBufferData, uint32_t, uint32_t, void*, bool*>;
using CopyComputeBufferCount = Record<kGfxCmd_CopyComputeBufferCount, uint32_t, uint32_t, uint32_t>;
// Then the code, streamed.
using CreateComputeProgram = Record<kGfxCmd_CreateComputeProgram, ClientComputeProgram*, uint32_t>;
using DestroyComputeProgram = Record<kGfxCmd_DestroyComputeProgram, ClientComputeProgram*>;
using ResolveComputeProgramResources = Record<kGfxCmd_ResolveComputeProgramResources, ResolveComputeArgs>;
// Then count x client handle as one item.
using CreateComputeConstantBuffers = Record<kGfxCmd_CreateComputeConstantBuffers, uint32_t>;
using DestroyComputeConstantBuffers = Record<kGfxCmd_DestroyComputeConstantBuffers, uint32_t>;
using CreateComputeBuffer = Record<kGfxCmd_CreateComputeBuffer, uint32_t, uint32_t, uint32_t, uint32_t>;
using DestroyComputeBuffer = Record<kGfxCmd_DestroyComputeBuffer, uint32_t>;
// Count and dirty mask; then count x ComputeConstantBufferUpdate as one item, the data size,
// and the data, streamed.
using UpdateComputeConstantBuffers = Record<kGfxCmd_UpdateComputeConstantBuffers, uint32_t, uint32_t>;
// Each list is its count followed by its entries as one item: textures, their samplers (one
// per texture), read buffers, write targets.
using ComputeListCount = uint32_t;
using UpdateComputeResources = Record<kGfxCmd_UpdateComputeResources>;
using DispatchComputeProgram = Record<kGfxCmd_DispatchComputeProgram, ComputeDispatchArgs>;
// Then the value's bytes as a data block (copied).
using SetComputeUniform = Record<kGfxCmd_SetComputeUniform, ClientComputeProgram*, ComputeShaderParam, uint32_t>;
using SetComputeBuffer = Record<kGfxCmd_SetComputeBuffer, uint32_t, int32_t, int32_t, int32_t>;

using SetMaxBufferedFrames = Record<kGfxCmd_SetMaxBufferedFrames, int32_t>;
using RenderTargetBarrier = Record<kGfxCmd_RenderTargetBarrier>;
using SetUserBackfaceMode = Record<kGfxCmd_SetUserBackfaceMode, B32>;
using SetForceCullMode = Record<kGfxCmd_SetForceCullMode, int32_t>;
using SetBackfaceMode = Record<kGfxCmd_SetBackfaceMode, GfxCmdB8>;
using SetGlobalDepthBias = Record<kGfxCmd_SetGlobalDepthBias, float, float>;
using BeginFrameVR = Record<kGfxCmd_BeginFrameVR, uint32_t>;
using EndFrameVR = Record<kGfxCmd_EndFrameVR, uint32_t>;
using EndEyeVR = Record<kGfxCmd_EndEyeVR, uint32_t>;
using SetGpuProgramName = Record<kGfxCmd_SetGpuProgramName, GpuProgram*, uint32_t>;
using SetRandomWriteTargetTexture = Record<kGfxCmd_SetRandomWriteTargetTexture, int32_t, uint32_t>;
using SetRandomWriteTargetBuffer = Record<kGfxCmd_SetRandomWriteTargetBuffer, int32_t, uint32_t>;
using ClearRandomWriteTargets = Record<kGfxCmd_ClearRandomWriteTargets>;
using CreateSparseTexture = Record<kGfxCmd_CreateSparseTexture, CreateSparseTextureArgs>;
// Then the tile's bytes as a data block (copied) when there are any.
using UploadSparseTextureTile = Record<kGfxCmd_UploadSparseTextureTile, UploadSparseTextureTileArgs>;
// Then the volume as a data block (copied).
using UploadTexture3D = Record<kGfxCmd_UploadTexture3D, UploadTexture3DArgs>;
} // namespace GfxCmd
