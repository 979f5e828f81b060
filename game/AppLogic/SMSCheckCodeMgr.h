// The device-wide throttle of SMS code requests: after a code was sent (for the phone login, for
// binding or for unbinding a passport) the next request of any kind waits for the common
// table's interval. The last request is kept in a small file of the persistent data folder, so
// a restart frees nothing. Reached through Singleton<SMSCheckCodeMgr>, created on first use.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <cstdint>
#include <string>

namespace AppLogic
{
enum class EnumOperType : int16_t
{
    None = 0,
    LoginVeriCode = 1,
    BindVeriCode = 2,
    UnbindVeriCode = 4,
};

struct SMSReqInfo
{
    EnumOperType kind = EnumOperType::None;
    int64_t lastReqTime = 0; // UTC ticks
};

class SMSCheckCodeMgr
{
public:
    // Reads the interval (once per process) and the file.
    SMSCheckCodeMgr();

    int64_t Interval() const { return m_Interval; }
    // Seconds left before the next request; 0 when none. A request recorded in the future
    // (the clock was set back) is moved to now and written.
    float GetLeaveTime();
    // Records a confirmed request of that kind as made now and writes the file.
    void SaveLastReqTime(EnumOperType kind);
    // True when a request may go now; otherwise shows the waiting message (string 10326).
    bool CanReqCheck();
    void LoadFromFile();
    void SaveToFile() const;

    const SMSReqInfo& LastRequest() const { return m_Info; }
    std::string FilePath() const;
    // The record of a file's root (the fuzz target's entry); info keeps what the root lacks.
    static void ReadDocument(const XMLParse::XMLTagPtr& root, SMSReqInfo& info);

    static constexpr const char* kFileName = "SmsRequest.xml";
    static constexpr const char* kRootName = "SmsRequest";
    static constexpr const char* kKindName = "Kind";
    static constexpr const char* kTimeName = "Time";
    static constexpr int kWaitTextId = 10326;

private:
    SMSReqInfo m_Info;
    int64_t m_Interval = 0;
};
} // namespace AppLogic
