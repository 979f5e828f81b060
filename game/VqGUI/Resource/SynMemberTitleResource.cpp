#include "game/VqGUI/Resource/SynMemberTitleResource.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Resource/IniTables.h"

namespace VqGUI::Resource
{
SynMemberTitleResource* SynMemberTitleResource::GetInstance()
{
    if (!s_Instance)
        s_Instance = OrvaneEngine::ObjectRef<SynMemberTitleResource>(
            static_cast<SynMemberTitleResource*>(FindOrCreate(typeid(SynMemberTitleResource), kObjectName)));
    return s_Instance.GetWrapper();
}

void SynMemberTitleResource::Awake()
{
    s_Instance = OrvaneEngine::ObjectRef<SynMemberTitleResource>(this);
    LoadTable(kTitleAsset);
}

void SynMemberTitleResource::OnDestroy()
{
    if (s_Instance.GetWrapper() == this)
        s_Instance = OrvaneEngine::ObjectRef<SynMemberTitleResource>();
}

std::optional<std::string> SynMemberTitleResource::GetTitle(int titleSet, int rank)
{
    if (const auto set = m_Cache.find(titleSet); set != m_Cache.end())
        if (const auto title = set->second.find(rank); title != set->second.end())
            return title->second;
    if (Parser() == nullptr)
        return std::nullopt;
    return m_Cache[titleSet][rank] = LookUpTitle(*Parser(), titleSet, rank);
}

MonoClass* SynMemberTitleResource::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "SynMemberTitleResource")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SynMemberTitleResource>()
        .Method<&SynMemberTitleResource::Awake>("Awake")
        .Method<&SynMemberTitleResource::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::Resource
