/*
 * Collects consecutive compatible objects into one multi-instance draw and sets the per-object
 * shader state around those draws. BatchRenderer::Add queues an instance or draws it at once, and
 * Flush submits the queue through a renderer or a node callback. Built-in vectors go both into the
 * device's table and into a pending sheet, so queued instances have to be drawn before a vector
 * changes; the lightmap and spherical harmonics caches flush for that reason. Add then sends the
 * pending sheet before it queues the next instance. The free functions set LOD fade, lightmaps and
 * transforms, and choose passes and subshaders.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/TransformInfo.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cmath>
#include <initializer_list>

namespace
{
// Vector indices of the built-in table, looked up once.
struct BuiltinVectorIndices
{
    // Negative means not found yet: GetIndices retries on it, and SetBuiltinVector and
    // SetupOddNegativeScale skip the write.
    int lightmapST = -1;
    int dynamicLightmapST = -1;
    int worldTransformParams = -1;
    int sh[7] = {-1, -1, -1, -1, -1, -1, -1};

    BuiltinVectorIndices()
    {
        IsVectorBuiltinParam("orvane_LightmapST", &lightmapST);
        IsVectorBuiltinParam("orvane_DynamicLightmapST", &dynamicLightmapST);
        IsVectorBuiltinParam("orvane_WorldTransformParams", &worldTransformParams);
        const char* const names[7] = {"orvane_SHAr", "orvane_SHAg", "orvane_SHAb", "orvane_SHBr",
                                      "orvane_SHBg", "orvane_SHBb", "orvane_SHC"};
        for (int i = 0; i < 7; ++i)
            IsVectorBuiltinParam(names[i], &sh[i]);
    }
};

// The built-in name table may be created after the first loop ran (tests reset it), so the
// lookup is repeated until it succeeds.
const BuiltinVectorIndices& GetIndices()
{
    static BuiltinVectorIndices s_Indices;
    // lightmapST stands for the whole table: once it is found, no index is looked up again.
    if (s_Indices.lightmapST < 0)
        s_Indices = BuiltinVectorIndices();
    return s_Indices;
}

bool BindsPosition(const ChannelAssigns* channels)
{
    // Only bit 0 of the mask counts: 0x5 passes, 0x6 does not. Null channels fail too, which sends
    // the object down the unbatched path in Add.
    return channels != nullptr && (channels->sourceMask & 1u) != 0;
}

bool DynamicBatchingEnabledInBuild()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings, dynamic batching counts as enabled.
    return settings == nullptr || settings->GetEnableDynamicBatching();
}
} // namespace

// ---- Built-in values of the next draw ----

ApplyBuiltinInstanceProperty::ApplyBuiltinInstanceProperty() = default;

// Must run before any vector is set or flushed, since both pointers are used unchecked later.
void ApplyBuiltinInstanceProperty::Init(GfxDevice& device)
{
    m_Device = &device;
    m_Builtins = &device.GetBuiltinParamValues();
}

void ApplyBuiltinInstanceProperty::SetBuiltinVector(int index, const Vector4f& value)
{
    if (index < 0 || index >= kShaderVecCount)
        return;
    // The table changes at once, while the sheet keeps the same value until
    // PerformFlushProperties. Instances still queued would be drawn with the new value, so callers
    // flush an open batch first.
    m_Builtins->GetWritableVectorParam(index) = value;
    Prismel::FastPropertyName name;
    name.index = 0x40000000 | index;
    m_Sheet.SetVector(name, value);
}

void ApplyBuiltinInstanceProperty::PerformFlushProperties()
{
    if (!HasPendingProperties())
        return;
    m_Device->SetShaderPropertiesCopied(m_Sheet);
    // Emptied after the hand-over, so that the next flush sends only values set since this one.
    m_Sheet.Clear(true);
}

// ---- Batches ----

BatchRenderer::BatchRenderer(RenderLoopStats& stats, const RenderNodeQueue* nodeQueue)
    : m_Stats(&stats), m_NodeQueue(nodeQueue)
{
    Init(GetGfxDevice());
    m_Instances.reserve(128);
}

BatchRenderer::~BatchRenderer()
{
    // Draws what is still queued, so the queued renderers, the node queue and the channels must
    // outlive this object.
    Flush();
}

bool BatchRenderer::OpensNewBatch(const ChannelAssigns* channels, int rendererType) const
{
    // Channels are compared by address, so equal contents at two addresses still split a batch.
    // Material and other shader state are not looked at; a caller that changes them has to Flush
    // first.
    return channels != m_Channels || rendererType != m_RendererType;
}

void BatchRenderer::Add(BaseRenderer& renderer, const TransformInfo& transform, int subset,
                        const ChannelAssigns* channels)
{
    // Sent before the instance is queued, because Flush submits instances without sending pending
    // properties itself.
    if (HasPendingProperties())
        PerformFlushProperties();
    const bool batchable = renderer.AllowsBatching() && BindsPosition(channels);
    const int type = renderer.GetRendererType();
    if (!batchable || OpensNewBatch(channels, type))
    {
        // Flush draws with the current m_Channels, so it must come before the assignment. It also
        // keeps submission order: queued objects are drawn before an unbatchable one.
        Flush();
        m_Channels = channels;
        m_RendererType = type;
    }
    if (!batchable)
    {
        RenderSingle(renderer, transform, subset, channels);
        return;
    }
    BatchInstanceData instance;
    instance.matrix = transform.worldMatrix;
    instance.renderer = &renderer;
    // Marks an instance without a queue node, so drawing goes straight to the renderer and looks
    // for no node callback.
    instance.nodeIndex = -1;
    instance.subMeshIndex = subset;
    instance.transformType = static_cast<int32_t>(transform.transformType);
    m_Instances.push_back(instance);
}

// Same steps as the other Add, with the data read from the queue. It needs the queue given to the
// constructor and an index within its nodes; neither is checked.
void BatchRenderer::Add(unsigned nodeIndex, int subset, const ChannelAssigns* channels)
{
    if (HasPendingProperties())
        PerformFlushProperties();
    const RenderNodeQueue::Node& node = m_NodeQueue->nodes[nodeIndex];
    const bool batchable = (node.flags & RenderNodeQueue::kAllowsBatching) != 0 && BindsPosition(channels);
    const int type = static_cast<int>(node.rendererType);
    if (!batchable || OpensNewBatch(channels, type))
    {
        Flush();
        m_Channels = channels;
        m_RendererType = type;
    }
    if (!batchable)
    {
        RenderSingle(nodeIndex, subset, channels);
        return;
    }
    BatchInstanceData instance;
    instance.matrix = node.worldMatrix;
    instance.renderer = node.renderer;
    instance.nodeIndex = static_cast<int32_t>(nodeIndex);
    instance.subMeshIndex = subset;
    instance.transformType = static_cast<int32_t>(node.transformType);
    m_Instances.push_back(instance);
}

void BatchRenderer::RenderSingle(BaseRenderer& renderer, const TransformInfo& transform, int subset,
                                 const ChannelAssigns* channels)
{
    // Add treats null channels as unbatchable and passes them on to here, where the object is
    // neither drawn nor counted.
    if (channels == nullptr)
        return;
    PerformFlushProperties();
    SetupObjectMatrix(transform.worldMatrix, static_cast<int>(transform.transformType));
    ++m_Stats->singleDraws;
    renderer.Render(subset, *channels);
}

void BatchRenderer::RenderSingle(unsigned nodeIndex, int subset, const ChannelAssigns* channels)
{
    if (channels == nullptr)
        return;
    PerformFlushProperties();
    const RenderNodeQueue::Node& node = m_NodeQueue->nodes[nodeIndex];
    SetupObjectMatrix(node.worldMatrix, static_cast<int>(node.transformType));
    ++m_Stats->singleDraws;
    // The node's callback takes precedence over its renderer; a node with neither draws nothing,
    // though it has been counted.
    if (node.drawCallback != nullptr)
        node.drawCallback(*m_NodeQueue, static_cast<int>(nodeIndex), *channels, subset);
    else if (node.renderer != nullptr)
        node.renderer->Render(subset, *channels);
}

void BatchRenderer::DrawInstanceAlone(const BatchInstanceData& instance)
{
    // The matrix was copied when the instance was queued, so a later change to the transform does
    // not reach this draw.
    SetupObjectMatrix(instance.matrix, instance.transformType);
    ++m_Stats->singleDraws;
    if (instance.nodeIndex >= 0 && m_NodeQueue != nullptr)
    {
        const RenderNodeQueue::Node& node = m_NodeQueue->nodes[static_cast<size_t>(instance.nodeIndex)];
        if (node.drawCallback != nullptr)
        {
            node.drawCallback(*m_NodeQueue, instance.nodeIndex, *m_Channels, instance.subMeshIndex);
            return;
        }
    }
    instance.renderer->Render(instance.subMeshIndex, *m_Channels);
}

// Submits the queue and leaves it empty. Five instances add 1 to multipleDraws and 5 to
// instancesInMultipleDraws; a lone instance takes the ordinary path and counts as a single draw.
void BatchRenderer::Flush()
{
    if (m_Instances.empty())
        return;
    if (m_Instances.size() == 1)
    {
        DrawInstanceAlone(m_Instances[0]);
        m_Instances.clear();
        return;
    }
    RenderMultipleMeshData data;
    // Points into m_Instances, so nothing may be added to or cleared from the queue until the draw
    // call below has returned.
    data.instances = m_Instances.data();
    data.instanceCount = static_cast<uint32_t>(m_Instances.size());
    data.dynamicBatchingAllowed = m_AllowDynamicBatching && DynamicBatchingEnabledInBuild();
    ++m_Stats->multipleDraws;
    m_Stats->instancesInMultipleDraws += static_cast<int>(data.instanceCount);
    // The first instance picks the draw function for the whole batch, which works because Add lets
    // only one renderer type and one channel set into a batch.
    const BatchInstanceData& first = m_Instances[0];
    const RenderNodeQueue::Node* node = first.nodeIndex >= 0 && m_NodeQueue != nullptr
                                            ? &m_NodeQueue->nodes[static_cast<size_t>(first.nodeIndex)]
                                            : nullptr;
    if (node != nullptr && node->drawMultipleCallback != nullptr)
        node->drawMultipleCallback(*m_NodeQueue, data, *m_Channels, true);
    else
        first.renderer->RenderMultiple(data, *m_Channels);
    m_Instances.clear();
}

// ---- Lightmap scale-offset ----

LightmapSTCache::LightmapSTCache(BatchRenderer& batch, RenderLoopStats& stats) : m_Batch(&batch), m_Stats(&stats)
{
    // Writes both vectors up front, so the values and m_IdentityApplied agree from the first Apply
    // on.
    ApplyIdentity();
}

void LightmapSTCache::Apply(BaseRenderer& renderer, int staticBatchIndex)
{
    const LightmapIndices indices = renderer.GetLightmapIndices();
    // Both indices must be 0xFFFE or above to count as unlit by lightmaps; a baked index of 2 with
    // a realtime index of 0xFFFF still needs its own scale-offset.
    const bool noLightmap = indices.indices[kStaticLightmap] >= 0xFFFE && indices.indices[kDynamicLightmap] >= 0xFFFE;
    if (staticBatchIndex != 0 || noLightmap)
    {
        // Static batches carry their lightmap coordinates already transformed.
        if (!m_IdentityApplied)
            ApplyIdentity();
        return;
    }
    // Queued instances belong to the previous scale-offset and must be drawn before it is
    // replaced.
    if (m_Batch->HasOpenBatch())
        m_Batch->Flush();
    const BuiltinVectorIndices& ids = GetIndices();
    m_Batch->SetBuiltinVector(ids.lightmapST, renderer.GetLightmapST(kStaticLightmap));
    m_Batch->SetBuiltinVector(ids.dynamicLightmapST, renderer.GetLightmapST(kDynamicLightmap));
    m_IdentityApplied = false;
    ++m_Stats->lightmapSTChanges;
}

void LightmapSTCache::ApplyIdentity()
{
    if (m_Batch->HasOpenBatch())
        m_Batch->Flush();
    const BuiltinVectorIndices& ids = GetIndices();
    // Scale 1 in xy and offset 0 in zw, which leaves lightmap coordinates unchanged.
    const Vector4f identity(1.0f, 1.0f, 0.0f, 0.0f);
    m_Batch->SetBuiltinVector(ids.lightmapST, identity);
    m_Batch->SetBuiltinVector(ids.dynamicLightmapST, identity);
    m_IdentityApplied = true;
    ++m_Stats->lightmapSTChanges;
}

// ---- Spherical harmonics ----

SHConstantCache::SHConstantCache(BatchRenderer& batch, RenderLoopStats& stats) : m_Batch(&batch), m_Stats(&stats)
{
    m_Zero.SetZero();
    m_Last.SetZero();
    // Sends zeros so that the device really holds what m_Last claims; otherwise a first Set with
    // zero coefficients would be skipped while older values were still in place.
    SetSHConstants(batch, m_Zero);
}

bool SHConstantCache::Set(const SphericalHarmonicsL2& sh)
{
    // Equal coefficients leave the open batch alone, so neighbours with the same lighting can
    // share a draw. The result tells the caller whether anything was sent.
    if (sh == m_Last)
        return false;
    m_Last = sh;
    SetSHConstants(*m_Batch, sh);
    ++m_Stats->shChanges;
    return true;
}

void SetSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& sh)
{
    if (batch.HasOpenBatch())
        batch.Flush();
    // The cast selects the overload that only writes values. Without it this function would call
    // itself without end.
    SetSHConstants(static_cast<ApplyBuiltinInstanceProperty&>(batch), sh);
}

void SetSHConstants(ApplyBuiltinInstanceProperty& sheet, const SphericalHarmonicsL2& sh)
{
    const BuiltinVectorIndices& ids = GetIndices();
    // Three linear vectors, three quadratic vectors and one shared final vector.
    sheet.ReserveProperties(7);
    for (int c = 0; c < 3; ++c)
    {
        const float k0 = sh.GetCoefficient(c, 0), k1 = sh.GetCoefficient(c, 1), k2 = sh.GetCoefficient(c, 2),
                    k3 = sh.GetCoefficient(c, 3), k4 = sh.GetCoefficient(c, 4), k5 = sh.GetCoefficient(c, 5),
                    k6 = sh.GetCoefficient(c, 6), k7 = sh.GetCoefficient(c, 7);
        // The k6 term has the form k6 * (3z² - 1). Its constant part is folded into w here and its
        // z² part is tripled below: k0 = 1 and k6 = 0.25 give w = 0.75 and a z² factor of 0.75.
        sheet.SetBuiltinVector(ids.sh[c], Vector4f(k3, k1, k2, k0 - k6));
        sheet.SetBuiltinVector(ids.sh[3 + c], Vector4f(k4, k5, 3.0f * k6, k7));
    }
    // The last coefficient of the three channels shares one vector, with w fixed at 1.
    sheet.SetBuiltinVector(ids.sh[6],
                           Vector4f(sh.GetCoefficient(0, 8), sh.GetCoefficient(1, 8), sh.GetCoefficient(2, 8), 1.0f));
}

// ---- Per-object state ----

namespace
{
int LODFadeSignClass(float fade)
{
    return fade > 0.0f ? 1 : (fade < 0.0f ? -1 : 0);
}
} // namespace

// Gives the opposite answer to LODFadesDiffer for ordinary fades. 0.50 and 0.55 both floor to 8
// and match, 0.57 floors to 9 and does not; -0.5 and -0.501 are too far apart to match.
bool LODFadesMatch(float a, float b)
{
    if (LODFadeSignClass(a) != LODFadeSignClass(b))
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    return std::floor(a * 16.0f) == std::floor(b * 16.0f);
}

void SetupLODFade(GfxDevice& device, ShaderPassContext& context, float fade)
{
    // The device gets only the magnitude; the sign survives in the keywords. A fade of -0.25 sends
    // 0.25 with LOD_FADE_PERCENTAGE on, 0.25 turns on LOD_FADE_CROSSFADE instead, and 0 turns both
    // off.
    device.SetLODFade(std::fabs(fade));
    static int s_Percentage = -1;
    static int s_CrossFade = -1;
    // Both keywords are created together, so testing one is enough.
    if (s_Percentage < 0)
    {
        s_Percentage = keywords::Create("LOD_FADE_PERCENTAGE");
        s_CrossFade = keywords::Create("LOD_FADE_CROSSFADE");
    }
    if (fade < 0.0f)
        context.keywords.Enable(s_Percentage);
    else
        context.keywords.Disable(s_Percentage);
    if (fade > 0.0f)
        context.keywords.Enable(s_CrossFade);
    else
        context.keywords.Disable(s_CrossFade);
}

namespace
{
struct LightmapBindings
{
    int keywordOff, keywordOn, dirOff, dirCombined, dirSeparate, dynamicOff, dynamicOn;
    int lightmap = -1, lightmapInd = -1, dynamicLightmap = -1, dynamicDirectionality = -1, dynamicNormal = -1;

    LightmapBindings()
        : keywordOff(keywords::Create("LIGHTMAP_OFF")), keywordOn(keywords::Create("LIGHTMAP_ON")),
          dirOff(keywords::Create("DIRLIGHTMAP_OFF")), dirCombined(keywords::Create("DIRLIGHTMAP_COMBINED")),
          dirSeparate(keywords::Create("DIRLIGHTMAP_SEPARATE")), dynamicOff(keywords::Create("DYNAMICLIGHTMAP_OFF")),
          dynamicOn(keywords::Create("DYNAMICLIGHTMAP_ON"))
    {
        IsTexEnvBuiltinParam("orvane_Lightmap", &lightmap);
        IsTexEnvBuiltinParam("orvane_LightmapInd", &lightmapInd);
        IsTexEnvBuiltinParam("orvane_DynamicLightmap", &dynamicLightmap);
        IsTexEnvBuiltinParam("orvane_DynamicDirectionality", &dynamicDirectionality);
        IsTexEnvBuiltinParam("orvane_DynamicNormal", &dynamicNormal);
    }
};

const LightmapBindings& Lightmaps()
{
    static const LightmapBindings s_Bindings;
    return s_Bindings;
}

void SetBuiltinTexture(BuiltinShaderParamValues& values, int index, TextureID texture)
{
    // A texture name that was not found has a negative index and is skipped.
    if (index < 0)
        return;
    Prismel::FastPropertyName name;
    name.index = static_cast<int>(Prismel::kBuiltinTexEnvBits | static_cast<uint32_t>(index));
    values.GetWritableTexEnvParam(index).SetTextureInfo(texture, kTexDim2D, name);
}

void SetExclusive(ShaderKeywordSet& set, int on, std::initializer_list<int> group)
{
    // Leaves exactly one keyword of the group enabled, provided that the chosen one belongs to it,
    // as in the calls below.
    for (int keyword : group)
        if (keyword != on)
            set.Disable(keyword);
    set.Enable(on);
}
} // namespace

// Writes straight to the device's table and closes no batch, so queued instances must be drawn
// beforehand. In combined mode, a baked index of 3 with a realtime index of 0xFFFF gives
// LIGHTMAP_ON, DIRLIGHTMAP_COMBINED and DYNAMICLIGHTMAP_OFF.
void SetupObjectLightmaps(const LightmapSettings& settings, const LightmapIndices& indices, ShaderPassContext& context)
{
    const LightmapBindings& ids = Lightmaps();
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const unsigned baked = indices.indices[kStaticLightmap];
    const unsigned realtime = indices.indices[kDynamicLightmap];
    const int mode = settings.GetLightmapsMode();

    int directional = ids.dirOff;
    if (baked <= 0xFFFD || realtime <= 0xFFFD)
        directional = mode == kSeparateDirectionalLightmapsMode   ? ids.dirSeparate
                      : mode == kCombinedDirectionalLightmapsMode ? ids.dirCombined
                                                                  : ids.dirOff;
    SetExclusive(context.keywords, directional, {ids.dirOff, ids.dirCombined, ids.dirSeparate});

    // Only the keywords change for an object without a baked lightmap; the textures of an earlier
    // object stay in the table.
    if (baked > 0xFFFD)
        SetExclusive(context.keywords, ids.keywordOff, {ids.keywordOff, ids.keywordOn});
    else
    {
        SetExclusive(context.keywords, ids.keywordOn, {ids.keywordOff, ids.keywordOn});
        const LightmapTexturePair& pair = settings.GetLightmapTextures(baked);
        SetBuiltinTexture(values, ids.lightmap, pair.lightmap);
        SetBuiltinTexture(values, ids.lightmapInd, pair.indirect);
    }

    if (realtime == 0xFFFF)
        SetExclusive(context.keywords, ids.dynamicOff, {ids.dynamicOff, ids.dynamicOn});
    else
    {
        SetExclusive(context.keywords, ids.dynamicOn, {ids.dynamicOff, ids.dynamicOn});
        const RealtimeLightmapIDData& atlas = settings.GetDynamicGILightmapTextures(realtime);
        SetBuiltinTexture(values, ids.dynamicLightmap, atlas.lightmap);
        // The extra textures are bound only in the modes that use them: directionality in both
        // directional modes, normals in the separate mode alone.
        if (mode != kNonDirectionalLightmapsMode)
            SetBuiltinTexture(values, ids.dynamicDirectionality, atlas.directionality);
        if (mode == kSeparateDirectionalLightmapsMode)
            SetBuiltinTexture(values, ids.dynamicNormal, atlas.normal);
    }
}

void SetupLightmaps(const LightmapSettings& settings, ShaderPassContext& context)
{
    // Looked up each time: the property name table may be rebuilt (a name kept from before
    // would address another property).
    context.properties.SetVector(Prismel::FastPropertyName("orvane_Lightmap_HDR"), settings.GetLightmapDecodeValues());
    context.properties.SetVector(Prismel::FastPropertyName("orvane_DynamicLightmap_HDR"),
                                 settings.GetRealtimeLightmapDecodeValues());
}

void SetupOddNegativeScale(GfxDevice& device, bool oddNegativeScale)
{
    const int index = GetIndices().worldTransformParams;
    if (index < 0)
        return;
    // Only w is written; the other components keep their values. Mirroring one axis is an odd
    // negative scale and gives -1, mirroring two axes cancels out and gives 1.
    device.GetBuiltinParamValues().GetWritableVectorParam(index).w = oddNegativeScale ? -1.0f : 1.0f;
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

int GetCurrentRenderOptions()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation ? kRenderOptionSoftVegetation : 0;
}

bool CheckShouldRenderPass(int passIndex, Orvane::Material& material)
{
    Shader* shader = material.GetShader();
    Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    Prismel::Pass* pass = runtime != nullptr ? runtime->GetPass(passIndex) : nullptr;
    if (pass == nullptr)
        return false;
    const int required = pass->GetRequiredOptions();
    // Every required bit must be present. A pass that requires nothing is drawn under any
    // settings, while one that requires soft vegetation is skipped when the option is off or there
    // are no quality settings.
    return (required & GetCurrentRenderOptions()) == required;
}

int CalculateSubShaderIndexToUse(Shader* materialShader, Shader* replacement, int tagID, int overrideValue)
{
    if (replacement == nullptr)
    {
        // A valid shader always has an active subshader; an empty one still draws its first.
        const int active = materialShader != nullptr ? materialShader->GetActiveSubShaderIndex() : 0;
        return active < 0 ? 0 : active;
    }
    // Replacement without a tag uses the first subshader for every material.
    if (tagID < 0)
        return 0;
    int value = overrideValue;
    // A non-negative override wins over the material's own tag, whose shader is then not
    // consulted.
    if (value < 0)
    {
        Prismel::IntShader* runtime = materialShader != nullptr ? materialShader->GetPrismelShader() : nullptr;
        value = runtime != nullptr ? runtime->GetTag(tagID, true) : -1;
        // With no tag value there is nothing to match in the replacement, and -1 reports that no
        // subshader was found.
        if (value < 0)
            return -1;
    }
    return replacement->GetSubShaderWithTagValue(tagID, value);
}
