#pragma once
// TrailRenderer: a fading ribbon behind a moving game object. Each frame it records the object's
// world position once it has moved far enough, forgets positions older than its lifetime, and
// draws the remembered positions, newest first, as a camera-facing strip coloured by five keys.
// Its geometry is built and drawn the way lines are.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LineGeometry.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;

// Five colour keys, stored as "m_Color[0]" .. "m_Color[4]".
struct GradientDeprecated
{
    static constexpr int kKeyCount = 5;
    ColorRGBA32 m_Color[kKeyCount];

    static const char* GetTypeString() { return "Gradient"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kKeyCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                                      "m_Color[4]"};
        for (int i = 0; i < kKeyCount; ++i)
            transfer.Transfer(m_Color[i], kNames[i]);
    }
};

class TrailRenderer : public Renderer, public LineGeometrySource
{
    ORVANE_DECLARE_OBJECT(TrailRenderer, Renderer, 96, "TrailRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct TrailPoint
    {
        Vector3f position;
        float time = 0.0f;
    };

    TrailRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    void Reset() override;
    // Ages, records and bounds the trail once per frame, then queues itself again.
    void UpdateRenderer() override;
    void UpdateTransformInfo() override;
    void OnTransformChanged(int changeMask);

    // Forgets every point; the bounds stay.
    void Clear();
    int GetPointCount() const { return static_cast<int>(m_Count); }
    // Held point i, 0 the newest.
    const TrailPoint& GetPoint(int i) const;
    size_t GetRingSize() const { return m_Points.size(); }
    const MinMaxAABB& GetTrailBox() const { return m_TrailBox; }

    float m_Time = 5.0f;
    float m_MinVertexDistance = 0.1f;
    bool m_Autodestruct = false;
    GradientDeprecated m_Colors;
    LineParameters m_Parameters;

    // ---- Drawing ----
    bool AllowsBatching() const override { return true; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    static void RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera);
    LineChunkCache& GetLineCache() override { return m_Cache; }
    bool FillLineJob(LineGeometryJob& job, uint32_t& drawnVertices) override;
    const ShaderPropertySheet* GetLineProperties() const override { return m_CustomProperties; }
    bool HasStrip() const override { return m_Count >= 2; }

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void Record(const Vector3f& position, float now);

    bool m_TransformChanged = false;
    bool m_HadEnoughPoints = false;
    // A ring over the array: its size is the capacity.
    dynamic_array<TrailPoint> m_Points;
    uint32_t m_Newest = 0;
    uint32_t m_Oldest = 0;
    uint32_t m_Count = 0;
    MinMaxAABB m_TrailBox{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    LineChunkCache m_Cache;
};

void RegisterClass_TrailRenderer();
