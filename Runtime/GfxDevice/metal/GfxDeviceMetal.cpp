// The Metal device: creation, render state, matrices, frames, render surfaces and readback.
// Draws, programs and the state caches are in GfxDeviceMetalDraw.cpp.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/FormatsMetal.h"
#include "Runtime/GfxDevice/metal/FramebufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <unistd.h>

namespace
{
// Doubles p from 1 until it reaches v, so 3000 gives 4096 and an exact power such as 4096 comes
// back unchanged. Zero and negative input give 1. The bound at 1 << 30 stops the shift before it
// overflows a signed int, so a larger v gets 1 << 30, which is less than v.
int NextPowerOfTwoMetal(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// Fills the process-wide caps once, before the device object is constructed. Most entries are
// fixed values; the name and the sample counts come from the device, the memory size from the
// system, and the format tables from metal::PixelFormat.
void InitMetalCaps(const mtl::Device& device)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    metal::LogMessage("Initializing Metal device caps: %s\n", device.Name().c_str());
    caps.rendererString = device.Name().c_str();
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.driverString = "Metal";
    caps.shaderCaps = 30;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    caps.npotTexture = caps.npotRT = 2;
    caps.usesOpenGLClipSpace = false;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.has3DTexture = caps.hasStencil = true;
    caps.hasNativeDepthTexture = caps.hasRenderTargetStencil = caps.hasTwoSidedStencil = true;
    caps.hasSRGBReadWrite = caps.hasMipMappedRenderTextures = caps.hasMultiSample = true;
    caps.hasBlendMinMax = caps.hasInstancing = true;
    caps.maxAnisoLevel = 16;
    // sysconf answers -1 when it cannot tell, so both results are tested before use and 1024 MB is
    // assumed otherwise. One factor is widened to 64 bits before the multiplication, and the shift
    // by 20 turns bytes into megabytes.
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    const int physicalMB = pages > 0 && pageSize > 0 ? int((int64_t(pages) * pageSize) >> 20) : 1024;
    // A quarter of the rounded physical memory is reported as video memory: 8000 MB rounds up to
    // 8192 and gives 2048. Rounding first hides a total that reads slightly below a power of two.
    caps.videoMemoryMB = float(NextPowerOfTwoMetal(physicalMB) / 4);
    for (int f = 0; f < GraphicsCaps::kTextureFormatCount; ++f)
    {
        TextureFormat upload;
        // Indices from 60 up are marked unsupported without asking the format table, since the
        // comparison short-circuits the call. The upload format is an output the call requires,
        // and its value is not used here.
        caps.supportsTextureFormat[f] =
            f < 60 && metal::PixelFormat(static_cast<TextureFormat>(f), false, upload) != mtl::PixelFormat::Invalid;
    }
    // Bit n stands for n samples. A device that accepts 2, 4 and 8 gives 0x4 | 0x10 | 0x100 =
    // 0x114.
    uint32_t mask = 0;
    // The sample count query is made only on a device that answers to it; otherwise 2 and 4
    // samples are assumed, which is 0x14.
    if (device.RespondsToSupportsTextureSampleCount())
    {
        for (int samples : {2, 4, 8})
            if (device.SupportsTextureSampleCount(samples))
                mask |= 1u << samples;
    }
    else
        mask = (1u << 2) | (1u << 4);
    for (int f = 0; f < GraphicsCaps::kRenderTextureFormatCount; ++f)
    {
        caps.supportsRenderTextureFormat[f] =
            metal::PixelFormat(static_cast<RenderTextureFormat>(f), false) != mtl::PixelFormat::Invalid;
        // The mask does not depend on the format and is stored even for formats marked unsupported
        // just above, so a reader has to check supportsRenderTextureFormat as well.
        caps.renderTextureSampleMasks[f] = caps.renderTextureSampleMasksSRGB[f] = mask;
    }
}

// An unchecked downcast. It holds because AllocRenderSurface creates nothing but
// RenderSurfaceMetal objects; a surface of another type passed here would be undefined behavior.
// Null stays null, which callers such as SetRenderSurfaceName rely on.
RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// One four-float vertex attribute of ones, 16 bytes. The constructor copies it into
// m_DefaultAttributes and describes it with m_DefaultChannel, so the two must keep the same
// layout.
const float kDefaultAttributeValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

// The order matters: the main screen is initialized before its size and device are asked for, and
// g_Device and the caps are filled in before the constructor runs, because the constructor already
// creates surfaces and a buffer.
GfxDeviceMetal* CreateMetalGfxDevice()
{
    InitMetalSupport();
    DisplayHost& host = GetDisplayHost();
    host.InitMainScreenRendering();
    unsigned width = 0, height = 0;
    host.GetMainScreenSize(width, height);
    metal::LogMessage("Init: screen size %ux%u\n", width, height);
    // The device pointer is borrowed from the display host. Nothing in this class releases it.
    metal::g_Device = static_cast<mtl::Device*>(host.GetMetalDevice());
    // Without a device the caps stay untouched and no GfxDeviceMetal is built, so the caller has
    // to handle null.
    if (metal::g_Device == nullptr)
        return nullptr;
    InitMetalCaps(*metal::g_Device);
    return new GfxDeviceMetal();
}

// Allocates the two back buffer surfaces that live as long as the device. Later frames only copy
// new descriptions and textures into them, so their addresses, which are also published through
// the metal globals and used in render target setups, never change.
GfxDeviceMetal::GfxDeviceMetal() : GfxThreadableDevice(kGfxRendererMetal)
{
    auto* color = AsMetalSurface(AllocRenderSurface(true));
    auto* depth = AsMetalSurface(AllocRenderSurface(false));
    color->backBuffer = depth->backBuffer = true;
    metal::g_BackBufferColorSurface = color;
    metal::g_BackBufferDepthSurface = depth;
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    InvalidateState();
    m_MaxBufferedFrames = -1;
    m_ForcedCullMode = kCullUnknown;
    m_DefaultAttributes = metal::CreateBuffer(kDefaultAttributeValues, sizeof(kDefaultAttributeValues));
    // Streams 0 to 3 belong to the mesh (kMaxStreams is 4), so stream 4 cannot collide with one of
    // them. Four floats at offset 0 match the 16 bytes uploaded just above.
    m_DefaultChannel.stream = 4;
    m_DefaultChannel.offset = 0;
    m_DefaultChannel.format = kChannelFormatFloat;
    m_DefaultChannel.dimension = 4;
}

// Releases what depends on the device first, then ends the open encoder, and only then drops the
// cached Metal states and the back buffer surfaces.
GfxDeviceMetal::~GfxDeviceMetal()
{
    PutAllGeometryJobFences();
    // The dynamic VBO holds a reference to this device and its pointer is an inherited member.
    // Releasing it here lets it call back into a complete object; left to the base destructor, it
    // would meet one whose derived part is already gone.
    m_DynamicVBO.reset();
    CleanupSharedBuffers();
    m_VertexDeclarations.Clear();
    m_ConstantBuffers.Clear();
    m_Textures.ClearTextureResources();
    metal::EndCurrentEncoder();
    m_Pipelines.clear();
    m_DepthStencils.clear();
    // The globals are cleared only while they still point at this device's surfaces, so the
    // surfaces of a device created in the meantime are not unpublished.
    if (metal::g_BackBufferColorSurface == m_BackBufferColor)
        metal::g_BackBufferColorSurface = nullptr;
    if (metal::g_BackBufferDepthSurface == m_BackBufferDepth)
        metal::g_BackBufferDepthSurface = nullptr;
    delete m_BackBufferColor;
    delete m_BackBufferDepth;
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // The current target setup can still point at the two surfaces just deleted, since StartFrame
    // makes them the target. Resetting it leaves no dangling pointers in the global.
    metal::g_OrvaneFBO = GfxRenderTargetSetup();
}

std::unique_ptr<DynamicVBO> GfxDeviceMetal::CreateDynamicVBO()
{
    return std::make_unique<GenericDynamicVBO>(*this, kGfxBufferModeCircular, 4 * 1024 * 1024, 64 * 1024);
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return metal::g_Device;
}

// ---- State ----
void GfxDeviceMetal::InvalidateState()
{
    // Forgets everything believed to be bound, so the next draw binds it all again. A new Metal
    // render encoder inherits nothing from the one before it, which is why each path here that
    // ends a pass and carries on drawing calls this. The chosen blend, depth, stencil and raster
    // states are kept; only the knowledge that they were applied is dropped.
    m_RasterDirty = m_DepthStencilDirty = m_TexturesDirty = true;
    for (int i = 0; i < kMaxStreams; ++i)
    {
        m_BoundBuffers[i].reset();
        // No real offset is -1, so even a stream at offset 0 counts as changed.
        m_BoundOffsets[i] = -1;
    }
    m_CurrentPipeline.reset();
    // With the reference at -1, the next SetStencilState call with an ordinary reference marks the
    // state dirty, even if it passes the same state pointer as before.
    m_StencilRef = -1;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    // The base call has to come first: the projection below is computed from the inherited
    // m_InvertProjectionMatrix.
    GfxDevice::SetInvertProjectionMatrix(enable);
    // Rebuilt from the caller's projection rather than from the previous device projection, so
    // switching the flag back and forth never accumulates flips.
    m_DeviceProjection = CalculateDeviceProjectionMatrix(m_UserProjection, GetGraphicsCaps().usesOpenGLClipSpace,
                                                         m_InvertProjectionMatrix);
    m_TransformDirty |= 4;
    // The flag is part of DepthStencilKey, so the current depth-stencil state no longer matches;
    // raster state is applied again along with it.
    m_RasterDirty = m_DepthStencilDirty = true;
}

namespace
{
// Finds the entry for a description or adds it, and returns its address. std::map never moves its
// nodes and nothing here erases one, so the pointer stays valid for the device's lifetime. Equal
// descriptions yield the same pointer, which lets the setters and the pipeline keys compare
// addresses instead of contents.
template<class Map, class Desc>
auto* InternState(Map& map, const Desc& description)
{
    auto it = map.find(description);
    if (it == map.end())
    {
        typename Map::mapped_type state{};
        // The description is kept twice, as the map key and inside the state, so code holding only
        // the state pointer can still read it.
        state.sourceState = description;
        it = map.emplace(description, state).first;
    }
    return &it->second;
}
} // namespace

// The pointer returned here is what PipeKey::blend stores, so asking twice for the same blend
// description leads to the same pipeline.
const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    return InternState(m_BlendStates, state);
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return InternState(m_DepthStates, state);
}

const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return InternState(m_StencilStates, state);
}

const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return InternState(m_RasterStates, state);
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    // Comparing pointers is enough because CreateDepthState returns one address per distinct
    // description.
    if (state != m_DepthState)
        m_DepthStencilDirty = true;
    m_DepthState = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference counts as a change of its own. Going from reference 1 to 2 with the same state
    // raises the flag, but the reference is not in DepthStencilKey, so no new cached state is
    // needed.
    if (state != m_StencilState || stencilRef != m_StencilRef)
        m_DepthStencilDirty = true;
    m_StencilState = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_RasterState)
        m_RasterDirty = true;
    m_RasterState = state;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable != m_UserBackface)
        m_RasterDirty = true;
    m_UserBackface = enable;
}

void GfxDeviceMetal::SetForceCullMode(CullMode mode)
{
    if (mode != m_ForcedCullMode)
        m_RasterDirty = true;
    m_ForcedCullMode = mode;
}

void GfxDeviceMetal::SetWireframe(bool wireframe)
{
    if (wireframe != m_WireframeMetal)
        m_RasterDirty = true;
    m_WireframeMetal = wireframe;
}

void GfxDeviceMetal::SetBackfaceMode(bool backface)
{
    if (backface != m_BackfaceMode)
        m_RasterDirty = true;
    m_BackfaceMode = backface;
}

void GfxDeviceMetal::SetGlobalDepthBias(float factor, float units)
{
    // Factor is the slope-scaled part and units the constant part. Neither is compared with its
    // old value, so every call marks the raster state dirty.
    m_GlobalSlopeDepthBias = factor;
    m_GlobalDepthBias = units;
    m_RasterDirty = true;
}

// ---- Matrices, viewport, scissor ----
void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // Bit 1 of m_TransformDirty stands for the world matrix, bit 2 for the view and bit 4 for the
    // projection.
    m_TransformDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_ViewProjection = m_DeviceProjection * matrix;
    // Setting a view resets the world matrix to identity. Callers therefore set the view first and
    // the world matrix after it; in the other order the world matrix is lost.
    m_WorldMatrix.SetIdentity();
    m_TransformDirty |= 1 | 2;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // The matrix is kept as given, so that SetInvertProjectionMatrix can derive the device version
    // again later, and beside it in the form adjusted to the device's clip space and the current
    // flip.
    m_UserProjection = matrix;
    m_ProjectionMatrix = matrix;
    m_DeviceProjection =
        CalculateDeviceProjectionMatrix(matrix, GetGraphicsCaps().usesOpenGLClipSpace, m_InvertProjectionMatrix);
    m_TransformDirty |= 4;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix()
{
    // The product is computed on demand. After SetViewMatrix and SetWorldMatrix the low bits are
    // 3, and a single multiplication here covers both changes. Bit 4 is left alone, because the
    // projection plays no part in this product.
    if ((m_TransformDirty & 3) != 0)
    {
        m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
        m_TransformDirty &= ~3u;
    }
    // This refers to the cached member, so a caller that keeps the reference will see its contents
    // change after a later matrix change and call.
    return m_WorldViewMatrix;
}

namespace
{
// The back buffer's rows run the other way: flip the caller's rectangle into it.
RectInt ToSurfaceRect(const RectInt& rect)
{
    // With no color target, as in a depth-only pass, the rectangle passes through unchanged. The
    // decision uses the target current at the time of the call, so a viewport or scissor has to be
    // set after the render target it is meant for.
    const RenderSurfaceBase* color0 = metal::g_OrvaneFBO.colorCount > 0 ? metal::g_OrvaneFBO.color[0] : nullptr;
    if (color0 != nullptr && color0->backBuffer)
        return GfxDevice::FlipRectForViewport(rect, color0->height);
    return rect;
}
} // namespace

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // The stored copies stay in the caller's orientation; only the rectangle handed to the encoder
    // layer is flipped.
    m_ViewportRect = rect;
    m_Viewport = rect;
    metal::SetActiveViewport(ToSurfaceRect(rect));
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    // Kept unflipped so that GetScissorRect gives back exactly what was set.
    m_Scissor = rect;
    metal::SetActiveScissor(ToSurfaceRect(rect));
}

void GfxDeviceMetal::DisableScissor()
{
    metal::DisableScissor();
}

// ---- Textures ----
void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode filter,
                                      TextureWrapMode wrap, int anisotropy, float, bool hasMipMap, TextureColorSpace,
                                      ShadowSamplingMode)
{
    // Dimension, mip bias, color space and shadow mode are accepted for the interface but not
    // passed on.
    m_Textures.SetTextureParams(texture, filter, wrap, anisotropy, hasMipMap);
}

bool GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                                     int width, int height, TextureFormat format, int mipCount, uint32_t,
                                     TextureColorSpace colorSpace)
{
    return m_Textures.UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, colorSpace);
}

bool GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                       TextureFormat format, int mipCount, uint32_t, TextureColorSpace colorSpace)
{
    return m_Textures.UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, colorSpace);
}

bool GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                     int depth, TextureFormat format, int mipCount, uint32_t)
{
    return m_Textures.UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int, int x, int y,
                                            int width, int height, TextureFormat format, int)
{
    m_Textures.UploadTextureSubData2D(texture, data, dataSize, x, y, width, height, format);
}

// A nonzero handle must be the address of a live std::shared_ptr<mtl::Texture>, not of the texture
// itself; the shared pointer is read through that address.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    if (nativeTexture == 0)
    {
        m_Textures.RegisterDummyTexture2D(texture);
        return;
    }
    // A texture object the platform layer made (camera, video frames): shared ownership.
    auto* native = reinterpret_cast<std::shared_ptr<mtl::Texture>*>(nativeTexture);
    m_Textures.AddCreatedTexture(texture, *native, false);
}

// This gives the plain mtl::Texture pointer, without ownership. It is not the kind of handle
// RegisterNativeTexture takes, so the result must not be passed back there.
intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<intptr_t>(m_Textures.GetNativeTexture(texture));
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    // An unknown texture is ignored, and a null name clears the label.
    if (mtl::Texture* t = m_Textures.GetNativeTexture(texture))
        t->label = name != nullptr ? name : "";
}

// ---- Frame ----
void GfxDeviceMetal::BeginFrame()
{
    const int frame = metal::g_FrameCounter.load(std::memory_order_acquire);
    // StartFrame advances the counter, so the host is asked for its surfaces once per counted
    // frame however often BeginFrame runs within it.
    if (frame != m_LastFrameSeen)
    {
        DisplayHost& host = GetDisplayHost();
        host.StartFrameRendering();
        RenderSurfaceBase* color = host.GetBackbufferColor();
        RenderSurfaceBase* depth = host.GetBackbufferDepth();
        // When the host has no surface to give, the description and texture from before stay in
        // place.
        if (color != nullptr)
            CopyRenderSurfaceDesc(m_BackBufferColor, color);
        if (depth != nullptr)
            CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        // Set again after the copies, whatever flag they brought along: ToSurfaceRect flips
        // rectangles only for surfaces marked this way.
        m_BackBufferColor->backBuffer = m_BackBufferDepth->backBuffer = true;
        m_LastFrameSeen = frame;
    }
    m_InsideFrame = true;
    // The qualifier selects the function in the metal namespace. The member of the same name
    // starts a new constant buffer frame, and that happens in StartFrame instead.
    metal::StartFrameRendering();
}

void GfxDeviceMetal::PresentFrame()
{
    // The current pass is closed before the host presents, so that its draws are part of what is
    // shown.
    metal::FinishCurrentRenderTarget();
    DisplayFrameStats stats;
    stats.drawCalls = m_DrawCalls;
    stats.batches = m_Batches;
    stats.primitives = m_Primitives;
    stats.vertices = m_Vertices;
    GetDisplayHost().Present(stats);
    // The counters are cleared only after the host has received them, so each present reports the
    // work done since the one before.
    m_DrawCalls = m_Batches = 0;
    m_Primitives = m_Vertices = 0;
    m_RenderTargetChanges = 0;
    // The pass that held the bindings has ended, so none of the remembered ones can be trusted in
    // the next frame.
    InvalidateState();
}

void GfxDeviceMetal::StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Advancing the counter is what makes the next BeginFrame fetch the host's surfaces again.
    metal::g_FrameCounter.fetch_add(1, std::memory_order_acq_rel);
    metal::StartFrameRendering();
    // The new textures must be in the back buffer surfaces before these become the render target
    // below; otherwise the pass would be set up with the previous frame's textures.
    SetBackBufferColorDepthSurface(color, depth);
    m_BackBufferColor->loadAction = 1;
    m_BackBufferDepth->loadAction = 1;
    RenderSurfaceBase* colors[1] = {m_BackBufferColor};
    GraphicsHelper::SetRenderTargets(*this, 1, colors, m_BackBufferDepth, 0, -1, 0);
    // Unqualified, this is the member function: it opens the constant buffer frame that
    // SyncBuffers closes before the commit.
    StartFrameRendering();
}

void MetalStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Does nothing when another kind of device is active, as the cast then gives null.
    if (auto* device = dynamic_cast<GfxDeviceMetal*>(GetUncheckedRealGfxDevice()))
        device->StartFrame(color, depth);
}

void MetalEndFrame()
{
    // The constant buffers are closed before the command buffer that uses them is committed. The
    // commit itself does not depend on a Metal device object being active.
    if (auto* device = dynamic_cast<GfxDeviceMetal*>(GetUncheckedRealGfxDevice()))
        device->SyncBuffers();
    metal::EndFrameAndCommit();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    metal::ClearRenderTarget(clearFlags, color, depth, stencil);
}

// ---- Render targets ----
void GfxDeviceMetal::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const GfxRenderTargetSetup& current = metal::g_OrvaneFBO;
    bool same = current.depth == setup.depth && current.colorCount == setup.colorCount &&
                current.mipLevel == setup.mipLevel && current.cubeFace == setup.cubeFace;
    // All slots are compared, including those past colorCount, so a leftover pointer in an unused
    // slot makes two otherwise equal setups count as different.
    for (int i = 0; same && i < GfxRenderTargetSetup::kMaxColor; ++i)
        same = current.color[i] == setup.color[i];
    // Equal pointers are not enough once the pass has finished. The back buffer surfaces keep
    // their addresses while their textures change from frame to frame, so the target has to be set
    // up again.
    if (same && metal::g_OrvaneFBOState != metal::kFBOPassFinished)
        return;
    ++m_RenderTargetChanges;
    // A different target means a new encoder, which starts without bindings.
    InvalidateState();
    metal::SetRenderTarget(setup);
    GfxDevice::SetRenderTargets(setup);
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    const GfxRenderTargetSetup& s = metal::g_OrvaneFBO;
    // Both limits are checked, so an index past the active count gives null instead of a leftover
    // slot.
    if (index < 0 || index >= s.colorCount || index >= GfxRenderTargetSetup::kMaxColor)
        return nullptr;
    return s.color[index];
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderDepthSurface() const
{
    return metal::g_OrvaneFBO.depth;
}

int GfxDeviceMetal::GetActiveRenderTargetCount() const
{
    return metal::g_OrvaneFBO.colorCount;
}

const GfxRenderTargetSetup& GfxDeviceMetal::GetActiveRenderTargetSetup() const
{
    return metal::g_OrvaneFBO;
}

RenderSurfaceBase* GfxDeviceMetal::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceBase* GfxDeviceMetal::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDeviceMetal::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Only the description and texture references are copied; the caller's surfaces are not
    // adopted and remain the caller's to free. Null leaves that side as it was, and the device's
    // own surface passed back in is not copied onto itself.
    if (color != nullptr && color != m_BackBufferColor)
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
    if (depth != nullptr && depth != m_BackBufferDepth)
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
    m_BackBufferColor->backBuffer = m_BackBufferDepth->backBuffer = true;
}

// The surface has no texture until one of the Create...RenderSurfacePlatform methods gives it one.
// The caller owns it and returns it through DeallocRenderSurface.
RenderSurfaceBase* GfxDeviceMetal::AllocRenderSurface(bool color)
{
    auto* surface = new RenderSurfaceMetal();
    surface->colorSurface = color;
    surface->samples = 1;
    return surface;
}

size_t GfxDeviceMetal::RenderSurfaceStructMemorySize(bool) const
{
    return sizeof(RenderSurfaceMetal);
}

void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    delete AsMetalSurface(surface);
}

namespace
{
// The surface's texture (and, multisampled, its single-sample resolve texture).
bool InitRenderSurfaceMetal(RenderSurfaceMetal& surface, mtl::PixelFormat format, TexturesMetal& textures)
{
    std::unique_ptr<mtl::TextureDescriptor> d =
        mtl::NewObject<mtl::TextureDescriptor>(metal::GetMetalClass(metal::kClassTextureDescriptor));
    // All checks come before the surface is changed, so a refused size or a missing device leaves
    // it as it was.
    if (!d || metal::g_Device == nullptr || surface.width <= 0 || surface.height <= 0)
        return false;
    // An unset count of 0 becomes 1, and 8 becomes 4. Only this local value is clamped;
    // surface.samples keeps the requested number.
    const int samples = std::clamp(surface.samples, 1, 4);
    // The cube dimension wins over multisampling: a cube surface asking for 4 samples becomes an
    // ordinary cube texture.
    d->textureType = surface.dimension == kTexDimCUBE ? mtl::TextureType::TypeCube
                     : samples == 1                   ? mtl::TextureType::Type2D
                                                      : mtl::TextureType::Type2DMultisample;
    d->pixelFormat = format;
    d->width = surface.width;
    d->height = surface.height;
    d->depth = 1;
    d->arrayLength = 1;
    d->mipmapLevelCount =
        (surface.flags & kSurfaceHasMips) != 0 ? CalculateMipMapCount3D(surface.width, surface.height, 1) : 1;
    // The count has to agree with the texture type chosen above, since Metal accepts more than one
    // sample only for multisample types.
    d->sampleCount = d->textureType == mtl::TextureType::TypeCube ? 1 : samples;
    surface.texture = metal::g_Device->NewTexture(*d);
    if (!surface.texture)
        return false;
    // An ID of 0 means the surface has no texture ID, and then it is not entered in the texture
    // table.
    if (surface.textureID.m_ID != 0)
        textures.AddCreatedTexture(surface.textureID, surface.texture, false);
    // Only color surfaces get a resolve texture. For depth surfaces the texture2 field is used for
    // the stencil texture instead.
    if (surface.colorSurface && d->sampleCount > 1)
    {
        // Copying the descriptor keeps size, format and mip count identical. A 1280x720 color
        // surface with 4 samples ends up with a 4-sample texture and a 1-sample texture2 of the
        // same size.
        mtl::TextureDescriptor single = *d;
        single.sampleCount = 1;
        single.textureType = mtl::TextureType::Type2D;
        surface.texture2 = metal::g_Device->NewTexture(single);
    }
    return true;
}
} // namespace

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, RenderTextureFormat format)
{
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    // A dummy surface counts as created although it gets no texture, so success here does not
    // imply that surface.texture is set.
    if (metal::IsDummySurface(&surface))
        return true;
    const mtl::PixelFormat pixelFormat = metal::PixelFormat(format, (surface.flags & kSurfaceSRGB) != 0);
    if (pixelFormat == mtl::PixelFormat::Invalid)
        return false;
    return InitRenderSurfaceMetal(surface, pixelFormat, m_Textures);
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, DepthBufferFormat format)
{
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    // Asking for no depth is a success too, and leaves the surface without a texture.
    if (metal::IsDummySurface(&surface) || format == kDepthFormatNone)
        return true;
    if (!InitRenderSurfaceMetal(surface, metal::DepthPixelFormat(format), m_Textures))
        return false;
    if (metal::StencilPixelFormat(format) != mtl::PixelFormat::Invalid)
    {
        // Stencil gets a texture of its own. Starting from the depth texture's descriptor
        // guarantees the same size and sample count, which attachments of one pass must share.
        mtl::TextureDescriptor stencil = surface.texture->Descriptor();
        stencil.pixelFormat = mtl::PixelFormat::Stencil8;
        surface.texture2 = metal::g_Device->NewTexture(stencil);
    }
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    // The table entry goes first, then the surface's own references. The textures are shared, so
    // each one lives on until its last holder lets go.
    if (surface.textureID.m_ID != 0)
        m_Textures.DeleteTexture(surface.textureID);
    surface.texture.reset();
    surface.texture2.reset();
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    GfxDevice::CopyRenderSurfaceDesc(destination, source);
    if (destination == nullptr || source == nullptr)
        return;
    // Every surface of this device is a Metal one; the shell's are made by it too.
    if (const auto* from = dynamic_cast<const RenderSurfaceMetal*>(source))
    {
        auto* to = AsMetalSurface(destination);
        // Both surfaces now refer to the same textures; no pixels are copied. A null in the source
        // also replaces what the destination held.
        to->texture = from->texture;
        to->texture2 = from->texture2;
    }
}

// Resolves by handing over a reference, with no GPU work here. The source should be a multisampled
// color surface, since InitRenderSurfaceMetal fills texture2 with a resolved image only for those.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    RenderSurfaceMetal& to = *AsMetalSurface(destination);
    to.texture = AsMetalSurface(source)->texture2;
    // The destination's ID must be pointed at the new texture as well, or lookups by ID would
    // still find the old one.
    if (to.textureID.m_ID != 0 && to.texture)
        m_Textures.AddCreatedTexture(to.textureID, to.texture, false);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase* surface)
{
    // Nothing is thrown away now; the surface is only marked so that its old contents need not be
    // loaded.
    if (surface != nullptr)
        surface->loadAction = kLoadActionDontCare;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name)
{
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if (surface == nullptr || metal::IsDummySurface(surface))
        return;
    const std::string label = name != nullptr ? name : "";
    if (surface->texture)
        surface->texture->label = label;
    if (surface->texture2)
        surface->texture2->label = label;
}

// ---- Readback ----
void GfxDeviceMetal::TakeNewCommandBuffer()
{
    // Needed after each ReadPixelsToImage, which commits the current command buffer and leaves
    // none. It replaces the pointer without committing, so work still recorded in a current buffer
    // would be lost. Without a queue the result is null.
    metal::g_CurrentCommandBuffer = metal::g_CommandQueue ? metal::g_CommandQueue->NewCommandBuffer() : nullptr;
}

// Submits the work so far and waits for it even when it then returns false, so every caller must
// take a new command buffer before looking at the result. On success the rows are in the texture's
// order, top row first.
bool GfxDeviceMetal::ReadPixelsToImage(RenderSurfaceMetal* surface, int x, int y, int width, int height,
                                       std::vector<uint8_t>& pixels, TextureFormat& format, size_t& rowBytes)
{
    GfxRenderTargetSetup& setup = metal::g_OrvaneFBO;
    // The read splits the pass in two. Without these load actions, set in the setup and on the
    // surfaces alike, the second half could start without what the first half drew.
    setup.colorLoadAction[0] = kLoadActionLoad;
    setup.depthLoadAction = kLoadActionLoad;
    if (setup.colorCount > 0 && setup.color[0] != nullptr)
        setup.color[0]->loadAction = kLoadActionLoad;
    if (setup.depth != nullptr)
        setup.depth->loadAction = kLoadActionLoad;
    metal::EndCurrentEncoder();
    // The target stays current: the next draw reopens it with its contents loaded.
    if (metal::g_OrvaneFBOState == metal::kFBOPassOpen)
        metal::g_OrvaneFBOState = metal::kFBOTargetSet;
    // The constant data has to be closed off before the commit below, because the draws in this
    // command buffer read it.
    SyncBuffers();
    if (metal::g_CurrentCommandBuffer)
    {
        // The buffer is moved into a local, so the global is already empty when the commit happens
        // and nothing can record into a submitted buffer.
        std::shared_ptr<mtl::CommandBuffer> buffer = std::move(metal::g_CurrentCommandBuffer);
        metal::g_CurrentCommandBuffer.reset();
        buffer->Commit();
        // Blocks until the GPU is done; reading the texture earlier could return pixels from
        // before the last draws.
        buffer->WaitUntilCompleted();
    }
    // Checked only after the submit, so an empty rectangle still costs a full wait.
    if (surface == nullptr || width <= 0 || height <= 0)
        return false;
    const std::shared_ptr<mtl::Texture>& texture = surface->ReadTexture();
    if (!texture)
        return false;
    format = metal::OrvaneTextureFormat(texture->GetPixelFormat());
    // The reverse table answers 4-byte formats for what it does not know: refuse a texture whose
    // texels are another size rather than reading them as such.
    if (mtl::BytesPerPixel(texture->GetPixelFormat()) != GetBytesFromTextureFormat(format) ||
        texture->SampleCount() != 1)
    {
        metal::LogError("Metal: cannot read back pixel format %u", static_cast<unsigned>(texture->GetPixelFormat()));
        return false;
    }
    rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    pixels.assign(rowBytes * size_t(height), 0);
    // The caller's y counts from the bottom, the texture's from the top. In a texture 720 high, y
    // = 10 and height = 100 give an origin of 720 - 10 - 100 = 610. The rectangle has to lie
    // within the texture, as it is not clipped here.
    const mtl::Region region{{x, texture->Height() - y - height, 0}, {width, height, 1}};
    return texture->GetBytes(pixels.data(), rowBytes, region, 0);
}

bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    std::vector<uint8_t> pixels;
    TextureFormat format;
    size_t rowBytes = 0;
    const bool read =
        ReadPixelsToImage(AsMetalSurface(m_BackBufferColor), x, y, width, height, pixels, format, rowBytes);
    // Comes before the result is tested because the old command buffer is gone on failure too.
    TakeNewCommandBuffer();
    if (!read || rgba == nullptr)
        return false;
    ImageReference source(width, height, int(rowBytes), format, pixels.data());
    // Turns the top-first rows from the read into the bottom-first order that the caller's
    // coordinates use.
    source.FlipImageY();
    // The caller's memory must hold width * 4 * height tightly packed bytes: 100x50 needs 20000.
    // The blit converts from whatever format the back buffer has.
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba);
    destination.BlitImage(source);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    if (!image.IsValid() || destX < 0 || destY < 0 || destX >= image.GetWidth() || destY >= image.GetHeight())
        return false;
    // Only the part that lands inside the destination image is read.
    width = std::min(width, image.GetWidth() - destX);
    // In an image 256 high, destY = 200 and height = 100 leave 56 rows. The checks above guarantee
    // that destY is inside, so the remainder is at least 1.
    height = std::min(height, image.GetHeight() - destY);
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint8_t> pixels;
    TextureFormat format;
    size_t rowBytes = 0;
    // Reads the first color target that is current, unlike CaptureScreenshot, which always reads
    // the back buffer.
    RenderSurfaceMetal* surface =
        metal::g_OrvaneFBO.colorCount > 0 ? AsMetalSurface(metal::g_OrvaneFBO.color[0]) : nullptr;
    const bool read = ReadPixelsToImage(surface, x, y, width, height, pixels, format, rowBytes);
    // The target is set but no pass is open, so the next draw has to open one; the bindings are
    // invalidated below for the same reason.
    metal::g_OrvaneFBOState = metal::kFBOTargetSet;
    TakeNewCommandBuffer();
    InvalidateState();
    if (!read)
        return false;
    ImageReference source(width, height, int(rowBytes), format, pixels.data());
    source.FlipImageY();
    // The clipped image refers to the pixels of the caller's image, so the blit writes straight
    // into place at destX, destY.
    ImageReference destination = image.ClipImage(destX, destY, width, height);
    destination.BlitImage(source);
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* colorBase, RenderSurfaceBase*, int x, int y, int width,
                                           int height)
{
    if (metal::g_CurrentEncoder == nullptr || colorBase == nullptr)
        return;
    RenderSurfaceMetal* current =
        metal::g_OrvaneFBO.colorCount > 0 ? AsMetalSurface(metal::g_OrvaneFBO.color[0]) : nullptr;
    RenderSurfaceMetal* destination = AsMetalSurface(colorBase);
    if (current == nullptr || !current->ReadTexture() || !destination->texture)
        return;
    // A copy of the shared pointer, not a reference, so the texture stays alive whatever happens
    // to the surface while passes are ended and work is submitted.
    const std::shared_ptr<mtl::Texture> source = current->ReadTexture();
    if (source->GetPixelFormat() == destination->texture->GetPixelFormat())
    {
        // Metal allows one open encoder per command buffer, so the render encoder must end before
        // a blit encoder can be created. This path stays on the GPU and does not wait.
        metal::EndCurrentEncoder();
        if (mtl::BlitCommandEncoder* blit =
                metal::g_CurrentCommandBuffer ? metal::g_CurrentCommandBuffer->NewBlitCommandEncoder() : nullptr)
        {
            blit->CopyFromTexture({source, 0, 0, {x, y, 0}, {width, height, 1}, destination->texture, 0, 0, {0, 0, 0}});
            blit->EndEncoding();
        }
    }
    else
    {
        std::vector<uint8_t> pixels;
        TextureFormat format;
        size_t rowBytes = 0;
        // A blit cannot convert between pixel formats, so this path goes through the CPU: read
        // back, convert, upload. It stalls until the GPU has finished.
        if (ReadPixelsToImage(current, x, y, width, height, pixels, format, rowBytes))
        {
            // Converted to the destination's own layout, so its texels keep their size.
            const TextureFormat target = metal::OrvaneTextureFormat(destination->texture->GetPixelFormat());
            if (mtl::BytesPerPixel(destination->texture->GetPixelFormat()) == GetBytesFromTextureFormat(target))
            {
                const size_t targetRow = GetRowBytesFromWidthAndFormat(width, target);
                std::vector<uint8_t> converted(targetRow * size_t(height));
                ImageReference from(width, height, int(rowBytes), format, pixels.data());
                ImageReference to(width, height, int(targetRow), target, converted.data());
                to.BlitImage(from);
                // Written directly by the CPU. That does not race with earlier draws, since the
                // read above waited for them. With 4-byte texels, a 64x64 area has rows of 256
                // bytes and 16384 bytes in total.
                destination->texture->ReplaceRegion({{0, 0, 0}, {width, height, 1}}, 0, 0, converted.data(), targetRow,
                                                    converted.size());
            }
            else
                metal::LogError("Metal: cannot grab into pixel format %u",
                                static_cast<unsigned>(destination->texture->GetPixelFormat()));
        }
        // Only this branch consumed the command buffer; the blit branch goes on recording into the
        // current one.
        TakeNewCommandBuffer();
    }
    // Both branches ended the render encoder, so the next draw must open a pass and bind
    // everything anew.
    metal::g_OrvaneFBOState = metal::kFBOTargetSet;
    InvalidateState();
}
