/*
 * Carries one passport through a check as a small state machine. ReflashPassportInfo or a tap on
 * the passport list picks the passport, and TempleChangeCurrPassportInner then either sends a
 * query or shows the stored record straight away. The saved-result message merely raises
 * m_ReplyArrived; LateUpdate polls it each frame, reveals the rows on a timer, waits once more and
 * then opens the result. Both routes begin with ResetUI, reuse the row pool in m_Items and read
 * the record through Record(), which caches it until the next reset. The instruction pages at the
 * end are a separate dialog that shares no state with the check.
 */
#include "game/AppLogic/MainScene/AppSafetyCheck/AppSafetyCheckDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/AppSafetyCheckItem.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "game/VqGUI/Tween/Tween.h"
#include "scripting-api/Input.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/Image.h"

#include <algorithm>
#include <cmath>

namespace AppLogic::MainScene::AppSafetyCheck
{
namespace
{
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using ListHandler = MessageHandler<>;
using ExamHandler = MessageHandler<std::string>;

constexpr int kNoPassportText = 10180;
// This text is a format with one argument, the running risk count; the other ids here are shown as
// they are.
constexpr int kRiskText = 20015;
constexpr int kCheckingTipText = 20036;
constexpr int kFailedResultText = 20035;
constexpr int kPassedResultText = 20014;
constexpr int kLogonLockTipText = 20030;
constexpr int kFixFirstTipText = 20034;
constexpr int kNoReplyText = 10012;

std::string NameOf(const CppMsg::CppMsgPassportInfo& passport)
{
    // A passport without a name yields an empty string, so callers can compare and look up names
    // without testing the optional.
    return passport.passportName.value_or(std::string());
}

bool IsUsable(const CppMsg::CppMsgPassportInfo& passport)
{
    return static_cast<int>(passport.state) == 0;
}

float Clamp01(float x)
{
    // std::clamp would let a NaN through, and lround on it has no usable result. Infinity also
    // becomes 0 here, not 1.
    if (!std::isfinite(x))
        return 0.0f;
    return std::clamp(x, 0.0f, 1.0f);
}
} // namespace

GUISafetyCheckPassportInfo* AppSafetyCheckDlg::Header() const
{
    // Looked up again on each call instead of being cached, so callers must handle null when the
    // header is absent.
    return OrvaneEngine::MonoBehaviourRef(const_cast<AppSafetyCheckDlg*>(this))
        .GetComponentInChildren<GUISafetyCheckPassportInfo>(true)
        .GetWrapper();
}

GUISafetyCheckPassportList* AppSafetyCheckDlg::List() const
{
    return OrvaneEngine::MonoBehaviourRef(const_cast<AppSafetyCheckDlg*>(this))
        .GetComponentInChildren<GUISafetyCheckPassportList>(true)
        .GetWrapper();
}

void AppSafetyCheckDlg::EnsureHeader()
{
    // The header is the frame's shared prefab, placed in its slot when the dialog wakes.
    const OrvaneEngine::GameObjectRef slot = ScreenParts(this).Object(kHeaderSlotPart);
    // The second test keeps a repeated call from putting another header into the slot.
    if (!slot || Header() != nullptr)
        return;
    const OrvaneEngine::GameObjectRef header =
        Frame::CreatePanel(Frame::PrefabPath("passport/SafetyCheckPassportHeader"),
                           OrvaneEngine::TransformRef(slot.get_transform()), "AppSafetyCheckDlg");
    if (const OrvaneEngine::RectTransformRef rect =
            header ? OrvaneEngine::RectTransformRef::From(header.get_transform()) : OrvaneEngine::RectTransformRef())
    {
        // Stretched along the slot's top edge, as high as the slot.
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 120.0f));
        // With a centred pivot, moving down by 60, half of the 120 height, makes the top edges of
        // header and slot meet.
        rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, -60.0f));
    }
}

// ---- Life cycle ----

void AppSafetyCheckDlg::Awake()
{
    // Must come before the Header() lookup below, or there would be nothing to attach the callback
    // to.
    EnsureHeader();
    const ScreenParts parts(this);
    if (auto* header = Header())
    {
        // The header may hold this callback longer than the dialog lives, so it captures a checked
        // reference and not a bare pointer.
        const OrvaneEngine::ObjectRef<AppSafetyCheckDlg> self(this);
        header->SetCallBack(
            [self](bool closed)
            {
                if (self)
                    self.GetWrapper()->ChangePanelsHeight(closed);
            });
    }
    // The resting height is taken once, before the list can move the panel. ChangePanelsHeight
    // computes from it, so opening and closing repeatedly does not add up.
    if (const OrvaneEngine::GameObjectRef content = parts.Object(kContentPart))
        m_ContentY = OrvaneEngine::TransformRef(content.get_transform()).get_localPosition().y;
    // The rows get a static function, which finds the dialog at the moment of the tap and so keeps
    // no pointer to it.
    SecretTool::GuiSafetyCheckPassportListItem::SetChangeCurrPassport(&AppSafetyCheckDlg::TempleChangeCurrPassport);
    if (const OrvaneEngine::GameObjectRef row = parts.Object(kItemTemplatePart))
        row.SetActive(false);
    MessageHelper::AddListener(MessageName::SafetyCheckSaved,
                               ExamHandler::Bind<&AppSafetyCheckDlg::OnPassportExamHadReflash>(this));
    MessageHelper::AddListener(MessageName::PassportListChanged,
                               ListHandler::Bind<&AppSafetyCheckDlg::ReflashPassportInfo>(this));
    m_Listening = true;
}

void AppSafetyCheckDlg::OnDestroy()
{
    // Without a completed Awake there is nothing to unregister. The bindings below must name the
    // same methods and object as those in Awake to match them.
    if (!m_Listening)
        return;
    m_Listening = false;
    MessageHelper::RemoveListener(MessageName::SafetyCheckSaved,
                                  ExamHandler::Bind<&AppSafetyCheckDlg::OnPassportExamHadReflash>(this));
    MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                  ListHandler::Bind<&AppSafetyCheckDlg::ReflashPassportInfo>(this));
}

void AppSafetyCheckDlg::Init(const CppMsg::CppMsgStrInfo*, bool isReturn)
{
    const ScreenParts parts(this);
    if (auto* header = Header())
        header->HidePassportList();
    if (auto* header = Header())
        header->Init();
    // Coming back from another screen keeps the passport and whatever is displayed, and starts a
    // new check only if the stored record now needs one.
    if (isReturn)
    {
        if (m_CurrPassport && Singleton<PassportExamDataManager>::Get()->IsNeedCheck(CurrName()))
            SendQuery();
        return;
    }
    // Forgetting the passport stops ReflashPassportInfo from keeping the old choice, so a fresh
    // opening starts from the default passport.
    m_CurrPassport.reset();
    ReflashPassportInfo();
}

float AppSafetyCheckDlg::Now() const
{
    // Reply timeout and row pacing use this clock, while the spinner and the final pause add up
    // frame deltas.
    return VqGUI::Clock().RealTimeSinceStartup();
}

std::string AppSafetyCheckDlg::CurrName() const
{
    return m_CurrPassport ? NameOf(*m_CurrPassport) : std::string();
}

// ---- Choosing the passport ----

void AppSafetyCheckDlg::ReflashPassportInfo()
{
    // The list-changed message can arrive while the dialog is hidden; choosing a passport then
    // could start a query or open a message box out of sight.
    if (!OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get();
    if (!passports->Infos().empty())
    {
        // Fetched again by name because the list may hold a newer object with another state, or no
        // longer hold this passport at all.
        if (m_CurrPassport)
            m_CurrPassport = passports->GetInfo(CurrName());
        // A passport that is still usable is left alone, so a list change does not restart a
        // running check.
        if (m_CurrPassport && IsUsable(*m_CurrPassport))
            return;
        if (const PassportPtr fallback = passports->GetDefaultPassport())
        {
            TempleChangeCurrPassportInner(fallback);
            return;
        }
    }
    // Reached when the list is empty or offers no default. Confirming the message leaves the
    // dialog, as there is nothing to check.
    const OrvaneEngine::ObjectRef<AppSafetyCheckDlg> self(this);
    GuiCommonDlg::ShowOk(
        ZQ::GET_STR(kNoPassportText),
        [self]
        {
            if (self)
                self.GetWrapper()->DoReturn(0);
        },
        std::string(), 0);
}

void AppSafetyCheckDlg::TempleChangeCurrPassport(const PassportPtr& passport)
{
    // The cast gives null when the dialog is not there or is of another type, and the tap is then
    // ignored.
    auto* dlg = dynamic_cast<AppSafetyCheckDlg*>(AppMainScene::GetDlg(EnumSubDlg::SafetyCheck));
    if (dlg != nullptr)
        dlg->TempleChangeCurrPassportInner(passport);
}

void AppSafetyCheckDlg::TempleChangeCurrPassportInner(const PassportPtr& passport)
{
    // Stored before the null test, so passing null clears the current passport and leaves the
    // screen as it was.
    m_CurrPassport = passport;
    if (!passport)
        return;
    const ScreenParts parts(this);
    if (auto* header = Header())
    {
        header->SetCurrPassportInfo(*passport);
        if (auto* list = List())
            list->AddInfoToList(NameOf(*passport));
        header->HidePassportList();
    }
    // Both branches reset the screen themselves, so rows of the previous passport do not stay
    // visible.
    if (Singleton<PassportExamDataManager>::Get()->IsNeedCheck(NameOf(*passport)))
        SendQuery();
    else
        ShowLocalResult();
}

// ---- The check ----

std::shared_ptr<PassportExamData> AppSafetyCheckDlg::Record()
{
    // A lookup that finds nothing is not remembered, so the next call asks the manager again. Once
    // found, the record stays until ResetUI or SendQuery drops it.
    if (!m_Record && m_CurrPassport)
        m_Record = Singleton<PassportExamDataManager>::Get()->GetExamData(CurrName());
    return m_Record;
}

void AppSafetyCheckDlg::SendQuery()
{
    // Has to run first: it clears m_Checking and m_StartRecorded, so calling it after the
    // assignments below would cancel the new check.
    ResetUI();
    m_Record.reset();
    m_Checking = true;
    m_Finishing = false;
    m_ReplyArrived = false;
    // Timed before sending, so the timeout covers the whole round trip.
    m_QueryTime = Now();
    MsgPassportExam::SendQuery(CurrName());
}

void AppSafetyCheckDlg::StopTweens()
{
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    VqGUI::Tween::StopByName(self, kProgressTween);
    VqGUI::Tween::StopByName(self, kLevelTween);
}

void AppSafetyCheckDlg::HideItems()
{
    // Rows are hidden, not destroyed, and ItemAt hands them out again in the next run.
    for (AppSafetyCheckItem* item : m_Items)
        OrvaneEngine::MonoBehaviourRef(item).get_gameObject().SetActive(false);
}

void AppSafetyCheckDlg::ResetUI()
{
    // A tween left running would write its old values over the zeros set below.
    StopTweens();
    m_Record.reset();
    HideItems();
    const ScreenParts parts(this);
    parts.Show(kTipLinePart, true);
    parts.SetText(kTipLinePart, ZQ::GET_STR(kCheckingTipText));
    // The tip takes index 1 and rows are later inserted at index 2, which keeps the tip ahead of
    // them in a shared parent.
    if (const OrvaneEngine::GameObjectRef tip = parts.Object(kTipLinePart))
        OrvaneEngine::TransformRef(tip.get_transform()).SetSiblingIndex(1);
    parts.Show(kResultLinePart, false);
    m_Progress = 0.0f;
    m_Shown = 0;
    m_Risks = 0;
    m_Passed = 0;
    m_LastItemTime = 0.0f;
    m_StartRecorded = false;
    m_Checking = false;
    parts.Show(kResultPanelPart, false);
    parts.Show(kSpinnerPart, true);
    parts.Show(kCheckingPanelPart, true);
    parts.SetText(kProgressPart, kProgressInitialText);
    if (auto* bar = parts.Get<OrvaneEngine::UI::Image>(kLevelBarPart))
        bar->set_fillAmount(0.0f);
    m_Level = 0.0f;
    m_LevelGoal = 0.0f;
    for (const char* badge : {"Badge0", "Badge1", "Badge2"})
        parts.Show(badge, false);
    // Otherwise the first row of the next run would call LoadFinish on a row of this one.
    m_LastItem = nullptr;
}

void AppSafetyCheckDlg::Spin()
{
    // Scaling by frame time keeps the speed independent of the frame rate: a frame of 1/30 s turns
    // it by 5 degrees.
    if (const OrvaneEngine::GameObjectRef spinner = ScreenParts(this).Object(kSpinnerPart))
        OrvaneEngine::TransformRef(spinner.get_transform())
            .Rotate(0.0f, 0.0f, kSpinDegreesPerSecond * VqGUI::Clock().FrameDeltaTime());
}

void AppSafetyCheckDlg::LateUpdate()
{
    if (m_Checking)
    {
        Spin();
        if (!m_ReplyArrived && Now() - m_QueryTime >= kReplySeconds)
        {
            // ReplyTimedOut clears m_Checking, so the message appears once per query and not on
            // each following frame.
            ReplyTimedOut();
            return;
        }
        if (m_ReplyArrived && !m_StartRecorded)
        {
            // The row timer starts on the first frame that sees the reply, so the first row
            // appears 1.5 s after it, however long the server took.
            m_LastItemTime = Now();
            m_StartRecorded = true;
        }
        if (m_ReplyArrived && m_Shown < kItemCount)
        {
            const float due = (Now() - m_LastItemTime) / kItemSeconds;
            // A stalled frame is made up for: 3.2 s since the last row gives 3.2 / 1.5 = 2.13, so
            // two rows are shown. The count is fixed before the loop because ShowCheckItem
            // restarts the timer, which drops the remaining 0.2 s.
            int steps = std::isfinite(due) && due > 0.0f ? static_cast<int>(std::floor(due)) : 0;
            while (steps-- > 0 && m_Shown < kItemCount)
                ShowCheckItem();
        }
    }
    // Tested separately from m_Checking, since the last row switches from one flag to the other
    // within this same call. The pause gives that row its time before the result replaces the
    // checking panel.
    if (m_Finishing)
    {
        Spin();
        m_FinishTimer += VqGUI::Clock().FrameDeltaTime();
        if (m_FinishTimer > kItemSeconds)
        {
            m_FinishTimer = 0.0f;
            m_Finishing = false;
            ShowCheckResult();
        }
    }
}

void AppSafetyCheckDlg::ReplyTimedOut()
{
    // No answer (or one the store dropped): say so, then fall back to what is stored.
    m_Checking = false;
    const OrvaneEngine::ObjectRef<AppSafetyCheckDlg> self(this);
    GuiCommonDlg::ShowOk(
        ZQ::GET_STR(kNoReplyText),
        [self]
        {
            if (!self)
                return;
            AppSafetyCheckDlg* dlg = self.GetWrapper();
            // ResetUI dropped the cached record when the query began, so this reads the store
            // again. An older result is shown if there is one; otherwise the dialog closes.
            if (dlg->Record())
                dlg->ShowLocalResult();
            else
                dlg->DoReturn(0);
        },
        std::string(), 0);
}

// Returns the row at a zero-based index, cloning the template when the pool is too short. It grows
// by one row per call, so callers ask for indexes in ascending order from 0.
AppSafetyCheckItem* AppSafetyCheckDlg::ItemAt(size_t index)
{
    const ScreenParts parts(this);
    const OrvaneEngine::GameObjectRef container = parts.Object(kContainerPart);
    if (index < m_Items.size())
    {
        // A pooled row is attached to the container again in case it was moved since its last use.
        if (container)
            OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(m_Items[index]).get_gameObject().get_transform())
                .SetParent(OrvaneEngine::TransformRef(container.get_transform()), false);
        return m_Items[index];
    }
    const OrvaneEngine::GameObjectRef templateRow = parts.Object(kItemTemplatePart);
    if (!templateRow || !container)
        return nullptr;
    const OrvaneEngine::GameObjectRef row(OrvaneEngine::ObjectRefBase::Instantiate(templateRow).GetWrapper());
    if (!row)
        return nullptr;
    const OrvaneEngine::TransformRef transform(row.get_transform());
    transform.SetParent(OrvaneEngine::TransformRef(container.get_transform()), false);
    transform.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
    AppSafetyCheckItem* item = row.GetComponent<AppSafetyCheckItem>().GetWrapper();
    if (item == nullptr)
        return nullptr;
    // Rows enter the pool only once their component is found, so loops over m_Items need no null
    // test.
    m_Items.push_back(item);
    return item;
}

AppSafetyCheckItem* AppSafetyCheckDlg::ItemOf(uint32_t id) const
{
    for (AppSafetyCheckItem* item : m_Items)
        if (item->ItemID() == id)
            return item;
    return nullptr;
}

float AppSafetyCheckDlg::LevelFactor(int accountLevel)
{
    // Any level other than 0 and 1, negative ones included, gets the full factor, although
    // ShowResultPanel has badges just for 0 to 2.
    return accountLevel == 0 ? 0.33f : (accountLevel == 1 ? 0.67f : 1.0f);
}

float AppSafetyCheckDlg::LevelTarget(int shown, int passed, int failCount, int accountLevel)
{
    // Without failures the account level plays no part: three rows shown give 3 / 7, about 0.43,
    // and seven fill the bar.
    if (failCount < 1)
        return static_cast<float>(shown) / kItemCount;
    const int counted = kItemCount - failCount;
    if (counted <= 0)
        return 0.0f;
    // With failCount 2, three passed and level 1 this gives 3 / 5 * 0.67, about 0.40. Five passed
    // would reach 0.67, the full factor of that level.
    return static_cast<float>(passed) / static_cast<float>(counted) * LevelFactor(accountLevel);
}

void AppSafetyCheckDlg::StartLevelTween(float from, float to)
{
    // The goal is known at once, while m_Level follows as the tween calls ChangeLevel.
    m_LevelGoal = to;
    VqGUI::Tween::TweenArgs args;
    args.name = kLevelTween;
    args.from = from;
    args.to = to;
    args.time = 0.5f;
    // The tween finds its callback by this string, so it must match the name bound in Register.
    args.onUpdate = "ChangeLevel";
    VqGUI::Tween::ValueTo(OrvaneEngine::MonoBehaviourRef(this).get_gameObject(), args);
}

void AppSafetyCheckDlg::ShowCheckItem()
{
    // Counted up first, so m_Shown is the one-based item id, while the row index is one less.
    ++m_Shown;
    const std::shared_ptr<PassportExamData> record = Record();
    AppSafetyCheckItem* item = ItemAt(m_Shown - 1u);
    if (item == nullptr)
        return;
    const bool passed = item->SetData(m_Shown, CurrName());
    item->SetSuggested(false);
    if (m_LastItem != nullptr)
        m_LastItem->LoadFinish();
    // Each new row goes in at index 2 and pushes the earlier ones back, so the newest stays right
    // behind the tip.
    OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(item).get_gameObject().get_transform())
        .SetSiblingIndex(2);
    item->Show(kItemSeconds, true, kItemSize);
    m_LastItem = item;
    // If item 7 does not pass, it raises neither counter, and the tip text stays unchanged.
    if (passed)
        ++m_Passed;
    else if (m_Shown != 7)
    {
        ++m_Risks;
        ScreenParts(this).SetText(kTipLinePart,
                                  ZQ::Format(ZQ::GET_STR(kRiskText), {OrvaneEngine::FormatArgument(m_Risks)}));
    }
    // Both old tweens end before new ones start from m_Progress and m_Level, the values on screen
    // now, so an unfinished move continues without a jump.
    StopTweens();
    VqGUI::Tween::TweenArgs progress;
    progress.name = kProgressTween;
    progress.from = m_Progress;
    progress.to = static_cast<float>(m_Shown) / kItemCount;
    progress.time = 0.5f;
    progress.onUpdate = "ChangeProgress";
    VqGUI::Tween::ValueTo(OrvaneEngine::MonoBehaviourRef(this).get_gameObject(), progress);
    // Without a record there is no failure count or account level to weigh, so the bar follows the
    // share of rows shown.
    StartLevelTween(m_Level, record ? LevelTarget(m_Shown, m_Passed, record->failCount, record->accountLevel)
                                    : static_cast<float>(m_Shown) / kItemCount);
    m_LastItemTime = Now();
    if (m_Shown >= kItemCount)
    {
        // The last row ends the checking phase, and LateUpdate then counts out the closing pause
        // before the result.
        m_Checking = false;
        m_Finishing = true;
    }
}

void AppSafetyCheckDlg::ChangeProgress(float x)
{
    x = Clamp01(x);
    // Rounded to a whole number: after three rows 3 / 7 becomes 42.86 and is shown as 43.
    ScreenParts(this).SetText(kProgressPart, std::to_string(static_cast<int>(std::lround(x * 100.0f))));
    m_Progress = x;
}

void AppSafetyCheckDlg::ChangeLevel(float x)
{
    x = Clamp01(x);
    if (auto* bar = ScreenParts(this).Get<OrvaneEngine::UI::Image>(kLevelBarPart))
        bar->set_fillAmount(x);
    // Kept even when the bar is missing, because the next level tween starts from it.
    m_Level = x;
}

// ---- The result ----

void AppSafetyCheckDlg::ShowCheckResult()
{
    const ScreenParts parts(this);
    parts.Show(kResultPanelPart, true);
    parts.Show(kCheckingPanelPart, false);
    ShowResultPanel();
}

void AppSafetyCheckDlg::ShowResultPanel()
{
    const std::shared_ptr<PassportExamData> record = Record();
    // With no record the badges and result line stay hidden, as ResetUI left them.
    if (!m_CurrPassport || !record)
        return;
    const ScreenParts parts(this);
    // A level outside 0..2 shows no badge.
    parts.Show("Badge0", record->accountLevel == 0);
    parts.Show("Badge1", record->accountLevel == 1);
    parts.Show("Badge2", record->accountLevel == 2);
    if (const OrvaneEngine::GameObjectRef line = parts.Object(kResultLinePart))
        OrvaneEngine::TransformRef(line.get_transform()).SetSiblingIndex(1);
    parts.Show(kResultLinePart, true);
    parts.SetText(kResultLinePart, ZQ::GET_STR(record->failCount != 0 ? kFailedResultText : kPassedResultText));
    // This must precede the background pass on the next line, which leaves out the rows marked as
    // suggested here.
    ShowSuggestedItemIfNeeded();
    ChangeDownsideItemsBgBySibling();
}

void AppSafetyCheckDlg::ShowSuggestedItemIfNeeded()
{
    const std::shared_ptr<PassportExamData> record = Record();
    if (!record)
        return;
    const ScreenParts parts(this);
    if (!(record->logonLockOn && record->idCardBound && record->pwdStrong))
    {
        if (const OrvaneEngine::GameObjectRef tip = parts.Object(kTipLinePart))
            OrvaneEngine::TransformRef(tip.get_transform()).SetSiblingIndex(1);
        // The logon-lock tip needs the lock to be the sole failure of the three and secKeyBound to
        // be set. If the lock is off and secKeyBound is false, the fix-first tip is used instead.
        const bool onlyLogonLock = !record->logonLockOn && record->idCardBound && record->pwdStrong;
        parts.SetText(kTipLinePart,
                      ZQ::GET_STR(onlyLogonLock && record->secKeyBound ? kLogonLockTipText : kFixFirstTipText));
    }
    else
    {
        parts.Show(kTipLinePart, false);
    }
    std::vector<AppSafetyCheckItem*> group;
    // Moves a failed item's row to the front and marks it. Since each insertion at index 2 pushes
    // the previous one back, group runs opposite to the sibling order: its front has the highest
    // index.
    const auto suggest = [&](bool failed, uint32_t id)
    {
        // A row that was never created gives null and is left out of the group, so the end
        // positions are set on rows that exist.
        AppSafetyCheckItem* item = failed ? ItemOf(id) : nullptr;
        if (item == nullptr)
            return;
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(item).get_gameObject().get_transform())
            .SetSiblingIndex(2);
        item->Show(0.0f, false, kItemSize);
        item->SetSuggested(true);
        group.push_back(item);
    };
    suggest(!record->pwdStrong, 1);
    suggest(!record->idCardBound, 5);
    suggest(!record->logonLockOn, 6);
    // Position types are settled after all rows are collected, because the first and last depend
    // on how many failed. With ids 1, 5 and 6 in the group, 1 becomes First, 6 becomes Last and 5
    // keeps its type.
    if (group.size() == 1)
        group.front()->set_ListPositionType(AppSafetyCheckItem::Only);
    else if (group.size() >= 2)
    {
        group.front()->set_ListPositionType(AppSafetyCheckItem::First);
        group.back()->set_ListPositionType(AppSafetyCheckItem::Last);
    }
    for (AppSafetyCheckItem* item : group)
        item->ChangeBgState(item->get_ListPositionType());
}

void AppSafetyCheckDlg::ChangeDownsideItemsBgBySibling()
{
    std::vector<AppSafetyCheckItem*> rest;
    // m_Items is in creation order and rows are inserted at index 2 in that order, so here too the
    // front of the vector lies furthest back among the siblings.
    for (AppSafetyCheckItem* item : m_Items)
        if (!item->IsSuggested())
            rest.push_back(item);
    if (rest.empty())
        return;
    rest.front()->set_ListPositionType(rest.size() == 1 ? AppSafetyCheckItem::Only : AppSafetyCheckItem::First);
    rest.front()->ChangeBgState(rest.front()->get_ListPositionType());
    if (rest.size() >= 2)
    {
        rest.back()->set_ListPositionType(AppSafetyCheckItem::Last);
        rest.back()->ChangeBgState(AppSafetyCheckItem::Last);
    }
}

void AppSafetyCheckDlg::ShowLocalResult()
{
    ResetUI();
    const ScreenParts parts(this);
    // ResetUI has just switched on the spinner and checking panel, so these calls must follow it.
    parts.Show(kSpinnerPart, false);
    parts.Show(kCheckingPanelPart, false);
    ShowAllCheckItemsByLocalData();
}

void AppSafetyCheckDlg::ShowAllCheckItemsByLocalData()
{
    const std::shared_ptr<PassportExamData> record = Record();
    if (!m_CurrPassport || !record)
        return;
    for (uint32_t id = 1; id <= kItemCount; ++id)
    {
        AppSafetyCheckItem* item = ItemAt(id - 1);
        if (item == nullptr)
            continue;
        // Marks from the previous result are cleared first; ShowCheckResult sets them again from
        // the current record.
        item->SetSuggested(false);
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(item).get_gameObject().get_transform())
            .SetSiblingIndex(2);
        item->SetData(id, CurrName());
        item->Show(kItemSeconds, false, kItemSize);
    }
    // Marks the run as complete. The results of SetData are not counted on this route, so the
    // passed and risk counters stay at 0.
    m_Shown = kItemCount;
    // The stored result's panel comes with the level.
    StartLevelTween(0.0f, LevelFactor(record->accountLevel));
    // Called directly, without the closing pause of a live check. The bar is still moving at this
    // point, for example from 0 to 0.67 for level 1.
    ShowCheckResult();
}

// ---- Header, list and taps ----

void AppSafetyCheckDlg::ChangePanelsHeight(bool closed)
{
    const ScreenParts parts(this);
    const OrvaneEngine::GameObjectRef content = parts.Object(kContentPart);
    if (!content)
        return;
    const OrvaneEngine::TransformRef transform(content.get_transform());
    OrvaneEngine::Vector3 position = transform.get_localPosition();
    // Starting from the resting height makes the closed case a plain restore and the open case
    // independent of earlier moves.
    position.y = m_ContentY;
    if (!closed)
    {
        const auto* list = List();
        const int count = Singleton<PassportInfoMgr>::Get()->GetBingPassportCount();
        // One row needs no extra room, hence count - 1: three passports with rows 80 high move the
        // content down by 160.
        position.y = m_ContentY - static_cast<float>(count - 1) * (list != nullptr ? list->RowHeight() : 0.0f);
    }
    transform.set_localPosition(position);
}

void AppSafetyCheckDlg::OnPassportExamHadReflash(std::string passport)
{
    // The name test ignores a reply for a passport the user has since left. A match only raises
    // the flag; LateUpdate does the rest, and a reply after the timeout has no effect because
    // m_Checking is already false.
    if (m_CurrPassport && CurrName() == passport)
        m_ReplyArrived = true;
}

void AppSafetyCheckDlg::CloseMenuInner()
{
    if (auto* header = Header())
        header->HidePassportList();
}

void AppSafetyCheckDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    const ScreenParts parts(this);
    const auto objectOf = [](OrvaneEngine::MonoBehaviour* part)
    { return part != nullptr ? OrvaneEngine::MonoBehaviourRef(part).get_gameObject() : OrvaneEngine::GameObjectRef(); };
    const OrvaneEngine::GameObjectRef header = objectOf(Header());
    const OrvaneEngine::GameObjectRef list = objectOf(List());
    OrvaneEngine::Vector2 point;
    bool tapped = false;
    // A mouse press takes priority over touches, so a frame reporting both is handled once, at the
    // mouse position.
    if (OrvaneEngine::Input::GetMouseButtonDown(0))
    {
        const OrvaneEngine::Vector3 mouse = OrvaneEngine::Input::get_mousePosition();
        point = OrvaneEngine::Vector2(mouse.x, mouse.y);
        tapped = true;
    }
    else if (OrvaneEngine::Input::get_touchCount() > 0 &&
             ((header && header.get_activeInHierarchy()) || (list && list.get_activeInHierarchy())))
    {
        const OrvaneEngine::Touch touch = OrvaneEngine::Input::GetTouch(0);
        // Other phases of the first touch are ignored, so one touch does not close the list
        // repeatedly while it lasts.
        if (touch.phase == 3)
        {
            point = touch.position;
            tapped = true;
        }
    }
    if (!tapped)
        return;
    const auto inside = [&](const OrvaneEngine::GameObjectRef& part)
    {
        const OrvaneEngine::RectTransformRef rect =
            part ? OrvaneEngine::RectTransformRef::From(part.get_transform()) : OrvaneEngine::RectTransformRef();
        // A missing part counts as not hit, so a tap is judged by whichever of the two exists.
        return rect && OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, point);
    };
    // Taps on the header or list are left to those parts; closing here as well could undo what
    // they just did.
    if (!inside(header) && !inside(list))
        CloseMenuInner();
}

void AppSafetyCheckDlg::DoReturn(int result)
{
    // Results other than 0 are ignored; the message boxes in this dialog pass 0.
    if (result == 0)
        BtnReturnClick();
}

MonoClass* AppSafetyCheckDlg::Register(MonoImage* image)
{
    // These names are how the runtime and the tweens reach the methods. Init and OnUpdate are
    // missing because they override virtual functions of the base window.
    return ManagedClassBuilder(image, "", "AppSafetyCheckDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<AppSafetyCheckDlg>()
        .Method<&AppSafetyCheckDlg::Awake>("Awake")
        .Method<&AppSafetyCheckDlg::OnDestroy>("OnDestroy")
        .Method<&AppSafetyCheckDlg::LateUpdate>("LateUpdate")
        .Method<&AppSafetyCheckDlg::ChangeProgress>("ChangeProgress")
        .Method<&AppSafetyCheckDlg::ChangeLevel>("ChangeLevel");
}

// ---- Instructions ----

void InstructionsDlg::HidePage()
{
    // -1 stands for no page, which makes a repeated call harmless.
    if (m_Page >= 0)
        ScreenParts(this).Show(("Page" + std::to_string(m_Page)).c_str(), false);
    m_Page = -1;
}

void InstructionsDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    // Done before the input is examined, so a bad or empty request leaves no page showing instead
    // of the previous one.
    HidePage();
    if (info == nullptr || info->infos.empty())
        return;
    const std::string& text = info->infos[0];
    int page = -1;
    // Digits only and at most two of them, so std::stoi can neither throw nor overflow. "07" gives
    // page 7, while "12" parses but fails the range test below.
    if (!text.empty() && text.size() <= 2 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        page = std::stoi(text);
    if (page < 0 || page >= kPageCount)
        return;
    const std::string name = "Page" + std::to_string(page);
    const ScreenParts parts(this);
    if (!parts.Object(name.c_str()))
        return; // a missing page is skipped
    parts.Show(name.c_str(), true);
    // Recorded only after the page was found and shown, so HidePage has a real part to hide.
    m_Page = page;
}

void InstructionsDlg::OnShow(bool shown)
{
    // Hiding the dialog also clears the page, so reopening does not flash the old one before Init
    // picks another.
    if (!shown)
        HidePage();
}

MonoClass* InstructionsDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "InstructionsDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<InstructionsDlg>();
}

void RegisterSafetyCheckClasses(MonoImage* image)
{
    AppSafetyCheckItem::Register(image);
    AppSafetyCheckDlg::Register(image);
    InstructionsDlg::Register(image);
}
} // namespace AppLogic::MainScene::AppSafetyCheck
