/*
 * Keeps the halo records and turns them into one draw per camera. RenderRenderable has BuildStrip
 * move the records to camera space, cull them and copy the visible ones into heap batches; each
 * batch goes to a geometry job, where RenderGeometryJob expands it through WriteHaloVertices and
 * frees it. The finished strip is then drawn with identity matrices. The single manager and its
 * material live in file statics, and GetHaloManager returns null before InitializeHaloManager and
 * after CleanupHaloManager, so callers have to check.
 */
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ScreenVertex.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
HaloManager* s_HaloManager = nullptr;
// Held by reference: a material destroyed with the scene's objects is made again.
PPtr<Orvane::Material> s_HaloMaterial;
constexpr int kHaloMaterialHideFlags = 61;

// One geometry job's halos; the header must come first (the device writes through it).
struct HaloJobBatch
{
    GeometryJobData header;
    HaloManager::Halo halos[HaloManager::kHalosPerJob];
    int count = 0;
};

// Instruction lists up to this size stay on the stack.
constexpr size_t kStackInstructionBytes = 2000;
constexpr int kStackInstructions = static_cast<int>(kStackInstructionBytes / sizeof(GeometryJobInstruction));

// Appends one instruction for a full or partly filled batch. The array must still have room:
// BuildStrip sizes it for the case where every record is visible. After this call BuildStrip no
// longer touches the batch, which the job will free.
void CloseBatch(HaloJobBatch* batch, GeometryJobFence fence, GeometryJobInstruction* instructions, int& count)
{
    GeometryJobInstruction& instruction = instructions[count++];
    instruction = GeometryJobInstruction();
    instruction.fence = fence;
    instruction.data = &batch->header;
    instruction.vertexStride = HaloManager::kVertexStride;
    instruction.vertexCount = static_cast<uint32_t>(batch->count * HaloManager::kVerticesPerHalo);
}

// The halo fades out while the camera comes closer than two sizes: k runs from 0 at one size
// to 255 at two.
ColorRGBA32 FadedColor(ColorRGBA32 c, float z, float size)
{
    // Written as a negated test so that a NaN depth also returns the plain colour. With size 0 the
    // culled range z <= 0 ends here too, before the division by size.
    if (!(z > -2.0f * size))
        return c;
    const float k = std::floor(-255.0f * z / size - 255.0f + 0.5f);
    // Adding 1 makes k = 255 a scale of 256, which the shift by 8 turns into exactly 1. At z =
    // -1.5 and size 1, k is 128 and the scale 129, so a channel of 128 becomes 64.
    const uint32_t scale = static_cast<uint32_t>(std::clamp(k, 0.0f, 255.0f)) + 1u;
    return ColorRGBA32(static_cast<uint8_t>((c.r * scale) >> 8), static_cast<uint8_t>((c.g * scale) >> 8),
                       static_cast<uint8_t>((c.b * scale) >> 8), static_cast<uint8_t>((c.a * scale) >> 8));
}
} // namespace

// ---- Records ----

int HaloManager::AddHalo()
{
    // The list is in rising handle order, so the last record holds the highest handle and 0 is
    // never given out. With records 1, 2 and 3, deleting 2 makes the next handle 4, but deleting 3
    // makes it 3 again; an owner must therefore forget its handle on deletion, as
    // Halo::RemoveFromManager does.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    Halo halo;
    halo.position = Vector3f(0.0f, 0.0f, 0.0f);
    halo.cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    halo.color = ColorRGBA32(0, 0, 0, 255);
    halo.size = 1.0f;
    halo.handle = handle;
    halo.layerMask = 1;
    m_Halos.push_back(halo);
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask,
                             Object*)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layerMask = layerMask;
        return;
    }
}

void HaloManager::DeleteHalo(int handle, Object*)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle != handle)
            continue;
        // Erasing in place keeps the rising order that AddHalo relies on; moving the last record
        // into the gap could lead to a handle being given out twice.
        m_Halos.erase(m_Halos.begin() + i);
        return;
    }
}

// ---- Drawing ----

HaloManager::Strip HaloManager::BuildStrip(const Matrix4x4f& worldToCamera, uint32_t cullingMask)
{
    Strip strip;
    GfxDevice& device = GetGfxDevice();
    const GeometryJobFence fence = device.CreateGeometryJobFence();
    // Rounded up, for the worst case of no halo being culled: 64 records need one instruction, 65
    // need two.
    const int maxInstructions = static_cast<int>((m_Halos.size() + kHalosPerJob - 1) / kHalosPerJob);
    GeometryJobInstruction stackInstructions[kStackInstructions];
    std::unique_ptr<GeometryJobInstruction[]> heapInstructions;
    GeometryJobInstruction* instructions = stackInstructions;
    if (maxInstructions > kStackInstructions)
    {
        heapInstructions.reset(new GeometryJobInstruction[static_cast<size_t>(maxInstructions)]);
        instructions = heapInstructions.get();
    }

    int instructionCount = 0;
    HaloJobBatch* batch = nullptr;
    for (Halo& halo : m_Halos)
    {
        // Refreshed for every record, including those culled just below.
        halo.cameraPosition = worldToCamera.MultiplyPoint3(halo.position);
        // The camera looks down negative z, so a halo of size 2 passes at z = -2 and fails at
        // -1.9. FadedColor has reached zero at that same limit, so a halo does not pop when it is
        // culled.
        const bool inFront = halo.cameraPosition.z <= -halo.size;
        if (!inFront || (halo.layerMask & cullingMask) == 0)
            continue;
        if (batch == nullptr)
            batch = new HaloJobBatch;
        // The job works on this copy, so later changes to m_Halos cannot reach it.
        batch->halos[batch->count++] = halo;
        if (batch->count == kHalosPerJob)
        {
            CloseBatch(batch, fence, instructions, instructionCount);
            batch = nullptr;
        }
    }
    // The last batch is usually only partly full; 130 visible halos make batches of 64, 64 and 2,
    // or 2730 vertices.
    if (batch != nullptr)
        CloseBatch(batch, fence, instructions, instructionCount);
    if (instructionCount == 0)
    {
        // The fence was created before anything was known to be visible, so it has to be given
        // back on this path as well.
        device.PutGeometryJobFence(fence);
        return strip;
    }
    for (int i = 0; i < instructionCount; ++i)
        strip.vertexCount += instructions[i].vertexCount;
    // The jobs free their batches, whether or not the chunk could be had.
    device.ScheduleDynamicVBOGeometryJobsInternal(&HaloManager::RenderGeometryJob, instructions,
                                                  static_cast<uint32_t>(instructionCount), kPrimitiveTriangleStrip,
                                                  &strip.chunk);
    device.PutGeometryJobFence(fence);
    // With no chunk there is nothing to draw from, and a count of 0 makes RenderRenderable stop.
    if (strip.chunk.vbPtr == nullptr)
        strip.vertexCount = 0;
    return strip;
}

void HaloManager::RenderRenderable(const CullResults& results, ShaderPassContext& context)
{
    if (m_Halos.empty() || results.shaderReplaceData.replacementShader != nullptr)
        return;
    Orvane::Material* material = LoadHaloMaterial();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr)
        return;
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // Built only after the material and camera checks, so that no jobs run for a strip that could
    // not be drawn.
    const Strip strip = BuildStrip(camera->GetWorldToCameraMatrix(), static_cast<uint32_t>(camera->GetCullingMask()));
    if (strip.vertexCount == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in camera space, so both matrices must be identity or the camera
    // transform would be applied twice. They are put back below even when the pass cannot be set.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const ChannelAssigns* channels = material->SetPassSlow(0, context, subShader, true))
    {
        DynamicVBO::DrawParams params;
        params.stride = kVertexStride;
        params.vertexCount = strip.vertexCount;
        DrawScreenVertexChunk(strip.chunk, *channels, &params);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void HaloManager::RenderGeometryJob(GeometryJobData* data)
{
    // Takes ownership before the early return, so the batch is freed even when the device supplied
    // no vertex memory. The cast is valid because the header is the batch's first member.
    std::unique_ptr<HaloJobBatch> batch(reinterpret_cast<HaloJobBatch*>(data));
    auto* out = static_cast<ScreenVertex*>(data->vertexData);
    if (out == nullptr)
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (int i = 0; i < batch->count; ++i)
        WriteHaloVertices(batch->halos[i], linear, out + i * kVerticesPerHalo);
}

void HaloManager::WriteHaloVertices(const Halo& halo, bool linearColorSpace, ScreenVertex* out)
{
    const float x = halo.cameraPosition.x, y = halo.cameraPosition.y, z = halo.cameraPosition.z;
    const float s = halo.size;
    // Fading works on the stored colour, before the conversion to linear space.
    ColorRGBA32 color = FadedColor(halo.color, z, s);
    if (linearColorSpace)
        color = ColorRGBA32(GammaToLinearSpace(static_cast<ColorRGBAf>(color)));
    // The centre is pulled toward the camera so that the glow sits in front of its source.
    const Vector3f centre(x, y, z + 0.333f * s);
    auto put = [&](const Vector3f& p, float u, float v) { *out++ = ScreenVertex{p, color, u, v}; };
    // Each call emits the centre and then a rim point, so two calls in a row give the triangle of
    // rim point, centre and next rim point, with a zero-area triangle between such pairs.
    auto ring = [&](float dx, float dy, float u, float v)
    {
        put(centre, 0.5f, 0.5f);
        put(Vector3f(x + dx, y + dy, z), u, v);
    };
    put(centre, 0.5f, 0.5f);
    ring(-s, 0.0f, 0.0f, 0.5f);
    ring(-s, -s, 0.0f, 0.0f);
    ring(0.0f, -s, 0.5f, 0.0f);
    ring(s, -s, 1.0f, 0.0f);
    ring(s, 0.0f, 1.0f, 0.5f);
    ring(s, s, 1.0f, 1.0f);
    ring(0.0f, s, 0.5f, 1.0f);
    ring(-s, s, 0.0f, 1.0f);
    // Back at the first rim point to close the eighth triangle. The total is 1 + 9 * 2 + 2 = 21
    // and must stay equal to kVerticesPerHalo, which spaces the halos in the job's output.
    ring(-s, 0.0f, 0.0f, 0.5f);
    put(centre, 0.5f, 0.5f);
    put(centre, 0.5f, 0.5f);
}

// ---- The instance ----

void InitializeHaloManager()
{
    if (s_HaloManager != nullptr)
        return;
    s_HaloManager = new HaloManager();
    GetRenderManager().AddCameraRenderable(s_HaloManager, HaloManager::kRenderQueue);
}

void CleanupHaloManager()
{
    if (s_HaloManager == nullptr)
        return;
    // Unregistered before the delete, so that the render manager is not left with a dangling
    // pointer. The render manager itself may already be gone.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(s_HaloManager);
    delete s_HaloManager;
    s_HaloManager = nullptr;
    s_HaloMaterial = nullptr;
}

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}

Orvane::Material* LoadHaloMaterial()
{
    // The reference reads as null once the material has been destroyed, and the code below then
    // makes a new one.
    if (Orvane::Material* material = s_HaloMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    // A failure is not remembered, so the next call looks for the shader again.
    if (shader == nullptr)
        return nullptr;
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, kHaloMaterialHideFlags);
    s_HaloMaterial = material;
    return material;
}
