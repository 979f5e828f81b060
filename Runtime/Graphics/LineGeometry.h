#pragma once
// What lines and trails share: after a camera's culling, one geometry job per visible strip
// builds it into one shared chunk of the dynamic vertex buffer; a strip's geometry is kept
// while the frame, the camera's clip matrix and its culling mask stay the same; strips are drawn
// in world space, consecutive strips of one chunk with one call.
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BaseRenderer;
class Camera;
class ShaderPropertySheet;
struct ChannelAssigns;
struct RenderMultipleMeshData;

// One strip's geometry job. It owns copies of everything it reads, so the component may change
// while it runs; it frees itself.
struct LineGeometryJob
{
    GeometryJobData data; // filled by the device
    Matrix4x4f worldMatrix;
    LineParameters parameters;
    bool useWorldSpace = true;
    std::vector<Vector3f> points;
};

// Where a strip's vertices were last built, for which camera, and how many of them are drawn.
struct LineChunkCache
{
    DynamicVBOChunkHandle chunk;
    uint32_t byteOffset = 0;
    uint32_t drawnVertices = 0;
    Matrix4x4f worldToClip;
    int cullingMask = 0;
};

class LineGeometrySource
{
public:
    virtual LineChunkCache& GetLineCache() = 0;
    // Fills the job's points and parameters (the camera matrices are set afterwards); false
    // when there is nothing to build. drawnVertices: how many of the built vertices are drawn.
    virtual bool FillLineJob(LineGeometryJob& job, uint32_t& drawnVertices) = 0;
    virtual const ShaderPropertySheet* GetLineProperties() const = 0;
    // At least two points to draw between.
    virtual bool HasStrip() const = 0;

protected:
    ~LineGeometrySource() = default;
};

// Builds the strips of the sources for the camera, skipping those whose geometry for it is still
// in this frame's buffer; returns once the geometry is complete.
void ScheduleLineGeometry(LineGeometrySource* const* sources, size_t count, const Camera& camera);
void RenderLineGeometryJob(GeometryJobData* data);
// One strip; a run of strips, one draw call per stretch of strips sharing a chunk.
void DrawLineGeometry(LineGeometrySource& source, const ChannelAssigns& channels);
void DrawLineGeometryRun(LineGeometrySource* const* sources, size_t count, const ChannelAssigns& channels);

// The renderer faces of the above for one kind of strip renderer; `as` gives a renderer's strip.
using LineSourceOf = LineGeometrySource* (*)(BaseRenderer* renderer);
void ScheduleLineRenderers(BaseRenderer** renderers, size_t count, const Camera* camera, LineSourceOf as);
// Builds the renderer's own geometry for the current camera first (after the culling callbacks
// of its renderer type), then draws it.
void RenderLineRenderer(BaseRenderer& renderer, int rendererType, LineGeometrySource& source,
                        const ChannelAssigns& channels);
void RenderLineRenderers(const RenderMultipleMeshData& data, const ChannelAssigns& channels, LineSourceOf as);
// NaN widths are read as 0.
float ReadableLineWidth(float width);
