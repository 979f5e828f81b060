#pragma once
// LineRenderer: draws a polyline as one camera-facing triangle strip whose width and colour run
// from a start value at the first point to an end value at the last. Its geometry is not a mesh:
// after each camera's culling, geometry jobs build every visible line into one chunk of the
// dynamic vertex buffer, and the chunk is kept while the frame, the camera's clip matrix and its
// culling mask stay the same.
#include "Runtime/Graphics/LineGeometry.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class BaseRenderer;

class LineRenderer : public Renderer, public LineGeometrySource
{
    ORVANE_DECLARE_OBJECT(LineRenderer, Renderer, 120, "LineRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    LineRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LineRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void UpdateRenderer() override;
    void UpdateTransformInfo() override;

    // ---- Points ----
    // New points are zero; a negative count is refused with an error and taken as 0.
    void SetVertexCount(int count);
    int GetVertexCount() const { return static_cast<int>(m_Positions.size()); }
    // An index outside the points is refused with an error.
    void SetPosition(int index, const Vector3f& position);
    // Copies at most the vertex count; more values are refused with an error for the rest.
    void SetPositions(const Vector3f* positions, int count);
    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool world);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    // Widths and colours, read at the next geometry build.
    LineParameters& GetParameters() { return m_Parameters; }

    // ---- Drawing ----
    bool AllowsBatching() const override { return true; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    // Builds the geometry of the culled lines for the camera (nothing for lines whose geometry
    // for this camera is still in this frame's buffer).
    static void RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera);

    // Where this line's vertices were last written.
    const DynamicVBOChunkHandle& GetChunk() const { return m_Cache.chunk; }
    LineChunkCache& GetLineCache() override { return m_Cache; }
    bool FillLineJob(LineGeometryJob& job, uint32_t& drawnVertices) override;
    const ShaderPropertySheet* GetLineProperties() const override { return m_CustomProperties; }
    bool HasStrip() const override { return m_Positions.size() >= 2; }

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool m_UseWorldSpace = false;
    LineParameters m_Parameters;
    dynamic_array<Vector3f> m_Positions;
    LineChunkCache m_Cache;
};

void RegisterClass_LineRenderer();
