/*
 * Draws one passport as a list row and turns a long press on it into a call to
 * GuiPassportListDlg::ShowOperMenu; the add row's click is handled here as well. SetPassPortInfo
 * stores the row's own record, and the name comparison and the press both work from it, so a row
 * that was not filled can neither be selected nor open a menu. The pointer handlers only start and
 * stop a timer, which Update advances.
 */
#include "game/AppLogic/MainScene/Passport/GuiPassportListItem.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListDlg.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Text.h"

#include <cmath>

namespace AppLogic::MainScene::Passport
{
namespace
{
constexpr int kFullText = 10069;

// Looks the marks up by number, counting from 1: the prefix State1Mark with a count of 3 switches
// State1Mark1, State1Mark2 and State1Mark3.
void ShowMarks(OrvaneEngine::MonoBehaviour* owner, const char* prefix, int count, bool shown)
{
    for (int i = 1; i <= count; ++i)
        SetPartActive(AppLogic::ScreenParts(owner).Object((std::string(prefix) + std::to_string(i)).c_str()), shown);
}
} // namespace

// The unmasked name, used for comparisons. It is empty before the first fill and when the record
// carries no name.
std::string GuiPassportListItem::Name() const
{
    return m_Info != nullptr ? m_Info->passportName.value_or(std::string()) : std::string();
}

void GuiPassportListItem::SetPassPortInfo(const CppMsg::CppMsgPassportInfo& info, const std::string& selectedName)
{
    // Messages are not copyable: the row keeps its own record of the fields.
    m_Info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    m_Info->passportName = info.passportName;
    m_Info->state = info.state;
    m_Info->bIsCurrPassport = info.bIsCurrPassport;
    m_Info->bHadSecurityKey = info.bHadSecurityKey;
    m_Info->bGameLock = info.bGameLock;
    const std::string name = Name();
    if (OrvaneEngine::UI::Text* text = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("NameText"))
    {
        // The changed form is for display; the colour below is decided by the stored name.
        text->set_text(PassportInfoMgr::TransForShow(name));
        text->set_color(name == selectedName ? OrvaneEngine::Color(0, 1, 0, 1) : OrvaneEngine::Color(1, 1, 1, 0.8f));
        if (const OrvaneEngine::GameObjectRef width = AppLogic::ScreenParts(this).Object("NameWidth"))
        {
            const OrvaneEngine::RectTransformRef rect(width.get_transform());
            OrvaneEngine::Vector2 size = rect.get_sizeDelta();
            // Read after the text is set, because the preferred width depends on it. The height
            // stays as the layout has it.
            size.x = text->get_preferredWidth();
            rect.set_sizeDelta(size);
        }
    }
    // The state marks exclude each other: a state other than PASSPORT_INVALID shows the State0
    // set. The current marks are independent of both.
    const bool state1 = info.state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_INVALID;
    ShowMarks(this, "State1Mark", kState1Marks, state1);
    ShowMarks(this, "State0Mark", kState0Marks, !state1);
    ShowMarks(this, "CurrMark", kCurrentMarks, info.bIsCurrPassport);
}

// The two backgrounds are switched as opposites, so one call both selects the named row and clears
// the others. A row without a record stays unselected even for an empty name.
void GuiPassportListItem::SetSelect(const std::string& name)
{
    const bool selected = m_Info != nullptr && Name() == name;
    SetPartActive(AppLogic::ScreenParts(this).Object("BgSelected"), selected);
    SetPartActive(AppLogic::ScreenParts(this).Object("BgNormal"), !selected);
}

void GuiPassportListItem::OnPointDown()
{
    m_Pressing = true;
    m_PressTime = 0.0f;
    // The press time is read from the configuration on the first press and then kept. While it is
    // 0 it is read again on each press.
    if (std::fabs(m_LongPressTime) < 0.0001f)
        m_LongPressTime = static_cast<float>(CommonNumber(kLongPressKey));
}

// A release before the time is up just resets the timer, so a short tap opens no menu.
void GuiPassportListItem::OnPointUp()
{
    m_Pressing = false;
    m_PressTime = 0.0f;
}

// The time has to be exceeded, not just reached. With a press time of 1 second and frames of 0.5,
// the menu opens on the third frame, at 1.5.
void GuiPassportListItem::Update()
{
    if (!m_Pressing)
        return;
    m_PressTime += OrvaneEngine::Time::get_deltaTime();
    // Every frame past the time, so the menu stays open and this row selected until release.
    if (m_PressTime > m_LongPressTime && m_Info != nullptr)
        GuiPassportListDlg::ShowOperMenu(*m_Info);
}

MonoClass* GuiPassportListItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Passport", "GuiPassportListItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiPassportListItem>()
        .Method<&GuiPassportListItem::OnPointDown>("OnPointDown")
        .Method<&GuiPassportListItem::OnPointUp>("OnPointUp")
        .Method<&GuiPassportListItem::Update>("Update");
}

// Uses the same configured maximum that sizes the list. With a maximum of 3, two bound passports
// open the add dialog, while three show the text that the list is full.
void GuiPassportAddItem::BtnAddClick()
{
    const int maximum = CommonNumber(GameContent::Config::CommonConfig::kMaxPassportKey);
    if (Singleton<PassportInfoMgr>::Get()->GetBingPassportCount() < maximum)
    {
        AppMainScene::ShowDlg(EnumSubDlg::AddPassport, nullptr, EnumSubDlg::PassportList, false);
        return;
    }
    VqGUI::CommonDlg::GuiCommonDlg::ShowOk(Str(kFullText), nullptr, std::string(), 0);
}

MonoClass* GuiPassportAddItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Passport", "GuiPassportAddItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiPassportAddItem>()
        .Method<&GuiPassportAddItem::BtnAddClick>("BtnAddClick");
}
} // namespace AppLogic::MainScene::Passport
