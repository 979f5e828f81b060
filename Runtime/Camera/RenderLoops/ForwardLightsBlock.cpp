/*
 * Chooses the lights one object is drawn with and appends them as a single block to a shared word
 * buffer. The object's culled lights are walked in list order; a light can become the main light,
 * an additional pixel light or a vertex light, or be folded into the spherical harmonics. Where
 * the pixel or vertex slots cut the list off, a fade derived from the neighbouring weights softens
 * the boundary. The block first takes the largest size it could need, is filled in place and is
 * trimmed at the end.
 */
#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RendererProbeUtils.h"
#include "Runtime/Camera/SharedLightData.h"

#include <algorithm>
#include <cstring>

namespace
{
enum
{
    kMaxForwardVertexLights = 4,
    kMaxVertexLitLights = 8,
    // Keys of neighbours this far apart belong to forced lights: no cross-fade between them.
    kNoFadeGap = 1000,
};

// The light's stored state: 0 realtime, 1 mixed, 2 baked only.
int BakedState(const ActiveLight& light)
{
    return light.lightmapBakeType;
}

bool HasCookie(const ActiveLight& light)
{
    return light.light != nullptr && light.light->m_HasCookie;
}

// Places the light at p between its neighbours: 0 when it weighs no more than the next one, close
// to 1 when it weighs as much as the previous one. Weights 5, 3, 1 give (3 - 1) / 4.001, about
// 0.5. The 0.001 keeps equal neighbours from dividing by zero. Both neighbours are read, so
// FadesAt must hold first.
float Blend(const CulledLight* list, int p)
{
    const float span = list[p - 1].weight - list[p + 1].weight;
    return std::clamp((list[p].weight - list[p + 1].weight) / (span + 0.001f), 0.0f, 1.0f);
}

// A light at either end of the list lacks a neighbour to blend with and does not fade.
bool FadesAt(const CulledLight* list, int n, int p)
{
    return p >= 1 && p < n - 1 && list[p - 1].weight - list[p + 1].weight < static_cast<float>(kNoFadeGap);
}
} // namespace

void FindForwardLightsForObject(dynamic_array<uint64_t>& buffer, const CulledLight* lights, int count,
                                const ActiveLights& activeLights, const VisibleNode& node,
                                const FindForwardLightsParams& params)
{
    const bool lightmapped = (params.flags & kForwardLightsLightmapped) != 0;
    const bool vertexLit = (params.flags & kForwardLightsVertexLit) != 0;
    const bool noAddPass = (params.flags & kForwardLightsNoAddLights) != 0;
    // Probe-lit objects start from zero and take the probes' coefficients at the end.
    const bool useProbes =
        node.renderer != nullptr &&
        IsUsingLightProbesForRendering(*node.renderer, (params.flags & kForwardLightsHasProbeTetrahedra) != 0,
                                       (params.flags & kForwardLightsProbesBaked) != 0);
    const int total = static_cast<int>(activeLights.lights.size());
    SphericalHarmonicsL2 probe;
    bool haveProbe = false;

    // Without the off-screen lights when the node has any (they only light vertex-lit objects).
    const CulledLight* list = lights;
    int n = count;
    dynamic_array<CulledLight> onScreen(kMemTempAlloc);
    if (!vertexLit && node.hasLightsOfSecondGroup)
    {
        onScreen.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const uint32_t index = lights[i].lightIndex;
            // An index beyond the active lights is kept here; lightAt later turns it into null and
            // the loops skip it.
            if (index < static_cast<uint32_t>(total) && activeLights.lights[index].isOffscreen)
                continue;
            onScreen.push_back(lights[i]);
        }
        list = onScreen.data();
        n = static_cast<int>(onScreen.size());
    }

    ForwardLightsBlock header;
    // Clears padding as well as fields, because the header is later copied out as raw bytes.
    std::memset(static_cast<void*>(&header), 0, sizeof(header));
    header.lastAddLightFade = 1.0f;
    header.lastVertexLightFade = 1.0f;

    // At most every listed light lands in one of the two lists; the vertex list keeps one spare
    // slot for the cross-faded boundary light.
    // The additional lights go straight into the block's room in the buffer (room for every
    // listed light; trimmed at the end), so ranking allocates nothing per object.
    const size_t offset = buffer.size();
    // There are at most n additional and eight vertex lights, so n + 9 pointers hold both. With n
    // = 3 that is room for 12, and the resize rounds up to whole words.
    const size_t roomBytes =
        sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * static_cast<size_t>(n + kMaxVertexLitLights + 1);
    buffer.resize_uninitialized(offset + (roomBytes + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    // These pointers go stale if the buffer reallocates, so nothing may resize it before the final
    // trim.
    unsigned char* blockStart = reinterpret_cast<unsigned char*>(buffer.data() + offset);
    const ActiveLight** add = reinterpret_cast<const ActiveLight**>(blockStart + sizeof(ForwardLightsBlock));
    int addCount = 0;
    const ActiveLight* vertex[kMaxVertexLitLights + 1];
    int vertexCount = 0;

    auto lightAt = [&](int i) -> const ActiveLight*
    {
        const uint32_t index = list[i].lightIndex;
        return index < static_cast<uint32_t>(total) ? &activeLights.lights[index] : nullptr;
    };

    if (vertexLit)
    {
        header.sh.SetZero();
        // List order decides who gets the eight slots; an entry without an active light uses none.
        for (int i = 0; i < n && vertexCount < kMaxVertexLitLights; ++i)
            if (const ActiveLight* light = lightAt(i))
                vertex[vertexCount++] = light;
    }
    else
    {
        // A node without a renderer counts as layer 0.
        const int layer = node.renderer != nullptr ? node.renderer->GetLayer() : 0;
        // A layer outside 0 to 31 gives an empty mask, which no light matches, and avoids an
        // undefined shift.
        const uint32_t layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
        const ActiveLight* first = total > 0 ? &activeLights.lights[0] : nullptr;
        // The first active light is tested without looking for it in the object's culled list. On
        // a probe-lit object a mixed light is passed over.
        if (activeLights.hasMainLight && first != nullptr && (first->cullingMask & layerBit) != 0 &&
            !HasCookie(*first) && !(useProbes && BakedState(*first) == 1))
            header.mainLight = first;
        // Without a probe asset the object keeps the ambient.
        haveProbe = useProbes && GetLightProbeCoefficients(*node.renderer, node.transformInfo.worldAABB, probe);
        if (haveProbe)
            header.sh.SetZero();
        else
            header.sh = params.ambientSH;

        int boundary = -1;
        for (int i = 0; i < n; ++i)
        {
            const ActiveLight* light = lightAt(i);
            if (light == nullptr || light->light == nullptr)
                continue;
            const bool realtimeOnLightmapped = lightmapped && BakedState(*light) == 0;
            if (light == first && !realtimeOnLightmapped && header.mainLight != nullptr)
                continue;
            const int type = light->light->m_Type;
            // While there is no main light, the first listed directional light that passes these
            // tests takes the role and uses no pixel slot.
            if (header.mainLight == nullptr && type == kLightDirectional &&
                light->renderMode != kLightRenderModeNotImportant && !HasCookie(*light) && !realtimeOnLightmapped)
            {
                header.mainLight = light;
                continue;
            }
            const bool forced = light->renderMode == kLightRenderModeImportant && !noAddPass;
            // Forced lights ignore the pixel light count but still use it up: with a count of 2
            // and one forced light ahead, a single automatic light fits.
            const bool automatic =
                light->renderMode == kLightRenderModeAuto && !noAddPass && addCount < params.pixelLightCount;
            if (forced || automatic)
            {
                add[addCount++] = light;
                // Keeps the list position rather than the slot, because Blend compares neighbours
                // in the list. It stays -1 when a forced light takes the last counted slot or the
                // slots never fill up.
                if (automatic && addCount == params.pixelLightCount)
                    boundary = i;
                continue;
            }
            // On a lightmapped object, a light that got no pixel slot adds nothing, neither per
            // vertex nor to the harmonics.
            if (lightmapped)
                continue;
            if (type == kLightDirectional)
                AddLightToSH(node, *light->light, header.sh, 1.0f);
            else if (vertexCount < kMaxForwardVertexLights)
                vertex[vertexCount++] = light;
            else
                AddLightToSH(node, *light->light, header.sh, 1.0f);
        }

        const int addBefore = addCount;
        const int vertexBefore = vertexCount;
        bool dropped = false;
        // A fade of 0.7 on a directional light sends the other 0.3 to the harmonics. On a
        // lightmapped object the fade is stored without that complement.
        if (boundary >= 0 && FadesAt(list, n, boundary))
        {
            header.lastAddLightFade = Blend(list, boundary);
            const ActiveLight* light = lightAt(boundary);
            if (!lightmapped && light != nullptr)
            {
                if (light->light->m_Type == kLightDirectional)
                {
                    AddLightToSH(node, *light->light, header.sh, 1.0f - header.lastAddLightFade);
                }
                else
                {
                    // The boundary light also lights per vertex with the complementary weight.
                    std::memmove(vertex + 1, vertex, sizeof(vertex[0]) * static_cast<size_t>(vertexCount));
                    vertex[0] = light;
                    // Four vertex lights plus the boundary light make five; setting the count back
                    // to four cuts off the entry shifted to the end.
                    if (++vertexCount > kMaxForwardVertexLights)
                    {
                        vertexCount = kMaxForwardVertexLights;
                        dropped = true;
                    }
                }
            }
        }
        if (vertexCount >= 1)
        {
            header.lastVertexLightFade = 1.0f;
            const int v = addBefore + vertexBefore - 1 - (dropped ? 1 : 0);
            // A position at either end of the list fails this test and leaves the fade at 1.
            if (FadesAt(list, n, v))
                header.lastVertexLightFade = Blend(list, v);
        }
    }

    if (haveProbe)
        header.sh += probe;

    header.addLightCount = addCount;
    header.vertexLightCount = vertexCount;
    // Written this late because the harmonics, fades and counts change up to this point.
    std::memcpy(blockStart, &header, sizeof(header));
    // The vertex lights must start right behind the last additional light, where GetVertexLights
    // looks for them.
    std::memcpy(add + addCount, vertex, sizeof(const ActiveLight*) * static_cast<size_t>(vertexCount));
    // Gives back the unused room, so the next block starts directly behind this one.
    buffer.resize_uninitialized(offset + header.GetSize() / sizeof(uint64_t));
}
