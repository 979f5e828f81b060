#pragma once
// LayerMask: a set of the 32 object layers, bit n for layer n, and the translation between
// layer numbers and the tag manager's layer names.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct LayerMask
{
    int m_Mask = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : m_Mask(mask) {}
    constexpr operator int() const { return m_Mask; }

    int get_value() const { return m_Mask; }
    void set_value(int value) { m_Mask = value; }

    // The empty string for an unnamed layer, and for one outside 0..31 (with an error entry).
    static std::string LayerToName(int layer);
    // -1 when no layer has exactly that name.
    static int NameToLayer(std::string_view layerName);
    // Unknown names are skipped.
    static int GetMask(std::span<const std::string_view> layerNames);
    static int GetMask(std::initializer_list<std::string_view> layerNames)
    {
        return GetMask(std::span<const std::string_view>(layerNames.begin(), layerNames.size()));
    }

    static void Register();
};
} // namespace OrvaneEngine
