/*
 * Keeps the time of the last SMS code request and turns it into a wait. Construction loads the
 * stored record, CanReqCheck compares the time left with the allowed remainder, and
 * SaveLastReqTime overwrites the record. Asking records nothing, so a caller must report the
 * request itself once it is confirmed.
 */
#include "game/AppLogic/SMSCheckCodeMgr.h"

#include "game/AppLogic/AccountStoreFile.h"
#include "game/Base/PahtUtils.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <string>

namespace AppLogic
{
namespace Store = AccountStoreFile;

namespace
{
constexpr const char* kSmsStore = "SMS request throttle";
}

SMSCheckCodeMgr::SMSCheckCodeMgr()
    : m_Interval(Store::IntervalTicks(GameContent::Config::CommonConfig::kSmsIntervalKey))
{
    LoadFromFile();
}

std::string SMSCheckCodeMgr::FilePath() const
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    return base.empty() ? std::string() : base + "/" + kFileName;
}

float SMSCheckCodeMgr::GetLeaveTime()
{
    const int64_t now = Store::UtcTicksNow();
    // A time of 0 means that no request was recorded, so it is neither moved nor written.
    if (m_Info.lastReqTime != 0 && Store::Reanchor(m_Info.lastReqTime, now))
        SaveToFile();
    return Store::LeaveSeconds(m_Info.lastReqTime, m_Interval, now);
}

bool SMSCheckCodeMgr::CanReqCheck()
{
    const float left = GetLeaveTime();
    if (left <= Store::kAllowedLeave)
        return true;
    // 10,000,000 ticks make a second: an interval of 1,200,000,000 ticks gives 120 seconds, so 2
    // minutes. This is the whole interval, while the seconds below are what is left.
    const int64_t minutes = m_Interval / 1000 / 10000 / 60;
    int64_t seconds = static_cast<int64_t>(left);
    // A remainder such as 0.6 is cut to 0, and the message would then ask for a wait of no
    // seconds.
    if (seconds == 0)
        seconds = 1;
    ZQ::ShowOk(kWaitTextId, {minutes, seconds});
    return false;
}

void SMSCheckCodeMgr::SaveLastReqTime(EnumOperType kind)
{
    m_Info.kind = kind;
    m_Info.lastReqTime = Store::UtcTicksNow();
    SaveToFile();
}

void SMSCheckCodeMgr::ReadDocument(const XMLParse::XMLTagPtr& root, SMSReqInfo& info)
{
    if (!root)
        return;
    int16_t kind = 0;
    if (const auto text = Store::ChildText(root, kKindName); text && Store::ParseInt16(*text, kind))
        info.kind = static_cast<EnumOperType>(kind);
    if (const auto text = Store::ChildText(root, kTimeName))
    {
        int64_t ticks = 0;
        // An unreadable time counts as no request; a missing element leaves info as it was.
        info.lastReqTime = Store::ParseInt64(*text, ticks) ? ticks : 0;
    }
}

void SMSCheckCodeMgr::LoadFromFile()
{
    ReadDocument(Store::Read(FilePath(), kRootName, kSmsStore), m_Info);
}

void SMSCheckCodeMgr::SaveToFile() const
{
    XMLParse::XMLTag root(kRootName);
    root.AddChild(kKindName, std::to_string(static_cast<int>(m_Info.kind)));
    root.AddChild(kTimeName, std::to_string(m_Info.lastReqTime));
    Store::Write(FilePath(), root, kSmsStore);
}
} // namespace AppLogic
