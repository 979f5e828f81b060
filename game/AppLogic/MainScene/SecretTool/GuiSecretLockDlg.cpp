/*
 * Drives the lock screen for one passport at a time through requests and replies on the
 * application connection. A PassportListChanged event or a press on a list row settles
 * m_CurrPassport, which puts both panels into querying and sends a status query. The reply fills
 * m_GameLockStatus and m_LogonLockStatus, and those two values decide what a press on either
 * switch sends. Replies are matched to the current passport by name, so one that arrives after a
 * change of passport is dropped. Awake joins the event and the reply handlers, and OnDestroy must
 * undo both because they are bound to this object.
 */
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockPanels.h"
#include "game/AppLogic/MainScene/SecretTool/SecretToolErrorCodeTranslate.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/SecureLockOperIntervalMgr.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/Network/NetWorkLogic.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/InputField.h"

#include <strings.h>

namespace AppLogic::MainScene::SecretTool
{
namespace
{
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using ListHandler = MessageHandler<>;
using State = CppMsg::CppMsgPassportInfo_PassportState;

// When set, it receives the requests in place of the connection; Send tests it on each call.
TestHook<GuiSecretLockDlg::SendHook> s_SendHook;

// Ids from here to kInstructionText name texts looked up through ZQ; SecretCodeCheck also returns
// kEmptyCodeText as its failure result.
constexpr int kNoPassportText = 10180;
constexpr int kPassportGoneText = 10181;
constexpr int kInvalidBindingText = 10202;
constexpr int kInvalidBindingOkText = 10203;
constexpr int kLockedDaysText = 10159;
constexpr int kLockFailedText = 10140;
constexpr int kUnlockFailedText = 10150;
constexpr int kEmptyCodeText = 10158;
constexpr int kSetLogonFailedText = 10208;
constexpr int kClearLogonFailedText = 10209;
constexpr int kClearLogonAskText = 10210;
constexpr int kClearLogonOkText = 10211;
constexpr int kRebindOkText = 10329;
constexpr int kRebindCancelText = 10330;
constexpr int kInstructionText = 20031;
// These three are reply codes, not text ids. The rebind code differs by switch: 1 in the game lock
// replies, 12 in the logon lock replies.
constexpr int kWrongSafeCode = 4;
constexpr int kRebindGame = 1;
constexpr int kRebindLogon = 12;

// An absent optional and an empty string become the same thing here, so callers that compare names
// cannot tell them apart.
std::string Text(const std::optional<std::string>& value)
{
    return value.value_or(std::string());
}

// State 0 is the one state accepted for a passport that is kept or opened by name. State 1 is
// handled apart, when a switch is pressed.
bool IsUsable(const CppMsg::CppMsgPassportInfo& passport)
{
    return static_cast<int>(passport.state) == 0;
}

// Registers or removes one reply handler. Taking the message type and the method as template
// arguments makes the compiler reject a handler whose parameter does not fit the message.
template<class T, void (GuiSecretLockDlg::*M)(std::shared_ptr<T>)>
void Join(Network::MessageHandlerMgr& table, int16_t id, GuiSecretLockDlg* self, bool join)
{
    // Built the same way for joining and leaving, so the removal names the same method on the same
    // object as the registration did.
    const auto delegate = Network::HandleMsgDelegate<T>::template Bind<M>(self);
    if (join)
        table.RegisterDelegate<T>(id, delegate);
    else
        table.RemoveDelegate<T>(id, delegate);
}
} // namespace

// ---- Header ----

GuiSecretLockCurrPassportInfo* GuiSecretLockDlg::Header() const
{
    // The true argument includes inactive children, so a hidden header is still found. The
    // const_cast is there because the reference wrapper takes a non-const pointer.
    return OrvaneEngine::MonoBehaviourRef(const_cast<GuiSecretLockDlg*>(this))
        .GetComponentInChildren<GuiSecretLockCurrPassportInfo>(true)
        .GetWrapper();
}

GuiSecretLockPassportList* GuiSecretLockDlg::List() const
{
    return OrvaneEngine::MonoBehaviourRef(const_cast<GuiSecretLockDlg*>(this))
        .GetComponentInChildren<GuiSecretLockPassportList>(true)
        .GetWrapper();
}

// Can be called again without harm: an existing header, or a missing slot, ends it early.
void GuiSecretLockDlg::EnsureHeader()
{
    // The header is the frame's shared prefab, placed in its slot when the dialog wakes.
    const OrvaneEngine::GameObjectRef slot = ScreenParts(this).Object(kHeaderSlotPart);
    if (!slot || Header() != nullptr)
        return;
    const OrvaneEngine::GameObjectRef header =
        Frame::CreatePanel(Frame::PrefabPath("passport/SecretLockPassportHeader"),
                           OrvaneEngine::TransformRef(slot.get_transform()), "GuiSecretLockDlg");
    if (const OrvaneEngine::RectTransformRef rect =
            header ? OrvaneEngine::RectTransformRef::From(header.get_transform()) : OrvaneEngine::RectTransformRef())
    {
        // The zero width delta leaves the width to the anchors; the height is 120 and the offset
        // of -60 is half of it.
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 120.0f));
        rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, -60.0f));
    }
}

// Shows the passport both in the dialog's own name text and in the header. A null passport blanks
// the name text but leaves the header's last passport in place, with its list disallowed.
void GuiSecretLockDlg::ShowInHeader(const PassportPtr& passport, bool listAllowed)
{
    const ScreenParts parts(this);
    parts.SetText(kNamePart, passport ? PassportInfoMgr::TransForShow(Text(passport->passportName)) : std::string());
    GuiSecretLockCurrPassportInfo* header = Header();
    if (header == nullptr)
        return;
    if (passport)
        header->SetCurrPassportInfo(*passport);
    // The list needs both a passport and the caller's consent, so a null passport never leaves it
    // open to use.
    header->SetListAllowed(passport && listAllowed);
}

// ---- Life cycle ----

void GuiSecretLockDlg::Awake()
{
    EnsureHeader();
    // The rows get a static function, not this object. It looks up the live dialog at the time of
    // the press, so no pointer to a destroyed dialog is kept there.
    GuiSecretLockPassportListItem::SetChangeCurrPassport(&GuiSecretLockDlg::TempleChangeCurrPassport);
    MessageHelper::AddListener(MessageName::PassportListChanged,
                               ListHandler::Bind<&GuiSecretLockDlg::ReflashPassportInfo>(this));
    m_Listening = true;
    JoinHandlers();
}

void GuiSecretLockDlg::OnDestroy()
{
    // The flag keeps the removal paired with an earlier AddListener, for a dialog destroyed
    // without Awake having run.
    if (m_Listening)
        MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                      ListHandler::Bind<&GuiSecretLockDlg::ReflashPassportInfo>(this));
    m_Listening = false;
    LeaveHandlers();
}

void GuiSecretLockDlg::JoinHandlers()
{
    // Without a connection table nothing is registered and m_Joined stays false, which makes
    // LeaveHandlers a no-op later.
    Network::MessageHandlerMgr* table = AppConnectionTable("GuiSecretLockDlg");
    if (table == nullptr)
        return;
    Join<NetMsg::MsgQueryLockStatusS2C, &GuiSecretLockDlg::ReflashGameLockStatus>(*table, kQueryReplyId, this, true);
    Join<NetMsg::MsgSetLogonLockS2C, &GuiSecretLockDlg::HandleLockLoginResult>(*table, kSetLogonLockReplyId, this,
                                                                               true);
    Join<NetMsg::MsgClearLogonLockS2C, &GuiSecretLockDlg::HandleClearLockLoginResult>(*table, kClearLogonLockReplyId,
                                                                                      this, true);
    Join<NetMsg::MsgLockGameS2C, &GuiSecretLockDlg::HandlerLockResult>(*table, kLockReplyId, this, true);
    Join<NetMsg::MsgUnlockGameS2C, &GuiSecretLockDlg::HandlerUnLockResult>(*table, kUnlockReplyId, this, true);
    m_Joined = true;
}

// Mirrors JoinHandlers: a reply added there must be added here too, or its handler would outlive
// the dialog in the table.
void GuiSecretLockDlg::LeaveHandlers()
{
    if (!m_Joined)
        return;
    // Cleared before the connection is looked up, so a second call does nothing even when the
    // connection is already gone.
    m_Joined = false;
    Network::NetWorkLogic* connection = AppConnection();
    if (connection == nullptr)
        return;
    Network::MessageHandlerMgr& table = connection->GetMsgHandlerMgr();
    Join<NetMsg::MsgQueryLockStatusS2C, &GuiSecretLockDlg::ReflashGameLockStatus>(table, kQueryReplyId, this, false);
    Join<NetMsg::MsgSetLogonLockS2C, &GuiSecretLockDlg::HandleLockLoginResult>(table, kSetLogonLockReplyId, this,
                                                                               false);
    Join<NetMsg::MsgClearLogonLockS2C, &GuiSecretLockDlg::HandleClearLockLoginResult>(table, kClearLogonLockReplyId,
                                                                                      this, false);
    Join<NetMsg::MsgLockGameS2C, &GuiSecretLockDlg::HandlerLockResult>(table, kLockReplyId, this, false);
    Join<NetMsg::MsgUnlockGameS2C, &GuiSecretLockDlg::HandlerUnLockResult>(table, kUnlockReplyId, this, false);
}

// Prepares the screen for an opening, but does not settle m_CurrPassport; ReflashPassportInfo does
// that when the passport list event arrives.
void GuiSecretLockDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    m_TargetName.clear();
    // No info counts as zero texts. One text is taken as the passport name as it stands; with two
    // or more, the first is a name unless it is the select keyword. For example,
    // {"SelectPassport", "LogonLockInstruction"} leaves m_TargetName empty and shows the
    // instruction below.
    const size_t count = info != nullptr ? info->infos.size() : 0;
    if (count == 1)
        m_TargetName = info->infos[0];
    else if (count >= 2 && info->infos[0] != kSelectKeyword)
        m_TargetName = info->infos[0];

    const ScreenParts parts(this);
    if (GuiSecretLockCurrPassportInfo* header = Header())
        header->HidePassportList();
    Singleton<PassportInfoMgr>::Get()->ReqPassportInfo(false);
    parts.Show(kFurtherPanelPart, false);
    parts.Show(kSafeCodePanelPart, false);
    ClearSafeCode();

    // Both switches start as querying, since no status reply for this opening has been read yet.
    if (GuiGameLockPanel* game = GamePanel())
        game->SetQueryingStatus();
    if (GuiLogonLockPanel* logon = LogonPanel())
        logon->SetQueryingStatus();

    // A preview from the data already held, so the header is not blank until the list event. The
    // passport list stays disallowed until a passport is really chosen.
    PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get();
    const PassportPtr shown = m_TargetName.empty() ? passports->GetCurrPassport() : passports->GetInfo(m_TargetName);
    ShowInHeader(shown, false);

    // The second text is compared without regard to case, unlike the select keyword above.
    if (count >= 2 && strcasecmp(info->infos[1].c_str(), kLogonLockInstructionMark) == 0)
        ZQ::ShowOk(kInstructionText);
}

void GuiSecretLockDlg::Leave()
{
    // With no current passport, replies that arrive after leaving fail IsCurrent and are ignored,
    // and the next opening chooses afresh.
    m_CurrPassport.reset();
    ClearSafeCode();
}

GuiGameLockPanel* GuiSecretLockDlg::GamePanel() const
{
    return ScreenParts(const_cast<GuiSecretLockDlg*>(this)).Get<GuiGameLockPanel>(kGamePanelPart);
}

GuiLogonLockPanel* GuiSecretLockDlg::LogonPanel() const
{
    return ScreenParts(const_cast<GuiSecretLockDlg*>(this)).Get<GuiLogonLockPanel>(kLogonPanelPart);
}

// ---- Static entry points ----

GuiSecretLockDlg* GuiSecretLockDlg::Live()
{
    // Gives null when the scene has no such dialog or holds another type in that slot; the static
    // entry points below then do nothing.
    return dynamic_cast<GuiSecretLockDlg*>(AppMainScene::GetDlg(EnumSubDlg::SecretLock));
}

void GuiSecretLockDlg::TempleChangeCurrPassport(const PassportPtr& passport)
{
    if (GuiSecretLockDlg* dlg = Live())
        dlg->TempleChangeCurrPassportInner(passport);
}

void GuiSecretLockDlg::ReflashLockState()
{
    if (GuiSecretLockDlg* dlg = Live())
        dlg->ReflashLockStateInner();
}

void GuiSecretLockDlg::SendChangeGameLockStateReq()
{
    if (GuiSecretLockDlg* dlg = Live())
        dlg->SendChangeGameLockStateReqInner();
}

void GuiSecretLockDlg::SendChangeLogonLockStateReq()
{
    if (GuiSecretLockDlg* dlg = Live())
        dlg->SendChangeLogonLockStateReqInner();
}

// ---- Choosing the passport ----

void GuiSecretLockDlg::ReflashPassportInfo()
{
    // The listener stays joined while the dialog is hidden, so without this test a list change
    // would raise message boxes over another screen.
    if (!OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get();
    // The message box can outlive the dialog, so its callback holds an object reference and tests
    // it before use instead of capturing this.
    const OrvaneEngine::ObjectRef<GuiSecretLockDlg> self(this);
    const auto doReturn = [self]
    {
        if (self)
            self.GetWrapper()->DoReturn();
    };
    if (passports->Infos().empty())
    {
        GuiCommonDlg::ShowOk(ZQ::GET_STR(kNoPassportText), doReturn, std::string(), 0);
        return;
    }
    // A named passport is never swapped for another: if it is missing or its state is not 0, the
    // user is told and sent back. If it is usable, each list event queries its status again.
    if (!m_TargetName.empty())
    {
        const PassportPtr target = passports->GetInfo(m_TargetName);
        if (target && IsUsable(*target))
            TempleChangeCurrPassportInner(target);
        else
            GuiCommonDlg::ShowOk(ZQ::GET_STR(kPassportGoneText), doReturn, std::string(), 0);
        return;
    }
    // Looked up again by name so that m_CurrPassport follows the manager's present entry and its
    // state, not the one held from before.
    if (m_CurrPassport)
        m_CurrPassport = passports->GetInfo(CurrName());
    if (m_CurrPassport && IsUsable(*m_CurrPassport))
        return; // still valid: no new query
    // The default passport is not tested with IsUsable, so one in state 1 can become current; the
    // switch handlers check for that state themselves.
    const PassportPtr fallback = passports->GetDefaultPassport();
    if (fallback)
        TempleChangeCurrPassportInner(fallback);
    else
        GuiCommonDlg::ShowOk(ZQ::GET_STR(kNoPassportText), doReturn, std::string(), 0);
}

// The one place that makes a passport current, for list events and row presses alike. The
// assignment comes first because the list update and the query below read the name through
// CurrName.
void GuiSecretLockDlg::TempleChangeCurrPassportInner(const PassportPtr& passport)
{
    m_CurrPassport = passport;
    // A dialog opened for a named passport does not offer the list, so the user cannot move away
    // from that passport.
    ShowInHeader(passport, m_TargetName.empty());
    if (GuiSecretLockPassportList* list = List())
        list->AddInfoToList(CurrName());
    if (GuiSecretLockCurrPassportInfo* header = Header())
        header->HidePassportList();
    ReflashLockStateInner();
}

void GuiSecretLockDlg::ReflashLockStateInner()
{
    if (!m_CurrPassport)
        return;
    // Set before sending, so the panels show that an answer is awaited even if the request cannot
    // go out.
    if (GuiGameLockPanel* game = GamePanel())
        game->SetQueryingStatus();
    if (GuiLogonLockPanel* logon = LogonPanel())
        logon->SetQueryingStatus();
    NetMsg::MsgQueryLockStatusC2S query;
    query.passportName = CurrName();
    Send(kQueryId, query);
}

// Guards every reply handler. If A is queried, the user moves to B and A's reply then comes in, A
// is not B and the reply is dropped. It is also false with no current passport, so handlers may
// use m_CurrPassport after it.
bool GuiSecretLockDlg::IsCurrent(const std::string& name) const
{
    return m_CurrPassport && CurrName() == name;
}

std::string GuiSecretLockDlg::CurrName() const
{
    return m_CurrPassport ? Text(m_CurrPassport->passportName) : std::string();
}

// ---- The status answer ----

void GuiSecretLockDlg::ReflashGameLockStatus(std::shared_ptr<NetMsg::MsgQueryLockStatusS2C> reply)
{
    if (!reply || !IsCurrent(Text(reply->passportName)))
        return;
    // Game lock: 0 is unlocked, 1 is locked and opened without a code, 2 is locked and needs the
    // safe code. Logon lock: 0 is off and 1 is on. Other values leave the panel as it was.
    m_GameLockStatus = static_cast<int>(reply->status);
    m_LogonLockStatus = reply->logonLock;
    if (GuiGameLockPanel* game = GamePanel())
    {
        if (m_GameLockStatus == 0)
            game->SetUnLockStatue();
        else if (m_GameLockStatus == 1 || m_GameLockStatus == 2)
            game->SetLockStatue(reply->RemainTime);
    }
    if (GuiLogonLockPanel* logon = LogonPanel())
    {
        if (m_LogonLockStatus == 0)
            logon->SetUnLockStatue();
        else if (m_LogonLockStatus == 1)
            logon->SetLockStatue();
    }
}

// ---- The game switch ----

void GuiSecretLockDlg::OfferPassportList()
{
    // As with the other message boxes, the dialog may be gone by the time the user answers, so the
    // reference is tested first.
    const OrvaneEngine::ObjectRef<GuiSecretLockDlg> self(this);
    GuiCommonDlg::ShowOkCancel(
        ZQ::GET_STR(kInvalidBindingText),
        [self](EnumCommonDlgResult result)
        {
            if (self)
                self.GetWrapper()->ShowpassportList(static_cast<int>(result));
        },
        std::string(), ZQ::GET_STR(kInvalidBindingOkText), std::string());
}

void GuiSecretLockDlg::SendChangeGameLockStateReqInner()
{
    if (!m_CurrPassport)
        return;
    // A passport in state 1 sends no request; the user is offered the passport list instead.
    if (static_cast<int>(m_CurrPassport->state) == 1)
    {
        OfferPassportList();
        return;
    }
    const std::string name = CurrName();
    GuiGameLockPanel* game = GamePanel();
    // The stored status, not the look of the switch, picks the action. Locking goes out at once,
    // while both ways of unlocking must first pass the interval check.
    switch (m_GameLockStatus)
    {
    case 0:
    {
        if (game != nullptr)
            game->SetWaitingStatus();
        NetMsg::MsgLockGameC2S request;
        request.passportName = name;
        Send(kLockId, request);
        break;
    }
    case 1:
    {
        if (!Singleton<SecureLockOperIntervalMgr>::Get()->CanReqCheck(name, SecureLockType::GameLock))
            break;
        if (game != nullptr)
            game->SetWaitingStatus();
        NetMsg::MsgUnlockGameC2S request;
        request.passportName = name;
        // Status 1 needs no code, so an empty one is sent; status 2 goes through the safe-code
        // panel and BtnSecretCodeOkBtnClick instead.
        request.safeCode = std::string();
        Send(kUnlockId, request);
        break;
    }
    case 2:
        // Checked before the panel opens, so nobody types a code for an unlock that the interval
        // refuses.
        if (Singleton<SecureLockOperIntervalMgr>::Get()->CanReqCheck(name, SecureLockType::GameLock))
            ShowSafeCodePanel(false);
        break;
    default:
        break; // still querying
    }
}

// ---- The safe code ----

std::string GuiSecretLockDlg::SafeCodeText() const
{
    const auto* input =
        ScreenParts(const_cast<GuiSecretLockDlg*>(this)).Get<OrvaneEngine::UI::InputField>(kSafeCodeInputPart);
    return input != nullptr ? input->get_text() : std::string();
}

// Also updates the OK button by a direct call, so the button ends up disabled even when the input
// part is missing.
void GuiSecretLockDlg::ClearSafeCode() const
{
    if (auto* input =
            ScreenParts(const_cast<GuiSecretLockDlg*>(this)).Get<OrvaneEngine::UI::InputField>(kSafeCodeInputPart))
        input->set_text(std::string());
    const_cast<GuiSecretLockDlg*>(this)->EdtSecretCodeChange();
}

void GuiSecretLockDlg::ShowSafeCodePanel(bool withHint) const
{
    const ScreenParts parts(const_cast<GuiSecretLockDlg*>(this));
    parts.Show(kSafeCodePanelPart, true);
    // The hint is set on each opening, which removes one left from an earlier wrong code.
    parts.Show(kWrongCodeHintPart, withHint);
    ClearSafeCode();
}

// Tests for an empty text only; whether the code is right is decided by the server's reply.
int GuiSecretLockDlg::SecretCodeCheck() const
{
    return SafeCodeText().empty() ? kEmptyCodeText : 0;
}

void GuiSecretLockDlg::EdtSecretCodeChange()
{
    if (auto* ok = ScreenParts(this).Get<OrvaneEngine::UI::Button>(kSafeCodeOkPart))
        ok->set_interactable(SecretCodeCheck() == 0);
}

void GuiSecretLockDlg::BtnSecretCodeOkBtnClick()
{
    // The check is repeated here, so the request does not depend on the OK button having been
    // disabled in time.
    if (SecretCodeCheck() != 0)
    {
        ZQ::ShowOk(kEmptyCodeText);
        return;
    }
    if (!m_CurrPassport)
        return;
    ScreenParts(this).Show(kSafeCodePanelPart, false);
    if (GuiGameLockPanel* game = GamePanel())
        game->SetWaitingStatus();
    NetMsg::MsgUnlockGameC2S request;
    request.passportName = CurrName();
    // Read before ClearSafeCode empties the field below.
    request.safeCode = SafeCodeText();
    // The message is passed by reference and its code is overwritten right after this call, so a
    // test hook that wants the code must copy it before returning.
    Send(kUnlockId, request);
    // The code lives only in the request just sent.
    request.safeCode->assign(request.safeCode->size(), '\0');
    ClearSafeCode();
}

void GuiSecretLockDlg::BtnSecretCodeCancelBtnClick()
{
    ScreenParts(this).Show(kSafeCodePanelPart, false);
    ClearSafeCode();
    // After a wrong code the switch is still in its waiting look. Querying again brings it back to
    // the real state.
    ReflashLockStateInner();
}

// ---- Lock and unlock answers ----

void GuiSecretLockDlg::AddNotice(int kind, uint64_t timeStamp) const
{
    if (!m_CurrPassport)
        return;
    SafetyNotice::SafetyNoticeData* store = nullptr;
    // Uses the manager only if it already exists; without it or its store the notice is skipped
    // and the lock change itself still stands.
    if (AppManager* app = Singleton<AppManager>::InstanceIfExists())
        store = app->Notices();
    if (store == nullptr)
        return;
    SafetyNotice::SafetyNotice notice;
    notice.State = 0;
    notice.NotifyType = kind;
    notice.Passport = CurrName();
    notice.TimeStamp = std::to_string(timeStamp);
    notice.Param = std::string();
    store->AddData(notice);
}

void GuiSecretLockDlg::AskRebind(const std::string& message)
{
    const OrvaneEngine::ObjectRef<GuiSecretLockDlg> self(this);
    GuiCommonDlg::ShowOkCancel(
        message,
        [self](EnumCommonDlgResult result)
        {
            if (self)
                self.GetWrapper()->DoRebind(static_cast<int>(result));
        },
        std::string(), ZQ::GET_STR(kRebindOkText), ZQ::GET_STR(kRebindCancelText));
}

void GuiSecretLockDlg::HandlerLockResult(std::shared_ptr<NetMsg::MsgLockGameS2C> reply)
{
    if (!reply || !IsCurrent(Text(reply->passportName)))
        return;
    GuiGameLockPanel* game = GamePanel();
    const int code = static_cast<int>(reply->rtCode);
    if (code == 0)
    {
        // The reply says which kind of lock was made, so the next press knows whether to ask for
        // the code without a new query.
        m_GameLockStatus = reply->HasSafeCode ? 2 : 1;
        if (game != nullptr)
            game->SetLockStatue(reply->RemainTime);
        // RemainTime is in seconds and a day has 86400, so 259200 is shown as 3 days.
        ZQ::ShowOk(kLockedDaysText, {OrvaneEngine::FormatArgument(reply->RemainTime / 86400)});
        AddNotice(kNoticeGameLocked, reply->timeStamp);
        m_CurrPassport->bGameLock = true;
        return;
    }
    // A refused lock takes the switch from waiting back to unlocked; m_GameLockStatus was not
    // touched while waiting, so a new press tries to lock again.
    if (game != nullptr)
        game->SetUnLockStatue();
    ShowRefusal(kLockFailedText, SecretToolErrorCodeTranslate::TranslateLockGameErrorCode(code), code == kRebindGame);
}

void GuiSecretLockDlg::HandlerUnLockResult(std::shared_ptr<NetMsg::MsgUnlockGameS2C> reply)
{
    if (!reply || !IsCurrent(Text(reply->passportName)))
        return;
    GuiGameLockPanel* game = GamePanel();
    const int code = static_cast<int>(reply->rtCode);
    if (code == 0)
    {
        // Recorded on success only, under the same name and lock type that CanReqCheck is asked
        // about, so a refused unlock does not restart the interval here.
        Singleton<SecureLockOperIntervalMgr>::Get()->SaveLastReqTime(CurrName(), SecureLockType::GameLock);
        m_GameLockStatus = 0;
        if (game != nullptr)
            game->SetUnLockStatue();
        AddNotice(kNoticeGameUnlocked, reply->timeStamp);
        return;
    }
    // A wrong code opens the panel again with its hint and skips the refusal text. The lock status
    // stays as it was, so the user can retry at once.
    if (code == kWrongSafeCode)
    {
        ShowSafeCodePanel(true);
        return;
    }
    // The refusal carries no remaining time that is used here, so the panel is asked to restore
    // its earlier locked look.
    if (game != nullptr)
        game->RestoreLockStatus();
    ShowRefusal(kUnlockFailedText, SecretToolErrorCodeTranslate::TranslateUnLockGameErrorCode(code),
                code == kRebindGame);
}

// ---- The logon switch and its answers ----

void GuiSecretLockDlg::SendChangeLogonLockStateReqInner()
{
    if (!m_CurrPassport)
        return;
    if (static_cast<int>(m_CurrPassport->state) == 1)
    {
        OfferPassportList();
        return;
    }
    const std::string name = CurrName();
    // Turning the protection on needs neither a question nor the interval check; turning it off
    // needs both.
    if (m_LogonLockStatus == 0)
    {
        if (GuiLogonLockPanel* logon = LogonPanel())
            logon->SetWaitingStatus();
        NetMsg::MsgSetLogonLockC2S request;
        request.passport = name;
        Send(kSetLogonLockId, request);
        return;
    }
    // Anything other than 0 or 1, such as the initial 2, means no status is known yet and the
    // press is ignored.
    if (m_LogonLockStatus != 1 ||
        !Singleton<SecureLockOperIntervalMgr>::Get()->CanReqCheck(name, SecureLockType::LogonLock))
        return;
    const OrvaneEngine::ObjectRef<GuiSecretLockDlg> self(this);
    GuiCommonDlg::ShowOkCancel(
        ZQ::GET_STR(kClearLogonAskText),
        [self](EnumCommonDlgResult result)
        {
            if (self)
                self.GetWrapper()->OnUserSelectCloseLogonLock(static_cast<int>(result));
        },
        std::string(), ZQ::GET_STR(kClearLogonOkText), std::string());
}

void GuiSecretLockDlg::OnUserSelectCloseLogonLock(int result)
{
    // The current passport may have been cleared while the question was open, so it is tested
    // again, and the name is read now.
    if (result != 0 || !m_CurrPassport)
        return;
    if (GuiLogonLockPanel* logon = LogonPanel())
        logon->SetWaitingStatus();
    NetMsg::MsgClearLogonLockC2S request;
    request.passport = CurrName();
    Send(kClearLogonLockId, request);
}

void GuiSecretLockDlg::HandleLockLoginResult(std::shared_ptr<NetMsg::MsgSetLogonLockS2C> reply)
{
    if (!reply || !IsCurrent(Text(reply->passport)))
        return;
    // A reply without returnValue counts as code 0 and so takes the success path; the clear
    // handler below reads its reply the same way.
    const int code = reply->returnValue ? reply->returnValue->errcode : 0;
    GuiLogonLockPanel* logon = LogonPanel();
    if (code == 0)
    {
        // Both turning the logon lock on and turning it off mark the passport for a new check; the
        // game lock handlers do not.
        Singleton<AppSafetyCheck::PassportExamDataManager>::Get()->SetNeedChecKAgain(CurrName());
        m_LogonLockStatus = 1;
        if (logon != nullptr)
            logon->SetLockStatue();
        AddNotice(kNoticeLogonLockSet, static_cast<uint64_t>(reply->timestamp));
        return;
    }
    if (logon != nullptr)
        logon->SetUnLockStatue();
    ShowRefusal(kSetLogonFailedText, SecretToolErrorCodeTranslate::TranslateLockLogonLockErrorcode(code),
                code == kRebindLogon);
}

void GuiSecretLockDlg::HandleClearLockLoginResult(std::shared_ptr<NetMsg::MsgClearLogonLockS2C> reply)
{
    if (!reply || !IsCurrent(Text(reply->passport)))
        return;
    const int code = reply->returnValue ? reply->returnValue->errcode : 0;
    GuiLogonLockPanel* logon = LogonPanel();
    if (code == 0)
    {
        const std::string name = CurrName();
        Singleton<AppSafetyCheck::PassportExamDataManager>::Get()->SetNeedChecKAgain(name);
        // Starts the interval that the next attempt to turn the logon lock off is checked against.
        Singleton<SecureLockOperIntervalMgr>::Get()->SaveLastReqTime(name, SecureLockType::LogonLock);
        m_LogonLockStatus = 0;
        if (logon != nullptr)
            logon->SetUnLockStatue();
        AddNotice(kNoticeLogonLockCleared, static_cast<uint64_t>(reply->timestamp));
        return;
    }
    // The removal was refused, so the switch goes back to locked, the opposite of a refused
    // setting.
    if (logon != nullptr)
        logon->SetLockStatue();
    ShowRefusal(kClearLogonFailedText, SecretToolErrorCodeTranslate::TranslateUnLockLogonLockErrorcode(code),
                code == kRebindLogon);
}

// A refused lock request: its text with the reason, or the rebind question for a passport
// that must be bound again.
void GuiSecretLockDlg::ShowRefusal(int textId, const std::string& reason, bool askRebind)
{
    // The reason is put into the text first, so the rebind question shows it as well as the plain
    // message.
    const std::string message = ZQ::Format(ZQ::GET_STR(textId), {OrvaneEngine::FormatArgument(reason)});
    if (askRebind)
        AskRebind(message);
    else
        ZQ::ShowOk(message);
}

// ---- Dialog callbacks ----

void GuiSecretLockDlg::DoRebind(int result)
{
    // Result 0 is the confirming button. Leaving the dialog clears the passport, and then there is
    // no name to hand on.
    if (result != 0 || !m_CurrPassport)
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos = {CurrName()};
    // The opening info is a local object, so the pointer passed here is good only during this
    // call.
    AppMainScene::ShowDlg(EnumSubDlg::AddPassport, &info, EnumSubDlg::SecretLock, false);
}

void GuiSecretLockDlg::DoReturn()
{
    BtnReturnClick();
}

void GuiSecretLockDlg::ShowpassportList(int result)
{
    if (result == 0)
        AppMainScene::ShowDlg(EnumSubDlg::PassportList, nullptr, EnumSubDlg::SecretLock, false);
}

// ---- Requests ----

void GuiSecretLockDlg::SetSendHookForTests(SendHook hook)
{
    s_SendHook = std::move(hook);
}

void GuiSecretLockDlg::Send(int16_t id, const IExtensible& message) const
{
    // The hook comes before the connection lookup, so tests can see requests without any
    // connection.
    if (s_SendHook)
    {
        s_SendHook(id, message);
        return;
    }
    Network::NetWorkLogic* connection = AppConnection();
    // A request without a connection is logged and dropped, not queued. The caller is not told, so
    // a panel already set to waiting stays so until something else updates it.
    if (connection == nullptr)
    {
        LogModule::Warn("lock dialog: no connection for request {0}", id);
        return;
    }
    connection->SendPacket(&message, id);
}

// The name strings are how managed code finds these methods, so renaming a C++ method must leave
// them unchanged unless the managed side changes too.
MonoClass* GuiSecretLockDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SecretTool", "GuiSecretLockDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiSecretLockDlg>()
        .Method<&GuiSecretLockDlg::Awake>("Awake")
        .Method<&GuiSecretLockDlg::OnDestroy>("OnDestroy")
        .Method<&GuiSecretLockDlg::BtnSecretCodeOkBtnClick>("BtnSecretCodeOkBtnClick")
        .Method<&GuiSecretLockDlg::BtnSecretCodeCancelBtnClick>("BtnSecretCodeCancelBtnClick")
        .Method<&GuiSecretLockDlg::EdtSecretCodeChange>("EdtSecretCodeChange");
}

void RegisterSecretLockClasses(MonoImage* image)
{
    GuiGameLockPanel::Register(image);
    GuiLogonLockPanel::Register(image);
    GuiSecretLockDlg::Register(image);
}
} // namespace AppLogic::MainScene::SecretTool
