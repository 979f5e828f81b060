#include "game/Global/GameScripts.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

MonoImage* GameScriptImage()
{
    return mono_orvane_register_image("Assembly-CSharp.dll");
}

MonoClass* FindGameScriptClass(const std::string& typeName)
{
    const size_t dot = typeName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : typeName.substr(0, dot);
    const std::string name = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    if (name.empty())
        return nullptr;
    return mono_class_from_name(GameScriptImage(), nameSpace.c_str(), name.c_str());
}

MonoObject* TypeObjectOfClass(MonoClass* klass)
{
    return klass != nullptr ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}
