#include "Runtime/Graphics/Mesh/SpriteRenderer.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SpriteRendererAnimationBinding.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// What a batched run reads of a renderer, kept up to date by the renderer in a table of its
// own: the renderers lie far apart in memory, their records side by side. A free record has no
// owner, so a run that remembers a record checks it still belongs to the renderer it is for.
struct SpriteDrawRecord
{
    std::atomic<const SpriteRenderer*> owner{nullptr};
    int32_t spriteID = 0;
    // Bit 0: flipped on x, bit 1: on y.
    uint32_t flips = 0;
    // The tint's vertex bytes in gamma [0] and linear [1] colour space, converted when the
    // tint is set rather than for every sprite drawn.
    uint32_t colorWords[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

namespace
{
Orvane::Material* gSpriteDefaultMaterial = nullptr;

// The draw records, in blocks that never move or go away while the process lives, so a record
// a run remembers can always be read; freed records are handed out again first.
class SpriteDrawRecordTable
{
public:
    static constexpr uint32_t kBlockSize = 4096;
    static constexpr uint32_t kMaxBlocks = 1024;

    SpriteDrawRecord* Acquire(const SpriteRenderer* owner)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        SpriteDrawRecord* record = nullptr;
        if (!m_Free.empty())
        {
            record = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            const uint32_t block = m_Used / kBlockSize;
            if (block == kMaxBlocks)
                return nullptr;
            if (m_Blocks[block] == nullptr)
                m_Blocks[block] = new SpriteDrawRecord[kBlockSize];
            record = &m_Blocks[block][m_Used % kBlockSize];
            ++m_Used;
        }
        record->owner.store(owner, std::memory_order_relaxed);
        return record;
    }
    void Release(SpriteDrawRecord* record)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        record->owner.store(nullptr, std::memory_order_relaxed);
        m_Free.push_back(record);
    }

private:
    std::mutex m_Mutex;
    std::vector<SpriteDrawRecord*> m_Free;
    SpriteDrawRecord* m_Blocks[kMaxBlocks] = {};
    uint32_t m_Used = 0;
};

// Never destroyed: renderers may outlive any static destructor's turn.
SpriteDrawRecordTable& DrawRecords()
{
    static auto* s_Table = new SpriteDrawRecordTable;
    return *s_Table;
}

constexpr char kAlphaKeyword[] = "ETC1_EXTERNAL_ALPHA";

// An entry's matrix with the renderer's flip applied, copied for a device that runs the jobs
// after the run has returned (the caller's entries are gone by then), and for a flipped
// renderer on any device.
struct GatheredSprite
{
    Matrix4x4f matrix;
};

// Entries [begin, end) of a run, all showing the sprite `spriteID`, as a gathering job found
// them in its share of the run; the cut turns each into a mesh on the render thread.
struct GatheredStretch
{
    uint32_t begin;
    uint32_t end;
    int32_t spriteID;
};

// Entries [begin, end) of a job record, all drawing `mesh`; entries of the record between two
// segments draw nothing.
struct RecordSegment
{
    uint32_t begin;
    uint32_t end;
    SharedSpriteRenderData* mesh;
};

struct SpriteRendererGeometryJob;

// A run's remembered draw record of an entry: the next run over the same renderers finds the
// records without touching the renderers. A record names its owner, and a renderer owns one
// record for its whole life, so a record whose owner is the entry's renderer is its record.
struct SpriteRecordMemo
{
    const SpriteDrawRecord* record = nullptr;
};

// A run's gathered entries and its job records, alive until the last job that writes from them
// has run (a device may run the jobs after the run has returned).
struct SpriteRunBuffer
{
    std::atomic<int32_t> refCount{1};
    std::vector<GatheredSprite> entries;
    // What the run kernel reads of each entry, written by the one pass over the run side by
    // side with the others (the renderers lie apart in memory, and fetching them was most of a
    // run's cost): the tint as vertex bytes in the run's colour space, and the matrix. Which
    // mesh an entry draws, if any, its record's segments say.
    std::vector<SpriteRunItem> items;
    // Set while a run draws on a device whose jobs have all run when their fence is put back
    // (the run waits for each batch's fence before it returns): the items then point at each
    // unflipped entry's matrix where the caller keeps it. Otherwise, and for flipped entries,
    // the pass over the run copies the matrices, flipped, into `entries`.
    bool direct = false;
    // The project's colour space as the render thread saw it when the run started.
    bool linear = false;
    // The run's job records, in blocks that stay in place while jobs hold them; a buffer taken
    // again starts over at its first record, as no job holds any then.
    static constexpr size_t kRecordBlock = 64;
    std::vector<std::unique_ptr<SpriteRendererGeometryJob[]>> records;
    size_t recordsUsed = 0;
    // Where gathering jobs leave the stretches of one sprite they found: job k from entry
    // k * kGatherShare on, stretchCounts[k] of them, stored once the job's share is complete
    // (kNotGathered until then). Read by the render thread's cut only.
    static constexpr uint32_t kGatherShare = 1024;
    static constexpr uint32_t kNotGathered = 0xFFFFFFFFu;
    std::vector<GatheredStretch> stretches;
    std::unique_ptr<std::atomic<uint32_t>[]> stretchCounts;
    uint32_t shares = 0;
    uint32_t shareCapacity = 0;
    SpriteRendererGeometryJob* NewRecord();
    void Release();
};

// One geometry job's share of a batch: up to 64 consecutive drawn entries of a run, as
// segments of one mesh each. The device fills `data` before the job runs; the record lives in
// the run's buffer. On a device that may run the jobs after the run has returned, the job gives
// back its references: one on each mesh for every run of equal meshes in the record, then the
// one on the buffer; otherwise the run holds those for all of its jobs.
struct SpriteRendererGeometryJob
{
    GeometryJobData data{};
    SpriteRunBuffer* run = nullptr;
    uint32_t channelMask = 0;
    // The first vertex of this record within the draw.
    uint32_t baseVertex = 0;
    uint32_t spriteCount = 0;
    uint32_t segmentCount = 0;
    // Left unmade beyond segmentCount: a record is taken again for every 64 sprites.
    RecordSegment segments[SpriteRenderer::kSpritesPerJob];
};

void SpriteRunBuffer::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

SpriteRendererGeometryJob* SpriteRunBuffer::NewRecord()
{
    const size_t block = recordsUsed / kRecordBlock;
    if (block == records.size())
        records.push_back(std::make_unique<SpriteRendererGeometryJob[]>(kRecordBlock));
    SpriteRendererGeometryJob* record = &records[block][recordsUsed % kRecordBlock];
    ++recordsUsed;
    record->data = GeometryJobData();
    record->run = nullptr;
    record->channelMask = record->baseVertex = record->spriteCount = record->segmentCount = 0;
    return record;
}

bool ProjectIsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

uint32_t ColorWord(const ColorRGBAf& color, bool linear)
{
    const ColorRGBA32 bytes = SpriteRenderer::ConvertColor(color, linear);
    uint32_t word;
    std::memcpy(&word, &bytes, sizeof(word));
    return word;
}

uint32_t SpriteVertexStride(uint32_t channelMask)
{
    return CalculateVertexSize(channelMask, VertexLayouts::kVertexChannelsDefault);
}

VertexDeclaration* SpriteVertexDeclaration(uint32_t channelMask, const ChannelAssigns& channels)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(channelMask);
    return format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
}

void LoadDefaultMaterial()
{
    gSpriteDefaultMaterial = static_cast<Orvane::Material*>(
        GetBuiltinResourceManager().GetResource(Orvane::Material::kClassID, "Sprites-Default.mat"));
}

void SetTextureProperty(ShaderPropertySheet& properties, const char* name, const char* texelSizeName,
                        Texture2D* texture)
{
    const TextureID id = texture != nullptr ? texture->GetUnscaledTextureID() : TextureID();
    properties.SetTextureWithNoAuxiliaryProperties(Prismel::FastPropertyName(name), id, kTexDim2D);
    if (texelSizeName == nullptr)
        return;
    const Vector4f size = texture != nullptr ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                        float(texture->GetDataWidth()), float(texture->GetDataHeight()))
                                             : Vector4f(0, 0, 0, 0);
    properties.SetVector(Prismel::FastPropertyName(texelSizeName), size);
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(SpriteRenderer, false)

SpriteRenderer::SpriteRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererSprite, label, mode)
{
    // Sprites are flat: no shadows and no probes unless asked for.
    m_CastShadows = kShadowCastingOff;
    m_ReceiveShadows = false;
    m_ReflectionProbeUsage = 0;
    m_UseLightProbes = 0;
    m_DrawRecord = DrawRecords().Acquire(this);
    RefreshDrawRecord();
}

SpriteRenderer::~SpriteRenderer()
{
    if (m_DrawRecord != nullptr)
        DrawRecords().Release(m_DrawRecord);
}

void SpriteRenderer::RefreshDrawRecord()
{
    if (m_DrawRecord == nullptr)
        return;
    m_DrawRecord->spriteID = m_Sprite.GetInstanceID();
    m_DrawRecord->flips = (m_FlipX ? 1u : 0u) | (m_FlipY ? 2u : 0u);
    m_DrawRecord->colorWords[0] = ColorWord(m_Color, false);
    m_DrawRecord->colorWords[1] = ColorWord(m_Color, true);
}

void SpriteRenderer::InitializeClass()
{
    GlobalCallbacks::Get().initializedEngineGraphics.Register(&LoadDefaultMaterial);
    InitializeSpriteRendererAnimationBindingInterface();
}

void SpriteRenderer::CleanupClass()
{
    CleanupSpriteRendererAnimationBindingInterface();
    GlobalCallbacks::Get().initializedEngineGraphics.Unregister(&LoadDefaultMaterial);
    gSpriteDefaultMaterial = nullptr;
}

Orvane::Material* SpriteRenderer::GetDefaultMaterial()
{
    return gSpriteDefaultMaterial;
}

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BoundsChanged();
    SetupProperties();
}

void SpriteRenderer::SmartReset()
{
    Super::SmartReset();
    SetMaterialCount(1);
    SetMaterial(PPtr<Orvane::Material>(gSpriteDefaultMaterial), 0);
}

// ---- What is drawn ----

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    RefreshDrawRecord();
    BoundsChanged();
    SetupProperties();
}

void SpriteRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RefreshDrawRecord();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    if (flip == m_FlipX)
        return;
    m_FlipX = flip;
    RefreshDrawRecord();
    BoundsChanged();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    if (flip == m_FlipY)
        return;
    m_FlipY = flip;
    RefreshDrawRecord();
    BoundsChanged();
}

void SpriteRenderer::SetupProperties(ShaderPropertySheet& properties, const SpriteRenderData& renderData)
{
    SetTextureProperty(properties, "_MainTex", "_MainTex_TexelSize", renderData.texture);
    if (Texture2D* alpha = renderData.alphaTexture)
        SetTextureProperty(properties, "_AlphaTex", nullptr, alpha);
}

void SpriteRenderer::SetupProperties()
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    const SpriteRenderData& renderData = sprite->GetRenderDataForPlayMode();
    ShaderPropertySheet& properties = GetCustomPropertiesRememberToUpdateHash();
    SetupProperties(properties, renderData);
    properties.ComputeHash();
    // The keyword lives on the materials themselves: every user of them sees it.
    const bool hasAlpha = !renderData.alphaTexture.IsNull();
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        Orvane::Material* material = GetMaterial(slot);
        if (material == nullptr)
            continue;
        if (hasAlpha)
            material->EnableKeyword(kAlphaKeyword);
        else
            material->DisableKeyword(kAlphaKeyword);
    }
}

SharedSpriteRenderData* SpriteRenderer::DrawableGeometry(Sprite* sprite)
{
    if (sprite == nullptr)
        return nullptr;
    SpriteRenderData& renderData = sprite->GetRenderDataForPlayMode();
    const SharedSpriteRenderData* shared = renderData.PeekSharedData();
    if (shared == nullptr || shared->vertices.empty() || shared->indices.empty())
        return nullptr;
    return &renderData.GetSharedData();
}

SharedSpriteRenderData* SpriteRenderer::GetGeometry()
{
    return AcquireGeometry(m_Sprite);
}

SharedSpriteRenderData* SpriteRenderer::AcquireGeometry(Sprite* sprite)
{
    SharedSpriteRenderData* geometry = DrawableGeometry(sprite);
    if (geometry != nullptr)
        geometry->AddRef();
    return geometry;
}

ColorRGBA32 SpriteRenderer::ConvertColor(const ColorRGBAf& color, bool linear)
{
    const ColorRGBAf c = linear ? GammaToLinearSpace(color) : color;
    ColorRGBA32 out;
    out.r = ColorRGBA32::ToByte(c.r);
    out.g = ColorRGBA32::ToByte(c.g);
    out.b = ColorRGBA32::ToByte(c.b);
    out.a = ColorRGBA32::ToByte(c.a);
    return out;
}

// ---- Bounds ----

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
    {
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    m_TransformInfo.localAABB = sprite->GetBounds(Vector2f(0, 0), m_FlipX, m_FlipY);
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    if (m_TransformDirty)
    {
        transform.CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        // Sprites draw through the general path: the type claims a non-uniform scale.
        m_TransformInfo.transformType = (m_TransformInfo.transformType & ~7u) | kNonUniformScaleTransform;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

// ---- Drawing ----

Matrix4x4f SpriteRenderer::FlipMatrix() const
{
    Matrix4x4f flip;
    if (m_FlipX)
        flip(0, 0) = -1.0f;
    if (m_FlipY)
        flip(1, 1) = -1.0f;
    return flip;
}

void SpriteRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (subsetIndex > 0)
    {
        const std::string message = std::string(GetName()) +
                                    " has more than 1 material attached to its SpriteRenderer. Use Debug Inspector "
                                    "to reset the SpriteRenderer's material list.";
        DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
        return;
    }
    SharedSpriteRenderData* geometry = GetGeometry();
    if (geometry == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t mask = CalculateSpriteChannelMask(channels);
    const uint32_t stride = SpriteVertexStride(mask);
    const auto vertexCount = static_cast<uint32_t>(geometry->vertices.size());
    const auto indexCount = static_cast<uint32_t>(geometry->indices.size());
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
    {
        geometry->Release();
        return;
    }
    // The device's world matrix holds the renderer's transform already: only the flip is left.
    auto* vertices = static_cast<uint8_t*>(chunk.vbPtr);
    uint16_t* indices = chunk.ibPtr;
    if (vertices != nullptr && indices != nullptr)
        TransformSprite(vertices, indices, mask, FlipMatrix(), geometry->vertices.data(), vertexCount,
                        geometry->indices.data(), indexCount, ColorWord(m_Color, ProjectIsLinear()), 0);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertiesShared(*m_CustomProperties);
    vbo.DrawChunk(chunk, channels, mask, SpriteVertexDeclaration(mask, channels), nullptr, 0);
    geometry->Release();
}

namespace
{
// What the jobs that read a run's entries share.
struct GatherTask
{
    const BatchInstanceData* instances;
    SpriteRecordMemo* memo;
    SpriteRunBuffer* run;
    uint32_t count;
};
} // namespace

// A friend of the renderer (declared in its header): reads the private fields the run needs.
struct SpriteRendererGatherAccess
{
    // What an entry's renderer shows, read through its draw record (or the renderer itself when
    // it has none), the memo told where the record is; false for an entry without a renderer.
    static bool ReadEntry(const BatchInstanceData& instance, SpriteRecordMemo& memo, bool linear, SpriteRunItem& item,
                          uint32_t& flips, int& spriteID)
    {
        const auto* renderer = static_cast<const SpriteRenderer*>(instance.renderer);
        if (renderer == nullptr)
            return false;
        const SpriteDrawRecord* record = memo.record;
        if (__builtin_expect(record == nullptr || record->owner.load(std::memory_order_relaxed) != renderer, 0))
        {
            record = renderer->m_DrawRecord;
            memo.record = record;
            if (record == nullptr)
            {
                spriteID = renderer->m_Sprite.GetInstanceID();
                item.color = ColorWord(renderer->m_Color, linear);
                flips = (renderer->m_FlipX ? 1u : 0u) | (renderer->m_FlipY ? 2u : 0u);
                return true;
            }
        }
        spriteID = record->spriteID;
        item.color = record->colorWords[linear ? 1 : 0];
        flips = record->flips;
        return true;
    }

    // The sprite an entry shows as the render thread sees it: a mesh to batch (null: nothing to
    // draw), and whether it is too big for any batch.
    struct Shown
    {
        int spriteID = 0;
        Sprite* sprite = nullptr;
        SharedSpriteRenderData* geometry = nullptr;
        bool alone = false;

        // Renderers showing the sprite of the one before reuse its lookup and mesh (nothing
        // changes a sprite while a run draws).
        void Look(const BatchInstanceData& instance, int id)
        {
            if (id == spriteID && sprite != nullptr)
                return;
            sprite = static_cast<const SpriteRenderer*>(instance.renderer)->m_Sprite;
            spriteID = id;
            // The batch takes its own reference when it keeps the mesh.
            geometry = SpriteRenderer::DrawableGeometry(sprite);
            alone = geometry != nullptr && geometry->vertices.size() >= SpriteRenderer::kMaxBatchVertices;
        }
    };

    // A sprite too big for any batch is drawn by itself, so the run still advances.
    template<class Batch>
    static void DrawAlone(const BatchInstanceData& instance, Batch& batch, GfxDevice& device,
                          const ChannelAssigns& channels)
    {
        batch.Close();
        batch.Finish();
        device.SetWorldMatrix(instance.matrix);
        static_cast<SpriteRenderer*>(instance.renderer)->Render(0, channels);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }

    // The render thread's one pass over a run: reads each entry's draw record (or renderer),
    // writes what the jobs need of it, and hands each stretch of entries showing one mesh to the
    // batch, which closes and draws batches as they fill, in the order of the entries.
    template<class Batch>
    static void GatherAndCut(const RenderMultipleMeshData& data, SpriteRunBuffer& run, SpriteRecordMemo* memo,
                             Batch& batch, GfxDevice& device, const ChannelAssigns& channels)
    {
        const BatchInstanceData* instances = data.instances;
        const uint32_t count = data.instanceCount;
        GatheredSprite* out = run.entries.data();
        SpriteRunItem* items = run.items.data();
        constexpr uint32_t kFetchAhead = 16;
        Shown shown;
        // The entries gathered since the batch was last given any, all showing `shown`.
        uint32_t pendingBegin = 0;
        uint32_t pendingEnd = 0;
        const auto flush = [&]
        {
            if (pendingEnd != pendingBegin)
                batch.AddRun(pendingBegin, pendingEnd, shown.geometry);
            pendingBegin = pendingEnd;
        };
        for (uint32_t i = 0; i < count; ++i)
        {
            if (i + kFetchAhead < count)
                FetchAhead(instances[i + kFetchAhead], memo[i + kFetchAhead]);
            // The entries' own lines further on: their stride keeps the processor's own fetching
            // behind, and the record fetches above wait on the renderer read from them.
            if (i + 2 * kFetchAhead < count)
            {
                __builtin_prefetch(&instances[i + 2 * kFetchAhead].renderer);
                __builtin_prefetch(&items[i + 2 * kFetchAhead], 1);
                __builtin_prefetch(&memo[i + 2 * kFetchAhead]);
            }
            int spriteID;
            uint32_t flips;
            if (!ReadEntry(instances[i], memo[i], run.linear, items[i], flips, spriteID))
                continue;
            if (spriteID != shown.spriteID || shown.sprite == nullptr || pendingEnd != i)
            {
                flush();
                pendingBegin = pendingEnd = i;
                shown.Look(instances[i], spriteID);
            }
            if (shown.geometry == nullptr)
                continue;
            if (shown.alone)
            {
                DrawAlone(instances[i], batch, device, channels);
                continue;
            }
            if (run.direct)
                PlaceMatrix<false>(items[i], out[i], instances[i].matrix, flips);
            else
                PlaceMatrix<true>(items[i], out[i], instances[i].matrix, flips);
            pendingEnd = i + 1;
            // Handed over a record's worth at a time, so a batch is scheduled as soon as its
            // last entry is read (and written: its jobs may start at once).
            if (pendingEnd - pendingBegin == SpriteRenderer::kSpritesPerJob)
                flush();
        }
        flush();
    }

    // The same pass split in two on several workers: jobs read the entries of their share of
    // the run and list its stretches of one sprite; once all have, the render thread turns each
    // stretch into its mesh and cuts the run into records and batches by stretches, not
    // entries. The device sees the same batches, records and calls in the same order.
    static void GatherShare(void* userData, unsigned index)
    {
        const GatherTask& task = *static_cast<const GatherTask*>(userData);
        SpriteRunBuffer& run = *task.run;
        const uint32_t begin = index * SpriteRunBuffer::kGatherShare;
        const uint32_t end = std::min(task.count, begin + SpriteRunBuffer::kGatherShare);
        const uint32_t listed =
            run.direct ? GatherEntries<false>(task, run, begin, end) : GatherEntries<true>(task, run, begin, end);
        // Releases the share's items, copies, memos and stretches to the cut.
        run.stretchCounts[index].store(listed, std::memory_order_release);
    }

    // Entries [begin, end) of a share: their items (and, with kCopy, their flipped matrices) and
    // the stretches of one sprite they make; how many stretches.
    template<bool kCopy>
    static uint32_t GatherEntries(const GatherTask& task, SpriteRunBuffer& run, uint32_t begin, uint32_t end)
    {
        const BatchInstanceData* const instances = task.instances;
        SpriteRecordMemo* const memo = task.memo;
        GatheredSprite* const out = run.entries.data();
        SpriteRunItem* const items = run.items.data();
        GatheredStretch* const stretches = run.stretches.data() + begin;
        // Held here: the stores below could otherwise be the run's flags, read again each entry.
        const bool linear = run.linear;
        constexpr uint32_t kFetchAhead = 16;
        uint32_t listed = 0;
        // The stretch being extended: entries [openBegin, expected) of sprite openSprite; the
        // entry `expected` extends it when it shows that sprite too.
        constexpr uint32_t kNoStretch = 0xFFFFFFFFu;
        uint32_t openBegin = 0;
        uint32_t expected = kNoStretch;
        int openSprite = 0;
        // The entry at `i`, through pointers that step with it: the entries' 88-byte stride
        // would cost an index's multiplications for every array each time.
        const BatchInstanceData* instance = instances + begin;
        SpriteRecordMemo* remembered = memo + begin;
        SpriteRunItem* item = items + begin;
        GatheredSprite* copy = out + begin;
        const auto gather = [&](uint32_t i)
        {
            int spriteID;
            uint32_t flips;
            if (!ReadEntry(*instance, *remembered, linear, *item, flips, spriteID))
                return;
            PlaceMatrix<kCopy>(*item, *copy, instance->matrix, flips);
            if (i == expected && spriteID == openSprite)
            {
                expected = i + 1;
                return;
            }
            if (expected != kNoStretch)
                stretches[listed++] = GatheredStretch{openBegin, expected, openSprite};
            openBegin = i;
            expected = i + 1;
            openSprite = spriteID;
        };
        const auto next = [&]
        {
            ++instance;
            ++remembered;
            ++item;
            ++copy;
        };
        uint32_t i = begin;
        // All but the share's last entries, whose fetches ahead would leave it.
        for (; i + 2 * kFetchAhead < end; ++i, next())
        {
            FetchAhead(instance[kFetchAhead], remembered[kFetchAhead]);
            __builtin_prefetch(&instance[2 * kFetchAhead].renderer);
            // Items are four to a line, memos eight: one fetch for each line.
            if ((i & 3u) == 0)
                __builtin_prefetch(&item[2 * kFetchAhead], 1);
            if ((i & 7u) == 0)
                __builtin_prefetch(&remembered[2 * kFetchAhead]);
            gather(i);
        }
        for (; i < end; ++i, next())
        {
            if (i + kFetchAhead < end)
                FetchAhead(instance[kFetchAhead], remembered[kFetchAhead]);
            gather(i);
        }
        if (expected != kNoStretch)
            stretches[listed++] = GatheredStretch{openBegin, expected, openSprite};
        return listed;
    }

    template<class Batch>
    static void CutGathered(const RenderMultipleMeshData& data, SpriteRunBuffer& run, Batch& batch, GfxDevice& device,
                            const ChannelAssigns& channels)
    {
        const BatchInstanceData* instances = data.instances;
        Shown shown;
        for (uint32_t share = 0; share < run.shares; ++share)
        {
            // Shares are cut in order as they come in: the first batch's jobs can start while
            // later shares are still read. Waiting, this thread runs what is ready meanwhile.
            uint32_t listed;
            int idle = 0;
            while ((listed = run.stretchCounts[share].load(std::memory_order_acquire)) == SpriteRunBuffer::kNotGathered)
            {
                if (ExecuteOneJobQueueJob())
                    idle = 0;
                else if (++idle < 64)
                    AtomicList::Relax();
                else
                {
                    // The share's job may wait for this very core.
                    std::this_thread::yield();
                    idle = 0;
                }
            }
            const GatheredStretch* stretches = run.stretches.data() + size_t(share) * SpriteRunBuffer::kGatherShare;
            for (uint32_t s = 0; s < listed; ++s)
            {
                const GatheredStretch stretch = stretches[s];
                shown.Look(instances[stretch.begin], stretch.spriteID);
                if (shown.geometry == nullptr)
                    continue;
                if (!shown.alone)
                {
                    batch.AddRun(stretch.begin, stretch.end, shown.geometry);
                    continue;
                }
                for (uint32_t i = stretch.begin; i < stretch.end; ++i)
                    DrawAlone(instances[i], batch, device, channels);
            }
        }
    }

    static void Flip(Matrix4x4f& matrix, uint32_t flips)
    {
        matrix.Scale(Vector3f((flips & 1u) != 0 ? -1.0f : 1.0f, (flips & 2u) != 0 ? -1.0f : 1.0f, 1.0f));
    }
    // Where the kernel takes an entry's matrix from: the caller's entry itself on the direct
    // path unless the renderer is flipped; otherwise the run's copy, flipped as the renderer is.
    template<bool kCopy>
    static void PlaceMatrix(SpriteRunItem& item, GatheredSprite& copy, const Matrix4x4f& matrix, uint32_t flips)
    {
        if (!kCopy && flips == 0)
        {
            item.matrix = &matrix;
            return;
        }
        copy.matrix = matrix;
        if (flips != 0)
            Flip(copy.matrix, flips);
        item.matrix = &copy.matrix;
    }
    // The lines an entry further on will read: the record its memo names (the memo is read in
    // order, so this waits for nothing), or, for an entry not seen before, its renderer's fields.
    static void FetchAhead(const BatchInstanceData& instance, const SpriteRecordMemo& memo)
    {
        if (memo.record != nullptr)
        {
            __builtin_prefetch(memo.record);
            return;
        }
        if (const auto* renderer = static_cast<const SpriteRenderer*>(instance.renderer))
        {
            __builtin_prefetch(&renderer->m_Sprite);
            __builtin_prefetch(&renderer->m_DrawRecord);
        }
    }
};

namespace
{
// Writes the sprites of one record from the run's items, a kernel call for each segment. A run
// whose jobs may outlive it gives each job one reference on each of its record's runs of one
// mesh, released here when the mesh changes and at the end.
template<bool kDirect>
void WriteRecordSprites(const SpriteRendererGeometryJob& record, uint8_t* vertices, uint16_t* indices)
{
    const bool write = vertices != nullptr && indices != nullptr;
    const SpriteRunItem* items = record.run->items.data();
    uint32_t baseVertex = record.baseVertex;
    SharedSpriteRenderData* held = nullptr;
    for (uint32_t s = 0; s < record.segmentCount; ++s)
    {
        const RecordSegment& segment = record.segments[s];
        if (!kDirect && segment.mesh != held)
        {
            if (held != nullptr)
                held->Release();
            held = segment.mesh;
        }
        if (!write)
            continue;
        const SharedSpriteRenderData& mesh = *segment.mesh;
        const uint32_t count = segment.end - segment.begin;
        const auto vertexCount = static_cast<uint32_t>(mesh.vertices.size());
        TransformSprites(vertices, indices, record.channelMask, items + segment.begin, count, mesh.vertices.data(),
                         vertexCount, mesh.indices.data(), static_cast<uint32_t>(mesh.indices.size()), baseVertex);
        baseVertex += count * vertexCount;
    }
    if (!kDirect && held != nullptr)
        held->Release();
}
} // namespace

void SpriteRenderer::RenderGeometryJob(GeometryJobData* data)
{
    auto* record = reinterpret_cast<SpriteRendererGeometryJob*>(data);
    auto* vertices = static_cast<uint8_t*>(record->data.vertexData);
    auto* indices = static_cast<uint16_t*>(record->data.indexData);
    // A run whose jobs have all run before it returns holds the buffer and the meshes for them:
    // the records of its batches then change no count the other workers' records share.
    if (record->run->direct)
    {
        WriteRecordSprites<true>(*record, vertices, indices);
        return;
    }
    WriteRecordSprites<false>(*record, vertices, indices);
    // The record lives in the run buffer: nothing of it is read once the buffer is let go.
    record->run->Release();
}

namespace
{
// Cuts a run's gathered entries into job records and draws each batch of them from one chunk.
// The cut only counts; the jobs write from the entries.
class SpriteBatch
{
public:
    SpriteBatch(GfxDevice& device, const ChannelAssigns& channels, const ShaderPropertySheet* properties,
                SpriteRunBuffer* run)
        : m_Device(device), m_Channels(channels), m_Properties(properties), m_Run(run)
    {
        m_Mask = CalculateSpriteChannelMask(channels);
        m_Stride = SpriteVertexStride(m_Mask);
        m_Declaration = SpriteVertexDeclaration(m_Mask, channels);
        Open();
    }

    bool Fits(uint32_t vertexCount) const { return m_Vertices + vertexCount < SpriteRenderer::kMaxBatchVertices; }
    bool Full() const { return m_Started == SpriteRenderer::kJobsPerBatch; }

    // Entries [begin, end) of the run, all showing one mesh, join the
    // batch in order, as if one at a time: a batch is closed before an entry that would bring
    // it to kMaxBatchVertices and right after the entry that starts its last record; a record
    // closes at kSpritesPerJob entries.
    void AddRun(uint32_t begin, uint32_t end, SharedSpriteRenderData* sprite)
    {
        const auto vertexCount = static_cast<uint32_t>(sprite->vertices.size());
        const auto indexCount = static_cast<uint32_t>(sprite->indices.size());
        while (begin < end)
        {
            if (!Fits(vertexCount))
                Close();
            if (m_Record == nullptr)
                OpenRecord();
            // A run of one mesh in a record holds one reference to it, or, when the run outlives
            // its jobs, the run holds one for every stretch of it.
            if (m_Run->direct)
            {
                if (sprite != m_RunLast)
                {
                    sprite->AddRef();
                    m_Held.push_back(sprite);
                    m_RunLast = sprite;
                }
            }
            else if (sprite != m_RecordLast)
                sprite->AddRef();
            m_RecordLast = sprite;
            uint32_t take = std::min(end - begin, SpriteRenderer::kSpritesPerJob - m_Record->spriteCount);
            take = std::min(take, (SpriteRenderer::kMaxBatchVertices - 1 - m_Vertices) / vertexCount);
            if (Full())
                take = 1;
            // Entries of one mesh right after the record's last segment of it extend that segment.
            RecordSegment* last =
                m_Record->segmentCount != 0 ? &m_Record->segments[m_Record->segmentCount - 1] : nullptr;
            if (last != nullptr && last->end == begin && last->mesh == sprite)
                last->end = begin + take;
            else
                m_Record->segments[m_Record->segmentCount++] = RecordSegment{begin, begin + take, sprite};
            begin += take;
            m_Record->spriteCount += take;
            m_RecordVertices += take * vertexCount;
            m_RecordIndices += take * indexCount;
            m_Vertices += take * vertexCount;
            m_Indices += take * indexCount;
            if (m_Record->spriteCount == SpriteRenderer::kSpritesPerJob)
                CloseRecord();
            if (Full())
                Close();
        }
    }

    // Schedules the batch's jobs and opens the next batch. The batch is drawn when the next one
    // is scheduled, or by Finish: the render thread goes on through the run while the workers
    // write it, and the device still sees each batch scheduled, fenced and drawn before the
    // next one takes its fence.
    void Close()
    {
        CloseRecord();
        if (m_Count != 0)
        {
            Finish();
            // The fence is made once the batch holds a record, so an empty batch holds no id.
            const GeometryJobFence fence = m_Device.CreateGeometryJobFence();
            for (uint32_t i = 0; i < m_Count; ++i)
                m_Instructions[i].fence = fence;
            m_Scheduled.chunk = DynamicVBOChunkHandle();
            m_Device.ScheduleDynamicVBOGeometryJobsInternal(&SpriteRenderer::RenderGeometryJob, m_Instructions.data(),
                                                            m_Count, kPrimitiveTriangles, &m_Scheduled.chunk);
            m_Scheduled.fence = fence;
            m_Scheduled.vertices = m_Vertices;
            m_Scheduled.indices = m_Indices;
            m_Scheduled.pending = true;
        }
        Open();
    }

    // Gives back the meshes held for jobs that have all run.
    void ReleaseHeld()
    {
        for (SharedSpriteRenderData* mesh : m_Held)
            mesh->Release();
        m_Held.clear();
        m_RunLast = nullptr;
    }

    // Puts the fence of the batch scheduled last and draws it.
    void Finish()
    {
        if (!m_Scheduled.pending)
            return;
        m_Scheduled.pending = false;
        m_Device.PutGeometryJobFence(m_Scheduled.fence);
        if (m_Properties != nullptr)
            m_Device.SetShaderPropertiesShared(*m_Properties);
        DynamicVBO::DrawParams params;
        params.stride = m_Stride;
        params.vertexCount = m_Scheduled.vertices;
        params.indexCount = m_Scheduled.indices;
        m_Device.GetDynamicVBO().DrawChunk(m_Scheduled.chunk, m_Channels, m_Mask, m_Declaration, &params, 1);
    }

private:
    void Open()
    {
        m_Vertices = m_Indices = 0;
        m_Count = m_Started = 0;
        m_Record = nullptr;
        m_RecordVertices = m_RecordIndices = 0;
    }
    void OpenRecord()
    {
        m_Record = m_Run->NewRecord();
        m_Record->run = m_Run;
        if (!m_Run->direct)
            m_Run->refCount.fetch_add(1, std::memory_order_relaxed);
        m_Record->channelMask = m_Mask;
        m_Record->baseVertex = m_Vertices;
        m_RecordLast = nullptr;
        ++m_Started;
    }
    void CloseRecord()
    {
        if (m_Record == nullptr)
            return;
        GeometryJobInstruction& instruction = m_Instructions[m_Count++];
        instruction = GeometryJobInstruction();
        instruction.data = &m_Record->data;
        instruction.vertexStride = m_Stride;
        instruction.vertexCount = m_RecordVertices;
        instruction.indexCount = m_RecordIndices;
        m_Record = nullptr;
        m_RecordVertices = m_RecordIndices = 0;
    }

    GfxDevice& m_Device;
    const ChannelAssigns& m_Channels;
    const ShaderPropertySheet* m_Properties;
    SpriteRunBuffer* m_Run;
    uint32_t m_Mask = 0;
    uint32_t m_Stride = 0;
    VertexDeclaration* m_Declaration = nullptr;
    // The batch whose jobs were scheduled last, drawn once its fence is put.
    struct Scheduled
    {
        bool pending = false;
        GeometryJobFence fence = 0;
        DynamicVBOChunkHandle chunk;
        uint32_t vertices = 0;
        uint32_t indices = 0;
    } m_Scheduled;
    uint32_t m_Vertices = 0;
    uint32_t m_Indices = 0;
    uint32_t m_Count = 0;
    uint32_t m_Started = 0;
    SpriteRendererGeometryJob* m_Record = nullptr;
    const SharedSpriteRenderData* m_RecordLast = nullptr;
    // The meshes a run that outlives its jobs holds for them, given back once it is drawn.
    const SharedSpriteRenderData* m_RunLast = nullptr;
    std::vector<SharedSpriteRenderData*> m_Held;
    uint32_t m_RecordVertices = 0;
    uint32_t m_RecordIndices = 0;
    std::array<GeometryJobInstruction, SpriteRenderer::kJobsPerBatch> m_Instructions;
};

// The render thread's last run buffer, filled again by the next run once no job holds it:
// a fresh one each run would make every entry gathered a miss on memory nobody touched lately.
struct SpareRunBuffer
{
    SpriteRunBuffer* buffer = nullptr;
    ~SpareRunBuffer()
    {
        if (buffer != nullptr)
            buffer->Release();
    }
};
thread_local SpareRunBuffer t_SpareRun;

SpriteRunBuffer* TakeRunBuffer(uint32_t count)
{
    SpriteRunBuffer* run = std::exchange(t_SpareRun.buffer, nullptr);
    if (run == nullptr)
        run = new SpriteRunBuffer;
    run->recordsUsed = 0;
    if (run->entries.size() < count)
    {
        run->entries.resize(count);
        run->items.resize(count);
    }
    return run;
}

// Whether a run's entries are read by jobs before the cut rather than in the render thread's
// one pass: only with workers enough to share the reading beside the render thread's own
// work, and entries enough to pay for the jobs.
bool GathersInJobs(uint32_t count)
{
    return count >= 2 * SpriteRunBuffer::kGatherShare && GetJobQueueThreadCount() >= 2;
}

void KeepOrReleaseRunBuffer(SpriteRunBuffer* run)
{
    // Jobs still to run (a device that runs them later) hold their own references: the buffer
    // is then theirs to free.
    if (t_SpareRun.buffer == nullptr && run->refCount.load(std::memory_order_acquire) == 1)
        t_SpareRun.buffer = run;
    else
        run->Release();
}

// The render thread's memos of its last few runs, each found again by the run's first renderer:
// a frame draws several runs, and each run's memo serves the same run in the next frame. They
// are read only while a run gathers, so unlike the run buffers they never go to the jobs.
struct SpriteRunMemos
{
    static constexpr size_t kKept = 4;
    std::vector<SpriteRecordMemo> memos[kKept];
    size_t next = 0;

    SpriteRecordMemo* Take(const BatchInstanceData* instances, uint32_t count)
    {
        const BaseRenderer* first = instances[0].renderer;
        std::vector<SpriteRecordMemo>* chosen = nullptr;
        for (std::vector<SpriteRecordMemo>& memo : memos)
            if (!memo.empty() && memo[0].record != nullptr &&
                memo[0].record->owner.load(std::memory_order_relaxed) == first)
                chosen = &memo;
        if (chosen == nullptr)
        {
            chosen = &memos[next];
            next = (next + 1) % kKept;
        }
        // What the memo held before is checked entry by entry, so it is kept as it is.
        if (chosen->size() < count)
            chosen->resize(count);
        return chosen->data();
    }
};
thread_local SpriteRunMemos t_RunMemos;

} // namespace

void SpriteRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.instanceCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    const ShaderPropertySheet* properties =
        data.instances[0].renderer != nullptr ? data.instances[0].renderer->GetCustomProperties() : nullptr;
    SpriteRunBuffer* run = TakeRunBuffer(data.instanceCount);
    run->linear = ProjectIsLinear();
    // Jobs that have all run by the time this returns may read the caller's entries in place.
    run->direct = !device.DefersGeometryJobs();
    // This thread then completes every fence it schedules here, running jobs while it waits: a
    // worker is woken only for a core that would otherwise stand idle.
    std::optional<ScopedSchedulingThreadRunsItsWork> runsItsWork;
    if (run->direct)
        runsItsWork.emplace();
    SpriteRecordMemo* memo = t_RunMemos.Take(data.instances, data.instanceCount);
    SpriteBatch batch(device, channels, properties, run);
    if (GathersInJobs(data.instanceCount))
    {
        const uint32_t shares =
            (data.instanceCount + SpriteRunBuffer::kGatherShare - 1) / SpriteRunBuffer::kGatherShare;
        if (run->stretches.size() < data.instanceCount)
            run->stretches.resize(data.instanceCount);
        if (run->shareCapacity < shares)
        {
            run->stretchCounts = std::make_unique<std::atomic<uint32_t>[]>(shares);
            run->shareCapacity = shares;
        }
        run->shares = shares;
        for (uint32_t k = 0; k < shares; ++k)
            run->stretchCounts[k].store(SpriteRunBuffer::kNotGathered, std::memory_order_relaxed);
        GatherTask task{data.instances, memo, run, data.instanceCount};
        JobFence gathered;
        ScheduleJobForEachInternal(gathered, &SpriteRendererGatherAccess::GatherShare, &task, int(shares), nullptr);
        SpriteRendererGatherAccess::CutGathered(data, *run, batch, device, channels);
        // Every share is cut by now; the fence is let go only once its jobs have all returned.
        CompleteFenceInternal(gathered);
    }
    else
        SpriteRendererGatherAccess::GatherAndCut(data, *run, memo, batch, device, channels);
    batch.Close();
    batch.Finish();
    batch.ReleaseHeld();
    // The caller's entries are not the buffer's beyond this run. (Jobs that run
    // later only ever saw the copying path, and nothing here changes for them.)
    run->direct = false;
    KeepOrReleaseRunBuffer(run);
}

// ---- Serialised form ----

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    // Reads and reference remapping change the fields behind the setters' backs.
    RefreshDrawRecord();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void RegisterClass_SpriteRenderer()
{
    RegisterInitializeClassCallback(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass,
                                    &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass);
}
