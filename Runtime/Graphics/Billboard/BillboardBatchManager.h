#pragma once
// Billboard batching: billboard instances (a shared record plus a position, size, rotation and a
// fourth value) become geometry in the dynamic vertex buffer, one billboard per draw or many at
// once with the vertices written by geometry jobs. Instances of one record form a group drawn
// with one call; the camera-dependent facing values reach the shader as built-in vectors.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class SharedBillboardData;
class ShaderPropertySheet;
class BuiltinShaderParamValues;
struct ShaderKeywordSet;
struct ChannelAssigns;
struct GeometryJobData;

// Position, first uv (the outline vertex), second uv (width, height, rotation, fourth): 36 bytes.
struct BillboardVertex
{
    Vector3f position;
    float outline[2];
    float instance[4];
};
static_assert(sizeof(BillboardVertex) == 36, "billboard vertices are packed");

// The facing values of a camera: its tangent and normal in the horizontal plane and its yaw.
struct BillboardCameraValues
{
    Vector3f tangent;
    Vector3f normal;
    float angle = 0.0f;
};
BillboardCameraValues CalculateBillboardProperties(const Matrix4x4f& worldToCamera);

class BillboardBatchManager
{
public:
    struct BillboardInstance
    {
        const SharedBillboardData* data = nullptr;
        Vector3f position;
        float width = 0.0f;
        float height = 0.0f;
        float rotation = 0.0f;
        float fourth = 0.0f;
    };
    // The instances of one batch, alive until its last job has read them.
    struct SharedInstanceBuffer
    {
        std::atomic<int32_t> refCount{1};
        dynamic_array<BillboardInstance> instances;
        void Release();
    };
    // Jobs take up to twice this many instances each; a group gets max(1, n / this) jobs.
    static constexpr uint32_t kInstancesPerJob = 512;
    static constexpr uint32_t kMaxGroupInstances = 65535;

    BillboardBatchManager() = default;
    ~BillboardBatchManager();
    BillboardBatchManager(const BillboardBatchManager&) = delete;
    BillboardBatchManager& operator=(const BillboardBatchManager&) = delete;

    static void StaticInitialize();
    static void StaticCleanup();
    static BillboardBatchManager& Get();

    void BeginBatch(uint32_t count);
    // False, adding nothing, unless width and height are positive (and the record can be drawn).
    // Inline: it runs once per billboard, and a call costs more than the work.
    bool AddBatchInstance(const SharedBillboardData& data, const Vector3f& position, float width, float height,
                          float rotation, float fourth)
    {
        if (!(width > 0.0f && height > 0.0f) || m_Current == nullptr)
            return false;
        // Instances of a batch mostly share their record: its indices are checked once per batch
        // (nothing edits a record while the render thread adds its instances).
        if (&data != m_CheckedData && !AcceptRecord(data))
            return false;
        // Written in place: a whole instance copied from the stack is read back before its
        // parts have been stored, which costs more than the stores.
        BillboardInstance& instance = m_Current->instances.push_back();
        instance.data = &data;
        instance.position = position;
        instance.width = width;
        instance.height = height;
        instance.rotation = rotation;
        instance.fourth = fourth;
        return true;
    }
    void EndBatchAndSubmit(const ChannelAssigns& channels);
    // One billboard at the object's origin (the caller has set the object matrix).
    void DrawSingleBillboard(const ChannelAssigns& channels, const SharedBillboardData& data, float width, float height,
                             float rotation, float fourth);

    // The per-asset values: image count and step, size, the first 16 image rectangles.
    static void FillBatchProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data);
    static void MakeTempProperties(ShaderPropertySheet& sheet, const Matrix4x4f& worldToCamera,
                                   const Vector3f& cameraPosition, const SharedBillboardData& data);
    static void SetBillboardShaderProps(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params,
                                        bool faceCameraPosition, const Matrix4x4f& view,
                                        const Vector3f& cameraPosition);
    // The current quality level's choice of facing the camera's position (false without one).
    static bool QualityFacesCameraPosition();

    // Saves the face-camera keyword and the three billboard vectors; Apply sets them for another
    // view (a light's, say), and the destructor puts the saved ones back only if Apply ran.
    class AutoBillboardShaderProps
    {
    public:
        AutoBillboardShaderProps(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params);
        ~AutoBillboardShaderProps();
        AutoBillboardShaderProps(const AutoBillboardShaderProps&) = delete;
        AutoBillboardShaderProps& operator=(const AutoBillboardShaderProps&) = delete;
        void Apply(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

    private:
        ShaderKeywordSet& m_Keywords;
        BuiltinShaderParamValues& m_Params;
        bool m_SavedFaceCameraPosition;
        Vector4f m_SavedTangent;
        Vector4f m_SavedNormal;
        Vector4f m_SavedCameraParams;
        bool m_Applied = false;
    };

    // Writes the instances [begin, end) of one group starting at groupStart.
    static void TransformBillboards(BillboardVertex* vertices, uint16_t* indices, const SharedBillboardData& data,
                                    const BillboardInstance* instances, uint32_t begin, uint32_t end,
                                    uint32_t groupStart);
    static void BillboardBatchJob(GeometryJobData* data);
    // The largest group of a record with vertexCount outline vertices whose indices fit 16 bits.
    static uint32_t MaxGroupInstances(uint32_t vertexCount);

    // The keyword's number in the registry.
    static int GetFaceCameraPositionKeyword();

private:
    // Checks a record not seen in this batch yet and remembers it when it can be drawn.
    bool AcceptRecord(const SharedBillboardData& data);
    // Keeps a finished batch's buffer for a later batch when only the manager holds it.
    void KeepOrRelease(SharedInstanceBuffer* buffer);

    SharedInstanceBuffer* m_Current = nullptr;
    // Finished batches' buffers, the older first. A batch fills the older one: the last batch's
    // instances may still sit in the caches of the workers that read them, and writing them
    // would first take every line back from those cores.
    SharedInstanceBuffer* m_Spares[2] = {nullptr, nullptr};
    // The last record of this batch found drawable.
    const SharedBillboardData* m_CheckedData = nullptr;
    // The batch's first drawable record, and whether another one joined it: a batch of one
    // record needs no scan for its groups.
    const SharedBillboardData* m_FirstRecord = nullptr;
    bool m_SeveralRecords = false;
};
