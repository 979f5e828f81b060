// The in-memory side of the notice store: notices the server pushes (message 106).
#include "GameMessages.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"

#include <algorithm>
#include <cstdlib>

namespace AppLogic::MainScene::SafetyNotice
{
// Appends at the end. A caller adding several notices passes false for sort and sorts once
// afterwards.
void SafetyNoticeData::AddData(const NetMsg::SecureNotifyInfo& info, bool sort)
{
    PushedNotice notice;
    notice.type = info.type;
    // An absent passport or parameter is stored as empty text.
    notice.passport = info.passport.value_or(std::string());
    notice.timeStamp = std::to_string(info.timeStamp);
    notice.param = info.param.value_or(std::string());
    m_Pushed.push_back(std::move(notice));
    if (sort)
        SortData();
}

// Newest first, with equal times kept in arrival order. Times are compared as numbers: as text,
// "999" would rank above "1000". Text without leading digits counts as 0 and goes last.
void SafetyNoticeData::SortData()
{
    std::stable_sort(
        m_Pushed.begin(), m_Pushed.end(),
        [](const PushedNotice& a, const PushedNotice& b)
        { return std::strtoull(a.timeStamp.c_str(), nullptr, 10) > std::strtoull(b.timeStamp.c_str(), nullptr, 10); });
}

void SafetyNoticeData::FlushJumpAction()
{
    if (IsOnLine())
        AutoLogJumpAction();
}

bool SafetyNoticeData::GetNoticeState() const
{
    return std::any_of(m_Pushed.begin(), m_Pushed.end(), [](const PushedNotice& notice) { return notice.unread; });
}
} // namespace AppLogic::MainScene::SafetyNotice
