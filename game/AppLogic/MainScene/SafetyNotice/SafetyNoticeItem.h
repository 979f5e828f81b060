// One row of the notice list: a day separator (a date word or the date) or a notice (its title,
// reason and time; read and unread backgrounds; icons of security or general notices). A tap
// on an unread notice marks it read; any notice opens the information dialog.
#pragma once

#include "game/VqGUI/Scroller/ScrollerCellView.h"

#include <cstdint>
#include <string>

namespace AppLogic::MainScene::SafetyNotice
{
class SafetyNoticeItem : public VqGUI::Scroller::ScrollerCellView
{
public:
    static constexpr const char* kNamePrefix = "NoticeRow";

    void Awake();
    void ScrollCellIndex(int index);
    void Flush();
    void FlushState(bool separator);
    void OnPointerClick();
    void RefreshCellView() override { Flush(); }

    int Index() const { return m_Index; }
    bool IsRead() const { return m_IsRead; }

    // "Today", "Yesterday" or the date, for the separator of the local day starting at dayStart.
    static std::string DayText(int64_t dayStart);
    // The notice time as the rows and the information dialog show it.
    static std::string TimeText(const std::string& timeStamp);

    static MonoClass* Register(MonoImage* image);

private:
    int m_Index = -1;
    bool m_IsRead = false;
};
} // namespace AppLogic::MainScene::SafetyNotice
