#include "game/VqGUI/Resource/AppleDeviceModelIdentifier.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Resource/IniTables.h"

namespace VqGUI::Resource
{
AppleDeviceModelIdentifier* AppleDeviceModelIdentifier::GetInstance()
{
    if (!s_Instance)
        s_Instance = OrvaneEngine::ObjectRef<AppleDeviceModelIdentifier>(
            static_cast<AppleDeviceModelIdentifier*>(FindOrCreate(typeid(AppleDeviceModelIdentifier), kObjectName)));
    return s_Instance.GetWrapper();
}

void AppleDeviceModelIdentifier::Awake()
{
    s_Instance = OrvaneEngine::ObjectRef<AppleDeviceModelIdentifier>(this);
    LoadTable(kDeviceModelAsset);
}

void AppleDeviceModelIdentifier::OnDestroy()
{
    if (s_Instance.GetWrapper() == this)
        s_Instance = OrvaneEngine::ObjectRef<AppleDeviceModelIdentifier>();
}

std::optional<std::string> AppleDeviceModelIdentifier::GetModelName(const std::string& identifier)
{
    if (const auto cached = m_Cache.find(identifier); cached != m_Cache.end())
        return cached->second;
    if (Parser() == nullptr)
        return identifier;
    return m_Cache[identifier] = LookUpModelName(*Parser(), identifier);
}

MonoClass* AppleDeviceModelIdentifier::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AppleDeviceModelIdentifier")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AppleDeviceModelIdentifier>()
        .Method<&AppleDeviceModelIdentifier::Awake>("Awake")
        .Method<&AppleDeviceModelIdentifier::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::Resource
