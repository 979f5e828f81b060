#pragma once
// OrvanePropertySheet: the saved, editable form of a material's property values, in gamma
// space: texture assignments with their placement, floats and colours, each keyed by property
// name. A material's runtime ShaderPropertySheet is built from its shader's defaults and then
// overwritten from these maps; before a material is written the maps are completed from the
// shader, so a written material carries every property its shader declares.
//
// The maps are ordered by the interned index of the name; the stream holds them ordered by
// the names' text, so a file does not depend on the order names were interned in.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ShaderPropertySheet;
class Texture;

// A property name is stored as its text ("name"), interned again when read. A name read while
// the name table does not exist stays invalid rather than queueing a pointer to the read text.
template<>
struct SerializeTraits<Prismel::FastPropertyName>
{
    using value_type = Prismel::FastPropertyName;
    static const char* GetTypeString(const void* = nullptr) { return "FastPropertyName"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        std::string name;
        if (!TransferFunction::IsReading())
            name = data.IsValid() ? data.GetName() : "";
        transfer.Transfer(name, "name");
        if (TransferFunction::IsReading())
            data.index = Prismel::GetFastPropertyIndexByName(name.c_str());
    }
};

class OrvanePropertySheet
{
public:
    struct OrvaneTexEnv
    {
        DECLARE_SERIALIZE(OrvaneTexEnv)
        Vector2f m_Scale{1.0f, 1.0f};
        Vector2f m_Offset{0.0f, 0.0f};
        PPtr<Texture> m_Texture;
    };

    using TexEnvMap = std::map<Prismel::FastPropertyName, OrvaneTexEnv>;
    using FloatMap = std::map<Prismel::FastPropertyName, float>;
    using ColorMap = std::map<Prismel::FastPropertyName, ColorRGBAf>;

    DECLARE_SERIALIZE(OrvanePropertySheet)

    // Copies saved values into the sheet, only for names it already has in the same kind.
    void AssignDefinedPropertiesTo(ShaderPropertySheet& target) const;
    // Adds the sheet's floats, vectors (not texture companions) and textures that the maps
    // lack, with their gamma-space values; true when anything was added.
    bool AddNewPrismelProps(const ShaderPropertySheet& source);
    // Adds the other sheet's entries whose names are absent here.
    void AddNewSerializedProps(const OrvanePropertySheet& other);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// One map as (name, value) pairs ordered by the names' text (byte order).
template<class Map>
std::vector<std::pair<Prismel::FastPropertyName, typename Map::mapped_type>>
OrvanePropertySheet_MakeSorted(const Map& map)
{
    std::vector<std::pair<Prismel::FastPropertyName, typename Map::mapped_type>> sorted(map.begin(), map.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b)
                     { return std::strcmp(a.first.GetName(), b.first.GetName()) < 0; });
    return sorted;
}
inline auto OrvanePropertySheet_MakeSortedTexEnvs(const OrvanePropertySheet::TexEnvMap& map)
{
    return OrvanePropertySheet_MakeSorted(map);
}
inline auto OrvanePropertySheet_MakeSortedFloats(const OrvanePropertySheet::FloatMap& map)
{
    return OrvanePropertySheet_MakeSorted(map);
}
inline auto OrvanePropertySheet_MakeSortedColors(const OrvanePropertySheet::ColorMap& map)
{
    return OrvanePropertySheet_MakeSorted(map);
}

template<class TransferFunction>
void OrvanePropertySheet::OrvaneTexEnv::Transfer(TransferFunction& transfer)
{
    // The stream order differs from the member order: the texture comes first.
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

namespace orvanepropertysheet
{
template<class TransferFunction, class Map>
void TransferPropertyMap(TransferFunction& transfer, Map& map, const char* name)
{
    if constexpr (TransferFunction::IsWriting())
    {
        auto sorted = OrvanePropertySheet_MakeSorted(map);
        transfer.Transfer(sorted, name);
    }
    else
        transfer.Transfer(map, name);
}
} // namespace orvanepropertysheet

template<class TransferFunction>
void OrvanePropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    orvanepropertysheet::TransferPropertyMap(transfer, m_TexEnvs, "m_TexEnvs");
    orvanepropertysheet::TransferPropertyMap(transfer, m_Floats, "m_Floats");
    orvanepropertysheet::TransferPropertyMap(transfer, m_Colors, "m_Colors");
}
