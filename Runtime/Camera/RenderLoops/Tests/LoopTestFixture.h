#pragma once
// Shared by the render loop tests: a renderer that owns a quad's buffers and journals how the
// loops draw it, cull results filled by hand, and shaders written in the shader text format.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"

#include <memory>
#include <string>
#include <vector>

namespace LoopTesting
{
// What the loops asked of the renderers, in order: "draw <name> <subset>" for a single draw,
// "multiple <count> <batching>" for a multiple draw.
std::vector<std::string>& Journal();

class QuadRenderer : public BaseRenderer
{
public:
    explicit QuadRenderer(const std::string& name, uint8_t type = 0);
    ~QuadRenderer() override;

    void Render(int subset, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return batching; }
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Orvane::Material> GetMaterial(int i) const override { return materials[static_cast<size_t>(i)]; }
    int GetStaticBatchIndex() const override { return staticBatchIndex; }
    int GetDistanceSortPriority() const override { return distanceSortPriority; }
    void UpdateTransformInfo() override;

    // A quad in the z = depth plane from (x0, y0) to (x1, y1), in world units, with a colour
    // per vertex. Its buffers are made on the current device at the first draw.
    void SetQuad(float x0, float y0, float x1, float y1, float depth, const ColorRGBAf& color);
    void SetSortingKeyForTests(uint32_t key) { m_SortingKey = key; }

    std::string name;
    bool batching = false;
    int layer = 0;
    int staticBatchIndex = 0;
    int distanceSortPriority = 0;
    Matrix4x4f matrix;
    AABB localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<PPtr<Orvane::Material>> materials;
    int draws = 0;

private:
    void EnsureBuffers();
    float m_Vertices[4][7] = {};
    GfxBuffer* m_VertexBuffer = nullptr;
    bool m_Dirty = true;
};

// A visible node for the renderer, its transform brought up to date.
VisibleNode MakeVisibleNode(QuadRenderer& renderer, float lodFade = 0.0f);

// Shader texts. The colour and texture shaders read "_Color" and "_MainTex"; queue and blend
// are given as shader-text lines.
std::string UnlitColorShader(const std::string& name, const std::string& tags, const std::string& state);
std::string VertexColorShader(const std::string& name, const std::string& tags, const std::string& state);
// Draws the fragment's depth (0 near .. 1 far) as grey.
std::string DepthAsColorShader(const std::string& name);
// One GLES 3 vertex+fragment program of a pass: the bodies, shared declarations (after the
// model-view-projection uniform) and the channel binds; the fragment writes fragColor.
std::string ProgramText(const std::string& vertexBody, const std::string& fragmentBody, const std::string& declarations,
                        const std::string& binds);
// A whole pass (tags and state first) whose vertex stage hands the world position on as wpos
// and whose fragment body writes `color`; the declarations follow the two matrices.
std::string WorldPositionPass(const std::string& tagsAndState, const std::string& declarations,
                              const std::string& fragmentBody);
// The vertex-stage program of such a pass with its keywords block (or none), for passes whose
// variants differ only in their declarations and fragment body.
std::string WorldPositionSubProgram(const std::string& keywords, const std::string& declarations,
                                    const std::string& fragmentBody);
} // namespace LoopTesting
