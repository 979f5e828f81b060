/*
 * Fades lens flares in and out per camera and draws the visible ones as camera-space quads.
 * AddFlare hands out an index into the entry list, and each camera's visibility list runs parallel
 * to that list, so the two must grow together. RenderFlares first calls Update, which tests the
 * used entries on jobs and waits for them, then BuildQuads, which reads the fresh visibilities and
 * has geometry jobs write the vertices. It finally draws the resulting runs in the order they were
 * built. Both kinds of job receive a heap block made by the calling thread and free it themselves.
 */
#include "Runtime/Camera/FlareManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenVertex.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
FlareManager* s_FlareManager = nullptr;
constexpr int kFlareMaterialHideFlags = 61;
// Lists up to this size stay on the stack.
constexpr size_t kStackListBytes = 2000;
constexpr float kDirectionalRayLength = 10000.0f;

// One visibility job: up to ten entries with the camera data they are tested against.
struct FlareManagerUpdateData
{
    // These point into the manager's entry list and one camera's visibility list. Neither may be
    // resized while the job runs, which holds because UpdateCamera waits for its jobs before it
    // returns.
    const FlareManager::FlareEntry* entries[FlareManager::kEntriesPerUpdateJob];
    float* visibilities[FlareManager::kEntriesPerUpdateJob];
    Vector3f viewportPoints[FlareManager::kEntriesPerUpdateJob];
    int count = 0;
    float farClip = 0.0f;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float deltaTime = 0.0f;
};

// One geometry job's element records; the header must come first (the device writes through it).
struct FlareManagerGeometryJob
{
    GeometryJobData header;
    FlareManager::ElementRecord records[FlareManager::kElementsPerGeometryJob];
    int count = 0;
    int quadCount = 0;
};

// A stack array of T while the list fits kStackListBytes, else one on the heap.
template<class T, size_t StackCount = kStackListBytes / sizeof(T)>
class ShortList
{
public:
    explicit ShortList(size_t count)
    {
        if (count > StackCount)
        {
            // The limit depends on the element size: with a 16-byte T, 2000 / 16 = 125 elements
            // stay on the stack and a count of 126 goes to the heap. Elements of plain types start
            // uninitialized, so callers must write a slot before reading it.
            m_Heap.reset(new T[count]);
            m_Data = m_Heap.get();
        }
    }
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    T m_Stack[StackCount];
    std::unique_ptr<T[]> m_Heap;
    T* m_Data = m_Stack;
};

void UpdateFunction(void* userData)
{
    // Takes over the block UpdateCamera allocated, so it is freed at the end of the job. Jobs
    // share no visibility slot, as each used entry is put into exactly one block, and therefore
    // they write without a lock.
    std::unique_ptr<FlareManagerUpdateData> block(static_cast<FlareManagerUpdateData*>(userData));
    IRaycast* raycast = GetRaycastInterface();
    for (int i = 0; i < block->count; ++i)
    {
        const FlareManager::FlareEntry& entry = *block->entries[i];
        const Vector3f& vp = block->viewportPoints[i];
        // With fade speed 3 and a delta time of 0.1 the step is 0.3: a hidden flare rises from 0
        // to 0.3 in this update, while a fully visible one that gets blocked falls from 1 to 0.85.
        const float step = entry.fadeSpeed * block->deltaTime;
        float target = 1.0f;
        // The far plane applies only to flares with a position. The viewport tests are written as
        // negated ranges so that the borders 0 and 1, and also a NaN coordinate, count as off
        // screen. Such flares skip the ray and fade out.
        if ((!entry.directional && vp.z >= block->farClip) || !(vp.x > 0.0f && vp.x < 1.0f) ||
            !(vp.y > 0.0f && vp.y < 1.0f))
        {
            target = 0.0f;
        }
        else if (raycast != nullptr)
        {
            Ray ray;
            float distance = kDirectionalRayLength;
            if (entry.directional)
            {
                // The entry holds the direction the flare shines in, so the ray runs the opposite
                // way, from the camera back toward the source. There is no source position to stop
                // at, hence the fixed length.
                ray = Ray(block->cameraPosition, -entry.position);
            }
            else
            {
                const Vector3f offset = entry.position - block->cameraPosition;
                distance = Magnitude(offset);
                // A flare exactly at the camera has no direction. The fixed unit vector avoids a
                // division by zero, and the ray length is then 0.
                ray = Ray(block->cameraPosition, distance > 0.0f ? offset / distance : Vector3f(0.0f, 0.0f, 1.0f));
            }
            RaycastHit hit;
            // Inverting the mask turns layers to ignore into layers to hit: an ignore mask of 6
            // has bits 1 and 2 set, so colliders on layers 1 and 2 do not hide the flare. Without
            // a raycast interface this test is skipped and a flare on screen counts as visible.
            if (raycast->Raycast(ray, distance, ~entry.ignoreLayers, 0, hit))
                target = 0.0f;
        }
        *block->visibilities[i] = FlareManager::FadeVisibility(*block->visibilities[i], target, step);
    }
}

// The scene's fog at a camera-space depth; a scene without render settings has none.
float FogFactorAt(float depth)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->CalcFogFactor(depth) : 0.0f;
}

Orvane::Material* MakeFlareMaterial()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    // Null is a valid result here, while the script mapper or the shader is not available.
    // RenderFlares calls this again as long as the material is null.
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr;
    return shader != nullptr ? Orvane::Material::CreateMaterial(*shader, kFlareMaterialHideFlags) : nullptr;
}

void CloseBatch(FlareManagerGeometryJob* batch, GeometryJobFence fence, std::vector<GeometryJobInstruction>& out)
{
    // The instruction carries only the address of the header, and with it the ownership of the
    // batch: RenderGeometryJob casts it back and deletes it. The caller must drop its own pointer
    // and add no more records, since the vertex count is fixed here.
    GeometryJobInstruction& instruction = out.emplace_back();
    instruction.fence = fence;
    instruction.data = &batch->header;
    instruction.vertexStride = FlareManager::kVertexStride;
    instruction.vertexCount = static_cast<uint32_t>(batch->quadCount * FlareManager::kVerticesPerElement);
}
} // namespace

// ---- Entries and cameras ----

FlareManager::FlareManager()
{
    m_Material = MakeFlareMaterial();
}

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].used)
            continue;
        // A reused slot keeps the flare, position and colour of its former owner until UpdateFlare
        // overwrites them. The visibility is cleared for every camera, so the new flare fades in
        // instead of inheriting the old brightness.
        m_Entries[i].used = true;
        for (auto& [camera, visibilities] : m_Visibilities)
            visibilities[i] = 0.0f;
        return static_cast<int>(i);
    }
    // The entry and one visibility per camera are appended together. BuildQuads and UpdateCamera
    // index both lists with the same number and rely on equal lengths.
    m_Entries.emplace_back();
    for (auto& [camera, visibilities] : m_Visibilities)
        visibilities.push_back(0.0f);
    return static_cast<int>(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[static_cast<size_t>(handle)];
    entry.flare = flare;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    // The slot is only marked free. Erasing it would shift the later entries and make the handles
    // held by their owners point at the wrong flare.
    if (handle >= 0 && static_cast<size_t>(handle) < m_Entries.size())
        m_Entries[static_cast<size_t>(handle)].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Sizing the list to all entries, free slots included, sets up the equal lengths that AddFlare
    // then maintains. Adding a camera again restarts its fades from 0.
    m_Visibilities[&camera].assign(m_Entries.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_Visibilities.erase(&camera);
}

const std::vector<float>* FlareManager::GetVisibilities(const Camera& camera) const
{
    auto it = m_Visibilities.find(&camera);
    return it != m_Visibilities.end() ? &it->second : nullptr;
}

// ---- Visibility ----

float FlareManager::FadeVisibility(float visibility, float target, float step)
{
    // Clamping to 1 and 0 rather than to the target is enough because UpdateFunction passes only
    // those two targets.
    if (target > visibility)
        return std::min(visibility + step, 1.0f);
    if (target < visibility)
        return std::max(visibility - step / 2.0f, 0.0f);
    return visibility;
}

void FlareManager::Update()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    // Outside play the step is the fade speed itself.
    const TimeManager* time = GetTimeManagerPtr();
    UpdateCamera(*camera, IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f);
}

void FlareManager::UpdateCamera(Camera& camera, float deltaTime)
{
    auto it = m_Visibilities.find(&camera);
    if (it == m_Visibilities.end())
        return;
    std::vector<float>& visibilities = it->second;
    const float farClip = camera.GetFar();
    const Vector3f cameraPosition = camera.GetPosition();

    size_t used = 0;
    for (const FlareEntry& entry : m_Entries)
        used += entry.used ? 1 : 0;
    // Rounds up so the last, partly filled block has a place: 23 used entries give (23 + 9) / 10 =
    // 3 jobs, holding 10, 10 and 3 entries. Free slots are not counted, as the loop below skips
    // them too.
    const size_t maxJobs = (used + kEntriesPerUpdateJob - 1) / kEntriesPerUpdateJob;
    ShortList<Job> jobs(maxJobs);
    int jobCount = 0;
    FlareManagerUpdateData* block = nullptr;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        if (!entry.used)
            continue;
        if (block == nullptr)
        {
            block = new FlareManagerUpdateData;
            block->farClip = farClip;
            block->cameraPosition = cameraPosition;
            block->deltaTime = deltaTime;
        }
        const int k = block->count++;
        block->entries[k] = &entry;
        block->visibilities[k] = &visibilities[i];
        // Projected here, on the calling thread, so the jobs work on plain copies and never touch
        // the camera. A directional entry has no position of its own and is projected from a point
        // offset from the camera by its direction.
        block->viewportPoints[k] =
            camera.WorldToViewportPoint(entry.directional ? cameraPosition + entry.position : entry.position);
        if (block->count == kEntriesPerUpdateJob)
        {
            jobs[static_cast<size_t>(jobCount++)] = Job{&UpdateFunction, block};
            block = nullptr;
        }
    }
    // Hands over the last block if it is partly filled. After exactly 20 entries the pointer is
    // already null and no empty job is made.
    if (block != nullptr)
        jobs[static_cast<size_t>(jobCount++)] = Job{&UpdateFunction, block};
    if (jobCount == 0)
        return;
    JobFence fence;
    ScheduleDifferentJobsConcurrent(fence, jobs.data(), jobCount);
    // The wait is required: the jobs hold pointers into the member lists, and BuildQuads reads the
    // visibilities right after the update.
    CompleteFenceInternal(fence);
}

// ---- Drawing ----

FlareManager::ImageRect FlareManager::GetImageRect(int layout, uint32_t image, float htx, float hty)
{
    // Layout 0 gives image 0 the full width of one half of the texture and splits the other half
    // into two columns and two rows for images 1 to 4. Image 4 has k = 3, so column 1 and row 1: u
    // from 0.5 to 1 and v from 0.75 to 1, each side moved in by half a texel to keep filtering
    // from picking up the neighbouring image.
    if (layout == 0)
    {
        if (image == 0)
            return {htx, 1.0f - htx, hty, 0.5f - hty};
        const uint32_t k = image - 1, col = k % 2, row = k / 2;
        return {col / 2.0f + htx, (col + 1) / 2.0f - htx, 0.5f + row / 4.0f + hty, 0.5f + (row + 1) / 4.0f - hty};
    }
    if (layout == 1)
    {
        switch (image)
        {
        case 0:
            return {0.0f, 1.0f - htx, 0.0f, 0.5f - hty};
        case 1:
            return {0.0f, 0.5f - htx, 0.5f, 0.75f - hty};
        case 2:
            return {0.0f, 0.5f - htx, 0.75f, 1.0f - hty};
        default:
            break;
        }
        // Images 3 to 10 fill the remaining quarter of the texture as two columns of width 1/4 and
        // four rows of height 1/8. Image 6 has k = 3, so its cell starts at u 0.75 and v 0.625.
        const uint32_t k = image - 3, col = k % 2, row = k / 2;
        return {0.5f + col / 4.0f + htx, 0.5f + (col + 1) / 4.0f - htx, 0.5f + row / 8.0f + hty,
                0.5f + (row + 1) / 8.0f - hty};
    }
    // The other layouts are square grids with layout - 1 cells a side, numbered row by row. Layout
    // 3 is a 2 by 2 grid, where image 3 gets row 1 and column 1. The layout must be at least 2
    // here, or the division by the cell count fails; GetTextureLayout never returns a negative
    // one.
    const float n = static_cast<float>(layout - 1);
    const uint32_t cells = static_cast<uint32_t>(layout - 1);
    const float q = static_cast<float>(image / cells), r = static_cast<float>(image % cells);
    return {r / n + htx, (r + 1.0f) / n - htx, q / n + hty, (q + 1.0f) / n - hty};
}

void FlareManager::WriteElementVertices(const ElementRecord& record, bool linearColorSpace, ScreenVertex* out)
{
    const Flare::FlareElement& e = record.element;
    const Vector3f& p = record.cameraPosition;
    const float length = std::sqrt(p.x * p.x + p.y * p.y);
    // A flare at the screen centre has no direction to turn toward, so the x axis stands in and
    // nothing is divided by a length near zero.
    float dx = 1.0f, dy = 0.0f;
    if (length > 0.00001f)
    {
        dx = p.x / length;
        dy = p.y / length;
    }
    const ImageRect rect = GetImageRect(record.textureLayout, e.m_ImageIndex, record.halfTexelX, record.halfTexelY);
    const float b = record.brightness;
    // Scaling by depth cancels the perspective division, so an element keeps its size on screen
    // however far away the flare is.
    float s = e.m_Size * p.z * 0.01f;
    if (e.m_Zoom)
        s *= b;
    float hx = s, hy = s;
    if (e.m_Rotate)
    {
        // The offsets now point along the line to the screen centre, so a diagonal of the quad
        // lies on it. The factor 1.4 is about the square root of 2, which keeps the quad as large
        // as the unrotated one: with direction (1, 0) the corners lie 1.4 s from the centre on the
        // two axes.
        hx = dx * 1.4f * s;
        hy = dy * 1.4f * s;
    }
    const float t = e.m_Position;
    // Moves the element from the flare through the centre and beyond: with p.x = 4, a position of
    // 0 gives 4, 1 gives 0 and 1.5 gives -2. The depth stays that of the flare.
    const float cx = (1.0f - t) * p.x, cy = (1.0f - t) * p.y;
    const float f = LinearToGammaSpace(b);
    ColorRGBAf c = e.m_Color;
    if (e.m_UseLightColor)
    {
        // The fade flag matters only in this branch; an element with its own colour is always
        // scaled by the brightness.
        c = record.color * e.m_Color;
        if (e.m_Fade)
            c = c * f;
    }
    else
    {
        c = c * f;
    }
    ColorRGBA32 color(c);
    if (linearColorSpace)
        color = ColorRGBA32(GammaToLinearSpace(static_cast<ColorRGBAf>(color)));
    // Each corner offset is the previous one turned by 90 degrees, which yields a square for both
    // the plain and the rotated offsets. V is flipped because the image rectangles count it from
    // the opposite edge.
    out[0] = ScreenVertex{Vector3f(cx - hx, cy - hy, p.z), color, rect.uMax, 1.0f - rect.vMin};
    out[1] = ScreenVertex{Vector3f(cx + hy, cy - hx, p.z), color, rect.uMin, 1.0f - rect.vMin};
    out[2] = ScreenVertex{Vector3f(cx + hx, cy + hy, p.z), color, rect.uMin, 1.0f - rect.vMax};
    out[3] = ScreenVertex{Vector3f(cx - hy, cy + hx, p.z), color, rect.uMax, 1.0f - rect.vMax};
}

void FlareManager::RenderGeometryJob(GeometryJobData* data)
{
    // Owning the batch from the first line frees it on the early return as well, when there is no
    // vertex memory to write to.
    std::unique_ptr<FlareManagerGeometryJob> batch(reinterpret_cast<FlareManagerGeometryJob*>(data));
    auto* out = static_cast<ScreenVertex*>(data->vertexData);
    if (out == nullptr)
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (int i = 0; i < batch->count; ++i)
        WriteElementVertices(batch->records[i], linear, out + i * kVerticesPerElement);
}

FlareManager::Quads FlareManager::BuildQuads(const Camera& camera)
{
    Quads quads;
    const std::vector<float>* visibilities = GetVisibilities(camera);
    if (visibilities == nullptr)
        return quads;
    const float nearClip = camera.GetNear();
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    GfxDevice& device = GetGfxDevice();
    const GeometryJobFence fence = device.CreateGeometryJobFence();
    std::vector<GeometryJobInstruction> instructions;
    FlareManagerGeometryJob* batch = nullptr;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        const float v = (*visibilities)[i];
        // Visibility is tested before the flare and its texture are looked up, so hidden entries
        // cost little. Entries dropped here or below add no records and no run vertices, which
        // keeps the two in step.
        if (!entry.used || !(v > 0.0f))
            continue;
        Flare* flare = entry.flare;
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        const std::vector<Flare::FlareElement>& elements = flare->GetElements();
        if (elements.empty())
            continue;
        // A directional flare sits at twice the near distance, opposite to its direction.
        const Vector3f p = entry.directional ? -worldToCamera.MultiplyVector3(entry.position * (2.0f * nearClip))
                                             : worldToCamera.MultiplyPoint3(entry.position);
        // With visibility 0.5, brightness 2 and a fog factor of 0.25 the result is 0.5 * 2 * 0.75
        // = 0.75.
        float b = v * entry.brightness;
        if (flare->GetUseFog())
            b *= 1.0f - FogFactorAt(p.z);
        ElementRecord record;
        record.brightness = b;
        record.color = entry.color;
        record.textureLayout = flare->GetTextureLayout();
        record.cameraPosition = p;
        record.halfTexelX = texture->GetTexelSizeX() * 0.5f;
        record.halfTexelY = texture->GetTexelSizeY() * 0.5f;
        // A flare goes whole into a batch; one of more elements than a batch holds goes on over
        // as many batches as it needs.
        if (batch != nullptr && batch->count + elements.size() > static_cast<size_t>(kElementsPerGeometryJob))
        {
            CloseBatch(batch, fence, instructions);
            batch = nullptr;
        }
        for (const Flare::FlareElement& element : elements)
        {
            if (batch != nullptr && batch->count == kElementsPerGeometryJob)
            {
                CloseBatch(batch, fence, instructions);
                batch = nullptr;
            }
            if (batch == nullptr)
                batch = new FlareManagerGeometryJob;
            record.element = element;
            batch->records[batch->count++] = record;
            ++batch->quadCount;
        }
        const uint32_t vertices = static_cast<uint32_t>(elements.size() * kVerticesPerElement);
        // Only neighbours are merged, so the drawing order stays that of the entries: textures A,
        // A, B, A give three runs.
        if (quads.runs.empty() || quads.runs.back().texture != texture)
            quads.runs.push_back(Run{texture, 0});
        quads.runs.back().vertexCount += vertices;
        quads.vertexCount += vertices;
    }
    if (batch != nullptr)
        CloseBatch(batch, fence, instructions);
    if (instructions.empty())
    {
        // The fence was created before it was known whether there would be any work, so this path
        // must give it back too.
        device.PutGeometryJobFence(fence);
        return quads;
    }
    // The jobs free their batches, whether or not the chunk could be had.
    device.ScheduleDynamicVBOGeometryJobsInternal(&FlareManager::RenderGeometryJob, instructions.data(),
                                                  static_cast<uint32_t>(instructions.size()), kPrimitiveQuads,
                                                  &quads.chunk);
    device.PutGeometryJobFence(fence);
    if (quads.chunk.vbPtr == nullptr)
    {
        // An empty result tells RenderFlares to stop before it draws from a chunk without memory.
        quads.vertexCount = 0;
        quads.runs.clear();
    }
    return quads;
}

void FlareManager::RenderFlares()
{
    // A manager made before the shader was known tries again.
    if (m_Material.IsNull())
        m_Material = MakeFlareMaterial();
    Orvane::Material* material = m_Material;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    // Must come before BuildQuads, which takes the visibilities as they are.
    Update();
    const Quads quads = BuildQuads(*camera);
    if (quads.vertexCount == 0)
        return;

    // The vertices are in camera space already: they are only projected.
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    ShaderPassContext& context = GetDefaultPassContext();
    const Prismel::FastPropertyName kFlareTexture("_FlareTexture");
    uint32_t offsetBytes = 0;
    for (const Run& run : quads.runs)
    {
        context.properties.SetTexture(kFlareTexture, run.texture);
        // A pass without channel bindings has nothing to draw with: its run is skipped.
        if (const ChannelAssigns* channels = material->SetPassSlow(0, context, subShader, true))
        {
            DynamicVBO::DrawParams params;
            params.stride = kVertexStride;
            params.vertexOffset = offsetBytes;
            params.vertexCount = run.vertexCount;
            params.indexOffset = 0;
            // Each quad of four vertices is drawn as two triangles, so a run of 48 vertices uses
            // 72 indices.
            params.indexCount = run.vertexCount / 4 * 6;
            DrawScreenVertexChunk(quads.chunk, *channels, &params);
        }
        // Advances even when the pass was skipped, because the run's vertices still occupy the
        // chunk. After a run of 8 vertices the next one starts 192 bytes further on.
        offsetBytes += kVertexStride * run.vertexCount;
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// ---- The instance ----

FlareManager& GetFlareManager()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
    return *s_FlareManager;
}

FlareManager* GetFlareManagerPtr()
{
    // Lets callers reach an existing manager without creating one.
    return s_FlareManager;
}

void CleanupFlareManager()
{
    delete s_FlareManager;
    // Resetting the pointer lets a later GetFlareManager build a fresh manager; handles from the
    // old one mean nothing to it.
    s_FlareManager = nullptr;
}
