/*
 * Fills one view of the notice list from the store and handles taps on it. The scroller's delegate
 * calls ScrollCellIndex, which keeps the row index and runs Flush; Flush looks the row up and lays
 * the view out as a separator or a notice. Views are reused for rows of either kind, so each fill
 * has to undo what the other kind left. A tap uses the kept index to find the notice, marks it
 * read and opens the information dialog.
 */
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeItem.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeScreens.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeTexts.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/ServerText.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/Text.h"

#include <cstdio>

namespace AppLogic::MainScene::SafetyNotice
{
namespace
{
// The texts and icons only a notice row shows; a separator shows its date instead.
constexpr const char* kRowTexts[] = {"Title", "Reason", "Time1", "Time2", "TitleCopy", "ReasonCopy"};
constexpr const char* kSecurityIcons[] = {"SecurityIcon1", "SecurityIcon2"};
constexpr const char* kGeneralIcons[] = {"GeneralIcon1", "GeneralIcon2"};

// Pads with a zero, so 6 gives "06"; longer numbers keep their digits as far as the buffer holds.
std::string TwoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string DateText(const Base::DateTimeValue& value)
{
    return std::to_string(value.Year()) + "-" + TwoDigits(value.Month()) + "-" + TwoDigits(value.Day());
}
} // namespace

std::string SafetyNoticeItem::DayText(int64_t dayStart)
{
    // Days are compared for equality, so dayStart must be an exact local midnight. Half a day
    // before today's midnight falls inside yesterday even when that day has 23 or 25 hours. With
    // now at 1749960000 in UTC+8, today starts at 1749916800, the probe is 1749873600 and
    // yesterday starts at 1749830400.
    const int64_t today = SafetyNoticeData::LocalDayStart(Base::TimeStamp::GetUtcNowTimeStampLong());
    if (dayStart == today)
        return "Today";
    // A day is not always 86400 s long where summer time changes: compare day starts.
    if (dayStart == SafetyNoticeData::LocalDayStart(today - SafetyNoticeData::kSecondsPerDay / 2))
        return "Yesterday";
    return DateText(Base::TimeStamp::StampToDateTime(std::to_string(dayStart)));
}

std::string SafetyNoticeItem::TimeText(const std::string& timeStamp)
{
    const Base::DateTimeValue value = Base::TimeStamp::StampToDateTime(timeStamp);
    // Seconds are dropped, not rounded: 11:59:50 shows as 11:59.
    return DateText(value) + " " + TwoDigits(value.Hour()) + ":" + TwoDigits(value.Minute());
}

void SafetyNoticeItem::Awake() {}

void SafetyNoticeItem::ScrollCellIndex(int index)
{
    // Set before Flush, which reads it, and kept for later taps and refreshes.
    m_Index = index;
    OrvaneEngine::BehaviourRef(this).get_gameObject().set_name(kNamePrefix + std::to_string(index));
    Flush();
}

void SafetyNoticeItem::FlushState(bool separator)
{
    // Switches parts both on and off, since the view may last have shown the other kind of row.
    const ScreenParts parts(this);
    parts.Enable<OrvaneEngine::UI::Text>("Date", separator);
    for (const char* text : kRowTexts)
        parts.Enable<OrvaneEngine::UI::Text>(text, !separator);
    // Only a separator settles the icons here; for a notice, Flush picks the pair by the kind of
    // notice.
    if (separator)
    {
        for (const char* icon : kSecurityIcons)
            parts.Show(icon, false);
        for (const char* icon : kGeneralIcons)
            parts.Show(icon, false);
    }
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::BehaviourRef(this).get_gameObject();
    if (auto* selectable = self.GetComponent<OrvaneEngine::UI::Selectable>().GetWrapper())
        selectable->set_interactable(!separator);
    if (auto* image = self.GetComponent<OrvaneEngine::UI::Image>().GetWrapper())
        OrvaneEngine::BehaviourRef(image).set_enabled(!separator);
    // Must equal kSeparatorHeight and kNoticeRowHeight of SafetyNoticeDlg, which the scroller uses
    // to place the rows.
    if (auto* layout = self.GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper())
        layout->set_preferredHeight(separator ? 74.0f : 134.0f);
}

void SafetyNoticeItem::Flush()
{
    const SafetyNoticeData* store = NoticeStore();
    const TimeAndData* row = store != nullptr ? store->GetStateByIndex(m_Index) : nullptr;
    if (row == nullptr)
        return;
    const ScreenParts parts(this);
    if (row->state == 1)
    {
        parts.Show("BgRead", false);
        parts.Show("BgUnread", true);
        FlushState(true);
        // In a separator row timeStamp is the start of the local day.
        parts.SetText("Date", DayText(row->timeStamp));
        return;
    }
    FlushState(false);
    // In a notice row timeStamp is not a time but the notice's index in the store.
    const SafetyNotice* notice = store->GetSafetyNoticebByIndex(row->timeStamp);
    if (notice == nullptr)
        return;
    if (notice->State == 0)
        m_IsRead = false;
    else if (notice->State == 1)
        m_IsRead = true;
    parts.Show("BgRead", m_IsRead);
    parts.Show("BgUnread", !m_IsRead);
    const std::string time = TimeText(notice->TimeStamp.value_or(std::string()));
    parts.SetText("Time1", time);
    parts.SetText("Time2", time);
    const bool general = notice->NewNotice == 1;
    for (const char* icon : kSecurityIcons)
        parts.Show(icon, !general);
    for (const char* icon : kGeneralIcons)
        parts.Show(icon, general);
    if (general)
    {
        // Title and content are server text; Plain makes markup in them read as characters.
        parts.SetText("Title", ServerText::Plain(notice->title.value_or(std::string())));
        parts.SetText("Reason", ServerText::Plain(notice->content.value_or(std::string())));
    }
    else if (const std::optional<SecurityNoticeTexts> texts = TextsOfSecurityNotice(*notice, m_IsRead))
    {
        parts.SetText("Title", texts->rowTitle);
        parts.SetText("Reason", texts->rowReason);
    }
    // The copies are read back from the parts, so this has to follow both branches above.
    parts.SetText("TitleCopy", parts.Text("Title"));
    parts.SetText("ReasonCopy", parts.Text("Reason"));
}

void SafetyNoticeItem::OnPointerClick()
{
    SafetyNoticeData* store = NoticeStore();
    const TimeAndData* row = store != nullptr ? store->GetStateByIndex(m_Index) : nullptr;
    if (row == nullptr || row->state == 1)
        return;
    // Taken before the store changes; row is not read after this.
    const int index = static_cast<int>(row->timeStamp);
    const SafetyNotice* notice = store->GetSafetyNoticebByIndex(index);
    if (notice != nullptr && notice->State == 0)
    {
        // The store changes first, because Flush and the indicator both read the state from it.
        store->ModifyStateByIndex(index);
        Flush();
        SafetyNoticeData::RefreshNoticeState();
    }
    CppMsg::CppMsgStrInfo info;
    // The information dialog expects exactly one string, the notice's index in decimal.
    info.infos.push_back(std::to_string(index));
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::NoticeInfo, &info, EnumSubDlgAppCommon::NoticeList, false);
}

MonoClass* SafetyNoticeItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SafetyNotice", "SafetyNoticeItem")
        .Parent(VqGUI::Scroller::ScrollerCellView::ScriptClass())
        .CppType<SafetyNoticeItem>()
        .Method<&SafetyNoticeItem::Awake>("Awake")
        .Method<&SafetyNoticeItem::OnPointerClick>("OnPointerClick");
}
} // namespace AppLogic::MainScene::SafetyNotice
