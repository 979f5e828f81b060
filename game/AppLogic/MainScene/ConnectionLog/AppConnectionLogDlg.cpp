/*
 * Runs the screen that lists a passport's past logins, grouped under day and year dividers, with
 * pull-to-refresh. Choosing a passport, on opening or from the header's list, clears the rows,
 * loads that name's stored records and sends a query for each of two channels. Rows are built only
 * when a received-record message for the chosen passport arrives, and each time from the whole
 * store, not from the message. The dialog, the store and the drag tip share one cycle: a pull
 * marks the passport as receiving and leaves the tip open, and the next rebuild slides it shut.
 * m_CurrPassport is the choice itself, while m_CurrName is the copy of its name that queries are
 * sent under and must be set before SendQueries.
 */
#include "game/AppLogic/MainScene/ConnectionLog/AppConnectionLogDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/MainScene/ConnectionLog/AppConnectionLogRows.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"
#include "game/AppLogic/MainScene/ConnectionLog/ScrollRectDelegate.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Base/TimeStamp.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Tween/Tween.h"
#include "scripting-api/Input.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/ScrollRect.h"

#include <cmath>

namespace AppLogic::MainScene::ConnectionLog
{
namespace
{
using RecordHandler = MessageHandler<std::string>;
using ListHandler = MessageHandler<>;
// String id of the notice shown when there are no passports to choose from.
constexpr int kNoPassportText = 10180;
constexpr int kRecordQuery = 3;

// Null when no AppManager instance exists, so callers test the result before use.
LoginRecordData* Store()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->LoginRecords() : nullptr;
}

// A calendar day without the time, so two logins on the same day compare equal and fall in one
// group.
struct LocalDate
{
    int year;
    int month;
    int day;
    // The larger unit decides first: 2023-12-31 is before 2024-01-01 on the year alone, although
    // its month and day are higher.
    bool operator<(const LocalDate& other) const
    {
        if (year != other.year)
            return year < other.year;
        if (month != other.month)
            return month < other.month;
        return day < other.day;
    }
};

LocalDate DateOf(const Base::DateTimeValue& value)
{
    return {value.Year(), value.Month(), value.Day()};
}
} // namespace

// Looked up in the children on each call rather than cached, so it also finds a header that
// EnsureHeader has just created. Null when there is none.
GUIConnectionLogPassportInfo* AppConnectionLogDlg::Header() const
{
    return OrvaneEngine::MonoBehaviourRef(const_cast<AppConnectionLogDlg*>(this))
        .GetComponentInChildren<GUIConnectionLogPassportInfo>(true)
        .GetWrapper();
}

GUIConnectionLogPassportList* AppConnectionLogDlg::List() const
{
    return OrvaneEngine::MonoBehaviourRef(const_cast<AppConnectionLogDlg*>(this))
        .GetComponentInChildren<GUIConnectionLogPassportList>(true)
        .GetWrapper();
}

// Does nothing when the slot is missing or a header is already there, so a repeated call cannot
// add a second one.
void AppConnectionLogDlg::EnsureHeader()
{
    // The header is the frame's shared prefab, placed in its slot when the dialog wakes.
    const OrvaneEngine::GameObjectRef slot = ScreenParts(this).Object(kHeaderSlotPart);
    if (!slot || Header() != nullptr)
        return;
    const OrvaneEngine::GameObjectRef header =
        Frame::CreatePanel(Frame::PrefabPath("passport/ConnectionLogPassportHeader"),
                           OrvaneEngine::TransformRef(slot.get_transform()), "AppConnectionLogDlg");
    if (const OrvaneEngine::RectTransformRef rect =
            header ? OrvaneEngine::RectTransformRef::From(header.get_transform()) : OrvaneEngine::RectTransformRef())
    {
        // Stretched along the slot's top edge, as high as the slot.
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 120.0f));
        // Half of the 120 height, downwards: with a centred pivot this puts the panel's top edge
        // on the line it is anchored to.
        rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, -60.0f));
    }
}

// ---- Life cycle ----

void AppConnectionLogDlg::Awake()
{
    // Must come before the Header() call below, or a newly created header would miss its callback.
    EnsureHeader();
    m_PullText = ZQ::GET_STR(kPullText);
    m_ReleaseText = ZQ::GET_STR(kReleaseText);
    m_LastUpdatePrefix = ZQ::GET_STR(kLastUpdateText);
    const ScreenParts parts(this);
    // The callbacks hold this reference and test it before each use, because the components that
    // keep them may call after the dialog is gone.
    const OrvaneEngine::ObjectRef<AppConnectionLogDlg> self(this);
    if (auto* drags = parts.Get<ScrollRectDelegate>(kScrollerPart))
    {
        drags->onBeginDrag = [self](OrvaneEngine::EventSystems::PointerEventData& data)
        {
            if (self)
                self.GetWrapper()->OnBeginDrag(data);
        };
        drags->onDrag = [self](OrvaneEngine::EventSystems::PointerEventData& data)
        {
            if (self)
                self.GetWrapper()->OnDrag(data);
        };
        drags->onEndDrag = [self](OrvaneEngine::EventSystems::PointerEventData& data)
        {
            if (self)
                self.GetWrapper()->OnEndDrag(data);
        };
    }
    // The header reports its list opening or closing, and the panels under it move to make room.
    if (auto* header = Header())
        header->SetCallBack(
            [self](bool closed)
            {
                if (self)
                    self.GetWrapper()->ChangePanelsHeight(closed);
            });
    // The resting height is read once, before ChangePanelsHeight can move the panels, and later
    // positions are worked out from it.
    if (const OrvaneEngine::GameObjectRef panels = parts.Object(kPanelsPart))
        m_PanelsY = OrvaneEngine::TransformRef(panels.get_transform()).get_localPosition().y;
    parts.Show(kInfoPart, false);
    // The row and divider templates stay hidden; AddCopy clones them and switches on only the
    // clones.
    for (const char* templatePart : {kRowPart, kSpliterPart})
        parts.Show(templatePart, false);
    // This callback captures nothing of the dialog, so unlike the others it needs no check that
    // the dialog still exists.
    if (auto* info = parts.Get<AppConnectionLogInformationDlg>(kInfoPart))
        info->SetLockCallback(
            [](const std::string& passport)
            {
                // The lock dialog for that login's passport.
                CppMsg::CppMsgStrInfo text;
                text.infos = {passport};
                AppMainScene::ShowDlg(EnumSubDlg::SecretLock, &text, EnumSubDlg::ConnectionLog, false);
            });
    // A static function is handed over, not a bound object, so it has to find the open dialog
    // itself when called.
    SecretTool::GuiConnectionLogPassportListItem::SetChangeCurrPassport(&AppConnectionLogDlg::TempleChangeCurrPassport);
    MessageHelper::AddListener(MessageName::ConnectionLogReceived,
                               RecordHandler::Bind<&AppConnectionLogDlg::LoginRecordReceived>(this));
    m_Listening = true;
}

// m_Listening is set only at the end of Awake, so a dialog that never woke removes nothing. The
// handler is bound from the same method and object as in Awake, so that it matches the one added
// there.
void AppConnectionLogDlg::OnDestroy()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    MessageHelper::RemoveListener(MessageName::ConnectionLogReceived,
                                  RecordHandler::Bind<&AppConnectionLogDlg::LoginRecordReceived>(this));
}

void AppConnectionLogDlg::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    const ScreenParts parts(this);
    // Opened anew or by a notice's action: no login's details left over.
    parts.Show(kInfoPart, false);
    if (auto* header = Header())
        header->HidePassportList();
    // The header is set up before ReflashPassportInfo, which fills it with the chosen passport.
    if (auto* header = Header())
        header->Init();
    ReflashPassportInfo();
    // 1 is the top of the list, where the newest login stands.
    if (auto* scroller = parts.Get<OrvaneEngine::UI::ScrollRect>(kScrollerPart))
        scroller->set_verticalNormalizedPosition(1.0f);
}

void AppConnectionLogDlg::Leave()
{
    // With no passport chosen, late replies are ignored, a finished drag does nothing, and the
    // next Init starts again from the current passport.
    m_CurrPassport.reset();
}

// Empty both when no passport is chosen and when the chosen one has no name.
std::string AppConnectionLogDlg::CurrName() const
{
    return m_CurrPassport ? m_CurrPassport->passportName.value_or(std::string()) : std::string();
}

// ---- Choosing the passport ----

void AppConnectionLogDlg::ReflashPassportInfo()
{
    if (!OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get();
    if (passports->Infos().empty())
    {
        // With no passports there is nothing to list, so confirming the notice leaves the dialog
        // through DoReturn(0).
        const OrvaneEngine::ObjectRef<AppConnectionLogDlg> self(this);
        VqGUI::CommonDlg::GuiCommonDlg::ShowOk(
            ZQ::GET_STR(kNoPassportText),
            [self]
            {
                if (self)
                    self.GetWrapper()->DoReturn(0);
            },
            std::string(), 0);
        return;
    }
    PassportPtr next;
    if (m_CurrPassport)
        next = passports->GetInfo(CurrName());
    else
    {
        next = passports->GetCurrPassport();
        if (!next)
            next = passports->GetInfo(0);
    }
    TempleChangeCurrPassportInner(next);
}

// Called from a passport list item. If the dialog registered under ConnectionLog is absent or of
// another type, the cast gives null and the choice is dropped.
void AppConnectionLogDlg::TempleChangeCurrPassport(const PassportPtr& passport)
{
    if (auto* dlg = dynamic_cast<AppConnectionLogDlg*>(AppMainScene::GetDlg(EnumSubDlg::ConnectionLog)))
        dlg->TempleChangeCurrPassportInner(passport);
}

// Accepts a null passport: the header keeps its content, the rows are cleared and no query is
// sent.
void AppConnectionLogDlg::TempleChangeCurrPassportInner(const PassportPtr& passport)
{
    m_CurrPassport = passport;
    const ScreenParts parts(this);
    if (auto* header = Header())
    {
        if (passport)
            header->SetCurrPassportInfo(*passport);
        if (auto* list = List())
            list->AddInfoToList(CurrName());
        header->HidePassportList();
    }
    // The old rows go at once, so the previous passport's logins are not shown under the new name
    // while the reply is awaited.
    ClearAll();
    RefreshAndQueryData();
}

// Sends one query per channel, each with the last log time the store holds for that channel. It
// works on m_CurrName, which the caller must have set.
void AppConnectionLogDlg::SendQueries()
{
    LoginRecordData* store = Store();
    if (store == nullptr)
        return;
    for (const int channel : {0, 1})
        MsgLoginRecord::SendQuery(m_CurrName, kRecordQuery, channel,
                                  store->GetLastLogTimeByPassportName(m_CurrName, channel));
}

void AppConnectionLogDlg::RefreshAndQueryData()
{
    LoginRecordData* store = Store();
    if (!m_CurrPassport || store == nullptr)
        return;
    m_CurrName = CurrName();
    // Loaded before the queries go out, because SendQueries takes its last log times from the
    // store.
    store->LoadFileByPassportName(m_CurrName);
    // Raised before sending, so that OnEndDrag can see that a request is outstanding and does not
    // add another.
    store->SetIsReceivingMessageByName(m_CurrName, true);
    SendQueries();
}

void AppConnectionLogDlg::LoginRecordReceived(std::string passport)
{
    // A reply may arrive after the user has switched passports or left; only one for the passport
    // now chosen redraws the list.
    if (m_CurrPassport && CurrName() == passport)
        UpdateUI();
}

// ---- The rows ----

OrvaneEngine::GameObjectRef AppConnectionLogDlg::AddCopy(const char* templatePart)
{
    const ScreenParts parts(this);
    const OrvaneEngine::GameObjectRef source = parts.Object(templatePart);
    const OrvaneEngine::GameObjectRef content = parts.Object(kContentPart);
    if (!source || !content)
        return OrvaneEngine::GameObjectRef();
    const OrvaneEngine::GameObjectRef copy(OrvaneEngine::ObjectRefBase::Instantiate(source).GetWrapper());
    if (!copy)
        return copy;
    const OrvaneEngine::TransformRef transform(copy.get_transform());
    transform.SetParent(OrvaneEngine::TransformRef(content.get_transform()), false);
    transform.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
    // The templates are hidden, so the clone has to be switched on.
    copy.SetActive(true);
    return copy;
}

// Rebuilds every row from the store, so two replies, one for each channel, do not double the
// entries. Expects records newest first: a divider is added only when the date falls. With the
// year 2024 and logins on 2024-01-02 twice and 2023-12-30 once, the result is day, row, row, year
// 2023, day, row.
void AppConnectionLogDlg::UpdateUI()
{
    ClearAll();
    // Stands in when there is no store or no entry for the name, so list is never null and the
    // empty notice is shown.
    static const std::vector<LoginRecordLog> kNone;
    const LoginRecordData* store = Store();
    const std::vector<LoginRecordLog>* list = &kNone;
    if (store != nullptr)
    {
        const auto found = store->Logs().find(CurrName());
        if (found != store->Logs().end())
            list = &found->second;
    }
    const ScreenParts parts(this);
    parts.Show(kEmptyPart, list->empty());
    // Today, the groups and the records all in local dates, so labels agree near midnight.
    const int thisYear = Base::TimeStamp::LocalNow().Year();
    LocalDate group{};
    for (size_t i = 0; i < list->size(); ++i)
    {
        const LoginRecordLog& record = (*list)[i];
        const std::string stamp = std::to_string(record.LoginTime);
        const LocalDate date = DateOf(Base::TimeStamp::StampToDateTime(stamp));
        if (i == 0)
        {
            group = date;
            // The first group gets a year divider only if it is from an earlier year; this year's
            // logins start with the day alone.
            if (date.year < thisYear)
                AddYearSpliter(date.year);
            AddSpliter(stamp);
        }
        else if (date < group)
        {
            // Compared with the previous group, not with this year, so each step back into an
            // older year is marked once.
            if (date.year < group.year)
                AddYearSpliter(date.year);
            AddSpliter(stamp);
            group = date;
        }
        // Only the first record, the newest, is marked as online.
        AddLogItem(record, i == 0);
    }
    // Closes the tip that OnEndDrag left open while waiting for the reply.
    RefreshTipMoveback();
    // Saved on every rebuild, even with an empty list; LastUpdateLine reads it back at the next
    // pull.
    GameLogic::PlayerPreferenceData::SetConnectionLogLastUpdateDate(
        Base::TimeStamp::LocalNow().ToString(kLastUpdatePattern));
}

void AppConnectionLogDlg::AddLogItem(const LoginRecordLog& record, bool online)
{
    const OrvaneEngine::GameObjectRef row = AddCopy(kRowPart);
    auto* item = row ? row.GetComponent<AppConnectionLogItem>().GetWrapper() : nullptr;
    if (item == nullptr)
        return;
    item->SetData(record.ServerName, record.LoginIp, std::to_string(record.LoginTime), record.LoginDevice,
                  record.Location, online, record.PassportName, record.DeviceModel, record.Channel);
    const OrvaneEngine::ObjectRef<AppConnectionLogDlg> self(this);
    item->SetClickCallback(
        [self](AppConnectionLogItem& clicked)
        {
            if (self)
                self.GetWrapper()->ShowInfo(clicked);
        });
    // Kept so that ClearAll can remove the row at the next rebuild.
    m_Rows.push_back(row);
}

// Takes the login's time stamp as text and lets the divider show the day it falls on.
void AppConnectionLogDlg::AddSpliter(const std::string& timeStamp)
{
    const OrvaneEngine::GameObjectRef row = AddCopy(kSpliterPart);
    if (auto* spliter = row ? row.GetComponent<AppConnectionLogSpliter>().GetWrapper() : nullptr)
    {
        spliter->SetData(Base::TimeStamp::StampToDateTime(timeStamp));
        m_Spliters.push_back(row);
    }
}

void AppConnectionLogDlg::AddYearSpliter(int year)
{
    const OrvaneEngine::GameObjectRef row = AddCopy(kSpliterPart);
    if (auto* spliter = row ? row.GetComponent<AppConnectionLogSpliter>().GetWrapper() : nullptr)
    {
        spliter->SetYear(year);
        m_Spliters.push_back(row);
    }
}

void AppConnectionLogDlg::ClearAll()
{
    // Rows and dividers are kept apart but share one parent, so both lists have to be emptied
    // before a rebuild.
    for (auto* rows : {&m_Rows, &m_Spliters})
    {
        // A reference may already be empty if the object was destroyed elsewhere, hence the test.
        for (const OrvaneEngine::GameObjectRef& row : *rows)
            if (row)
            {
                // Out of the layout now; the object itself goes at the end of the frame.
                row.SetActive(false);
                OrvaneEngine::ObjectRefBase::Destroy(row);
            }
        rows->clear();
    }
}

void AppConnectionLogDlg::ShowInfo(AppConnectionLogItem& row)
{
    const ScreenParts parts(this);
    if (auto* info = parts.Get<AppConnectionLogInformationDlg>(kInfoPart))
        info->SetData(row);
    // Shown after SetData, so the panel does not appear with another login's details.
    parts.Show(kInfoPart, true);
}

// ---- Pull to refresh ----

std::string AppConnectionLogDlg::LastUpdateLine() const
{
    return m_LastUpdatePrefix + GameLogic::PlayerPreferenceData::ConnectionLogLastUpdateDate();
}

void AppConnectionLogDlg::OnBeginDrag(OrvaneEngine::EventSystems::PointerEventData& data)
{
    m_DragStart = data.position.y;
    m_DragDistance = 0.0f;
    // Resets the tip to its pull state, clearing m_Released, so that this drag can reach the
    // release state again.
    Pull();
}

// Screen y grows upwards, so dragging down from 900 to 650 gives a distance of 250. The text
// changes only when the finger is past the threshold and moving down, or short of it and moving
// up, so a finger at rest changes nothing.
void AppConnectionLogDlg::OnDrag(OrvaneEngine::EventSystems::PointerEventData& data)
{
    m_DragDistance = m_DragStart - data.position.y;
    if (m_DragDistance >= kReleaseDistance && data.delta.y < 0.0f)
        Release();
    if (m_DragDistance < kReleaseDistance && data.delta.y > 0.0f)
        Pull();
    // The tip follows the content's real offset, not the finger's distance, so it fills just the
    // gap opened above the list.
    if (const OrvaneEngine::GameObjectRef content = ScreenParts(this).Object(kContentPart))
        RefreshTipChangeHeight(OrvaneEngine::TransformRef(content.get_transform()).get_localPosition().y);
}

void AppConnectionLogDlg::Pull()
{
    const ScreenParts parts(this);
    if (const OrvaneEngine::GameObjectRef arrow = parts.Object(kArrowPart))
        OrvaneEngine::TransformRef(arrow.get_transform()).set_localEulerAngles(OrvaneEngine::Vector3(0.0f, 0.0f, 0.0f));
    parts.SetText(kTipTextPart, m_PullText);
    parts.SetText(kLastUpdatePart, LastUpdateLine());
    m_Released = false;
}

void AppConnectionLogDlg::Release()
{
    // OnDrag calls this for each downward move past the threshold; the flag keeps the arrow and
    // texts from being set again each time.
    if (m_Released)
        return;
    const ScreenParts parts(this);
    if (const OrvaneEngine::GameObjectRef arrow = parts.Object(kArrowPart))
        OrvaneEngine::TransformRef(arrow.get_transform())
            .set_localEulerAngles(OrvaneEngine::Vector3(0.0f, 0.0f, 180.0f));
    parts.SetText(kTipTextPart, m_ReleaseText);
    parts.SetText(kLastUpdatePart, LastUpdateLine());
    m_Released = true;
}

// Zero when the tip part is missing.
float AppConnectionLogDlg::TipHeight() const
{
    const OrvaneEngine::GameObjectRef tip = ScreenParts(const_cast<AppConnectionLogDlg*>(this)).Object(kTipPart);
    const OrvaneEngine::RectTransformRef rect =
        tip ? OrvaneEngine::RectTransformRef::From(tip.get_transform()) : OrvaneEngine::RectTransformRef();
    return rect ? rect.get_sizeDelta().y : 0.0f;
}

// Also called by name from the tween, once per step, so it must stay registered under this name.
// Values that are negative or not finite become 0, and the width is kept.
void AppConnectionLogDlg::SetTipHeight(float height)
{
    if (!std::isfinite(height) || height < 0.0f)
        height = 0.0f;
    const OrvaneEngine::GameObjectRef tip = ScreenParts(this).Object(kTipPart);
    const OrvaneEngine::RectTransformRef rect =
        tip ? OrvaneEngine::RectTransformRef::From(tip.get_transform()) : OrvaneEngine::RectTransformRef();
    if (rect)
        rect.set_sizeDelta(OrvaneEngine::Vector2(rect.get_sizeDelta().x, height));
}

// Content pulled down past the top has a negative y: -80 gives a tip 80 high, while 35, scrolled
// up into the list, gives 0.
void AppConnectionLogDlg::RefreshTipChangeHeight(float y)
{
    SetTipHeight(y < 0.0f ? -y : 0.0f);
}

// Asks for new records only if the tip is open far enough and the list is at its top; otherwise
// the tip slides shut.
void AppConnectionLogDlg::OnEndDrag(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (!m_CurrPassport)
        return;
    const ScreenParts parts(this);
    auto* scroller = parts.Get<OrvaneEngine::UI::ScrollRect>(kScrollerPart);
    const bool atTop = scroller != nullptr && scroller->get_verticalNormalizedPosition() >= 1.0f;
    if (TipHeight() >= kRefreshHeight && atTop)
    {
        LoginRecordData* store = Store();
        // A refresh still outstanding: the tip stays open and nothing more is asked.
        if (store == nullptr || store->GetIsReceivingMessageByName(CurrName()))
            return;
        parts.SetText(kTipTextPart, ZQ::GET_STR(kRefreshingText));
        store->SetIsReceivingMessageByName(CurrName(), true);
        // SendQueries reads m_CurrName, so it is set first. The stored file is not loaded again
        // here, unlike when the passport changes.
        m_CurrName = CurrName();
        SendQueries();
        return;
    }
    RefreshTipMoveback();
}

void AppConnectionLogDlg::RefreshTipMoveback()
{
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    // A slide still running would go on setting the height against the new one.
    VqGUI::Tween::StopByName(self, kMovebackTween);
    VqGUI::Tween::TweenArgs args;
    args.name = kMovebackTween;
    // Starts from the height now shown, so the tip closes smoothly from wherever the drag left it.
    args.from = TipHeight();
    args.to = 0.0f;
    args.time = kMovebackSeconds;
    args.easeType = VqGUI::Tween::kEaseOutSine;
    // The tween finds the method by this string, which must match the name given in Register.
    args.onUpdate = "SetTipHeight";
    VqGUI::Tween::ValueTo(self, args);
}

// ---- Header and list ----

void AppConnectionLogDlg::ChangePanelsHeight(bool closed)
{
    const ScreenParts parts(this);
    const OrvaneEngine::GameObjectRef panels = parts.Object(kPanelsPart);
    if (!panels)
        return;
    const OrvaneEngine::TransformRef transform(panels.get_transform());
    OrvaneEngine::Vector3 position = transform.get_localPosition();
    // Starting from the resting height rather than the present one keeps repeated calls from
    // adding up.
    position.y = m_PanelsY;
    if (!closed)
    {
        const auto* list = List();
        const int count = Singleton<PassportInfoMgr>::Get()->GetBingPassportCount();
        position.y -= static_cast<float>(count - 1) * (list != nullptr ? list->RowHeight() : 0.0f);
    }
    transform.set_localPosition(position);
}

void AppConnectionLogDlg::CloseMenuInner()
{
    if (auto* header = Header())
        header->HidePassportList();
}

// Closes the passport list when a press lands outside both the header and the list. A press on
// either is left to them, so the list stays open long enough for an item to be chosen.
void AppConnectionLogDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    if (!OrvaneEngine::Input::GetMouseButtonDown(0))
        return;
    const OrvaneEngine::Vector3 mouse = OrvaneEngine::Input::get_mousePosition();
    const OrvaneEngine::Vector2 point(mouse.x, mouse.y);
    // A missing part counts as not containing the point, so the absence of one does not keep the
    // list open.
    const auto inside = [&](OrvaneEngine::MonoBehaviour* behaviour)
    {
        const OrvaneEngine::GameObjectRef part = behaviour != nullptr
                                                     ? OrvaneEngine::MonoBehaviourRef(behaviour).get_gameObject()
                                                     : OrvaneEngine::GameObjectRef();
        const OrvaneEngine::RectTransformRef rect =
            part ? OrvaneEngine::RectTransformRef::From(part.get_transform()) : OrvaneEngine::RectTransformRef();
        return rect && OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, point);
    };
    if (!inside(Header()) && !inside(List()))
        CloseMenuInner();
}

// Only the result 0 goes back; other values are ignored.
void AppConnectionLogDlg::DoReturn(int result)
{
    if (result == 0)
        BtnReturnClick();
}

// Binds the methods that are called by name from the managed side. A method that a tween is to
// reach by name has to be listed here too.
MonoClass* AppConnectionLogDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AppConnectionLogDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<AppConnectionLogDlg>()
        .Method<&AppConnectionLogDlg::Awake>("Awake")
        .Method<&AppConnectionLogDlg::OnDestroy>("OnDestroy")
        .Method<&AppConnectionLogDlg::SetTipHeight>("SetTipHeight");
}

// Registers the dialog along with the four component types it looks up on its parts and rows.
void RegisterConnectionLogClasses(MonoImage* image)
{
    AppConnectionLogItem::Register(image);
    AppConnectionLogSpliter::Register(image);
    AppConnectionLogInformationDlg::Register(image);
    ScrollRectDelegate::Register(image);
    AppConnectionLogDlg::Register(image);
}
} // namespace AppLogic::MainScene::ConnectionLog
