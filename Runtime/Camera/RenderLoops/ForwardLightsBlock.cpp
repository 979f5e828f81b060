#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"

#include "Runtime/Camera/CullResults.h"

#include <algorithm>
#include <cstring>

namespace
{
enum
{
    kMaxForwardVertexLights = 4,
    kMaxVertexLitLights = 8,
    kLightRenderModeForcePixel = 1,
    kLightRenderModeForceVertex = 2,
    kLightBakedOnly = 1,
};
} // namespace

void FindForwardLightsForObject(dynamic_array<uint64_t>& buffer, const CulledLight* lights, int count,
                                const ActiveLights& activeLights, const VisibleNode&,
                                const FindForwardLightsParams& params)
{
    const bool vertexLit = (params.flags & kForwardLightsVertexLit) != 0;
    const bool noAddLights = vertexLit || (params.flags & kForwardLightsNoAddLights) != 0;

    ForwardLightsBlock header;
    std::memset(static_cast<void*>(&header), 0, sizeof(header));
    if (vertexLit)
        header.sh.SetZero();
    else
        header.sh = params.ambientSH;
    header.lastAddLightFade = 1.0f;
    header.lastVertexLightFade = 1.0f;
    const ActiveLight* main = nullptr;
    if (!vertexLit && activeLights.hasMainLight && !activeLights.lights.empty())
        main = &activeLights.lights[0];
    header.mainLight = main;

    // At most every culled light lands in one of the two lists.
    const ActiveLight* pixel[64];
    const ActiveLight* vertex[kMaxVertexLitLights];
    int pixelCount = 0;
    int vertexCount = 0;
    const int pixelBudget = noAddLights ? 0 : std::max(0, params.pixelLightCount - (main != nullptr ? 1 : 0));
    const int vertexBudget = vertexLit ? kMaxVertexLitLights : kMaxForwardVertexLights;
    const int total = static_cast<int>(activeLights.lights.size());
    for (int i = 0; i < count; ++i)
    {
        const int index = static_cast<int>(lights[i].lightIndex);
        if (index < 0 || index >= total)
            continue;
        const ActiveLight& light = activeLights.lights[static_cast<size_t>(index)];
        if (&light == main)
            continue;
        const bool forcedPixel = light.renderMode == kLightRenderModeForcePixel;
        const bool forcedVertex = light.renderMode == kLightRenderModeForceVertex;
        if (!noAddLights && pixelCount < 64 && (forcedPixel || (!forcedVertex && pixelCount < pixelBudget)))
        {
            pixel[pixelCount++] = &light;
            continue;
        }
        if (light.lightmapBakeType != kLightBakedOnly && vertexCount < vertexBudget)
            vertex[vertexCount++] = &light;
        // The rest would be folded into the harmonics once lights carry their colours.
    }
    header.addLightCount = pixelCount;
    header.vertexLightCount = vertexCount;

    const size_t offset = buffer.size();
    buffer.resize_uninitialized(offset + header.GetSize() / sizeof(uint64_t));
    unsigned char* out = reinterpret_cast<unsigned char*>(buffer.data() + offset);
    std::memcpy(out, &header, sizeof(header));
    out += sizeof(header);
    std::memcpy(out, pixel, sizeof(const ActiveLight*) * static_cast<size_t>(pixelCount));
    out += sizeof(const ActiveLight*) * static_cast<size_t>(pixelCount);
    std::memcpy(out, vertex, sizeof(const ActiveLight*) * static_cast<size_t>(vertexCount));
}
