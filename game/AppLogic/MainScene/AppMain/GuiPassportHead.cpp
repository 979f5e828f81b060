/*
 * Turns a passport's state and its current flag into six icons being shown or hidden. The icons
 * live in one array whose order carries meaning: the field names, the bindings and the choice of
 * icon all go by index, so a change of order has to be made in all of them.
 */
#include "game/AppLogic/MainScene/AppMain/GuiPassportHead.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace
{
// Entry i names the field bound to m_Icons[i].
constexpr std::array<const char*, GuiPassportHead::kIconCount> kIconFields = {
    "m_CurrNormal", "m_CurrRebind", "m_StateNormal1", "m_StateRebind1", "m_StateNormal2", "m_StateRebind2"};
}

void GuiPassportHead::SetPassportInfo(const CppMsg::CppMsgPassportInfo& info)
{
    // All six are checked before the first is touched, so a head is never left half updated.
    if (!std::all_of(m_Icons.begin(), m_Icons.end(),
                     [](const ScriptRef<MonoObject>& icon)
                     { return VqGUI::GUICtrl::LivePart<OrvaneEngine::Component>(icon) != nullptr; }))
        return;
    // Each state other than PASSPORT_VALID counts as rebind.
    const bool normal = info.state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID;
    const bool current = info.bIsCurrPassport;
    using VqGUI::GUICtrl::SetShown;
    SetShown(m_Icons[0], normal && current);
    SetShown(m_Icons[1], !normal && current);
    // Even places are normal icons, odd ones rebind: a valid passport shows 2 and 4 and hides 3
    // and 5.
    for (size_t i = 2; i < m_Icons.size(); ++i)
        SetShown(m_Icons[i], (i % 2 == 0) == normal);
}

void GuiPassportHead::SetIcons(const std::array<OrvaneEngine::RectTransformRef, kIconCount>& icons)
{
    for (size_t i = 0; i < icons.size(); ++i)
        m_Icons[i] = OrvaneEngine::UI::StoreRect(icons[i]);
}

std::string GuiPassportHead::ShownIcons() const
{
    std::string shown;
    for (const ScriptRef<MonoObject>& icon : m_Icons)
        shown += VqGUI::GUICtrl::IsShown(icon) ? '1' : '0';
    return shown;
}

MonoClass* GuiPassportHead::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "", "GuiPassportHead");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<GuiPassportHead>();
    OrvaneEngine::UI::StoredFields fields(builder);
    // The array is contiguous, so element i lies i times the size of one reference past its start.
    for (size_t i = 0; i < kIconFields.size(); ++i)
        fields.Engine(kIconFields[i], "RectTransform",
                      ORVANE_SCRIPT_FIELD_OFFSET(GuiPassportHead, m_Icons) +
                          static_cast<int>(i * sizeof(ScriptRef<MonoObject>)));
    return builder;
}
