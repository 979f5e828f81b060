/*
 * Picks the light-probe coefficients and the blended pair of reflection probes that a renderer is
 * lit with. On the reflection side a lookup box, taken from the renderer's bounds or its anchor,
 * is intersected with each probe box; the overlap volumes become weights, the candidates are
 * ranked, and the first two give one blend factor. GetSample does this on the manager's cached
 * lookup arrays and fills a ReflectionSample, which SetReflectionProbeShaderParams then writes
 * into the device's built-in values. GetClosestProbes runs the same steps on the live probe
 * objects and returns a weighted list instead.
 */
#include "Runtime/Camera/RendererProbeUtils.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

bool IsUsingLightProbesForRendering(const BaseRenderer& renderer, bool interpolatedAllowed, bool fixedAllowed)
{
    const int usage = renderer.GetLightProbeUsage();
    // The usage must match its own permission: usage 1 with only fixedAllowed set is refused, as
    // is any usage other than 1 or 2.
    if (!((usage == 1 && interpolatedAllowed) || (usage == 2 && fixedAllowed)))
        return false;
    const LightmapIndices indices = renderer.GetLightmapIndices();
    // Index values from 0xFFFE up mean no lightmap here, and both must be in that range, so one
    // real lightmap index is enough to turn probes off.
    return indices.indices[0] >= 0xFFFE && indices.indices[1] >= 0xFFFE;
}

bool GetLightProbeCoefficients(const BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
        return false;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without lightmap settings the probes are taken at full strength.
    const float scale = settings != nullptr ? settings->GetIndirectOutputScale() : 1.0f;
    const int usage = renderer.GetLightProbeUsage();
    if (usage == 2)
    {
        // For usage 2 the stored index names the probe itself, while for usage 1 the same field is
        // the search's starting cell. The fixed path therefore never writes it back.
        probes->GetCombinedProbe(static_cast<unsigned>(renderer.GetLightProbeIndex()), scale, out);
        return true;
    }
    if (usage != 1)
        return false;
    Vector3f position = worldBounds.GetCenter();
    if (const Transform* anchor = renderer.GetProbeAnchorReference())
        position = anchor->GetPosition();
    // The cell goes in as the last result and comes out as the one found, so it has to be stored
    // again after the call for the next lookup to start there.
    int cell = renderer.GetLightProbeIndex();
    Vector4f weights;
    float t = 0.0f;
    probes->GetInterpolatedLightProbe(position, scale, cell, weights, t, out);
    renderer.SetLightProbeIndex(cell);
    return true;
}

void GetAmbientAndLightProbeSHConstants(const VisibleNode& node, const SphericalHarmonicsL2& ambient, bool useProbes,
                                        SphericalHarmonicsL2& out)
{
    // A failed lookup leaves out unwritten, so falling through to the ambient always gives a
    // complete result, also for a node without a renderer.
    if (useProbes && node.renderer != nullptr &&
        GetLightProbeCoefficients(*node.renderer, node.transformInfo.worldAABB, out))
        return;
    out = ambient;
}

// ---- Reflection probes ----

namespace
{
float BoxVolume(const AABB& box)
{
    // Extents are half sizes, hence the doubling: an extent of (1, 1, 1) gives a volume of 8. The
    // lower bound of 0.00001 lets callers divide by the result even when the box is flat.
    const Vector3f& e = box.GetExtent();
    const float volume = (2.0f * e.x) * (2.0f * e.y) * (2.0f * e.z);
    // A NaN or infinite box counts as the largest finite one, so factors stay numbers.
    if (!(volume >= 0.00001f))
        return 0.00001f;
    return std::min(volume, std::numeric_limits<float>::max());
}

// Importance decides outright, and weight matters only between equals. Weights closer than about
// 0.0032 count as tied and the nearer centre wins. Ties do not chain: 1.000 ties with 1.002 and
// 1.002 with 1.004, yet 1.004 beats 1.000, because 0.004 squared is 0.000016.
template<class Info, class Center>
bool Ranks(const Info& a, const Info& b, int importanceA, int importanceB, const Vector3f& reference, Center center)
{
    if (importanceA != importanceB)
        return importanceA > importanceB;
    const float d = a.weight - b.weight;
    if (d * d > 0.00001f)
        return a.weight > b.weight;
    return SqrMagnitude(center(a) - reference) < SqrMagnitude(center(b) - reference);
}

// Stable and fine for the few overlapping probes; the order is not a strict weak one, so
// std::sort must never see it.
template<class T>
void InsertionSort(std::vector<T>& items, const CompareReflectionProbes& less)
{
    for (size_t i = 1; i < items.size(); ++i)
    {
        T item = items[i];
        size_t j = i;
        // Shifting only on a strict win keeps tied items in their incoming order, and the walk
        // ends at index 0 whatever the comparison answers.
        while (j > 0 && less(item, items[j - 1]))
        {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

// Position w carries the probe's box projection value, and only projected probes are changed.
// Their box grows until it holds the whole lookup box, so the object being lit does not reach
// outside the projection volume.
void EncloseLookupBox(ReflectionSample::Probe& entry, const AABB& lookupBox)
{
    if (entry.position.w <= 0.0f)
        return;
    MinMaxAABB box(entry.box);
    box.Encapsulate(MinMaxAABB(lookupBox));
    entry.box = AABB(box);
}
} // namespace

// Needs cubeBoxes to be set, since info.index is a slot in that array. The other overload asks the
// probe for its centre and never reads cubeBoxes.
bool CompareReflectionProbes::operator()(const RuntimeReflectionProbeBlendInfo& a,
                                         const RuntimeReflectionProbeBlendInfo& b) const
{
    return Ranks(a, b, a.importance, b.importance, lookupBox->GetCenter(),
                 [this](const RuntimeReflectionProbeBlendInfo& info) { return cubeBoxes[info.index].GetCenter(); });
}

bool CompareReflectionProbes::operator()(const ReflectionProbeBlendInfo& a, const ReflectionProbeBlendInfo& b) const
{
    return Ranks(a, b, a.probe->m_Importance, b.probe->m_Importance, lookupBox->GetCenter(),
                 [](const ReflectionProbeBlendInfo& info) { return info.probe->GetGlobalCenter(); });
}

float CalculateProbeInfluence(const AABB& a, const AABB& b)
{
    MinMaxAABB overlap;
    if (!IntersectionAABBAABB(MinMaxAABB(a), MinMaxAABB(b), overlap))
        return -1.0f;
    const Vector3f size = overlap.m_Max - overlap.m_Min;
    const float volume = size.x * size.y * size.z;
    // NaN has to be caught before the clamp, which would pass it through. The -1 makes callers
    // drop the probe, as they keep only weights above 0.
    if (std::isnan(volume))
        return -1.0f;
    // Boxes that merely share a face have zero overlap volume; raising it to 0.00001 keeps such a
    // probe a candidate.
    return std::clamp(volume, 0.00001f, std::numeric_limits<float>::max());
}

// The result is the first probe's share, and the second gets the remainder. A more important probe
// takes the fraction of the lookup box it covers: with a lookup volume of 8 and weight0 of 6, the
// first gets 0.75. A weight1 of 0 means there is no second probe.
float CalculateReflectionProbeLerpValue(float weight0, int importance0, const AABB& box0, float weight1,
                                        int importance1, const AABB& box1, const AABB& lookupBox, int usage)
{
    const float volume = BoxVolume(lookupBox);
    if (weight1 > 0.0f)
    {
        if (importance0 > importance1)
            return weight0 / volume;
        if (importance1 > importance0)
            return 1.0f - weight1 / volume;
        // At equal importance, containment of one box in the other reuses the two coverage
        // formulas above. Otherwise the overlaps are shared in proportion, so weights 3 and 1 give
        // 0.75.
        if (IsContainedInAABB(box0, box1))
            return weight0 / volume;
        if (IsContainedInAABB(box1, box0))
            return 1.0f - weight1 / volume;
        return weight0 / (weight0 + weight1);
    }
    // With a lone probe, usage 2 fades by coverage, leaving the rest to whatever fills the second
    // entry. Other usages give the probe full weight. A flat lookup box still yields 1, as overlap
    // and volume both sit at the 0.00001 floor.
    if (usage == 2)
        return std::clamp(weight0 / volume, 0.0f, 1.0f);
    return 1.0f;
}

ReflectionProbe* FindProbeFromAnchor(Transform* anchor, AABB& lookupBox)
{
    if (anchor == nullptr)
        return nullptr;
    Orvane::GameObject* go = anchor->GetGameObjectPtr();
    if (go != nullptr)
    {
        // A runtime index of -1 means the probe has no slot in the lookup arrays, so it cannot be
        // forced and the search goes on by position. When a probe is returned, lookupBox has not
        // been touched.
        if (ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>())
            if (probe->m_Type == kReflectionProbeTypeCube && probe->m_RuntimeIndex != -1)
                return probe;
        if (const ITerrainManager* terrains = GetITerrainManager())
        {
            AABB terrainBox;
            if (terrains->GetTerrainWorldAABB(*go, terrainBox))
            {
                lookupBox = terrainBox;
                return nullptr;
            }
        }
    }
    // Only the centre moves to the anchor. The extent stays the caller's, so the overlap weights
    // still reflect the object's own size.
    lookupBox = AABB(anchor->GetPosition(), lookupBox.GetExtent());
    return nullptr;
}

void GetReflectionSample(const BaseRenderer& renderer, const AABB& worldBounds, const ReflectionSample& defaultSample,
                         ReflectionSample& out)
{
    const int usage = renderer.GetReflectionProbeUsage();
    const ReflectionProbes* manager = GetReflectionProbesPtr();
    if (usage < 1 || manager == nullptr)
    {
        out = defaultSample;
        return;
    }
    manager->GetSample(worldBounds, renderer.GetProbeAnchorReference(), usage, out);
}

void ReflectionProbes::GetSample(const AABB& bounds, Transform* anchor, int usage, ReflectionSample& out) const
{
    AABB lookupBox = bounds;
    const ReflectionProbe* probe = FindProbeFromAnchor(anchor, lookupBox);
    // 0xFFFFFFFF marks that no probe is forced; the importance of 1 chosen beside it is then never
    // read.
    const uint32_t slot = probe != nullptr ? static_cast<uint32_t>(probe->m_RuntimeIndex) : 0xFFFFFFFFu;
    const int importance = probe != nullptr ? probe->m_Importance : 1;
    GetSample(bounds, lookupBox, slot, importance, usage, out);
}

void ReflectionProbes::GetSample(const AABB&, const AABB& lookupBox, uint32_t forcedSlot, int forcedImportance,
                                 int usage, ReflectionSample& out) const
{
    const std::vector<AABB>& boxes = m_LookupData.boxes;
    const std::vector<ReflectionProbeCubeInfo>& cubes = m_LookupData.cubes;
    if (boxes.empty())
    {
        out = m_DefaultSample;
        return;
    }
    std::vector<RuntimeReflectionProbeBlendInfo> candidates;
    // A forced slot beyond the arrays is ignored and the overlap search runs instead. A valid one
    // becomes the sole candidate, and switching to usage 3 gives it a blend of 1 without any
    // overlap test.
    if (forcedSlot != 0xFFFFFFFFu && forcedSlot < boxes.size())
    {
        candidates.push_back({forcedSlot, 1.0f, forcedImportance});
        usage = 3;
    }
    else
    {
        candidates.reserve(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            // boxes and cubes are parallel arrays: slot i must describe the same probe in both.
            const float weight = CalculateProbeInfluence(lookupBox, boxes[i]);
            if (weight > 0.0f)
                candidates.push_back({static_cast<unsigned>(i), weight, cubes[i].importance});
        }
        CompareReflectionProbes less{&lookupBox, boxes.data()};
        InsertionSort(candidates, less);
    }
    if (candidates.empty())
    {
        out = m_DefaultSample;
        return;
    }
    for (int k = 0; k < 2; ++k)
    {
        ReflectionSample::Probe& entry = out.probes[k];
        if (static_cast<size_t>(k) >= candidates.size())
        {
            // Only the second entry can get here, because an empty candidate list has already
            // returned. It takes the default sample's second probe, which a lone usage 2 probe
            // fades towards.
            entry = m_DefaultSample.probes[k];
            continue;
        }
        const unsigned slot = candidates[static_cast<size_t>(k)].index;
        const ReflectionProbeCubeInfo& info = cubes[slot];
        entry.box = boxes[slot];
        entry.texture = info.texture;
        entry.hdrDecode = info.hdrDecode;
        entry.position = Vector4f(info.position.x, info.position.y, info.position.z, info.boxProjection);
    }
    if (usage == 3)
    {
        out.blend = 1.0f;
    }
    else
    {
        const RuntimeReflectionProbeBlendInfo& first = candidates[0];
        const bool second = candidates.size() > 1;
        const RuntimeReflectionProbeBlendInfo other =
            second ? candidates[1] : RuntimeReflectionProbeBlendInfo{0, 0.0f, -1};
        out.blend = CalculateReflectionProbeLerpValue(first.weight, first.importance, boxes[first.index], other.weight,
                                                      other.importance, second ? boxes[other.index] : AABB::zero,
                                                      lookupBox, usage);
    }
    // The second probe's share is computed as 1 - blend, so a NaN or infinity would spoil both.
    // Zero hands the full weight to the second entry.
    if (!std::isfinite(out.blend))
        out.blend = 0.0f;
    // These boxes are copies, so enlarging them alters neither the lookup arrays nor the blend
    // computed above.
    for (ReflectionSample::Probe& entry : out.probes)
        EncloseLookupBox(entry, lookupBox);
}

// Usage 0 returns with result as it came in; every other usage clears it first. On return the
// weights are blend shares, no longer overlap volumes: overlaps of 3 and 1 at equal importance,
// neither box containing the other, come back as 0.75 and 0.25.
void ReflectionProbes::GetClosestProbes(const AABB& bounds, Transform* anchor, int usage,
                                        std::vector<ReflectionProbeBlendInfo>& result) const
{
    if (usage == 0)
        return;
    result.clear();
    AABB lookupBox = bounds;
    if (ReflectionProbe* probe = FindProbeFromAnchor(anchor, lookupBox))
    {
        result.push_back({probe, 1.0f});
        return;
    }
    for (ReflectionProbe* probe : m_Probes)
    {
        const float weight = CalculateProbeInfluence(lookupBox, probe->GetGlobalAABB());
        if (weight > 0.0f)
            result.push_back({probe, weight});
    }
    if (result.empty())
        return;
    CompareReflectionProbes less{&lookupBox, nullptr};
    InsertionSort(result, less);
    if (usage == 3)
    {
        result[0].weight = 1.0f;
    }
    else
    {
        const ReflectionProbeBlendInfo& first = result[0];
        const bool second = result.size() > 1;
        const float secondWeight = second ? result[1].weight : 0.0f;
        const int secondImportance = second ? result[1].probe->m_Importance : -1;
        const AABB secondBox = second ? result[1].probe->GetGlobalAABB() : AABB::zero;
        float blend =
            CalculateReflectionProbeLerpValue(first.weight, first.probe->m_Importance, first.probe->GetGlobalAABB(),
                                              secondWeight, secondImportance, secondBox, lookupBox, usage);
        if (!std::isfinite(blend))
            blend = 0.0f;
        // Both overlap weights have been used by now, so they can be overwritten. A lone probe
        // keeps its own share and no entry receives the remainder.
        result[0].weight = blend;
        if (second)
            result[1].weight = 1.0f - blend;
    }
    // Lower-ranked probes stay in the list in rank order with weight 0. Usage 3 blends nothing, so
    // there the zeroing already starts at the second probe.
    for (size_t i = (usage == 3 ? 1 : 2); i < result.size(); ++i)
        result[i].weight = 0.0f;
}

namespace
{
// An index of -1 means the name is not registered yet, and the value it would address is skipped
// when parameters are written.
struct ReflectionParamIndices
{
    int textures[2] = {-1, -1};
    int hdr[2] = {-1, -1};
    int boxMax[2] = {-1, -1};
    int boxMin[2] = {-1, -1};
    int position[2] = {-1, -1};
};

// Looked up until every name is known: the names may be registered after a first draw.
const ReflectionParamIndices& ReflectionParams()
{
    static ReflectionParamIndices s_Indices;
    static bool s_Complete = false;
    if (s_Complete)
        return s_Indices;
    const char* names[2][5] = {{"orvane_SpecCube0", "orvane_SpecCube0_HDR", "orvane_SpecCube0_BoxMax",
                                "orvane_SpecCube0_BoxMin", "orvane_SpecCube0_ProbePosition"},
                               {"orvane_SpecCube1", "orvane_SpecCube1_HDR", "orvane_SpecCube1_BoxMax",
                                "orvane_SpecCube1_BoxMin", "orvane_SpecCube1_ProbePosition"}};
    bool complete = true;
    for (int k = 0; k < 2; ++k)
    {
        // The &= form evaluates each lookup even after one has failed, so the names already
        // registered get their index and can be used at once. Only a pass that finds them all
        // stops the repeated searching.
        complete &= IsTexEnvBuiltinParam(names[k][0], &s_Indices.textures[k]) && s_Indices.textures[k] >= 0;
        complete &= IsVectorBuiltinParam(names[k][1], &s_Indices.hdr[k]) && s_Indices.hdr[k] >= 0;
        complete &= IsVectorBuiltinParam(names[k][2], &s_Indices.boxMax[k]) && s_Indices.boxMax[k] >= 0;
        complete &= IsVectorBuiltinParam(names[k][3], &s_Indices.boxMin[k]) && s_Indices.boxMin[k] >= 0;
        complete &= IsVectorBuiltinParam(names[k][4], &s_Indices.position[k]) && s_Indices.position[k] >= 0;
    }
    s_Complete = complete;
    return s_Indices;
}
} // namespace

void SetReflectionProbeShaderParams(GfxDevice& device, const ReflectionSample& sample)
{
    const ReflectionParamIndices& ids = ReflectionParams();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int k = 0; k < 2; ++k)
    {
        const ReflectionSample::Probe& probe = sample.probes[k];
        if (ids.textures[k] >= 0)
        {
            Prismel::FastPropertyName name;
            // The property name is built from the built-in texture bits combined with the slot
            // index, so no name lookup is needed per call.
            name.index = static_cast<int>(Prismel::kBuiltinTexEnvBits | static_cast<uint32_t>(ids.textures[k]));
            values.GetWritableTexEnvParam(ids.textures[k]).SetTextureInfo(probe.texture, kTexDimCUBE, name);
        }
        const Vector3f min = probe.box.GetMin();
        const Vector3f max = probe.box.GetMax();
        // The share travels in w of both box corners. A blend of 0.75 writes 0.75 for the first
        // probe and 0.25 for the second.
        const float w = k == 0 ? sample.blend : 1.0f - sample.blend;
        if (ids.hdr[k] >= 0)
            values.GetWritableVectorParam(ids.hdr[k]) = probe.hdrDecode;
        if (ids.boxMax[k] >= 0)
            values.GetWritableVectorParam(ids.boxMax[k]) = Vector4f(max.x, max.y, max.z, w);
        if (ids.boxMin[k] >= 0)
            values.GetWritableVectorParam(ids.boxMin[k]) = Vector4f(min.x, min.y, min.z, w);
        if (ids.position[k] >= 0)
            values.GetWritableVectorParam(ids.position[k]) = probe.position;
    }
}
