/*
 * Answers script queries about sorting layers by passing them to the tag manager. Each query
 * fetches the manager through Tags and falls back to a neutral value if there is none. Layers are
 * identified by unique ID alone, so names and values are looked up again on each call.
 */
#include "scripting-api/SortingLayer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"

#include <cstdint>

namespace OrvaneEngine
{
namespace
{
// The pointer is tested before GetTagManager is called, so callers get null when no manager is
// registered.
TagManager* Tags()
{
    if (GetManagerPtrFromContext(ManagerContext::kTagManager) == nullptr)
        return nullptr;
    return &GetTagManager();
}
} // namespace

std::vector<SortingLayer> SortingLayer::get_layers()
{
    std::vector<SortingLayer> layers;
    for (int id : GetSortingLayerIDsInternal())
        layers.push_back(SortingLayer{id});
    return layers;
}

// Scripts hold IDs as signed numbers and the tag manager as unsigned ones. The casts keep the
// bits: 0xFFFFFFFF is -1 in scripts and converts back unchanged.
int SortingLayer::GetLayerValueFromID(int id)
{
    TagManager* tags = Tags();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}

int SortingLayer::GetLayerValueFromName(const std::string& name)
{
    TagManager* tags = Tags();
    return tags != nullptr ? tags->GetSortingLayerValueFromName(name) : 0;
}

int SortingLayer::NameToID(const std::string& name)
{
    TagManager* tags = Tags();
    return tags != nullptr ? static_cast<int>(tags->GetSortingLayerUniqueIDFromName(name)) : 0;
}

std::string SortingLayer::IDToName(int id)
{
    TagManager* tags = Tags();
    return tags != nullptr ? tags->GetSortingLayerNameFromUniqueID(static_cast<uint32_t>(id)) : std::string();
}

// Tells an unknown ID from the default layer, which GetLayerValueFromID cannot do because both
// give 0.
bool SortingLayer::IsValid(int id)
{
    TagManager* tags = Tags();
    return tags != nullptr && tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id));
}

std::vector<int> SortingLayer::GetSortingLayerIDsInternal()
{
    std::vector<int> ids;
    TagManager* tags = Tags();
    if (tags == nullptr)
        return ids;
    for (int i = 0; i < tags->GetSortingLayerCount(); ++i)
        ids.push_back(static_cast<int>(tags->GetSortingLayerUniqueID(i)));
    return ids;
}
} // namespace OrvaneEngine
