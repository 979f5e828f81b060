#include "game/VqGUI/Social/SocialPopMenu.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/MessageHelper.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"

namespace VqGUI::Social
{
void SocialPopMenu::Show(const OrvaneEngine::Vector3& position, const std::string& name, bool online)
{
    m_Name = name;
    m_Online = online;
    const OrvaneEngine::MonoBehaviourRef self(this);
    self.get_gameObject().SetActive(true);
    OrvaneEngine::TransformRef(self.get_transform()).set_position(position);
    AppLogic::ScreenParts(this).SetText("Name", name);
}

void SocialPopMenu::OnPrivateChat()
{
    Close();
    if (!m_Name.empty())
        MessageHelper::Broadcast<std::string>(MessageName::PrivateChatRequested, m_Name);
}

void SocialPopMenu::Close()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

MonoClass* SocialPopMenu::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "SocialPopMenu")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SocialPopMenu>()
        .Method<&SocialPopMenu::OnPrivateChat>("OnPrivateChat")
        .Method<&SocialPopMenu::Close>("Close");
}
} // namespace VqGUI::Social
