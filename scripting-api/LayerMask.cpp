#include "scripting-api/LayerMask.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "scripting-api/InternalCalls.h"

#include <cstdint>

namespace OrvaneEngine
{
std::string LayerMask::LayerToName(int layer)
{
    return GetTagManager().LayerToString(static_cast<uint32_t>(layer));
}

int LayerMask::NameToLayer(std::string_view layerName)
{
    return GetTagManager().StringToLayer(std::string(layerName));
}

int LayerMask::GetMask(std::span<const std::string_view> layerNames)
{
    uint32_t mask = 0;
    for (std::string_view name : layerNames)
    {
        const int layer = NameToLayer(name);
        if (layer != -1)
            mask |= 1u << (static_cast<uint32_t>(layer) & 31u);
    }
    return static_cast<int>(mask);
}

void LayerMask::Register()
{
    const InternalCallEntry entries[] = {
        {"LayerToName", InternalCallAddress(&LayerToName)},
        {"NameToLayer", InternalCallAddress(&NameToLayer)},
    };
    RegisterInternalCalls("OrvaneEngine.LayerMask", entries);
}
} // namespace OrvaneEngine
