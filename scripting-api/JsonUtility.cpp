/*
 * Carries JSON calls from C++ to the engine's serialiser bindings, turning std::string into script
 * strings on the way in and back on the way out. Register sets up the managed class and the three
 * bindings.
 */
#include "scripting-api/JsonUtility.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/JSONSerialize/JSONUtility.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace OrvaneEngine
{
namespace
{
ICallString Argument(const std::optional<std::string>& json)
{
    ICallString argument;
    // Keeps null and empty apart at this step: nullopt leaves the argument as constructed, while
    // an empty string still becomes a script string.
    if (json.has_value())
        argument.SetScriptingString(scripting_string_new(*json));
    return argument;
}
} // namespace

std::string JsonUtility::ToJson(MonoObject* object, bool prettyPrint)
{
    return scripting_cpp_string_for(JsonUtility_CUSTOM_ToJson(object, prettyPrint ? 1 : 0));
}

MonoObject* JsonUtility::FromJson(const std::optional<std::string>& json, MonoObject* type)
{
    return JsonUtility_CUSTOM_FromJson(Argument(json), type);
}

void JsonUtility::FromJsonOverwrite(const std::optional<std::string>& json, MonoObject* objectToOverwrite)
{
    JsonUtility_CUSTOM_FromJsonOverwrite(Argument(json), objectToOverwrite);
}

MonoObject* JsonUtility::TypeObjectOf(const std::type_info& type)
{
    MonoClass* klass = mono_orvane_class_for_cpp_type(type);
    // A C++ type without a managed class gives null, which the FromJson template passes on as its
    // type argument.
    return klass != nullptr ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}

void JsonUtility::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // The class is described in the image before its three calls are registered.
    ManagedClassBuilder(image, "OrvaneEngine", "JsonUtility").Parent(mono_orvane_defaults().objectClass).Sealed();
    Register_OrvaneEngine_JsonUtility_ToJson();
    Register_OrvaneEngine_JsonUtility_FromJson();
    Register_OrvaneEngine_JsonUtility_FromJsonOverwrite();
}
} // namespace OrvaneEngine
