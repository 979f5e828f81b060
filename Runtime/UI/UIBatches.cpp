#include "Runtime/UI/UIBatches.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIBatchSorting.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_UI_WIDE_GEOMETRY 1
#include "Runtime/Utilities/ProcessorFeatures.h"
#include <atomic>
#include <immintrin.h>
#endif

namespace UI
{
struct UIBatchScratch
{
    BatchSortScratch sort;
    RenderableUIInstruction* renderables = nullptr;
    int* order = nullptr;
    TransformGeometryInstruction* geometry = nullptr;
    TransformGeometryDetail* details = nullptr;
    size_t renderableCapacity = 0;
    size_t orderCapacity = 0;
    size_t geometryCapacity = 0;
    size_t detailCapacity = 0;
};

// What the generation needs to know of an instruction's first sub-mesh beyond its record:
// whether it can be drawn, apart from what only the generation can tell (the canvas's space,
// whether the material is loaded), and what a drawn one adds (its bounds and mesh reference).
struct InstructionCheck
{
    MinMaxAABB bounds;
    int material = 0;
    uint32_t flags = 0;
    const SharedMeshData* mesh = nullptr; // the record's; none for a placeholder
};

enum : uint32_t
{
    kCheckNestedCanvas = 1,  // a placeholder, always drawn
    kCheckDrawable = 2,      // a mesh with vertices and indices, not culled, not transparent
    kCheckHasArea = 4,       // a box of positive extent in x and y (NaN does not count against it)
    kCheckMoreSubMeshes = 8, // more than one record comes from the instruction
};

// A canvas's instruction list, each first sub-mesh populated as the generation populates it,
// kept from one generation to the next and renewed only where the list changed. A canvas of
// elements of one sub-mesh each, all drawn, is then sorted and batched from these records as
// they lie, and the generation reads 48 bytes an element instead of four lines of each
// instruction. The records hold no mesh references; the generation takes them as it always does.
struct InstructionDigest
{
    const UIInstruction* base = nullptr; // the list's storage when the copy was made
    size_t count = 0;
    std::vector<RenderableUIInstruction> records;
    std::vector<InstructionCheck> checks;
    int moreSubMeshes = 0;
    // The grid cells of each record's box at the bucket size of the last sort that used the
    // records where they lie (0: none yet); a renewed record's are renewed with it.
    std::vector<int> cellSpans;
    int cellSpanBucket = 0;
    // Handed over from the canvas when a generation starts, worked off by that generation.
    std::vector<int> changed;
    bool all = true;
    // The order of the last sort of the records where they lie, and the records renewed since
    // (what each was before), from which the next sort brings it up to date. Any generation
    // that does not sort the records where they lie forgets it.
    KeptBatchOrder order;
    std::vector<KeptBatchOrder::Change> orderChanges;
};

namespace
{
enum
{
    kMaxGenerateBlocks = 16,
    // Larger blocks: each job costs a hand-off, and the later stages run on one thread anyway.
    kMinInstructionsPerGenerateJob = 4096,
};

// Names are interned on the main thread when a generation starts; the jobs only read them.
struct UIBatchPropertyNames
{
    Prismel::FastPropertyName mainTex{"_MainTex"};
    Prismel::FastPropertyName textureSampleAdd{"_TextureSampleAdd"};
    Prismel::FastPropertyName useClipRect{"_UseClipRect"};
    Prismel::FastPropertyName clipRect{"_ClipRect"};
};

// Per-generation arrays: one block of job memory each, left unconstructed because every
// record is written whole before it is read (the record types are implicit-lifetime types).
template<class T>
T* AllocateUIJobArray(size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    return static_cast<T*>(ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, std::max<size_t>(count, 1) * sizeof(T), 16));
}

template<class T>
void FreeUIJobArray(T* array)
{
    if (array != nullptr)
        ORVANE_FREE(kMemTempJobAlloc, array);
}

// A kept array holds at least count records afterwards; what it held is not kept.
template<class T>
T* ReserveUIArray(T*& array, size_t& capacity, size_t count)
{
    if (count > capacity || array == nullptr)
    {
        FreeUIJobArray(array);
        capacity = std::max(count, capacity + capacity / 2);
        array = AllocateUIJobArray<T>(capacity);
    }
    return array;
}

struct UIBatchBuildContext
{
    int renderableCount = 0;
    int geometryCount = 0;
    RenderableUIInstruction* renderables = nullptr;
    const int* order = nullptr; // positions in renderables, in draw order
    TransformGeometryInstruction* geometry = nullptr;
    TransformGeometryDetail* details = nullptr;
    UIBatchScratch* scratch = nullptr;
    MinMaxAABB bounds;
    // Set when the renderables are the canvas's kept records, used where they lie.
    InstructionDigest* digest = nullptr;
};

struct PreprocessUIInstructionsData
{
    BlockRange ranges[kMaxGenerateBlocks];
    int blockRenderableCount[kMaxGenerateBlocks];
    MinMaxAABB blockBounds[kMaxGenerateBlocks];
    int blockCount = 0;
    bool screenSpace = false;
    UIBatchBuildContext* context = nullptr;
    const UIInstruction* instructions = nullptr;
    // The canvas's compact copy of the list, when the generation reads a canvas's own list.
    InstructionDigest* digest = nullptr;
    int instructionCount = 0;
};

struct SortingJobData
{
    UIBatchBuildContext* context;
    float normalizedBucketSize;
    int minBucketSize;
};

struct PrepareBatchesJobData
{
    ColorRGBA32 color;
    UIBatchPropertyNames names;
    UIBatchBuildContext* context;
    Batches* batches;
    bool linearColorSpace;
};

// The generation's blocks, then one step that combines them, sorts and prepares the batches:
// the later stages depend on each other, so they run in one job instead of a chain.
struct GenerateBatchesJobData
{
    PreprocessUIInstructionsData preprocess;
    SortingJobData sort;
    PrepareBatchesJobData prepare;
};

struct UIGeometryJobData
{
    GeometryJobData write; // filled by the device before the job runs
    JobFence prepareFence;
    UIBatchBuildContext* context;
    bool linearColorSpace;
};

int PrepareBatchesWithNames(Batches& batches, RenderableUIInstruction* records, const int* order,
                            TransformGeometryInstruction* geometry, TransformGeometryDetail* details, int count,
                            const ColorRGBAf& color, bool linearColorSpace, const UIBatchPropertyNames& names);
// Populate for a sub-mesh whose validity is already known; the reference of a valid record is
// taken here, or left to the caller.
bool PopulateRecord(RenderableUIInstruction& record, const UIInstruction& instruction, int s, bool valid,
                    bool takeReference = true);

// The records in draw order, through the sort's permutation (none: the records' own order),
// so the sort moves four bytes per record instead of the record.
struct SortedRecords
{
    RenderableUIInstruction* records;
    const int* order;
    RenderableUIInstruction& operator[](int j) const { return records[order != nullptr ? order[j] : j]; }
};

bool IsWhite(const ColorRGBAf& c);
bool IsTranslationOnly(const Matrix4x4f& m);

// The canvas colour times the element's colour and inherited alpha.
ColorRGBAf ElementTint(const ProcessedUIInfo& info, const ColorRGBAf& color, float inheritedAlpha)
{
    const ColorRGBAf c = ColorRGBAf(ColorRGBA32(info.color));
    ColorRGBAf tint;
    if (info.linearColorSpace)
    {
        tint.r = UIGammaToLinear(c.r) * UIGammaToLinear(color.r);
        tint.g = UIGammaToLinear(c.g) * UIGammaToLinear(color.g);
        tint.b = UIGammaToLinear(c.b) * UIGammaToLinear(color.b);
    }
    else
    {
        tint.r = c.r * color.r;
        tint.g = c.g * color.g;
        tint.b = c.b * color.b;
    }
    tint.a = c.a * color.a * inheritedAlpha;
    return tint;
}

bool IsMaterialLoaded(int instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) != nullptr;
}

// Neighbouring elements mostly share a material: within one block, a material found loaded is
// not looked up again.
struct LoadedMaterialMemo
{
    int lastLoaded = 0;

    bool IsLoaded(int instanceID)
    {
        if (instanceID != 0 && instanceID == lastLoaded)
            return true;
        const bool loaded = IsMaterialLoaded(instanceID);
        if (loaded)
            lastLoaded = instanceID;
        return loaded;
    }
};

bool IsRenderableSubMeshWith(const UIInstruction& instruction, int s, bool screenSpace, LoadedMaterialMemo& memo);

// A union of boxes kept in two vector registers, taking each box as MinMaxAABB::Encapsulate
// does (min a < b ? a : b, max a > b ? a : b, lane by lane): the walks that fold a box per
// element keep no bounds in memory. The maxima sit in lanes 1 to 3, read from the box's
// min z on, so that no load passes the box's own 24 bytes.
class BoxUnion
{
public:
    explicit BoxUnion(const MinMaxAABB& start)
    {
#if defined(__SSE2__)
        m_Min = _mm_loadu_ps(&start.m_Min.x);
        m_Max = _mm_loadu_ps(&start.m_Min.z);
#else
        m_Box = start;
#endif
    }
    void Add(const MinMaxAABB& box)
    {
#if defined(__SSE2__)
        m_Min = _mm_min_ps(m_Min, _mm_loadu_ps(&box.m_Min.x));
        m_Max = _mm_max_ps(m_Max, _mm_loadu_ps(&box.m_Min.z));
#else
        m_Box.Encapsulate(box);
#endif
    }
    MinMaxAABB Get() const
    {
#if defined(__SSE2__)
        float low[4], high[4];
        _mm_storeu_ps(low, m_Min);
        _mm_storeu_ps(high, m_Max);
        return MinMaxAABB(Vector3f(low[0], low[1], low[2]), Vector3f(high[1], high[2], high[3]));
#else
        return m_Box;
#endif
    }

private:
#if defined(__SSE2__)
    __m128 m_Min;
    __m128 m_Max;
#else
    MinMaxAABB m_Box;
#endif
};
static_assert(offsetof(MinMaxAABB, m_Min) == 0 && offsetof(MinMaxAABB, m_Max) == 12 && sizeof(MinMaxAABB) == 24,
              "a box is six floats, min then max");

// Neighbouring records often share one mesh: their references are taken, or dropped, as one
// atomic step per run of the same mesh instead of one per record (each is a full barrier).
class MeshReferenceRun
{
public:
    explicit MeshReferenceRun(bool taking) : m_Taking(taking) {}
    MeshReferenceRun(const MeshReferenceRun&) = delete;
    MeshReferenceRun& operator=(const MeshReferenceRun&) = delete;
    ~MeshReferenceRun() { Flush(); }

    void Add(const SharedMeshData* mesh)
    {
        if (mesh == nullptr)
            return;
        if (mesh != m_Mesh)
        {
            Flush();
            m_Mesh = mesh;
        }
        ++m_Count;
    }
    // The mesh of the run being counted (none before the first).
    const SharedMeshData* Current() const { return m_Mesh; }
    // Adds count more references of the current run's mesh.
    void AddToRun(int32_t count) { m_Count += count; }
    void Flush()
    {
        if (m_Count > 0)
        {
            if (m_Taking)
                m_Mesh->AddRefs(m_Count);
            else
                m_Mesh->ReleaseRefs(m_Count);
        }
        m_Mesh = nullptr;
        m_Count = 0;
    }

private:
    const SharedMeshData* m_Mesh = nullptr;
    int32_t m_Count = 0;
    bool m_Taking;
};

// The generation reads the first four lines of an instruction for its first sub-mesh (the
// layout keeps them there), and a further sub-mesh's entry only when one is drawn; fetching
// them ahead keeps the walk from waiting on memory.
constexpr size_t kInstructionHeadBytes = 256;
static_assert(alignof(UIInstruction) == 64, "instructions start on a cache line");
static_assert(offsetof(UIInstruction, subMeshes) + offsetof(SubMesh, vertexCount) + sizeof(uint32_t) <=
                      kInstructionHeadBytes &&
                  offsetof(UIInstruction, matrix) + sizeof(Matrix4x4f) <= kInstructionHeadBytes &&
                  offsetof(UIInstruction, materials) + sizeof(PPtr<Orvane::Material>) <= kInstructionHeadBytes,
              "what the generation reads of the first sub-mesh lies in the head");

void PrefetchInstruction(const UIInstruction& instruction)
{
    const char* base = reinterpret_cast<const char*>(&instruction);
    for (size_t at = 0; at < kInstructionHeadBytes; at += 64)
        __builtin_prefetch(base + at);
}

// ---- Stage 1: renderables, one region of the array per block ----

void DigestInstruction(InstructionDigest& digest, const UIInstruction* instructions, size_t i)
{
    const UIInstruction& instruction = instructions[i];
    RenderableUIInstruction& record = digest.records[i];
    PopulateRecord(record, instruction, 0, true, false);
    record.index = static_cast<int>(i);
    InstructionCheck& check = digest.checks[i];
    const uint32_t before = check.flags;
    check.bounds = instruction.rootBounds;
    check.material = record.material;
    check.mesh = record.meshData;
    uint32_t flags = 0;
    if (instruction.nestedCanvas)
        flags |= kCheckNestedCanvas;
    // The tests of IsRenderableSubMeshWith for the first sub-mesh, but the material's.
    const MinMaxAABB& b = instruction.rootBounds;
    if (!(b.m_Max.x - b.m_Min.x <= 0.0f || b.m_Max.y - b.m_Min.y <= 0.0f))
        flags |= kCheckHasArea;
    if (instruction.drawnSubMeshCount > 0 && instruction.meshData != nullptr &&
        instruction.subMeshes[0].vertexCount != 0 && instruction.subMeshes[0].indexCount != 0 && !instruction.cull &&
        instruction.inheritedAlpha > 0.0f && instruction.color.a > 0.0f)
        flags |= kCheckDrawable;
    if (instruction.drawnSubMeshCount > 1)
        flags |= kCheckMoreSubMeshes;
    check.flags = flags;
    if (digest.cellSpanBucket > 0)
        GridCellSpanFor(record.packedBox, digest.cellSpanBucket, &digest.cellSpans[i * 4]);
    digest.moreSubMeshes +=
        ((flags & kCheckMoreSubMeshes) != 0 ? 1 : 0) - ((before & kCheckMoreSubMeshes) != 0 ? 1 : 0);
}

// Brings the copy up to the list: whole when the list was cleared, changed its length or moved,
// else the instructions marked since the last generation.
void RefreshInstructionDigest(InstructionDigest& digest, const UIInstruction* instructions, size_t count)
{
    if (digest.all || digest.base != instructions || digest.count != count)
    {
        digest.records.resize(count);
        digest.checks.assign(count, InstructionCheck());
        digest.cellSpans.resize(count * 4);
        digest.moreSubMeshes = 0;
        for (size_t i = 0; i < count; ++i)
            DigestInstruction(digest, instructions, i);
        digest.base = instructions;
        digest.count = count;
        digest.order.Invalidate();
        digest.orderChanges.clear();
    }
    else
    {
        // What a renewed record was, for the kept order; past a few, the order is sorted anew.
        const size_t keptChanges = count / 8 + 8;
        for (int i : digest.changed)
        {
            if (i < 0 || static_cast<size_t>(i) >= count)
                continue;
            if (digest.order.IsValid())
            {
                if (digest.orderChanges.size() < keptChanges)
                    digest.orderChanges.push_back(KeptBatchOrder::Change{i, digest.records[static_cast<size_t>(i)]});
                else
                {
                    digest.order.Invalidate();
                    digest.orderChanges.clear();
                }
            }
            DigestInstruction(digest, instructions, static_cast<size_t>(i));
        }
    }
    digest.changed.clear();
    digest.all = false;
}

void GenerateRenderableUIInstruction(void* userData, unsigned block);

// The generation of a canvas's own list, as one block: the records of a canvas whose elements
// are all drawn are used where they lie; otherwise the drawn ones are copied and renumbered.
void GenerateFromInstructionDigest(void* userData, unsigned block)
{
    PreprocessUIInstructionsData* data = &static_cast<GenerateBatchesJobData*>(userData)->preprocess;
    InstructionDigest& digest = *data->digest;
    const size_t n = static_cast<size_t>(data->instructionCount);
    RefreshInstructionDigest(digest, data->instructions, n);
    if (digest.moreSubMeshes > 0)
    {
        // Instructions of several records each: the plain walk over the list.
        digest.order.Invalidate();
        digest.orderChanges.clear();
        GenerateRenderableUIInstruction(userData, block);
        return;
    }
    RenderableUIInstruction* region = data->context->renderables;
    const InstructionCheck* checks = digest.checks.data();
    const RenderableUIInstruction* records = digest.records.data();
    const bool screenSpace = data->screenSpace;
    const uint32_t needed = kCheckDrawable | (screenSpace ? kCheckHasArea : 0u);
    LoadedMaterialMemo memo;
    MeshReferenceRun references(true);
    BoxUnion bounds{MinMaxAABB()};
    // The usual canvas draws every element, mostly of the material and mesh met just before:
    // those are walked without a call, so that the walk waits on nothing but its loads; a
    // material to look up, another mesh or an element not drawn steps out of it.
    size_t i = 0;
    while (i < n)
    {
        const int material = memo.lastLoaded;
        const SharedMeshData* mesh = references.Current();
        int32_t run = 0;
        for (; i < n; ++i)
        {
            const InstructionCheck& check = checks[i];
            const uint32_t flags = check.flags;
            if ((flags & kCheckNestedCanvas) == 0 &&
                ((flags & needed) != needed || check.material != material || material == 0))
                break;
            if (check.mesh != mesh && check.mesh != nullptr)
                break;
            run += check.mesh != nullptr ? 1 : 0;
            bounds.Add(check.bounds);
        }
        references.AddToRun(run);
        if (i == n)
            break;
        const InstructionCheck& check = checks[i];
        const bool drawn = (check.flags & kCheckNestedCanvas) != 0 ||
                           ((check.flags & needed) == needed && memo.IsLoaded(check.material));
        if (!drawn)
            break;
        references.Add(check.mesh);
        bounds.Add(check.bounds);
        ++i;
    }
    size_t count = i;
    bool copying = false;
    for (; i < n; ++i)
    {
        const InstructionCheck& check = checks[i];
        const bool drawn = (check.flags & kCheckNestedCanvas) != 0 ||
                           ((check.flags & needed) == needed && memo.IsLoaded(check.material));
        if (!drawn)
        {
            if (!copying)
            {
                // Everything before was drawn and lies in order: copied as it is.
                std::copy(records, records + count, region);
                copying = true;
            }
            continue;
        }
        references.Add(check.mesh);
        bounds.Add(check.bounds);
        if (copying)
        {
            region[count] = records[i];
            region[count].index = static_cast<int>(count);
        }
        ++count;
    }
    if (!copying)
    {
        data->context->renderables = const_cast<RenderableUIInstruction*>(records);
        data->context->digest = &digest;
    }
    else
    {
        // The copies are numbered afresh and sorted as such: the kept order no longer follows.
        digest.order.Invalidate();
        digest.orderChanges.clear();
    }
    data->blockRenderableCount[block] = static_cast<int>(count);
    data->blockBounds[block] = bounds.Get();
}

void GenerateRenderableUIInstruction(void* userData, unsigned block)
{
    PreprocessUIInstructionsData* data = &static_cast<GenerateBatchesJobData*>(userData)->preprocess;
    const BlockRange& range = data->ranges[block];
    RenderableUIInstruction* region = data->context->renderables + static_cast<size_t>(range.startIndex) * 8;
    int count = 0;
    BoxUnion bounds{MinMaxAABB()};
    LoadedMaterialMemo memo;
    MeshReferenceRun references(true);
    constexpr int kPrefetchAhead = 6;
    const int end = range.startIndex + range.rangeSize;
    for (int i = range.startIndex; i < end; ++i)
    {
        if (i + kPrefetchAhead < end)
            PrefetchInstruction(data->instructions[i + kPrefetchAhead]);
        const UIInstruction& instruction = data->instructions[i];
        const int subMeshes = std::max(instruction.drawnSubMeshCount, 1);
        for (int s = 0; s < subMeshes && s < kMaxUISubMeshes; ++s)
        {
            // Checked first, so a dropped sub-mesh costs no record copy.
            if (!IsRenderableSubMeshWith(instruction, s, data->screenSpace, memo))
                continue;
            RenderableUIInstruction& record = region[count];
            PopulateRecord(record, instruction, s, true, false);
            references.Add(record.meshData);
            record.index = count;
            // The record's box is the instruction's: read there, not back from the record's
            // stores just made (a load across two of them waits for both to reach the cache).
            bounds.Add(instruction.rootBounds);
            ++count;
        }
    }
    data->blockRenderableCount[block] = count;
    data->blockBounds[block] = bounds.Get();
}

void GenerateRenderableUIInstructionCombine(PreprocessUIInstructionsData* data)
{
    UIBatchBuildContext& context = *data->context;
    int total = 0;
    for (int b = 0; b < data->blockCount; ++b)
    {
        RenderableUIInstruction* source = context.renderables + static_cast<size_t>(data->ranges[b].startIndex) * 8;
        const int blockCount = data->blockRenderableCount[b];
        // A block's records are numbered from 0: those of the first block stay where they are
        // as they are; a later block's are moved down and renumbered in one pass. The
        // destination never lies after the source, so a forward copy is a correct move.
        RenderableUIInstruction* to = context.renderables + total;
        if (to != source || total != 0)
        {
            for (int k = 0; k < blockCount; ++k)
            {
                to[k] = source[k];
                to[k].index = total + k;
            }
        }
        total += blockCount;
        context.bounds.Encapsulate(data->blockBounds[b]);
    }
    context.renderableCount = total;
}

// ---- Stage 2: sorting ----

void SortForBatchingStage(SortingJobData* data)
{
    UIBatchBuildContext& context = *data->context;
    UIBatchScratch& scratch = *context.scratch;
    const int bucketSize = CalculateBucketSize(context.bounds, data->normalizedBucketSize, data->minBucketSize);
    if (context.digest != nullptr)
    {
        // The kept records' cells, worked out again only when the bucket size changed.
        InstructionDigest& digest = *context.digest;
        if (digest.cellSpanBucket != bucketSize)
        {
            for (size_t k = 0; k < digest.count; ++k)
                GridCellSpanFor(digest.records[k].packedBox, bucketSize, &digest.cellSpans[k * 4]);
            digest.cellSpanBucket = bucketSize;
        }
        // The order of the last generation, brought up to date where records changed; sorted
        // anew when it cannot be (the cell size changed, too many changes, the first time).
        KeptBatchOrder& kept = digest.order;
        if (!kept.Update(context.renderables, context.renderableCount, bucketSize, digest.cellSpans.data(),
                         digest.orderChanges.data(), digest.orderChanges.size()))
            kept.Sort(context.renderables, context.renderableCount, bucketSize, scratch.sort,
                      digest.cellSpans.data());
        digest.orderChanges.clear();
        context.order = kept.Order();
        return;
    }
    int* order = ReserveUIArray(scratch.order, scratch.orderCapacity, static_cast<size_t>(context.renderableCount));
    SortOrderForBatching(context.renderables, context.renderableCount, order, bucketSize, scratch.sort);
    context.order = order;
}

// ---- Stage 3: batches ----

void PrepareBatchesStage(PrepareBatchesJobData* data)
{
    UIBatchBuildContext& context = *data->context;
    UIBatchScratch& scratch = *context.scratch;
    const size_t count = static_cast<size_t>(context.renderableCount);
    context.geometry = ReserveUIArray(scratch.geometry, scratch.geometryCapacity, count);
    context.details = ReserveUIArray(scratch.details, scratch.detailCapacity, count);
    const ColorRGBAf color(data->color.r / 255.0f, data->color.g / 255.0f, data->color.b / 255.0f,
                           data->color.a / 255.0f);
    context.geometryCount =
        PrepareBatchesWithNames(*data->batches, context.renderables, context.order, context.geometry, context.details,
                                context.renderableCount, color, data->linearColorSpace, data->names);
    context.renderables = nullptr;
    context.order = nullptr;
}

// Runs once after every block: combine, sort, prepare.
void GenerateBatchesCombineJob(void* userData)
{
    auto* data = static_cast<GenerateBatchesJobData*>(userData);
    GenerateRenderableUIInstructionCombine(&data->preprocess);
    SortForBatchingStage(&data->sort);
    PrepareBatchesStage(&data->prepare);
    delete data;
}

bool ClipRectsMatchForBatching(const Rectf& a, const Rectf& b)
{
    return !(std::fabs(b.x - a.x) > 1e-6f || std::fabs(b.y - a.y) > 1e-6f || std::fabs(b.width - a.width) > 1e-6f ||
             std::fabs(b.height - a.height) > 1e-6f);
}

bool EndsSubBatch(const RenderableUIInstruction& first, const RenderableUIInstruction& r)
{
    if (r.nestedCanvas || r.material != first.material || r.clippingEnabled != first.clippingEnabled ||
        !(r.texture == first.texture) || r.alphaOnlyTexture != first.alphaOnlyTexture)
        return true;
    return first.clippingEnabled && !ClipRectsMatchForBatching(first.clipRect, r.clipRect);
}

// The geometry record of a drawn record, given whether the canvas's own tint is white.
void CreateTransformGeometryInstruction(const RenderableUIInstruction& record, const ProcessedUIInfo& info,
                                        bool whiteTint, TransformGeometryInstruction& g,
                                        TransformGeometryDetail& detail, uint32_t baseVertex)
{
    // The record's reference moves to the geometry record; the record itself is left as it is,
    // since it may be the canvas's own copy, which outlives the generation.
    g.meshData = record.meshData;
    g.firstVertex = record.firstVertex;
    g.vertexCount = record.vertexCount;
    g.firstIndexByte = record.firstIndexByte;
    g.indexCount = record.indexCount;
    g.subBatchBaseVertex = baseVertex;
    g.hasGeometry = true;
    if (!record.translationOnly || !record.plainColor)
    {
        const UIInstruction& source = *record.source;
        SetGeometryTransform(g, detail, source.matrix, ElementTint(info, source.color, source.inheritedAlpha));
        return;
    }
    // The usual element: its source is not touched, and its detail is written only when the
    // canvas itself tints it.
    g.translation[0] = record.translation[0];
    g.translation[1] = record.translation[1];
    g.translation[2] = record.translation[2];
    g.translationOnly = true;
    g.whiteTint = whiteTint;
    if (!whiteTint)
        detail.tint = info.plainTint;
}

constexpr int kPrefetchRecordsAhead = 8;

int PrepareSubBatch(Batches& batches, const SortedRecords& sorted, int firstAt, int end, ProcessedUIInfo& info,
                    const UIBatchPropertyNames& names)
{
    const RenderableUIInstruction* first = &sorted[firstAt];
    if (batches.usedSubBatches == static_cast<int>(batches.subBatches.size()))
    {
        SubBatch fresh;
        fresh.properties = batches.subBatchTemplate != nullptr
                               ? ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader, *batches.subBatchTemplate)
                               : ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        batches.subBatches.push_back(fresh);
    }
    SubBatch& sub = batches.subBatches[static_cast<size_t>(batches.usedSubBatches++)];
    ShaderPropertySheet& sheet = *sub.properties;
    // The sheet always holds exactly these four properties: writing them replaces every value.
    sheet.ReservePropertyCount(4);
    const Vector4f textureParams = first->source != nullptr ? first->source->textureParams : Vector4f(0, 0, 0, 0);
    sheet.SetTextureWithExplicitSize(names.mainTex, first->texture, static_cast<int>(textureParams.z),
                                     static_cast<int>(textureParams.w), textureParams.x, textureParams.y);
    const float add = first->alphaOnlyTexture ? 1.0f : 0.0f;
    sheet.SetVector(names.textureSampleAdd, Vector4f(add, add, add, 0.0f));
    sheet.SetFloat(names.useClipRect, first->clippingEnabled ? 1.0f : 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const Rectf& clip = first->clipRect;
    sheet.SetVector(names.clipRect, first->clippingEnabled
                                        ? Vector4f(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height)
                                        : Vector4f(-inf, -inf, inf, inf));

    sub.range = DrawBuffersRange();
    sub.range.topology = kPrimitiveTriangles;
    sub.range.firstIndexByte = info.indexOffset * 2;
    sub.range.baseVertex = info.vertexOffset;
    sub.range.firstVertex = 0;
    uint32_t vertices = 0;
    BoxUnion bounds(info.bounds);
    // What the walk reads again for every record is held in locals: the geometry records'
    // stores could alias the counts and the first record, which would then be read back after
    // each record's stores, every record waiting on the last one's.
    const RenderableUIInstruction head = *first;
    const uint32_t baseVertex = info.vertexOffset;
    TransformGeometryInstruction* const geometry = info.geometryInstructions;
    TransformGeometryDetail* const details = info.geometryDetails;
    const bool whiteTint = IsWhite(info.plainTint);
    int written = info.geometryInstructionCount;
    uint32_t vertexOffset = info.vertexOffset;
    uint32_t indexOffset = info.indexOffset;
    int at = firstAt;
    for (; at != end; ++at)
    {
        // The records are visited through the sort's order, which the hardware's prefetch
        // does not follow once it leaves the records' own order.
        if (at + kPrefetchRecordsAhead < end)
        {
            const char* ahead = reinterpret_cast<const char*>(&sorted[at + kPrefetchRecordsAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(RenderableUIInstruction) - 1);
        }
        const RenderableUIInstruction& r = sorted[at];
        if (at != firstAt && EndsSubBatch(head, r))
            break;
        const uint32_t vertexCount = r.vertexCount;
        if (vertices + vertexCount >= kMaxUISubBatchVertices)
            break;
        const uint32_t indexCount = r.indexCount;
        bounds.Add(r.bounds);
        CreateTransformGeometryInstruction(r, info, whiteTint, geometry[written], details[written], baseVertex);
        ++written;
        vertexOffset += vertexCount;
        indexOffset += indexCount;
        vertices += vertexCount;
    }
    info.geometryInstructionCount = written;
    info.vertexOffset = vertexOffset;
    info.indexOffset = indexOffset;
    info.bounds = bounds.Get();
    sub.range.vertexCount = info.vertexOffset - sub.range.baseVertex;
    sub.range.indexCount = info.indexOffset - sub.range.firstIndexByte / 2;
    return at - firstAt;
}

// Meshes hold at most 65000 vertices, so no such record should arrive; one that does fits no
// sub-batch and is dropped.
bool DropOversizedRecord(const RenderableUIInstruction& record)
{
    if (record.nestedCanvas || record.vertexCount < kMaxUISubBatchVertices)
        return false;
    ErrorString("UI element sub-mesh has 65536 or more vertices and is not drawn.");
    if (record.meshData != nullptr)
        record.meshData->Release();
    return true;
}

int PrepareBatch(Batches& batches, const SortedRecords& sorted, int firstAt, int end, ProcessedUIInfo& info,
                 const UIBatchPropertyNames& names)
{
    const RenderableUIInstruction* first = &sorted[firstAt];
    if (DropOversizedRecord(*first))
        return 1;
    batches.batches.emplace_back();
    const size_t batchIndex = batches.batches.size() - 1;
    if (first->nestedCanvas)
    {
        batches.batches[batchIndex].nestedCanvas = true;
        info.geometryDetails[info.geometryInstructionCount] = TransformGeometryDetail();
        info.geometryInstructions[info.geometryInstructionCount++] = TransformGeometryInstruction();
        return 1;
    }
    Batch& batch = batches.batches[batchIndex];
    batch.material = PPtr<Orvane::Material>::FromInstanceID(first->material);
    batch.firstSubBatch = batches.usedSubBatches;
    int at = firstAt;
    int calls = 0;
    while (at != end && (at == firstAt || (!sorted[at].nestedCanvas && sorted[at].material == first->material)))
    {
        if (at != firstAt && DropOversizedRecord(sorted[at]))
        {
            ++at;
            continue;
        }
        at += PrepareSubBatch(batches, sorted, at, end, info, names);
        ++calls;
    }
    batches.batches[batchIndex].subBatchCount = calls;
    return at - firstAt;
}

// ---- Stage 4: geometry ----

Vector3f UIMultiplyNormal(const Matrix4x4f& m, float k, const float* n)
{
    return Vector3f((m.Get(0, 0) * n[0] + m.Get(0, 1) * n[1] + m.Get(0, 2) * n[2]) * k,
                    (m.Get(1, 0) * n[0] + m.Get(1, 1) * n[1] + m.Get(1, 2) * n[2]) * k,
                    (m.Get(2, 0) * n[0] + m.Get(2, 1) * n[1] + m.Get(2, 2) * n[2]) * k);
}

// Where each channel the canvas reads lives in a mesh, resolved once per mesh: its first
// element, the stride of its own stream, and whether it is stored in the canvas vertex's own
// format (else it is converted by the vertex-data rules).
struct UIMeshChannels
{
    const SharedMeshData* mesh = nullptr;
    // The mesh stores its vertices exactly as the canvas vertex (every channel the canvas
    // reads, in its format, at its offset, 60 bytes apart): such vertices are read as blocks.
    bool uiLayout = false;
    const uint8_t* data[kShaderChannelCount] = {};
    uint32_t stride[kShaderChannelCount] = {};
    ChannelInfo info[kShaderChannelCount] = {};
    bool native[kShaderChannelCount] = {};
    uint32_t vertexCount = 0;
    const uint8_t* indexBytes = nullptr;
    size_t indexByteCount = 0;

    __attribute__((noinline)) void Resolve(const SharedMeshData& m)
    {
        mesh = &m;
        vertexCount = m.GetVertexCount();
        indexBytes = m.GetIndexBytes();
        indexByteCount = m.GetIndexByteCount();
        const VertexData& vertices = m.GetVertexData();
        bool all = vertices.GetDataPtr() != nullptr;
        const uint8_t* base = vertices.GetChannelDataPtr(kShaderChannelVertex);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            data[c] = vertices.GetChannelDataPtr(c);
            stride[c] = data[c] != nullptr ? vertices.GetChannelStride(c) : 0;
            info[c] = vertices.GetChannel(c);
            const ChannelFormatDimension& expected = VertexLayouts::kVertexChannelsDefault.channels[c];
            native[c] =
                data[c] != nullptr && info[c].format == expected.format && info[c].dimension == expected.dimension;
        }
        constexpr int kUIChannels[6] = {kShaderChannelVertex,    kShaderChannelNormal,    kShaderChannelColor,
                                        kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelTangent};
        constexpr size_t kOffsets[6] = {offsetof(UIVertex, position), offsetof(UIVertex, normal),
                                        offsetof(UIVertex, color),    offsetof(UIVertex, uv0),
                                        offsetof(UIVertex, uv1),      offsetof(UIVertex, tangent)};
        for (int k = 0; k < 6 && all; ++k)
        {
            const int c = kUIChannels[k];
            all = native[c] && stride[c] == sizeof(UIVertex) && data[c] == base + kOffsets[k];
        }
        uiLayout = all;
    }
    bool Matches(const SharedMeshData& m)
    {
        if (mesh != &m)
            Resolve(m);
        return uiLayout;
    }
};

// The channel's first n components as floats; missing components are 0, a fourth the default.
void ReadUIFloats(const UIMeshChannels& r, int channel, size_t at, float* out, uint32_t n, float fourth)
{
    const ChannelInfo& info = r.info[channel];
    const uint8_t* p = r.data[channel] + at * r.stride[channel];
    const uint32_t size = GetChannelFormatSize(info.format);
    const uint32_t copied = info.format == kChannelFormatUInt32 ? 0 : std::min<uint32_t>(info.dimension, n);
    for (uint32_t k = 0; k < copied; ++k)
        out[k] = ReadVertexComponentAsFloat(p + k * size, info.format);
    for (uint32_t k = copied; k < n; ++k)
        out[k] = k == 3 ? fourth : 0.0f;
}

ColorRGBA32 ReadUIColor(const UIMeshChannels& r, size_t at)
{
    ColorRGBA32 c;
    if (r.native[kShaderChannelColor])
    {
        std::memcpy(&c, r.data[kShaderChannelColor] + at * r.stride[kShaderChannelColor], 4);
        return c;
    }
    const uint8_t format = r.info[kShaderChannelColor].format;
    if (format != kChannelFormatFloat)
    {
        // Only float colours convert to colour bytes; other stored formats read as zeros.
        c.Set(0, 0, 0, 0);
        return c;
    }
    float f[4];
    ReadUIFloats(r, kShaderChannelColor, at, f, 4, 0.0f);
    c.Set(ColorRGBA32::ToByte(f[0]), ColorRGBA32::ToByte(f[1]), ColorRGBA32::ToByte(f[2]), ColorRGBA32::ToByte(f[3]));
    return c;
}

void ReadUIChannel(const UIMeshChannels& r, int channel, size_t at, float* out, uint32_t n)
{
    if (r.native[channel])
        std::memcpy(out, r.data[channel] + at * r.stride[channel], n * sizeof(float));
    else
        ReadUIFloats(r, channel, at, out, n, channel == kShaderChannelVertex ? 1.0f : 0.0f);
}

// Copies count vertices of the canvas layout, adding (tx, ty, tz) to each position: the same
// float additions as the per-channel loop, every other byte as it is.
#if defined(__SSE2__)
// One vertex: the moved position is stored as four lanes, and the source's bytes 12-59 are
// stored after it in three copies, the first over that fourth lane, so no lane needs a mask
// and every byte past the position is the source's.
inline void CopyTranslatedUIVertex(const uint8_t* in, uint8_t* out, __m128 offset)
{
    const __m128 moved = _mm_add_ps(_mm_loadu_ps(reinterpret_cast<const float*>(in)), offset);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 28));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 44));
    _mm_storeu_ps(reinterpret_cast<float*>(out), moved);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 28), second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 44), third);
}
#endif

inline void CopyTranslatedUIVertices(const uint8_t* in, uint8_t* out, uint32_t count, float tx, float ty, float tz)
{
    static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, position) == 0, "the canvas vertex layout");
#if defined(__SSE2__)
    const __m128 offset = _mm_set_ps(0.0f, tz, ty, tx);
    if (count == 4)
    {
        // The usual element, a quad, unrolled.
        CopyTranslatedUIVertex(in, out, offset);
        CopyTranslatedUIVertex(in + 60, out + 60, offset);
        CopyTranslatedUIVertex(in + 120, out + 120, offset);
        CopyTranslatedUIVertex(in + 180, out + 180, offset);
        return;
    }
    for (uint32_t j = 0; j < count; ++j, in += sizeof(UIVertex), out += sizeof(UIVertex))
        CopyTranslatedUIVertex(in, out, offset);
#else
    for (uint32_t j = 0; j < count; ++j, in += sizeof(UIVertex), out += sizeof(UIVertex))
    {
        float p[3];
        std::memcpy(p, in, sizeof(p));
        p[0] = p[0] + tx;
        p[1] = p[1] + ty;
        p[2] = p[2] + tz;
        std::memcpy(out, p, sizeof(p));
        std::memcpy(out + sizeof(p), in + sizeof(p), sizeof(UIVertex) - sizeof(p));
    }
#endif
}

#if defined(ORVANE_UI_WIDE_GEOMETRY)
std::atomic<bool> g_WideGeometryAllowed{true};

bool HasWideGeometry()
{
    return ProcessorFeatures::HasAvx512F() && g_WideGeometryAllowed.load(std::memory_order_relaxed);
}

// The same copy in 512-bit registers: a quad's 240 bytes go out in four stores instead of
// sixteen 16-byte ones, which bound the path (each store waits in the store queue for its line
// while the output streams past the cache). The positions are moved by masked adds, so every
// lane outside a position keeps the source's bits, as the 16-byte path keeps them; the adds are
// the same single-precision additions.
#if defined(__GNUC__) && !defined(__clang__)
// g++ takes the undefined upper lanes of a widened register for reads of uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"), always_inline)) inline void CopyTranslatedUIVerticesWide(const uint8_t* in,
                                                                                           uint8_t* out,
                                                                                           uint32_t count, float tx,
                                                                                           float ty, float tz)
{
    static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, position) == 0, "the canvas vertex layout");
    const __m512 t = _mm512_zextps128_ps512(_mm_setr_ps(tx, ty, tz, 0.0f));
    uint32_t j = 0;
    if (count >= 4)
    {
        // Four vertices are 60 floats: three full registers and twelve floats. The positions
        // are floats 0-2, 15-17, 30-32 and 45-47: lanes 0-2 and 15 of the first register,
        // 0-1 and 14-15 of the second, 0 and 13-15 of the third; the last twelve hold none.
        const __m512 t0 = _mm512_permutexvar_ps(_mm512_setr_epi32(0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0), t);
        const __m512 t1 = _mm512_permutexvar_ps(_mm512_setr_epi32(1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 1), t);
        const __m512 t2 = _mm512_permutexvar_ps(_mm512_setr_epi32(2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 1, 2), t);
        for (; j + 4 <= count; j += 4, in += 240, out += 240)
        {
            const __m512 a = _mm512_loadu_ps(in);
            const __m512 b = _mm512_loadu_ps(in + 64);
            const __m512 c = _mm512_loadu_ps(in + 128);
            const __m512 d = _mm512_maskz_loadu_ps(0x0FFF, in + 192);
            _mm512_storeu_ps(out, _mm512_mask_add_ps(a, 0x8007, a, t0));
            _mm512_storeu_ps(out + 64, _mm512_mask_add_ps(b, 0xC003, b, t1));
            _mm512_storeu_ps(out + 128, _mm512_mask_add_ps(c, 0xE001, c, t2));
            _mm512_mask_storeu_ps(out + 192, 0x0FFF, d);
        }
    }
    // A vertex at a time: fifteen floats, the first three moved.
    for (; j < count; ++j, in += 60, out += 60)
    {
        const __m512 a = _mm512_maskz_loadu_ps(0x7FFF, in);
        _mm512_mask_storeu_ps(out, 0x7FFF, _mm512_mask_add_ps(a, 0x0007, a, t));
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

bool IsWhite(const ColorRGBAf& c)
{
#if defined(__SSE2__)
    static_assert(sizeof(ColorRGBAf) == 16, "four floats");
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&c.r), _mm_set1_ps(1.0f))) == 0xF;
#else
    return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f;
#endif
}

// The upper-left 3x3 is the identity (compared as floats: -0 counts as 0, NaN as neither).
bool IsTranslationOnly(const Matrix4x4f& m)
{
#if defined(__SSE2__)
    const float* c = m.GetPtr();
    const int x = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(c), _mm_set_ps(0, 0, 0, 1)));
    const int y = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(c + 4), _mm_set_ps(0, 0, 1, 0)));
    const int z = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(c + 8), _mm_set_ps(0, 1, 0, 0)));
    return (x & y & z & 7) == 7;
#else
    return m.Get(0, 0) == 1.0f && m.Get(1, 0) == 0.0f && m.Get(2, 0) == 0.0f && m.Get(0, 1) == 0.0f &&
           m.Get(1, 1) == 1.0f && m.Get(2, 1) == 0.0f && m.Get(0, 2) == 0.0f && m.Get(1, 2) == 0.0f &&
           m.Get(2, 2) == 1.0f;
#endif
}

// count indices from source, each plus offset (sixteen-bit additions wrap as the narrowing of
// the plain sum does).
inline void WriteGeometryIndices(const uint8_t* source, uint32_t count, uint32_t offset, uint16_t* indices)
{
    uint32_t j = 0;
#if defined(__SSE2__)
    const __m128i add = _mm_set1_epi16(static_cast<short>(offset));
    if (count == 6)
    {
        // A quad's two triangles.
        int32_t two;
        std::memcpy(&two, source + 8, 4);
        const __m128i four = _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)), add);
        two = _mm_cvtsi128_si32(_mm_add_epi16(_mm_cvtsi32_si128(two), add));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(indices), four);
        std::memcpy(indices + 4, &two, 4);
        return;
    }
    for (; j + 4 <= count; j += 4)
    {
        const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + static_cast<size_t>(j) * 2));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(indices + j), _mm_add_epi16(four, add));
    }
    if (j + 2 <= count)
    {
        int32_t two;
        std::memcpy(&two, source + static_cast<size_t>(j) * 2, 4);
        two = _mm_cvtsi128_si32(_mm_add_epi16(_mm_cvtsi32_si128(two), add));
        std::memcpy(indices + j, &two, 4);
        j += 2;
    }
#endif
    for (; j < count; ++j)
    {
        uint16_t index;
        std::memcpy(&index, source + static_cast<size_t>(j) * 2, 2);
        indices[j] = static_cast<uint16_t>(index + offset);
    }
}

// The element's indices, moved to where its vertices land in its sub-batch.
inline void WriteGeometryIndices(const TransformGeometryInstruction& g, const uint8_t* indexBytes, uint16_t* indices,
                                 uint32_t v)
{
    WriteGeometryIndices(indexBytes + g.firstIndexByte, g.indexCount, v - g.firstVertex - g.subBatchBaseVertex,
                         indices);
}

// The usual element: translated only, untinted, in gamma space, from a mesh in the canvas
// layout. Its positions are the source plus the offset, its normals and tangents and colours
// the source's, bit for bit: the same bytes as the vertex loop below writes for this case.
inline bool IsCopiedWhole(const TransformGeometryInstruction& g, bool linear, const UIMeshChannels& r)
{
    return g.translationOnly && !linear && g.whiteTint && r.uiLayout;
}

// Every other element, channel by channel.
__attribute__((noinline)) void WriteGeometryInstruction(const TransformGeometryInstruction& g,
                                                        const TransformGeometryDetail& detail, UIVertex* vertices,
                                                        uint16_t* indices, uint32_t v, bool linear,
                                                        UIMeshChannels& r)
{
    const bool translationOnly = g.translationOnly;
    const bool untinted = !linear && g.whiteTint;
    // The detail is read only where it was written: the matrix for a scaled or rotated
    // element, the tint for a tinted one. A translation is the record's own.
    static const ColorRGBAf s_White(1, 1, 1, 1);
    const Matrix4x4f& m = detail.matrix;
    const ColorRGBAf& tint = g.whiteTint ? s_White : detail.tint;
    const bool hasPosition = r.data[kShaderChannelVertex] != nullptr;
    const bool hasNormal = r.data[kShaderChannelNormal] != nullptr;
    const bool hasColor = r.data[kShaderChannelColor] != nullptr;
    const bool hasUv0 = r.data[kShaderChannelTexCoord0] != nullptr;
    const bool hasUv1 = r.data[kShaderChannelTexCoord1] != nullptr;
    const bool hasTangent = r.data[kShaderChannelTangent] != nullptr;
    // Normals and tangents are scaled by the inverse length of the first column; a translation
    // leaves them as they are and needs neither the root nor the divide.
    float k = 1.0f;
    if (!translationOnly)
    {
        const Vector3f column0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
        const float length = Magnitude(column0);
        k = length > 1e-6f ? 1.0f / length : 1.0f;
    }
    // What a missing channel gives is the same for every vertex of the element.
    const ColorRGBA32 constantColor(ColorRGBAf(1, 1, 1, 1) * tint);
    for (uint32_t j = 0; j < g.vertexCount; ++j)
    {
        UIVertex& out = vertices[v + j];
        const size_t at = static_cast<size_t>(g.firstVertex) + j;
        float p[3] = {0, 0, 0};
        if (hasPosition)
            ReadUIChannel(r, kShaderChannelVertex, at, p, 3);
        if (translationOnly)
        {
            out.position[0] = p[0] + g.translation[0];
            out.position[1] = p[1] + g.translation[1];
            out.position[2] = p[2] + g.translation[2];
        }
        else
        {
            out.position[0] = m.Get(0, 0) * p[0] + m.Get(0, 1) * p[1] + m.Get(0, 2) * p[2] + m.Get(0, 3);
            out.position[1] = m.Get(1, 0) * p[0] + m.Get(1, 1) * p[1] + m.Get(1, 2) * p[2] + m.Get(1, 3);
            out.position[2] = m.Get(2, 0) * p[0] + m.Get(2, 1) * p[1] + m.Get(2, 2) * p[2] + m.Get(2, 3);
        }
        if (hasNormal && translationOnly)
        {
            ReadUIChannel(r, kShaderChannelNormal, at, out.normal, 3);
        }
        else if (hasNormal)
        {
            float src[3];
            ReadUIChannel(r, kShaderChannelNormal, at, src, 3);
            const Vector3f n = UIMultiplyNormal(m, k, src);
            out.normal[0] = n.x;
            out.normal[1] = n.y;
            out.normal[2] = n.z;
        }
        else
        {
            out.normal[0] = 0.0f;
            out.normal[1] = 0.0f;
            out.normal[2] = -1.0f;
        }
        if (hasColor && untinted)
        {
            out.color = ReadUIColor(r, at);
        }
        else if (hasColor)
        {
            ColorRGBAf cf = ReadUIColor(r, at);
            if (linear)
            {
                cf.r = UIGammaToLinear(cf.r);
                cf.g = UIGammaToLinear(cf.g);
                cf.b = UIGammaToLinear(cf.b);
            }
            out.color = ColorRGBA32(cf * tint);
        }
        else
        {
            out.color = constantColor;
        }
        if (hasUv0)
            ReadUIChannel(r, kShaderChannelTexCoord0, at, out.uv0, 2);
        else
            out.uv0[0] = out.uv0[1] = 0.0f;
        if (hasUv1)
            ReadUIChannel(r, kShaderChannelTexCoord1, at, out.uv1, 2);
        else
            out.uv1[0] = out.uv1[1] = 0.0f;
        if (hasTangent && translationOnly)
        {
            ReadUIChannel(r, kShaderChannelTangent, at, out.tangent, 4);
        }
        else if (hasTangent)
        {
            float src[4];
            ReadUIChannel(r, kShaderChannelTangent, at, src, 4);
            const Vector3f t = UIMultiplyNormal(m, k, src);
            out.tangent[0] = t.x;
            out.tangent[1] = t.y;
            out.tangent[2] = t.z;
            out.tangent[3] = src[3];
        }
        else
        {
            out.tangent[0] = 1.0f;
            out.tangent[1] = 0.0f;
            out.tangent[2] = 0.0f;
            out.tangent[3] = -1.0f;
        }
    }
    WriteGeometryIndices(g, r.indexBytes, indices, v);
}

// Where the geometry writing stands: the next record, vertex and index.
struct UIGeometryCursor
{
    int n;
    uint32_t v;
    uint32_t i;
};

// A run of usual elements of the mesh last resolved, copied whole: what the run needs of the
// mesh stays in registers, and each record costs its own checks alone. Stops at the first
// record of another kind, leaving the cursor there; false when a record no longer fits, which
// ends the writing. One body for the 16-byte and the 512-bit copy (a macro: a function of the
// wider target cannot be inlined into one of the narrower).
#define ORVANE_UI_COPY_WHOLE_RUN(COPY_VERTICES)                                                                        \
    const SharedMeshData* mesh = layout.mesh;                                                                          \
    const uint8_t* source = layout.data[kShaderChannelVertex];                                                         \
    const uint8_t* sourceIndices = layout.indexBytes;                                                                  \
    const uint64_t meshVertices = layout.vertexCount;                                                                  \
    const uint64_t meshIndexBytes = layout.indexByteCount;                                                             \
    int n = at.n;                                                                                                      \
    uint32_t v = at.v, i = at.i;                                                                                       \
    bool fits = true;                                                                                                  \
    for (; n < count; ++n)                                                                                             \
    {                                                                                                                  \
        const TransformGeometryInstruction& g = geometry[n];                                                           \
        if (g.meshData != mesh || !g.hasGeometry || !g.translationOnly || !g.whiteTint)                                \
            break;                                                                                                     \
        /* Read before any vertex is written: the compiler cannot tell the vertex stores from the                     \
           record's bytes, and would read these again after them. */                                                  \
        const uint32_t firstVertex = g.firstVertex;                                                                    \
        const uint32_t vertexCount = g.vertexCount;                                                                    \
        const uint32_t firstIndexByte = g.firstIndexByte;                                                              \
        const uint32_t indexCount = g.indexCount;                                                                      \
        const uint32_t indexOffset = v - firstVertex - g.subBatchBaseVertex;                                           \
        const float tx = g.translation[0], ty = g.translation[1], tz = g.translation[2];                               \
        /* The same limits as the record-by-record writing: never past the ranges or the source. */                  \
        if (v + static_cast<uint64_t>(vertexCount) > vertexCapacity ||                                                 \
            i + static_cast<uint64_t>(indexCount) > indexCapacity ||                                                   \
            static_cast<uint64_t>(firstVertex) + vertexCount > meshVertices ||                                         \
            static_cast<uint64_t>(firstIndexByte) + static_cast<uint64_t>(indexCount) * 2 > meshIndexBytes)            \
        {                                                                                                              \
            fits = false;                                                                                              \
            break;                                                                                                     \
        }                                                                                                              \
        COPY_VERTICES(source + static_cast<size_t>(firstVertex) * sizeof(UIVertex),                                    \
                      reinterpret_cast<uint8_t*>(vertices + v), vertexCount, tx, ty, tz);                              \
        WriteGeometryIndices(sourceIndices + firstIndexByte, indexCount, indexOffset, indices + i);                    \
        i += indexCount;                                                                                               \
        v += vertexCount;                                                                                              \
    }                                                                                                                  \
    at = UIGeometryCursor{n, v, i};                                                                                    \
    return fits;

bool CopyWholeRun(const TransformGeometryInstruction* geometry, int count, const UIMeshChannels& layout,
                  UIVertex* vertices, uint16_t* indices, uint64_t vertexCapacity, uint64_t indexCapacity,
                  UIGeometryCursor& at)
{
    ORVANE_UI_COPY_WHOLE_RUN(CopyTranslatedUIVertices)
}

#if defined(ORVANE_UI_WIDE_GEOMETRY)
__attribute__((target("avx512f"))) bool CopyWholeRunWide(const TransformGeometryInstruction* geometry, int count,
                                                         const UIMeshChannels& layout, UIVertex* vertices,
                                                         uint16_t* indices, uint64_t vertexCapacity,
                                                         uint64_t indexCapacity, UIGeometryCursor& at)
{
    ORVANE_UI_COPY_WHOLE_RUN(CopyTranslatedUIVerticesWide)
}
#endif
#undef ORVANE_UI_COPY_WHOLE_RUN

void UIGeometryJob(GeometryJobData* jobData)
{
    auto* data = reinterpret_cast<UIGeometryJobData*>(jobData);
    CompleteFenceInternal(data->prepareFence);
    UIBatchBuildContext& context = *data->context;
    TransformGeometryInstruction* geometry = context.geometry;
    const int count = context.geometryCount;
    if (data->write.vertexData != nullptr && data->write.indexData != nullptr)
        WriteUIGeometry(geometry, context.details, count, data->write.vertexData, data->write.vertexDataSize,
                        data->write.indexData, data->write.indexDataSize, data->linearColorSpace);
    {
        MeshReferenceRun references(false);
        for (int n = 0; n < count; ++n)
            if (geometry[n].hasGeometry)
                references.Add(geometry[n].meshData);
    }
    delete data->context;
    delete data;
}
} // namespace

void WriteUIGeometry(const TransformGeometryInstruction* geometry, const TransformGeometryDetail* details, int count,
                     void* vertexData, size_t vertexBytes, void* indexData, size_t indexBytes, bool linearColorSpace)
{
    auto* vertices = static_cast<UIVertex*>(vertexData);
    auto* indices = static_cast<uint16_t*>(indexData);
    const uint64_t vertexCapacity = vertexBytes / kUIVertexStride;
    const uint64_t indexCapacity = indexBytes / 2;
    uint32_t v = 0, i = 0;
    UIMeshChannels layout;
    int n = 0;
    while (n < count)
    {
        // A run of usual elements of the mesh last resolved, copied whole.
        if (!linearColorSpace && layout.uiLayout)
        {
            UIGeometryCursor at{n, v, i};
#if defined(ORVANE_UI_WIDE_GEOMETRY)
            const bool fits = HasWideGeometry()
                                  ? CopyWholeRunWide(geometry, count, layout, vertices, indices, vertexCapacity,
                                                     indexCapacity, at)
                                  : CopyWholeRun(geometry, count, layout, vertices, indices, vertexCapacity,
                                                 indexCapacity, at);
#else
            const bool fits =
                CopyWholeRun(geometry, count, layout, vertices, indices, vertexCapacity, indexCapacity, at);
#endif
            n = at.n;
            v = at.v;
            i = at.i;
            if (!fits || n == count)
                return;
        }
        const TransformGeometryInstruction& g = geometry[n++];
        if (!g.hasGeometry)
            continue;
        const SharedMeshData* mesh = g.meshData;
        const uint32_t firstVertex = g.firstVertex;
        const uint32_t vertexCount = g.vertexCount;
        const uint32_t firstIndexByte = g.firstIndexByte;
        const uint32_t indexCount = g.indexCount;
        // The ranges were sized from the potential counts; never write past them, and never read
        // past the source's own vertices and indices.
        if (v + static_cast<uint64_t>(vertexCount) > vertexCapacity ||
            i + static_cast<uint64_t>(indexCount) > indexCapacity)
            return;
        layout.Matches(*mesh);
        if (static_cast<uint64_t>(firstVertex) + vertexCount > layout.vertexCount ||
            static_cast<uint64_t>(firstIndexByte) + static_cast<uint64_t>(indexCount) * 2 > layout.indexByteCount)
            return;
        if (IsCopiedWhole(g, linearColorSpace, layout))
        {
            // The usual element after another mesh's: it starts the next run.
            --n;
            continue;
        }
        WriteGeometryInstruction(g, details[n - 1], vertices, indices + i, v, linearColorSpace, layout);
        i += indexCount;
        v += vertexCount;
    }
}

bool AllowWideUIGeometry(bool allowed)
{
#if defined(ORVANE_UI_WIDE_GEOMETRY)
    return g_WideGeometryAllowed.exchange(allowed);
#else
    (void)allowed;
    return false;
#endif
}

void SetGeometryTransform(TransformGeometryInstruction& g, TransformGeometryDetail& detail, const Matrix4x4f& matrix,
                          const ColorRGBAf& tint)
{
    detail.matrix = matrix;
    detail.tint = tint;
    g.translation[0] = matrix.Get(0, 3);
    g.translation[1] = matrix.Get(1, 3);
    g.translation[2] = matrix.Get(2, 3);
    g.translationOnly = IsTranslationOnly(matrix);
    g.whiteTint = IsWhite(tint);
}

float UIGammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

bool IsRenderableSubMesh(const UIInstruction& instruction, int s, bool screenSpace)
{
    LoadedMaterialMemo memo;
    return IsRenderableSubMeshWith(instruction, s, screenSpace, memo);
}

namespace
{
bool IsRenderableSubMeshWith(const UIInstruction& instruction, int s, bool screenSpace, LoadedMaterialMemo& memo)
{
    if (instruction.nestedCanvas)
        return true;
    const bool drawn = s < instruction.drawnSubMeshCount;
    const MinMaxAABB& b = instruction.rootBounds;
    // Written so that a NaN extent does not reject.
    if (screenSpace && (b.m_Max.x - b.m_Min.x <= 0.0f || b.m_Max.y - b.m_Min.y <= 0.0f))
        return false;
    if (!drawn || instruction.meshData == nullptr || instruction.subMeshes[s].vertexCount == 0 ||
        instruction.subMeshes[s].indexCount == 0)
        return false;
    if (instruction.cull || !(instruction.inheritedAlpha > 0.0f) || !(instruction.color.a > 0.0f))
        return false;
    return memo.IsLoaded(instruction.materials[s].GetInstanceID());
}
} // namespace

bool Populate(RenderableUIInstruction& record, const UIInstruction& instruction, int s, bool screenSpace)
{
    return PopulateRecord(record, instruction, s, IsRenderableSubMesh(instruction, s, screenSpace));
}

namespace
{
bool PopulateRecord(RenderableUIInstruction& record, const UIInstruction& instruction, int s, bool valid,
                    bool takeReference)
{
    const bool drawn = s < instruction.drawnSubMeshCount;
    record.nestedCanvas = instruction.nestedCanvas;
    record.material = drawn ? instruction.materials[s].GetInstanceID() : 0;
    record.source = &instruction;
    record.subMeshIndex = static_cast<uint8_t>(s);
    const SubMesh* subMesh = drawn ? &instruction.subMeshes[s] : nullptr;
    record.firstVertex = subMesh != nullptr ? subMesh->firstVertex : 0;
    record.vertexCount = subMesh != nullptr ? subMesh->vertexCount : 0;
    record.firstIndexByte = subMesh != nullptr ? subMesh->firstByte : 0;
    record.indexCount = subMesh != nullptr ? subMesh->indexCount : 0;
    record.translation[0] = instruction.matrix.Get(0, 3);
    record.translation[1] = instruction.matrix.Get(1, 3);
    record.translation[2] = instruction.matrix.Get(2, 3);
    record.translationOnly = IsTranslationOnly(instruction.matrix);
    record.plainColor = IsWhite(instruction.color) && instruction.inheritedAlpha == 1.0f;
    record.texture = instruction.texture;
    record.meshData = instruction.meshData;
    record.alphaOnlyTexture = instruction.alphaOnlyTexture;
    record.index = instruction.index;
    record.packedBox = instruction.packedBox;
    record.bounds = instruction.rootBounds;
    record.clippingEnabled = instruction.clippingEnabled;
    record.clipRect = instruction.clipRect;
    record.flat = instruction.flat;
    record.cull = instruction.cull;
    record.valid = valid;
    // A placeholder takes no reference; a valid element takes one.
    if (record.nestedCanvas || !record.valid)
        record.meshData = nullptr;
    else if (takeReference)
        record.meshData->AddRef();
    return record.valid;
}
} // namespace

void PrepareBatchess(Batches& batches, RenderableUIInstruction* records, const int* order,
                     TransformGeometryInstruction* geometry, TransformGeometryDetail* details, int count,
                     const ColorRGBAf& color, bool linearColorSpace)
{
    PrepareBatchesWithNames(batches, records, order, geometry, details, count, color, linearColorSpace,
                            UIBatchPropertyNames());
}

namespace
{
int PrepareBatchesWithNames(Batches& batches, RenderableUIInstruction* records, const int* order,
                            TransformGeometryInstruction* geometry, TransformGeometryDetail* details, int count,
                            const ColorRGBAf& color, bool linearColorSpace, const UIBatchPropertyNames& names)
{
    ProcessedUIInfo info;
    info.linearColorSpace = linearColorSpace;
    info.color = color;
    info.geometryInstructions = geometry;
    info.geometryDetails = details;
    info.plainTint = ElementTint(info, ColorRGBAf(1, 1, 1, 1), 1.0f);
    const SortedRecords sorted{records, order};
    for (int at = 0; at < count;)
        at += PrepareBatch(batches, sorted, at, count, info, names);
    batches.bounds = info.bounds;
    return info.geometryInstructionCount;
}
} // namespace

void PrepareOutput(Batches& batches, int vertexCount, int indexCount)
{
    GfxDevice& device = GetGfxDevice();
    if (batches.vertexDeclaration == nullptr)
    {
        VertexChannelsInfo channels;
        batches.vertexStride =
            BuildSingleStreamChannelInfo(kUIVertexChannelMask, VertexLayouts::kVertexChannelsDefault, channels);
        batches.vertexDeclaration = GetMeshVertexFormatManager().GetVertexDeclaration(channels);
    }
    const size_t vertexBytes = static_cast<size_t>(std::max(vertexCount, 0)) * kUIVertexStride;
    const size_t indexBytes = static_cast<size_t>(std::max(indexCount, 0)) * 2;
    if (batches.vertexBuffer == nullptr)
        batches.vertexBuffer = device.CreateVertexBuffer();
    if (batches.vertexBuffer->GetBufferSize() < vertexBytes)
        device.UpdateBuffer(batches.vertexBuffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, vertexBytes, nullptr,
                            0);
    if (batches.indexBuffer == nullptr)
        batches.indexBuffer = device.CreateIndexBuffer();
    if (batches.indexBuffer->GetBufferSize() < indexBytes)
        device.UpdateBuffer(batches.indexBuffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, indexBytes, nullptr, 0);
}

void ScheduleUIJobsForInstructions(Batches& batches, int n, const UIInstruction* instructions, float alpha,
                                   int vertexCount, int indexCount, const CanvasJobData& jobData, CanvasData* source)
{
    // The stages reuse the previous generation's arrays, so that one must be over.
    WaitOnBatchGeneration(batches);
    batches.batches.clear();
    batches.usedSubBatches = 0;
    batches.bounds.Init();
    PrepareOutput(batches, vertexCount, indexCount);
    if (n <= 0 || vertexCount <= 0 || indexCount <= 0)
        return;
    if (batches.subBatchTemplate == nullptr)
    {
        const UIBatchPropertyNames names;
        batches.subBatchTemplate = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        ShaderPropertySheet& sheet = *batches.subBatchTemplate;
        sheet.SetTextureWithExplicitSize(names.mainTex, TextureID(), 0, 0, 0.0f, 0.0f);
        sheet.SetVector(names.textureSampleAdd, Vector4f(0, 0, 0, 0));
        sheet.SetFloat(names.useClipRect, 0.0f);
        sheet.SetVector(names.clipRect, Vector4f(0, 0, 0, 0));
    }
    const uint8_t alphaByte = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    if (batches.scratch == nullptr)
        batches.scratch = new UIBatchScratch;
    UIBatchScratch& scratch = *batches.scratch;
    auto* context = new UIBatchBuildContext;
    context->scratch = &scratch;
    context->renderables =
        ReserveUIArray(scratch.renderables, scratch.renderableCapacity, static_cast<size_t>(n) * kMaxUISubMeshes);

    auto* job = new GenerateBatchesJobData{PreprocessUIInstructionsData(),
                                           SortingJobData{context, jobData.bucketSize, jobData.minBucketSize},
                                           PrepareBatchesJobData{ColorRGBA32(255, 255, 255, alphaByte),
                                                                 UIBatchPropertyNames(), context, &batches, linear}};
    PreprocessUIInstructionsData* preprocess = &job->preprocess;
    const int jobCount =
        std::min<int>(CalculateJobCountWithMinIndicesPerJob(n, kMinInstructionsPerGenerateJob), kMaxGenerateBlocks);
    preprocess->blockCount = ConfigureBlockRanges(preprocess->ranges, n, std::max(jobCount, 1));
    preprocess->screenSpace = jobData.screenSpace;
    preprocess->context = context;
    preprocess->instructions = instructions;
    preprocess->instructionCount = n;
    // A canvas's own list is generated from its compact copy, which the generation brings up
    // to date from the marks of what changed since the last one.
    JobForEachFunc* generate = &GenerateRenderableUIInstruction;
    if (source != nullptr && source->instructions.data() == instructions &&
        source->instructions.size() == static_cast<size_t>(n))
    {
        if (source->digest == nullptr)
            source->digest = new InstructionDigest;
        InstructionDigest& digest = *source->digest;
        if (source->allInstructionsChanged)
            digest.all = true;
        if (!digest.all)
            digest.changed.insert(digest.changed.end(), source->changedInstructions.begin(),
                                  source->changedInstructions.end());
        source->changedInstructions.clear();
        source->allInstructionsChanged = false;
        preprocess->digest = &digest;
        preprocess->blockCount = ConfigureBlockRanges(preprocess->ranges, n, 1);
        generate = &GenerateFromInstructionDigest;
    }
    const int blockCount = preprocess->blockCount;

    if (source != nullptr)
        source->generationInFlight = true;
    batches.sourceData = source;

    ScheduleJobForEachInternal(batches.jobFence, generate, job, blockCount, &GenerateBatchesCombineJob);

    auto* geometryData = new UIGeometryJobData;
    geometryData->prepareFence = batches.jobFence;
    geometryData->context = context;
    geometryData->linearColorSpace = linear;
    GfxDevice& device = GetGfxDevice();
    batches.geometryJobFence = device.CreateGeometryJobFence();
    GeometryJobInstruction instruction;
    instruction.fence = batches.geometryJobFence;
    instruction.data = &geometryData->write;
    instruction.vertexBuffer = batches.vertexBuffer;
    instruction.vertexSize = static_cast<size_t>(vertexCount) * kUIVertexStride;
    instruction.indexBuffer = batches.indexBuffer;
    instruction.indexSize = static_cast<size_t>(indexCount) * 2;
    device.ScheduleGeometryJobsInternal(&UIGeometryJob, &instruction, 1);
}

void DestroyInstructionDigest(CanvasData& data)
{
    WaitForCanvasDataGeneration(data);
    delete data.digest;
    data.digest = nullptr;
    data.MarkAllInstructionsChanged();
}

void WaitOnBatchGeneration(Batches& batches)
{
    if (batches.jobFence.IsSet())
        CompleteFenceInternal(batches.jobFence);
    if (batches.geometryJobFence != 0)
    {
        GetGfxDevice().PutGeometryJobFence(batches.geometryJobFence);
        batches.geometryJobFence = 0;
    }
    if (batches.sourceData != nullptr)
        batches.sourceData->generationInFlight = false;
    batches.sourceData = nullptr;
}

void Batches::Destroy()
{
    WaitOnBatchGeneration(*this);
    for (SubBatch& sub : subBatches)
        if (sub.properties != nullptr)
            sub.properties->Release(kMemShader);
    if (subBatchTemplate != nullptr)
        subBatchTemplate->Release(kMemShader);
    subBatchTemplate = nullptr;
    if (scratch != nullptr)
    {
        FreeUIJobArray(scratch->renderables);
        FreeUIJobArray(scratch->order);
        FreeUIJobArray(scratch->geometry);
        FreeUIJobArray(scratch->details);
        delete scratch;
    }
    scratch = nullptr;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
    {
        if (vertexBuffer != nullptr)
            device->DeleteBuffer(vertexBuffer);
        if (indexBuffer != nullptr)
            device->DeleteBuffer(indexBuffer);
    }
    batches.clear();
    subBatches.clear();
    usedSubBatches = 0;
    vertexDeclaration = nullptr;
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    geometryJobFence = 0;
}
} // namespace UI
