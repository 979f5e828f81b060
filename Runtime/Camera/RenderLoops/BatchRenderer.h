#pragma once
// Between a render loop and the renderers: consecutive draws that share one pass set-up are
// collected and submitted together through the renderer's multiple-draw entry (which may merge
// them into a dynamic batch), and the per-draw built-in values (lightmap scale-offset,
// harmonics) reach the device before the draw that needs them. Every change of channels,
// renderer type or per-draw value closes the open batch first, so a submission always shares
// one pass set-up and one set of built-in values.
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class BuiltinShaderParamValues;
class LightmapSettings;
struct LightmapIndices;
class GfxDevice;
class Shader;
struct ChannelAssigns;
struct RenderNodeQueue;
struct ShaderPassContext;
struct TransformInfo;
namespace Orvane
{
class Material;
}

// What one loop pass submitted, for tests and statistics.
struct RenderLoopStats
{
    int singleDraws = 0;
    int multipleDraws = 0;
    int instancesInMultipleDraws = 0;
    int lightmapSTChanges = 0;
    int shChanges = 0;
};

// Built-in values meant for the next draw: written into the device's built-in block at once
// and collected in a sheet (a vector named by its table index with bit 30 set) that the device
// receives before the draw.
class ApplyBuiltinInstanceProperty
{
public:
    ApplyBuiltinInstanceProperty();
    void Init(GfxDevice& device);
    void SetBuiltinVector(int index, const Vector4f& value);
    void ReserveProperties(int count) { m_Sheet.ReservePropertyCount(static_cast<size_t>(count)); }
    bool HasPendingProperties() const { return m_Sheet.GetPropertyCount() != 0; }
    // Hands the collected values to the device and clears the sheet.
    void PerformFlushProperties();
    GfxDevice& GetDevice() const { return *m_Device; }

protected:
    ShaderPropertySheet m_Sheet{kMemTempAlloc};
    BuiltinShaderParamValues* m_Builtins = nullptr;
    GfxDevice* m_Device = nullptr;
};

class BatchRenderer : public ApplyBuiltinInstanceProperty
{
public:
    explicit BatchRenderer(RenderLoopStats& stats, const RenderNodeQueue* nodeQueue = nullptr);
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;
    ~BatchRenderer();

    void Add(BaseRenderer& renderer, const TransformInfo& transform, int subset, const ChannelAssigns* channels);
    void Add(unsigned nodeIndex, int subset, const ChannelAssigns* channels);
    // Draws at once, never batched; the open batch is not flushed first.
    void RenderSingle(BaseRenderer& renderer, const TransformInfo& transform, int subset,
                      const ChannelAssigns* channels);
    void RenderSingle(unsigned nodeIndex, int subset, const ChannelAssigns* channels);
    void Flush();

    bool HasOpenBatch() const { return !m_Instances.empty(); }
    void SetAllowDynamicBatching(bool allow) { m_AllowDynamicBatching = allow; }
    RenderLoopStats& GetStats() const { return *m_Stats; }

private:
    void DrawInstanceAlone(const BatchInstanceData& instance);
    bool OpensNewBatch(const ChannelAssigns* channels, int rendererType) const;

    dynamic_array<BatchInstanceData> m_Instances{kMemTempAlloc};
    const ChannelAssigns* m_Channels = nullptr;
    int m_RendererType = -1;
    bool m_AllowDynamicBatching = true;
    RenderLoopStats* m_Stats;
    const RenderNodeQueue* m_NodeQueue;
};

// The renderer's lightmap scale-offsets, re-sent only when they change.
class LightmapSTCache
{
public:
    LightmapSTCache(BatchRenderer& batch, RenderLoopStats& stats);
    void Apply(BaseRenderer& renderer, int staticBatchIndex);
    void ApplyIdentity();

private:
    BatchRenderer* m_Batch;
    RenderLoopStats* m_Stats;
    bool m_IdentityApplied = false;
};

// The last harmonics sent; the zero set serves passes that must not see an object's own.
class SHConstantCache
{
public:
    SHConstantCache(BatchRenderer& batch, RenderLoopStats& stats);
    const SphericalHarmonicsL2& GetNeutral() const { return m_Zero; }
    // Sends when different from the last; true when sent.
    bool Set(const SphericalHarmonicsL2& sh);

private:
    SphericalHarmonicsL2 m_Zero;
    SphericalHarmonicsL2 m_Last;
    BatchRenderer* m_Batch;
    RenderLoopStats* m_Stats;
};

// Flushes an open batch, then writes the seven harmonics vectors.
void SetSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& sh);
void SetSHConstants(ApplyBuiltinInstanceProperty& sheet, const SphericalHarmonicsL2& sh);

// Device LOD fade |fade|; "LOD_FADE_PERCENTAGE" for a negative fade, "LOD_FADE_CROSSFADE"
// for a positive one, neither at 0.
void SetupLODFade(GfxDevice& device, ShaderPassContext& context, float fade);
// Two draws' LOD fades batch together: the same sign, and within 1e-6 when negative or in the
// same sixteenth otherwise.
bool LODFadesMatch(float a, float b);
// The w of "orvane_WorldTransformParams": -1 for an odd number of mirrored axes.
void SetupOddNegativeScale(GfxDevice& device, bool oddNegativeScale);
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);

// One object's lightmap keywords and the textures of its baked and realtime lightmaps.
void SetupObjectLightmaps(const LightmapSettings& settings, const LightmapIndices& indices, ShaderPassContext& context);
// The decode values of both kinds of lightmap, for the passes that follow.
void SetupLightmaps(const LightmapSettings& settings, ShaderPassContext& context);

enum RenderOptions
{
    kRenderOptionSoftVegetation = 1,
};
int GetCurrentRenderOptions();
// Every option the pass of the material shader's active subshader requires is on.
bool CheckShouldRenderPass(int passIndex, Orvane::Material& material);
// The subshader to draw a material's shader with under a replacement shader; -1: not drawn.
int CalculateSubShaderIndexToUse(Shader* materialShader, Shader* replacement, int tagID, int overrideValue);
