/*
 * Fills a fixed set of row objects from PassportInfoMgr and runs the menu that a long press opens.
 * Init stores the name to colour, draws what the manager holds and asks it for passport info;
 * PassportListChanged triggers a redraw while the dialog is visible. Rows reach the dialog through
 * the static s_ListDlg, and the menu's commands act on the record kept in m_MenuPassport.
 * Unbinding passes through a confirmation and two separate replies, the result and then the SMS
 * code, before the unbinding dialog is opened.
 */
#include "game/AppLogic/MainScene/Passport/GuiPassportListDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListItem.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/TransformRef.h"

namespace AppLogic::MainScene::Passport
{
namespace
{
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using ListChangedHandler = MessageHandler<>;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;

constexpr int kSwitchWaitText = 10200;
constexpr int kUnbindQuestion = 10105;
constexpr int kUnbindConfirm = 10106;
constexpr int kUnbindCancel = 10107;
constexpr int kUnbindWaitText = 10109;
constexpr int kUnbindFailed = 10110;
constexpr int kCodeRequestFailed = 10120;

// The dialog that rows reach through ShowOperMenu. Awake sets it and OnDestroy clears it; while it
// is null a long press does nothing.
GuiPassportListDlg* s_ListDlg = nullptr;

// Instantiates the original under the parent and sets its local scale to 1. If no copy could be
// made, the empty reference is returned, so callers have to test it or pass it to something that
// does.
OrvaneEngine::GameObjectRef Copy(const OrvaneEngine::GameObjectRef& original, const OrvaneEngine::GameObjectRef& parent)
{
    const OrvaneEngine::GameObjectRef copy(OrvaneEngine::ObjectRefBase::Instantiate(original).GetWrapper());
    if (!copy)
        return copy;
    const OrvaneEngine::TransformRef transform(copy.get_transform());
    transform.SetParent(OrvaneEngine::TransformRef(parent.get_transform()), false);
    transform.set_localScale(OrvaneEngine::Vector3(1, 1, 1));
    return copy;
}

// Copies the record field by field. A field added to the message has to be added here too, and in
// GuiPassportListItem::SetPassPortInfo, or the menu and the rows will not see it.
std::shared_ptr<CppMsg::CppMsgPassportInfo> Keep(const CppMsg::CppMsgPassportInfo& info)
{
    auto kept = std::make_shared<CppMsg::CppMsgPassportInfo>();
    kept->passportName = info.passportName;
    kept->state = info.state;
    kept->bIsCurrPassport = info.bIsCurrPassport;
    kept->bHadSecurityKey = info.bHadSecurityKey;
    kept->bGameLock = info.bGameLock;
    return kept;
}
} // namespace

void GuiPassportListDlg::Awake()
{
    s_ListDlg = this;
    MessageHelper::AddListener(MessageName::PassportListChanged,
                               ListChangedHandler::Bind<&GuiPassportListDlg::ReflashPassportInfo>(this));
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kUnbindResultId, StrInfoDelegate::Bind<&GuiPassportListDlg::OnUnBindPassport>(this));
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kUnbindCodeResultId, StrInfoDelegate::Bind<&GuiPassportListDlg::OnReqUnBindVeriCode>(this));
    m_Registered = true;
}

void GuiPassportListDlg::OnDestroy()
{
    // Cleared only while it still points here: if another list dialog has run Awake in the
    // meantime, its pointer must survive the end of this one.
    if (s_ListDlg == this)
        s_ListDlg = nullptr;
    if (!m_Registered)
        return;
    MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                  ListChangedHandler::Bind<&GuiPassportListDlg::ReflashPassportInfo>(this));
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kUnbindResultId, StrInfoDelegate::Bind<&GuiPassportListDlg::OnUnBindPassport>(this));
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kUnbindCodeResultId, StrInfoDelegate::Bind<&GuiPassportListDlg::OnReqUnBindVeriCode>(this));
    m_Registered = false;
}

// Null info, or info without the keyword, opens the list with no name to colour. With the keyword
// and a name, as the binding step sends them after success, that name's row turns green.
void GuiPassportListDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    CloseMenuInner();
    // The selection first: the fill below colours the row it names.
    m_SelectedName.clear();
    if (info != nullptr && info->infos.size() >= 2 && info->infos[0] == kSelectKeyword)
        m_SelectedName = info->infos[1];
    // Draws what the manager already holds, so the list is not blank while the request below is
    // under way.
    ReflashPassportInfo();
    Singleton<PassportInfoMgr>::Get()->ReqPassportInfo(false);
}

// Only the stored name is dropped; the rows keep their colours until the next fill.
void GuiPassportListDlg::Leave()
{
    m_SelectedName.clear();
}

// Collects the row components, hidden rows included. Empty slots and objects without a
// GuiPassportListItem are skipped, so callers can use the pointers without a test.
std::vector<GuiPassportListItem*> GuiPassportListDlg::Items() const
{
    std::vector<GuiPassportListItem*> items;
    for (const OrvaneEngine::GameObjectRef& row : m_Rows)
        if (row)
            if (GuiPassportListItem* item = row.GetComponent<GuiPassportListItem>().GetWrapper())
                items.push_back(item);
    return items;
}

// Builds the row objects on the first call and reuses them afterwards. A change that arrives while
// the dialog is hidden is not drawn; the fill in Init catches up when it opens again.
void GuiPassportListDlg::ReflashPassportInfo()
{
    const OrvaneEngine::GameObjectRef content = AppLogic::ScreenParts(this).Object("Content");
    if (!ActiveInHierarchy(this) || !content)
        return;
    const int maximum = std::max(0, CommonNumber(GameContent::Config::CommonConfig::kMaxPassportKey));
    // A refill can put another passport into a row, so an open menu and its highlighted row are
    // dropped first.
    CloseMenuInner();
    if (m_Rows.empty())
    {
        const OrvaneEngine::GameObjectRef rowTemplate = AppLogic::ScreenParts(this).Object("RowTemplate");
        const OrvaneEngine::GameObjectRef addTemplate = AppLogic::ScreenParts(this).Object("AddRowTemplate");
        // One slot more than the maximum, for the add row. With a maximum of 3, slots 0 to 2 hold
        // passports and slot 3 holds the add row.
        m_Rows.resize(static_cast<size_t>(maximum) + 1);
        for (int i = 0; i < maximum && rowTemplate; ++i)
            m_Rows[static_cast<size_t>(i)] = Copy(rowTemplate, content);
        // The templates are hidden once copied, so that they do not show up beside their copies.
        SetPartActive(rowTemplate, false);
        if (addTemplate)
        {
            m_Rows[static_cast<size_t>(maximum)] = Copy(addTemplate, content);
            // The add row is switched on here once, since the fill below touches only the passport
            // rows.
            SetPartActive(m_Rows[static_cast<size_t>(maximum)], true);
        }
        SetPartActive(addTemplate, false);
    }
    // Taken from the slots that exist and not from the configured maximum, which may have changed
    // since they were made; the index below therefore stays in range.
    const int rows = static_cast<int>(m_Rows.size()) - 1;
    // Hidden first, so that rows left over from a longer list disappear. After going from 3
    // passports to 1, only slot 0 is shown again.
    for (int i = 0; i < rows; ++i)
        SetPartActive(m_Rows[static_cast<size_t>(i)], false);
    PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get();
    // Passports beyond the number of rows are not drawn: 5 passports with 3 rows show the first 3.
    // An entry without info leaves its row hidden.
    for (int j = 0; j < passports->GetBingPassportCount() && j < rows; ++j)
    {
        const OrvaneEngine::GameObjectRef& row = m_Rows[static_cast<size_t>(j)];
        const PassportInfoMgr::PassportPtr info = passports->GetInfo(j);
        if (!row || info == nullptr)
            continue;
        row.SetActive(true);
        if (GuiPassportListItem* item = row.GetComponent<GuiPassportListItem>().GetWrapper())
            item->SetPassPortInfo(*info, m_SelectedName);
    }
}

// Closes the menu when the pointer is released outside MenuArea. A release inside it is left to
// the menu's own buttons.
void GuiPassportListDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    if (m_MenuJustOpened)
    {
        // The tap that opened the menu must not close it.
        m_MenuJustOpened = false;
        return;
    }
    const VqGUI::GUICtrl::PointerInput& pointer = VqGUI::GUICtrl::Pointer();
    const OrvaneEngine::GameObjectRef area = AppLogic::ScreenParts(this).Object("MenuArea");
    const bool areaActive = area && area.get_activeInHierarchy();
    // A mouse release counts on its own; a touch counts when the first finger has lifted and the
    // menu area is active.
    const bool released = pointer.MouseUp() || (pointer.TouchCount() > 0 && pointer.Touch0Ended() && areaActive);
    if (!released || !area)
        return;
    const OrvaneEngine::RectTransformRef rect(area.get_transform());
    if (!OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, pointer.Position()))
        CloseMenuInner();
}

void GuiPassportListDlg::ShowOperMenu(const CppMsg::CppMsgPassportInfo& passport)
{
    if (s_ListDlg != nullptr)
        s_ListDlg->ShowOperMenuInner(passport);
}

// Nothing changes if one of the menu parts is missing. An invalid passport gets the rebind button
// and no switch button; a valid one gets the switch button unless it is already current, in which
// case neither is shown.
void GuiPassportListDlg::ShowOperMenuInner(const CppMsg::CppMsgPassportInfo& passport)
{
    const OrvaneEngine::GameObjectRef menu = AppLogic::ScreenParts(this).Object("Menu");
    const OrvaneEngine::GameObjectRef switchButton = AppLogic::ScreenParts(this).Object("BtnSwitch");
    const OrvaneEngine::GameObjectRef rebindButton = AppLogic::ScreenParts(this).Object("BtnRebind");
    if (!menu || !switchButton || !rebindButton || !AppLogic::ScreenParts(this).Object("MenuArea"))
        return;
    const bool state1 = passport.state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_INVALID;
    switchButton.SetActive(!state1 && !passport.bIsCurrPassport);
    rebindButton.SetActive(state1);
    // A copy, because the argument belongs to the row, which replaces its record on the next fill
    // while the menu commands still need this one.
    m_MenuPassport = Keep(passport);
    menu.SetActive(true);
    // A held row calls this on each frame past the press time, so the flag is raised again until
    // the finger lifts.
    m_MenuJustOpened = true;
    const std::string name = passport.passportName.value_or(std::string());
    for (GuiPassportListItem* item : Items())
        item->SetSelect(name);
}

// Hides the menu and takes the highlight off the rows by selecting an empty name. m_MenuPassport
// is kept on purpose: OnUnBindPassport closes the menu, and the code reply that follows still
// needs the name.
void GuiPassportListDlg::CloseMenuInner()
{
    SetPartActive(AppLogic::ScreenParts(this).Object("Menu"), false);
    for (GuiPassportListItem* item : Items())
        item->SetSelect(std::string());
}

// Empty until a menu has been opened; afterwards it is the passport of the last one, even when
// that menu is closed.
std::string GuiPassportListDlg::MenuPassportName() const
{
    return m_MenuPassport != nullptr ? m_MenuPassport->passportName.value_or(std::string()) : std::string();
}

// Only sends the command. The marks for the current passport change when the rows are next filled.
void GuiPassportListDlg::MenuBtnSwitchClick()
{
    SendGuiEvent(kCtrl, kGuiEventCommand, {"ChangeDefaultPassport", MenuPassportName()});
    ShowWait(kSwitchWaitText);
}

// Hands the name to the add-passport dialog and names this list as the place to return to, which
// is where the binding step goes after success.
void GuiPassportListDlg::MenuBtnRebindClicK()
{
    CppMsg::CppMsgStrInfo info;
    info.infos = {MenuPassportName()};
    AppMainScene::ShowDlg(EnumSubDlg::AddPassport, &info, EnumSubDlg::PassportList, false);
}

void GuiPassportListDlg::MenuBtnUnBindClick()
{
    // Unbinding leads to an SMS code, so the shared throttle is asked before the player is shown
    // the question.
    if (!Singleton<SMSCheckCodeMgr>::Get()->CanReqCheck())
        return;
    // The callback holds a plain this pointer, so the dialog has to be alive when the player
    // answers.
    GuiCommonDlg::ShowOkCancel(
        Str(kUnbindQuestion), [this](EnumCommonDlgResult result) { OnConfirmUnBind(result); }, std::string(),
        Str(kUnbindConfirm), Str(kUnbindCancel));
}

// Any answer but Ok ends here with nothing sent. The name is read at this point, from the record
// the menu left behind.
void GuiPassportListDlg::OnConfirmUnBind(EnumCommonDlgResult result)
{
    if (result != EnumCommonDlgResult::Ok)
        return;
    ShowWait(kUnbindWaitText);
    SendGuiEvent(kCtrl, kGuiEventCommand, {"UnBind", MenuPassportName()});
}

void GuiPassportListDlg::OnReqUnBindVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // The unbinding dialog answers its own re-requests while this one is hidden.
    if (!ActiveInHierarchy(this))
        return;
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        const std::string phone = info->infos.size() >= 2 ? info->infos[1] : std::string();
        // The code is already on its way, so the shared throttle is told before the next dialog
        // offers another request.
        Singleton<SMSCheckCodeMgr>::Get()->SaveLastReqTime(EnumOperType::UnbindVeriCode);
        GuiCommonDlg::ShowOk(GameContent::Config::FormatStr(kCodeSentText, {phone}), nullptr, std::string(), 0);
        CppMsg::CppMsgStrInfo open;
        // Name first, phone second, the order GuiPassportUnbind::Init expects. A reply without a
        // phone passes an empty string, so the count of two still holds.
        open.infos = {MenuPassportName(), phone};
        AppMainScene::ShowDlg(EnumSubDlg::PassportUnbind, &open, EnumSubDlg::PassportList, false);
        return;
    }
    ShowRefusal(info->infos, kCodeRequestFailed, &PassportErrorCodeTranslate::TranslateReqUnbindVericodeErrorCode);
}

// First of the two unbind replies. Success means only that the request was accepted;
// OnReqUnBindVeriCode handles the second reply and closes the wait. A refusal closes it here and
// puts the translated error into the failure text.
void GuiPassportListDlg::OnUnBindPassport(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        // The wait stays up for the code the server sends next.
        CloseMenuInner();
        return;
    }
    GuiCommonDlg::CloseWait(false);
    GuiCommonDlg::ShowOk(GameContent::Config::FormatStr(
                             kUnbindFailed, {PassportErrorCodeTranslate::TranslateUnbindPassportError(info->infos[0])}),
                         nullptr, std::string(), 0);
}

// The registered names are plain strings, the final capital in MenuBtnRebindClicK included; a
// changed spelling here is a different method to the managed side.
MonoClass* GuiPassportListDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Passport", "GuiPassportListDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiPassportListDlg>()
        .Method<&GuiPassportListDlg::Awake>("Awake")
        .Method<&GuiPassportListDlg::OnDestroy>("OnDestroy")
        .Method<&GuiPassportListDlg::MenuBtnSwitchClick>("MenuBtnSwitchClick")
        .Method<&GuiPassportListDlg::MenuBtnUnBindClick>("MenuBtnUnBindClick")
        .Method<&GuiPassportListDlg::MenuBtnRebindClicK>("MenuBtnRebindClicK")
        .Method<&GuiPassportListDlg::MenuBtnCloseClick>("MenuBtnCloseClick")
        .Method<&GuiPassportListDlg::MenuBgClick>("MenuBgClick");
}
} // namespace AppLogic::MainScene::Passport
