#pragma once
// The command stream between the threaded device client and its worker: the id that heads
// every command, and one record description per command. A description lists the record's
// items in order; the writer and the reader both go through it, so they reserve the same item
// sizes in the same order, which the transport relies on to place items. A brace group of
// fields is one packed struct (no padding, copied with memcpy); every item is rounded up to 4
// bytes by the stream. Addresses take the native width.
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

enum GfxCommandId : int32_t
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetMaxBufferedFrames = 10003,
    kGfxCmd_Clear,
    kGfxCmd_SetUserBackfaceMode,
    kGfxCmd_SetForceCullMode,
    kGfxCmd_SetInvertProjectionMatrix,
    kGfxCmd_RenderTargetBarrier,
    kGfxCmd_CreateBlendState,
    kGfxCmd_CreateDepthState,
    kGfxCmd_CreateStencilState,
    kGfxCmd_CreateRasterState,
    kGfxCmd_SetBlendState,
    kGfxCmd_SetDepthState,
    kGfxCmd_SetStencilState,
    kGfxCmd_SetRasterState,
    kGfxCmd_SetSRGBWrite,
    kGfxCmd_SetWorldMatrix,
    kGfxCmd_SetViewMatrix,
    kGfxCmd_SetProjectionMatrix,
    kGfxCmd_SetLODFade,
    kGfxCmd_SetBackfaceMode,
    kGfxCmd_SetViewport,
    kGfxCmd_SetScissorRect,
    kGfxCmd_DisableScissor,
    kGfxCmd_SetTextures,
    kGfxCmd_SetTextureParams,
    kGfxCmd_SetShaderPropertiesCopied,
    kGfxCmd_SetShaderPropertiesShared,
    kGfxCmd_CreateGpuProgram,
    kGfxCmd_SetShadersMainThread,
    kGfxCmd_DestroySubProgram,
    kGfxCmd_SetConstantBufferInfo,
    kGfxCmd_EndGeometryJobFrame,
    kGfxCmd_PutGeometryJobFence,
    kGfxCmd_ScheduleGeometryJobs,
    kGfxCmd_ScheduleDynamicVBOGeometryJobs,
    kGfxCmd_BeginDynamicBatching,
    kGfxCmd_AddStaticBatchStats,
    kGfxCmd_DynamicBatchMesh,
    kGfxCmd_EndDynamicBatching,
    kGfxCmd_AddBatchingStats,
    kGfxCmd_AddSetPassStat,
    kGfxCmd_ReleaseSharedMeshData,
    kGfxCmd_ReleaseSharedTextureData,
    kGfxCmd_ReleaseAsyncCommandHeader,
    kGfxCmd_CreateGPUSkinPoseBuffer,
    kGfxCmd_DeleteGPUSkinPoseBuffer,
    kGfxCmd_UpdateSkinPoseBuffer,
    kGfxCmd_SkinOnGPU,
    kGfxCmd_CreateColorRenderSurfacePlatform,
    kGfxCmd_CreateDepthRenderSurfacePlatform,
    kGfxCmd_DestroyRenderSurfacePlatform,
    kGfxCmd_DiscardContents,
    kGfxCmd_SetRenderTargets,
    kGfxCmd_ResolveColorSurface,
    kGfxCmd_ResolveDepthIntoTexture,
    kGfxCmd_SetSurfaceFlags,
    kGfxCmd_RegisterNativeTexture,
    kGfxCmd_UnregisterNativeTexture,
    kGfxCmd_UploadTexture2D,
    kGfxCmd_UploadTextureSubData2D,
    kGfxCmd_UploadTextureCube,
    kGfxCmd_UploadTexture3D,
    kGfxCmd_DeleteTexture,
    kGfxCmd_CreateSparseTexture,
    kGfxCmd_UploadSparseTextureTile,
    kGfxCmd_BeginFrame,
    kGfxCmd_EndFrame,
    kGfxCmd_PresentFrame,
    kGfxCmd_HandleInvalidState,
    kGfxCmd_FinishRendering,
    kGfxCmd_InsertCPUFence,
    kGfxCmd_ImmediateVertex,
    kGfxCmd_ImmediateNormal,
    kGfxCmd_ImmediateColor,
    kGfxCmd_ImmediateTexCoordAll,
    kGfxCmd_ImmediateTexCoord,
    kGfxCmd_ImmediateBegin,
    kGfxCmd_ImmediateEnd,
    kGfxCmd_CaptureScreenshot,
    kGfxCmd_ReadbackImage,
    kGfxCmd_GrabIntoRenderTexture,
    kGfxCmd_SetActiveContext,
    kGfxCmd_ResetFrameStats,
    kGfxCmd_BeginFrameStats,
    kGfxCmd_EndFrameStats,
    kGfxCmd_SaveDrawStats,
    kGfxCmd_RestoreDrawStats,
    kGfxCmd_SynchronizeStats,
    kGfxCmd_SetGlobalDepthBias,
    kGfxCmd_SetWireframe = 10093,
    kGfxCmd_Quit,
    kGfxCmd_CreateIndexBuffer,
    kGfxCmd_CreateVertexBuffer,
    kGfxCmd_DeleteBuffer,
    kGfxCmd_UpdateBuffer,
    kGfxCmd_EndBufferWrite,
    kGfxCmd_GetVertexDeclaration,
    kGfxCmd_DrawBuffers,
    kGfxCmd_DynVBO_ReleaseChunk,
    kGfxCmd_DynVBO_DrawChunk,
    kGfxCmd_SwapDynamicVBOBuffers,
    kGfxCmd_DisplayList_Call,
    kGfxCmd_DisplayList_End,
    kGfxCmd_AllocRenderSurface = 10113,
    kGfxCmd_CopyRenderSurfaceDesc,
    kGfxCmd_DeallocRenderSurface,
    kGfxCmd_ReleaseThreadOwnership,
    kGfxCmd_AcquireThreadOwnership,
    kGfxCmd_InsertCustomMarker = 10127,
    kGfxCmd_InsertCustomMarkerCallback,
    kGfxCmd_SetComputeBufferData,
    kGfxCmd_GetComputeBufferData,
    kGfxCmd_CopyComputeBufferCount,
    kGfxCmd_SetRandomWriteTargetTexture,
    kGfxCmd_SetRandomWriteTargetBuffer,
    kGfxCmd_ClearRandomWriteTargets,
    kGfxCmd_CreateComputeProgram,
    kGfxCmd_DestroyComputeProgram,
    kGfxCmd_ResolveComputeProgramResources,
    kGfxCmd_CreateComputeConstantBuffers,
    kGfxCmd_DestroyComputeConstantBuffers,
    kGfxCmd_CreateComputeBuffer,
    kGfxCmd_DestroyComputeBuffer,
    kGfxCmd_UpdateComputeConstantBuffers,
    kGfxCmd_SetComputeProgram,
    kGfxCmd_UpdateComputeResources,
    kGfxCmd_DispatchComputeProgram,
    kGfxCmd_DrawNullGeometry,
    kGfxCmd_DrawNullGeometryIndirect,
    kGfxCmd_DestroyGpuProgram = 10149,
    kGfxCmd_SetStereoTarget,
    kGfxCmd_BeginFrameVR,
    kGfxCmd_EndFrameVR,
    kGfxCmd_EndEyeVR,
    kGfxCmd_SwitchCommandQueue,
    kGfxCmd_ReleaseClientDevice,
    kGfxCmd_SetTextureName,
    kGfxCmd_SetRenderSurfaceName,
    kGfxCmd_SetBufferName,
    kGfxCmd_SetGpuProgramName,
    kGfxCmd_SetDisplayTarget,
    kGfxCmd_AsyncResourceUpload,
    kGfxCmd_SyncAsyncResourceUpload,
    kGfxCmd_SetBackBufferColorDepthSurface,
    // Operations of this engine's devices that the table has no id for, numbered after it.
    kGfxCmd_FreeTextureID,
    kGfxCmd_SetComputeUniform,
    kGfxCmd_SetComputeBuffer,
    kGfxCmd_Count
};
static_assert(kGfxCmd_SetBackBufferColorDepthSurface == 10163, "ids follow the command table");
static_assert(kGfxCmd_DrawBuffers == 10101 && kGfxCmd_DestroyGpuProgram == 10149, "ids follow the command table");

// A bool carried in the first byte of a 4-byte item; the other three bytes are neither
// written nor read.
struct GfxCmdB8
{
    bool value = false;
};

namespace GfxCmd
{
constexpr uint32_t ItemSize(uint32_t size)
{
    return (size + 3u) & ~3u;
}

template<GfxCommandId Id, typename... Items>
struct Record
{
    static_assert((std::is_trivially_copyable_v<Items> && ...), "records carry raw bytes");
    static constexpr GfxCommandId kId = Id;
    // Bytes of the record after the id.
    static constexpr uint32_t kSize = (ItemSize(sizeof(Items)) + ... + 0u);
    using Values = std::tuple<Items...>;

    // The id, then each item in order; false when the stream refused a reservation.
    static bool Write(ThreadedStreamBuffer& stream, const Items&... items)
    {
        return stream.WriteValueType<int32_t>(Id) && (WriteItem(stream, items) && ...);
    }
    // The items after the id (which the reader has taken to dispatch).
    static Values Read(ThreadedStreamBuffer& stream)
    {
        Values values{};
        std::apply([&stream](Items&... items) { (ReadItem(stream, items), ...); }, values);
        return values;
    }

private:
    template<typename T>
    static bool WriteItem(ThreadedStreamBuffer& stream, const T& item)
    {
        void* at = stream.ReserveWrite(sizeof(T));
        if (at == nullptr)
            return false;
        std::memcpy(at, &item, sizeof(T));
        return true;
    }
    template<typename T>
    static void ReadItem(ThreadedStreamBuffer& stream, T& item)
    {
        if (const void* at = stream.ReserveRead(sizeof(T)))
            std::memcpy(&item, at, sizeof(T));
    }
};

// An array written as one item after a record; read in place.
template<typename T>
bool WriteArray(ThreadedStreamBuffer& stream, const T* values, uint32_t count)
{
    if (count == 0)
        return true;
    void* at = stream.ReserveWrite(static_cast<uint32_t>(sizeof(T) * count));
    if (at == nullptr)
        return false;
    std::memcpy(at, values, sizeof(T) * count);
    return true;
}
template<typename T>
const T* ReadArray(ThreadedStreamBuffer& stream, uint32_t count)
{
    if (count == 0)
        return nullptr;
    return static_cast<const T*>(stream.ReserveRead(static_cast<uint32_t>(sizeof(T) * count)));
}
} // namespace GfxCmd
