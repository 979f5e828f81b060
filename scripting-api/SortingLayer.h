#pragma once
// SortingLayer: one of the tag manager's sorting layers as scripts see it (its unique ID), and
// the static queries over all of them. Without a tag manager there are no layers: every value
// is 0 and every name empty.
#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine
{
struct SortingLayer
{
    int32_t m_Id = 0;

    int get_id() const { return m_Id; }
    std::string get_name() const { return IDToName(m_Id); }
    // The layer's place in the sorting order relative to the default layer.
    int get_value() const { return GetLayerValueFromID(m_Id); }

    // One element per layer, in the tag manager's order.
    static std::vector<SortingLayer> get_layers();
    // The layer's place relative to the default layer (0); 0 for ID 0 or an unknown ID.
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(const std::string& name);
    static int NameToID(const std::string& name);
    static std::string IDToName(int id);
    static bool IsValid(int id);
    static std::vector<int> GetSortingLayerIDsInternal();
};
} // namespace OrvaneEngine
