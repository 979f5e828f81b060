// The login records of the passports: the lists merged from the server's incremental replies,
// newest first, the newest login time per channel, the per-passport receiving flag, and one
// file per login and passport keeping the newest kRecordLimit records. One instance, owned by
// the application manager.
#pragma once

#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordLog.h"
#include "game/XMLParse/XMLTag.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgQueryLoginRecordS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene::ConnectionLog
{
class LoginRecordData
{
public:
    using LogList = std::vector<LoginRecordLog>;

    void LoadFileByPassportName(const std::string& name);
    void SaveFileByPassportName(const std::string& name);
    // Merges an incremental reply; once no refresh of the passport is outstanding, sorts,
    // saves and broadcasts event 82.
    void SetData(const NetMsg::MsgQueryLoginRecordS2C& reply);
    void SortLogListByPassportName(const std::string& name);
    void UpdateLastLogTimeByPassportName(const std::string& name, int channel, uint32_t time);
    uint32_t GetLastLogTimeByPassportName(const std::string& name, int channel) const;
    void SetIsReceivingMessageByName(const std::string& name, bool receiving);
    bool GetIsReceivingMessageByName(const std::string& name) const;
    bool IsLogExist(const std::string& name) const { return m_Logs.count(name) != 0; }
    const std::map<std::string, LogList>& Logs() const { return m_Logs; }
    // Drops the lists and flags; the newest times stay.
    void Clear();

    // A file's records and newest times (the fuzz target's entry); times keeps what the file
    // lacks.
    static LogList ReadDocument(const XMLParse::XMLTagPtr& root, const std::string& name,
                                std::array<uint32_t, 2>& times, bool& hasTimes0, bool& hasTimes1);
    static std::string FileOf(const std::string& name);

    static constexpr size_t kRecordLimit = 20;
    static constexpr const char* kFileName = "LoginRecords.xml";
    static constexpr const char* kRecordName = "Record";

private:
    std::map<std::string, LogList> m_Logs;
    std::map<std::string, bool> m_Receiving;
    std::map<std::string, std::array<uint32_t, 2>> m_LastTimes;
};
} // namespace AppLogic::MainScene::ConnectionLog
