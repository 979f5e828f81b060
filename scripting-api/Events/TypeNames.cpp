#include "scripting-api/Events/TypeNames.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <algorithm>
#include <array>

namespace OrvaneEngine::Events
{
namespace
{
constexpr std::array<std::string_view, 3> kBuildMarkers = {", Version=", ", Culture=", ", PublicKeyToken="};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

MonoClass* FindInImage(MonoImage* image, std::string_view fullName)
{
    if (image == nullptr || fullName.empty())
        return nullptr;
    // The outermost class by namespace and name, then each nested class by name.
    const size_t plus = fullName.find('+');
    const std::string_view outer = fullName.substr(0, plus);
    const size_t dot = outer.rfind('.');
    const std::string nameSpace(dot == std::string_view::npos ? std::string_view() : outer.substr(0, dot));
    const std::string name(dot == std::string_view::npos ? outer : outer.substr(dot + 1));
    MonoClass* klass = mono_class_from_name(image, nameSpace.c_str(), name.c_str());
    std::string_view rest = plus == std::string_view::npos ? std::string_view() : fullName.substr(plus + 1);
    while (klass != nullptr && !rest.empty())
    {
        const size_t next = rest.find('+');
        const std::string_view nestedName = rest.substr(0, next);
        MonoClass* nested = nullptr;
        for (const auto& candidate : image->classes)
            if (candidate->nestingType == klass && candidate->name == nestedName)
                nested = candidate.get();
        klass = nested;
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return klass;
}
} // namespace

std::string FullTypeName(MonoClass* klass)
{
    if (klass == nullptr)
        return {};
    if (MonoClass* outer = mono_class_get_nesting_type(klass))
        return FullTypeName(outer) + "+" + mono_class_get_name(klass);
    const std::string nameSpace = mono_class_get_namespace(klass);
    return nameSpace.empty() ? std::string(mono_class_get_name(klass)) : nameSpace + "." + mono_class_get_name(klass);
}

std::string AssemblyQualifiedTypeName(MonoClass* klass)
{
    if (klass == nullptr)
        return {};
    MonoImage* image = mono_class_get_image(klass);
    const std::string assembly = image != nullptr ? image->name : std::string();
    return FullTypeName(klass) + ", " + assembly + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}

std::string TidyAssemblyTypeName(std::string_view name)
{
    size_t cut = std::string_view::npos;
    for (std::string_view marker : kBuildMarkers)
        cut = std::min(cut, name.find(marker));
    return std::string(name.substr(0, cut));
}

MonoClass* ResolveAssemblyQualifiedType(std::string_view name)
{
    const size_t comma = name.find(',');
    const std::string_view fullName = Trim(name.substr(0, comma));
    if (fullName.empty())
        return nullptr;
    if (comma == std::string_view::npos)
    {
        if (MonoClass* klass = FindInImage(mono_get_corlib(), fullName))
            return klass;
        return FindInImage(mono_orvane_image_loaded("OrvaneEngine.dll"), fullName);
    }
    std::string_view assembly = name.substr(comma + 1);
    assembly = Trim(assembly.substr(0, assembly.find(',')));
    if (assembly.empty())
        return nullptr;
    return FindInImage(mono_orvane_image_loaded(std::string(assembly).c_str()), fullName);
}

MonoClass* EngineObjectClass()
{
    return mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "Object");
}

bool IsPrimitiveType(MonoClass* klass)
{
    if (klass == nullptr || !mono_class_is_valuetype(klass) || mono_class_is_enum(klass) ||
        mono_class_get_image(klass) != mono_get_corlib())
        return false;
    switch (mono_type_get_type(mono_class_get_type(klass)))
    {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_CHAR:
    case MONO_TYPE_I1:
    case MONO_TYPE_U1:
    case MONO_TYPE_I2:
    case MONO_TYPE_U2:
    case MONO_TYPE_I4:
    case MONO_TYPE_U4:
    case MONO_TYPE_I8:
    case MONO_TYPE_U8:
    case MONO_TYPE_R4:
    case MONO_TYPE_R8:
    case MONO_TYPE_I:
    case MONO_TYPE_U:
        return true;
    default:
        return false;
    }
}
} // namespace OrvaneEngine::Events
