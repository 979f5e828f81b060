#include "scripting-api/SortingLayer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"

#include <cstdint>

namespace OrvaneEngine
{
int SortingLayer::GetLayerValueFromID(int id)
{
    if (GetManagerPtrFromContext(ManagerContext::kTagManager) == nullptr)
        return 0;
    return GetTagManager().GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id));
}
} // namespace OrvaneEngine
