#pragma once
// JsonUtility: a script object's serialisable fields as JSON text and back. Engine objects
// other than script behaviours are refused.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoObject.h"

#include <optional>
#include <string>
#include <typeinfo>

namespace OrvaneEngine
{
struct JsonUtility
{
    static std::string ToJson(MonoObject* object) { return ToJson(object, false); }
    static std::string ToJson(MonoObject* object, bool prettyPrint);
    // Null for null or empty text; type is a System.Type object.
    static MonoObject* FromJson(const std::optional<std::string>& json, MonoObject* type);
    template<class T>
    static ScriptRef<T> FromJson(const std::optional<std::string>& json)
    {
        return ScriptRef<T>(static_cast<T*>(FromJson(json, TypeObjectOf(typeid(T)))));
    }
    static void FromJsonOverwrite(const std::optional<std::string>& json, MonoObject* objectToOverwrite);

    // The System.Type object of a C++ script type's class.
    static MonoObject* TypeObjectOf(const std::type_info& type);
    static void Register();
};
} // namespace OrvaneEngine
