/*
 * Translates between layer numbers, names and bit masks by asking the tag manager, and exposes the
 * two name lookups to managed code through thin adapters that convert strings.
 */
#include "scripting-api/LayerMask.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "scripting-api/ScriptString.h"

#include <cstdint>

namespace OrvaneEngine
{
namespace
{
MonoString* LayerMask_LayerToName(int layer)
{
    return ScriptStringResult(LayerMask::LayerToName(layer));
}

// A null name names no layer.
int LayerMask_NameToLayer(MonoString* layerName)
{
    return layerName != nullptr ? LayerMask::NameToLayer(layerName->text) : -1;
}
} // namespace

std::string LayerMask::LayerToName(int layer)
{
    // A negative number wraps to a large one, -1 to 4294967295, so it counts as out of range like
    // any layer above 31.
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
        // Without this test an unknown name would set bit 31, because -1 & 31 is 31. Repeated
        // names set the same bit once.
        if (layer != -1)
            mask |= 1u << (static_cast<uint32_t>(layer) & 31u);
    }
    // Layers 0 and 3 give 9; layer 31 sets the sign bit, so the result can be negative.
    return static_cast<int>(mask);
}

void LayerMask::Register()
{
    InternalCallBinder<void>("OrvaneEngine.LayerMask")
        .Static<&LayerMask_LayerToName>("LayerToName")
        .Static<&LayerMask_NameToLayer>("NameToLayer");
}
} // namespace OrvaneEngine
