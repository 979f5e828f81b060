/*
 * Turns billboard instances into vertices and indices in the device's dynamic buffer and draws
 * them. A batch runs from BeginBatch through AddBatchInstance to EndBatchAndSubmit, which sorts
 * the instances into groups by record, splits each group into geometry jobs and issues one draw
 * per group. Instance buffers and records are reference counted, because jobs may still read them
 * after the submitting call has returned. DrawSingleBillboard writes its one billboard directly,
 * without jobs. The rest computes the facing values of a camera and hands them to shaders, either
 * through a property sheet or as built-in vectors that can be saved and restored.
 */
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kBillboardStride = sizeof(BillboardVertex);
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Built-in vectors of the facing values.
constexpr int kBuiltinBillboardNormal = 115;
constexpr int kBuiltinBillboardTangent = 116;
constexpr int kBuiltinBillboardCameraParams = 117;

std::unique_ptr<BillboardBatchManager> s_BillboardManager;

// One job's slice of a group. Each job owns one reference to the record and one to the buffer, and
// BillboardBatchJob gives both back before deleting the job.
struct BillboardJob
{
    // Must stay the first member: the device gets a pointer to this field, and BillboardBatchJob
    // casts that pointer back to the whole BillboardJob.
    GeometryJobData data; // filled by the device
    const SharedBillboardData* record = nullptr;
    BillboardBatchManager::SharedInstanceBuffer* buffer = nullptr;
    // begin and end index the whole instance buffer, not the group. groupStart is subtracted only
    // when index values are computed.
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t groupStart = 0;
};

VertexDeclaration* BillboardDeclaration(const ChannelAssigns& channels)
{
    // Position, then the outline as uv 0 and the instance values as a four-wide uv 1.
    VertexChannelsInfo info;
    // The offsets mirror BillboardVertex: three floats end at byte 12, two more at 20 and four
    // more at 36, which is the stride. A change to the struct has to be repeated here.
    info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    info.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 20, kChannelFormatFloat, 4};
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(info);
    return format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
}

// Names the same three channels that BillboardDeclaration describes; both draw paths pass the two
// together.
constexpr uint32_t kBillboardChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);

const std::string& ImageTexCoordName(int i)
{
    // Built once, on the first call, and kept from then on, so the returned references and their
    // c_str() pointers stay valid. The index is not checked and must lie in [0, kMaxImages).
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> out;
        for (int n = 0; n < SharedBillboardData::kMaxImages; ++n)
            out.push_back("orvane_BillboardImageTexCoords" + std::to_string(n));
        return out;
    }();
    return names[static_cast<size_t>(i)];
}

} // namespace

// ---- Camera values ----

BillboardCameraValues CalculateBillboardProperties(const Matrix4x4f& m)
{
    // The rows of a world-to-camera matrix are the camera's axes in world space; this is its z
    // axis.
    const Vector3f forward(m(2, 0), m(2, 1), m(2, 2));
    const Vector3f up(0, 1, 0);
    // The cross product with the vertical axis leaves (-forward.z, 0, forward.x), so the camera's
    // pitch drops out and the tangent is horizontal.
    Vector3f tangent = Cross(forward, up);
    // This is the squared length, hence the square root below. The 1e-6 limit therefore means a
    // horizontal part of about 0.001, below which the direction is too short to normalise
    // reliably.
    const float length = SqrMagnitude(tangent);
    if (length > 1e-6f)
        tangent = tangent * (1.0f / std::sqrt(length));
    else // looking straight up or down: the camera's own x axis
        tangent = Vector3f(m(0, 0), m(0, 1), m(0, 2));
    Vector3f normal = Cross(up, tangent);
    const float normalLength = Magnitude(normal);
    // A zero normal is left at zero instead of being divided by its length.
    if (normalLength > 0.0f)
        normal = normal * (1.0f / normalLength);
    BillboardCameraValues out;
    out.tangent = tangent;
    out.normal = normal;
    // For forward (0, 0, 1) the tangent is (-1, 0, 0) and the angle atan2(1, 0), a quarter turn.
    // atan2 also returns negative angles, which are moved up by a full turn: -pi/2 becomes 3pi/2.
    out.angle = std::atan2(-tangent.x, tangent.z);
    if (out.angle < 0.0f)
        out.angle += kTwoPi;
    return out;
}

// ---- The manager ----

void BillboardBatchManager::SharedInstanceBuffer::Release()
{
    // The thread that drops the last reference frees the buffer. Acquire-release ordering makes
    // the other holders' accesses complete before the delete. The buffer must come from new, and a
    // caller may not touch it after giving up its reference.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void BillboardBatchManager::StaticInitialize()
{
    // Calling this while a manager exists destroys the old one, so references obtained earlier
    // from Get() become invalid.
    s_BillboardManager = std::make_unique<BillboardBatchManager>();
}

void BillboardBatchManager::StaticCleanup()
{
    s_BillboardManager.reset();
}

BillboardBatchManager& BillboardBatchManager::Get()
{
    // Creates the manager on first use, which includes the first use after StaticCleanup.
    if (s_BillboardManager == nullptr)
        StaticInitialize();
    return *s_BillboardManager;
}

int BillboardBatchManager::GetFaceCameraPositionKeyword()
{
    return keywords::Create("BILLBOARD_FACE_CAMERA_POS");
}

uint32_t BillboardBatchManager::MaxGroupInstances(uint32_t vertexCount)
{
    if (vertexCount == 0)
        return kMaxGroupInstances;
    // Indices count from the start of the group, so the highest is instances * vertexCount - 1 and
    // must not exceed 65535. With 8 vertices the limit is 65536 / 8 = 8192 instances, whose last
    // index is exactly 65535.
    return std::min<uint32_t>(kMaxGroupInstances, 65536u / vertexCount);
}

BillboardBatchManager::~BillboardBatchManager()
{
    // No job holds these buffers: EndBatchAndSubmit detaches m_Current before it creates jobs, and
    // KeepOrRelease stores a spare only when its count is one. Each Release here therefore frees
    // its buffer.
    if (m_Current != nullptr)
        m_Current->Release();
    for (SharedInstanceBuffer* spare : m_Spares)
        if (spare != nullptr)
            spare->Release();
}

void BillboardBatchManager::BeginBatch(uint32_t count)
{
    // A batch that was begun but never submitted is dropped here with its instances.
    if (m_Current != nullptr)
        m_Current->Release();
    // The buffer of the batch before the last, when no job reads it any more, is filled again:
    // a fresh one each frame would make every instance written a miss on memory nobody has
    // touched lately.
    if (m_Spares[1] != nullptr)
    {
        // Takes the older spare and moves the newer one to the front. When every buffer is kept,
        // the first two batches allocate A and B, the third fills A, the fourth B, and so on.
        m_Current = std::exchange(m_Spares[0], m_Spares[1]);
        m_Spares[1] = nullptr;
    }
    else
        m_Current = new SharedInstanceBuffer();
    m_Current->instances.clear();
    m_Current->instances.reserve(count);
    // Records may have been changed or freed since the last batch, so the drawable check must not
    // carry over by pointer.
    m_CheckedData = nullptr;
    m_FirstRecord = nullptr;
    m_SeveralRecords = false;
}

// Runs when the record differs from the last one accepted, so a batch alternating between two
// records comes here for every instance. Once set, m_SeveralRecords stays set until the next
// BeginBatch. A record that cannot be drawn leaves all three fields as they were.
bool BillboardBatchManager::AcceptRecord(const SharedBillboardData& data)
{
    if (!data.IsDrawable())
        return false;
    m_CheckedData = &data;
    if (m_FirstRecord == nullptr)
        m_FirstRecord = &data;
    else if (&data != m_FirstRecord)
        m_SeveralRecords = true;
    return true;
}

// vertices and indices point at the output for instance begin, not at the start of the group. Both
// are written strictly forward, and the caller must provide room for (end - begin) times the
// record's counts.
void BillboardBatchManager::TransformBillboards(BillboardVertex* vertices, uint16_t* indices,
                                                const SharedBillboardData& data, const BillboardInstance* instances,
                                                uint32_t begin, uint32_t end, uint32_t groupStart)
{
    const uint32_t vertexCount = data.GetVertexCount();
    const uint32_t indexCount = data.GetIndexCount();
    for (uint32_t j = begin; j < end; ++j)
    {
        // Index values are relative to the group's first vertex, because all its jobs feed one
        // draw. With groupStart 100 and 8 vertices, instance 102 gets base 16, whichever job
        // writes it.
        const uint32_t base = (j - groupStart) * vertexCount;
        for (uint32_t i = 0; i < indexCount; ++i)
            *indices++ = static_cast<uint16_t>(data.indices[i] + base);
    }
    for (uint32_t j = begin; j < end; ++j)
    {
        const BillboardInstance& instance = instances[j];
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            BillboardVertex& out = *vertices++;
            // Every vertex of a billboard carries the same position and instance values; only the
            // outline point differs. The corners are not expanded here, so the shader has to do it
            // from these values.
            out.position = instance.position;
            out.outline[0] = data.vertices[v].x;
            out.outline[1] = data.vertices[v].y;
            out.instance[0] = instance.width;
            out.instance[1] = instance.height;
            out.instance[2] = instance.rotation;
            out.instance[3] = instance.fourth;
        }
    }
}

void BillboardBatchManager::BillboardBatchJob(GeometryJobData* data)
{
    auto* job = reinterpret_cast<BillboardJob*>(data);
    // Without output memory nothing is written, but the references and the job itself must still
    // be given up below.
    if (job->data.vertexData != nullptr && job->data.indexData != nullptr)
        TransformBillboards(static_cast<BillboardVertex*>(job->data.vertexData),
                            static_cast<uint16_t*>(job->data.indexData), *job->record, job->buffer->instances.data(),
                            job->begin, job->end, job->groupStart);
    job->record->Release();
    job->buffer->Release();
    delete job;
}

void BillboardBatchManager::EndBatchAndSubmit(const ChannelAssigns& channels)
{
    // Detaching the buffer ends the batch: AddBatchInstance refuses instances until the next
    // BeginBatch, and a second submit returns at once. The reference taken over here keeps the
    // buffer alive through the loop, even if its jobs finish early.
    SharedInstanceBuffer* buffer = std::exchange(m_Current, nullptr);
    if (buffer == nullptr)
        return;
    dynamic_array<BillboardInstance>& instances = buffer->instances;
    const auto total = static_cast<uint32_t>(instances.size());
    if (total == 0)
    {
        KeepOrRelease(buffer);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The instance positions go into the vertices unchanged, so no object matrix left from an
    // earlier draw may move them.
    device.SetWorldMatrix(Matrix4x4f::identity);
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = BillboardDeclaration(channels);
    std::vector<GeometryJobInstruction> instructions;
    ShaderPropertySheet properties;

    // Each pass forms one group at [start, end). Later passes swap only elements at or beyond
    // their own start, so the ranges already handed to jobs are never written again while those
    // jobs may be reading them.
    uint32_t start = 0;
    while (start < total)
    {
        // Gather the later instances of the same record behind the first, in scan order.
        const SharedBillboardData* record = instances[start].data;
        const uint32_t limit = MaxGroupInstances(record->GetVertexCount());
        uint32_t end = start + 1;
        if (!m_SeveralRecords)
        {
            // Every instance shows this record: the scan would take the next ones as they lie.
            end = start + std::min(limit, total - start);
        }
        else
        {
            // For records A B A B the first pass swaps elements 1 and 2, giving A A B B, and the
            // second finds the Bs already in place. Matching instances beyond the limit are left
            // for a later group.
            for (uint32_t scan = end; scan < total && end - start < limit; ++scan)
                if (instances[scan].data == record)
                {
                    // An instance already in its place (a run of one record) is not swapped with itself.
                    if (scan != end)
                        std::swap(instances[scan], instances[end]);
                    ++end;
                }
        }
        const uint32_t n = end - start;
        const uint32_t vertexCount = record->GetVertexCount();
        const uint32_t indexCount = record->GetIndexCount();

        const GeometryJobFence fence = device.CreateGeometryJobFence();
        // 1000 instances make one job. 1301 make two with each = 650, and the last job runs to
        // end, so it takes the remaining 651.
        const uint32_t jobs = std::max(1u, n / kInstancesPerJob);
        const uint32_t each = n / jobs;
        instructions.clear();
        for (uint32_t j = 0; j < jobs; ++j)
        {
            auto* job = new BillboardJob();
            job->record = record;
            // Both references are taken before the job is scheduled, since it may run and release
            // them before the scheduling call returns.
            record->AddRef();
            job->buffer = buffer;
            buffer->refCount.fetch_add(1, std::memory_order_relaxed);
            job->groupStart = start;
            job->begin = start + j * each;
            job->end = j + 1 == jobs ? end : job->begin + each;
            GeometryJobInstruction instruction;
            instruction.fence = fence;
            instruction.data = &job->data;
            instruction.vertexStride = kBillboardStride;
            instruction.vertexCount = (job->end - job->begin) * vertexCount;
            instruction.indexCount = (job->end - job->begin) * indexCount;
            instructions.push_back(instruction);
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobsInternal(&BillboardBatchJob, instructions.data(), jobs,
                                                      kPrimitiveTriangles, &chunk);
        device.PutGeometryJobFence(fence);

        // The sheet is reused for every group. Without clearing it, a record with fewer images
        // would keep the extra rectangles of the one before.
        properties.Clear(true);
        FillBatchProperties(properties, *record);
        device.SetShaderPropertiesCopied(properties);
        DynamicVBO::DrawParams params;
        params.stride = kBillboardStride;
        // The job slices cover the group without gaps, so their counts add up to these totals.
        params.vertexCount = n * vertexCount;
        params.indexCount = n * indexCount;
        vbo.DrawChunk(chunk, channels, kBillboardChannelMask, declaration, &params, 1);
        start = end;
    }
    // Only now may the submitter's own reference go, as the loop reads instances through the
    // buffer.
    KeepOrRelease(buffer);
}

void BillboardBatchManager::KeepOrRelease(SharedInstanceBuffer* buffer)
{
    // Jobs still to run (a device that runs them later) hold their own references: the buffer
    // is then theirs to free, and the next batch takes a new one.
    if (buffer->refCount.load(std::memory_order_acquire) != 1)
        buffer->Release();
    else if (m_Spares[0] == nullptr)
        m_Spares[0] = buffer;
    else if (m_Spares[1] == nullptr)
        m_Spares[1] = buffer;
    else
        buffer->Release();
}

void BillboardBatchManager::DrawSingleBillboard(const ChannelAssigns& channels, const SharedBillboardData& data,
                                                float width, float height, float rotation, float fourth)
{
    // Written as a negated test so that NaN sizes are rejected along with zero and negative ones.
    if (!(width > 0.0f && height > 0.0f) || !data.IsDrawable())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t vertexCount = data.GetVertexCount();
    const uint32_t indexCount = data.GetIndexCount();
    DynamicVBOChunkHandle chunk;
    // If no chunk can be had, the billboard is skipped and no device state has been changed.
    if (!vbo.GetChunk(kBillboardStride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    BillboardInstance instance;
    instance.data = &data;
    instance.width = width;
    instance.height = height;
    instance.rotation = rotation;
    instance.fourth = fourth;
    if (chunk.vbPtr != nullptr && chunk.ibPtr != nullptr)
        TransformBillboards(static_cast<BillboardVertex*>(chunk.vbPtr), chunk.ibPtr, data, &instance, 0, 1, 0);
    // Writing must be finished and the chunk released before it is drawn.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    ShaderPropertySheet properties;
    FillBatchProperties(properties, data);
    device.SetShaderPropertiesCopied(properties);
    vbo.DrawChunk(chunk, channels, kBillboardChannelMask, BillboardDeclaration(channels), nullptr, 0);
}

// ---- Shader values ----

void BillboardBatchManager::FillBatchProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data)
{
    const auto images = static_cast<int>(data.imageTexCoords.size());
    // Images per radian, which turns an angle into an image number: 8 images give about 1.273, so
    // half a turn gives 4. No images give 0 instead of a division by zero.
    const float step = images > 0 ? 1.0f / (kTwoPi / float(images)) : 0.0f;
    sheet.SetVector(Prismel::FastPropertyName("orvane_BillboardInfo"), Vector4f(float(images), step, 0, 0));
    sheet.SetVector(Prismel::FastPropertyName("orvane_BillboardSize"),
                    Vector4f(data.width, data.height, data.bottom, 0));
    // The shader has slots for 16 images; the rest are not drawn.
    const int shown = std::min(images, int(SharedBillboardData::kMaxImages));
    for (int i = 0; i < shown; ++i)
        sheet.SetVector(Prismel::FastPropertyName(ImageTexCoordName(i).c_str()), data.imageTexCoords[size_t(i)]);
}

// Puts the facing values into the sheet itself, next to the asset's values, where
// SetBillboardShaderProps writes built-in vectors shared by later draws.
void BillboardBatchManager::MakeTempProperties(ShaderPropertySheet& sheet, const Matrix4x4f& worldToCamera,
                                               const Vector3f& cameraPosition, const SharedBillboardData& data)
{
    sheet.Clear(false);
    FillBatchProperties(sheet, data);
    const BillboardCameraValues values = CalculateBillboardProperties(worldToCamera);
    const Vector3f& t = values.tangent;
    const Vector3f& n = values.normal;
    sheet.SetVector(Prismel::FastPropertyName("orvane_BillboardTangent"), Vector4f(t.x, t.y, t.z, 0));
    sheet.SetVector(Prismel::FastPropertyName("orvane_BillboardNormal"), Vector4f(n.x, n.y, n.z, 0));
    sheet.SetVector(Prismel::FastPropertyName("orvane_BillboardCameraParams"),
                    Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, values.angle));
    // The hash comes last so that it covers all the values set above.
    sheet.ComputeHash();
}

bool BillboardBatchManager::QualityFacesCameraPosition()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The order of the tests matters: the current level is read only once the settings are known
    // to exist and to hold at least one level.
    return quality != nullptr && !quality->GetQualitySettings().empty() &&
           quality->GetCurrent().billboardsFaceCameraPosition;
}

// Keeps references to the keyword set and the parameters, so both must outlive this object. The
// state is saved here and not in Apply, so repeated Apply calls still restore what was there at
// construction.
BillboardBatchManager::AutoBillboardShaderProps::AutoBillboardShaderProps(ShaderKeywordSet& keywords,
                                                                          BuiltinShaderParamValues& params)
    : m_Keywords(keywords), m_Params(params),
      m_SavedFaceCameraPosition(keywords.IsEnabled(GetFaceCameraPositionKeyword())),
      m_SavedTangent(params.GetVectorParam(kBuiltinBillboardTangent)),
      m_SavedNormal(params.GetVectorParam(kBuiltinBillboardNormal)),
      m_SavedCameraParams(params.GetVectorParam(kBuiltinBillboardCameraParams))
{
}

BillboardBatchManager::AutoBillboardShaderProps::~AutoBillboardShaderProps()
{
    if (!m_Applied)
        return;
    const int keyword = GetFaceCameraPositionKeyword();
    if (m_SavedFaceCameraPosition)
        m_Keywords.Enable(keyword);
    else
        m_Keywords.Disable(keyword);
    m_Params.GetWritableVectorParam(kBuiltinBillboardTangent) = m_SavedTangent;
    m_Params.GetWritableVectorParam(kBuiltinBillboardNormal) = m_SavedNormal;
    m_Params.GetWritableVectorParam(kBuiltinBillboardCameraParams) = m_SavedCameraParams;
}

void BillboardBatchManager::AutoBillboardShaderProps::Apply(bool faceCameraPosition, const Matrix4x4f& view,
                                                            const Vector3f& cameraPosition)
{
    SetBillboardShaderProps(m_Keywords, m_Params, faceCameraPosition, view, cameraPosition);
    m_Applied = true;
}

// Sets the keyword both ways, so a state left by an earlier view cannot leak into this one. The
// camera position and yaw are packed into one vector, with the yaw in w.
void BillboardBatchManager::SetBillboardShaderProps(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params,
                                                    bool faceCameraPosition, const Matrix4x4f& view,
                                                    const Vector3f& cameraPosition)
{
    const int keyword = GetFaceCameraPositionKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    const BillboardCameraValues values = CalculateBillboardProperties(view);
    const Vector3f& t = values.tangent;
    const Vector3f& n = values.normal;
    params.GetWritableVectorParam(kBuiltinBillboardTangent) = Vector4f(t.x, t.y, t.z, 0);
    params.GetWritableVectorParam(kBuiltinBillboardNormal) = Vector4f(n.x, n.y, n.z, 0);
    params.GetWritableVectorParam(kBuiltinBillboardCameraParams) =
        Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, values.angle);
}
