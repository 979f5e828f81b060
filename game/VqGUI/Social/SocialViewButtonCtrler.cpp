/*
 * Moves the selection between two tabs and then hands over to the callback set for the chosen one.
 * m_Selected is an index into kTabs, so it has to stay 0 or 1.
 */
#include "game/VqGUI/Social/SocialViewButtonCtrler.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"

namespace VqGUI::Social
{
namespace
{
constexpr const char* kTabs[] = {"Tab0", "Tab1"};
}

void SocialViewButtonCtrler::SelectButton(int index)
{
    if (index < 0 || index > 1)
        return;
    const AppLogic::ScreenParts parts(this);
    // Hiding comes before showing, so choosing the tab that is already selected leaves it visible.
    parts.Show(kTabs[m_Selected], false);
    parts.Show(kTabs[index], true);
    m_Selected = index;
}

void SocialViewButtonCtrler::SelectFriendsButton()
{
    // Tested before SelectButton, so that without a callback neither the selection object nor
    // m_Selected changes.
    if (!friendsSelected)
        return;
    SelectButton(0);
    friendsSelected();
}

void SocialViewButtonCtrler::SelectLegionButton()
{
    if (!legionSelected)
        return;
    SelectButton(1);
    legionSelected();
}

MonoClass* SocialViewButtonCtrler::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "SocialViewButtonCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SocialViewButtonCtrler>()
        .Method<&SocialViewButtonCtrler::Awake>("Awake")
        .Method<&SocialViewButtonCtrler::SelectFriendsButton>("SelectFriendsButton")
        .Method<&SocialViewButtonCtrler::SelectLegionButton>("SelectLegionButton");
}
} // namespace VqGUI::Social
