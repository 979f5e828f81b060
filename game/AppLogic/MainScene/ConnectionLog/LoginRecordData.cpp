/*
 * Merges login records from the server into one list per passport and keeps each list in a file.
 * LoadFileByPassportName brings back the records and the newest login time of each channel.
 * SetData appends a reply, raises those times and lowers the receiving flag; when the flag is down
 * it sorts, saves and broadcasts, in that order, since saving cuts the list from its end. Lists,
 * flags and times are separate maps keyed by passport name, so a passport may have times but no
 * list.
 */
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"

#include "GameMessages.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/IpTranslate.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"

#include <algorithm>

namespace AppLogic::MainScene::ConnectionLog
{
namespace Store = AccountStoreFile;
using AppSafetyCheck::PassportExamData;

namespace
{
constexpr const char* kRecordStore = "login records";
constexpr const char* kLoginIp = "LoginIp";
constexpr const char* kServerName = "ServerName";
constexpr const char* kLoginDevice = "LoginDevice";
constexpr const char* kLocation = "Location";
constexpr const char* kDeviceModel = "DeviceModel";
constexpr const char* kChannel = "Channel";
constexpr const char* kLastTimeNames[2] = {"LastLogTime0", "LastLogTime1"};

bool NewerFirst(const LoginRecordLog& a, const LoginRecordLog& b)
{
    // Strictly greater, as a sort needs: two logins of the same second compare as equal, and the
    // stable sort leaves them in the order they had.
    return a.LoginTime > b.LoginTime;
}
} // namespace

std::string LoginRecordData::FileOf(const std::string& name)
{
    const std::string folder = PassportExamData::FolderOf(name);
    // No folder for the name gives an empty path rather than one that starts at "/".
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

LoginRecordData::LogList LoginRecordData::ReadDocument(const XMLParse::XMLTagPtr& root, const std::string& name,
                                                       std::array<uint32_t, 2>& times, bool& hasTime0, bool& hasTime1)
{
    LogList list;
    hasTime0 = hasTime1 = false;
    if (!root)
        return list;
    for (const XMLParse::XMLTagPtr& element : root->allInside(kRecordName))
    {
        // The file keeps no more than the limit; a longer one was not written by us.
        if (list.size() == kRecordLimit)
        {
            LogModule::Warn("{0}: records beyond {1} are skipped", kRecordStore, kRecordLimit);
            break;
        }
        LoginRecordLog log;
        if (const auto text = Store::ChildText(element, kLoginIp))
            log.LoginIp = *text;
        if (const auto text = Store::ChildText(element, kServerName))
            log.ServerName = *text;
        // A time that does not parse becomes 0, which puts the record at the end of a list sorted
        // newest first.
        if (const auto text = Store::ChildText(element, PassportExamData::kCheckTimeName);
            text && !Store::ParseUInt32(*text, log.LoginTime))
            log.LoginTime = 0;
        if (const auto text = Store::ChildText(element, kLoginDevice);
            text && !Store::ParseInt32(*text, log.LoginDevice))
            log.LoginDevice = 0;
        if (const auto text = Store::ChildText(element, kLocation))
            log.Location = *text;
        if (const auto text = Store::ChildText(element, kDeviceModel))
            log.DeviceModel = *text;
        if (const auto text = Store::ChildText(element, kChannel); text && !Store::ParseInt32(*text, log.Channel))
            log.Channel = 0;
        // The file does not store the name in its records; it comes from the caller.
        log.PassportName = name;
        list.push_back(std::move(log));
    }
    // Lets the loop set the flag that matches the channel: index 0 is hasTime0, index 1 hasTime1.
    bool* present[2] = {&hasTime0, &hasTime1};
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto text = Store::ChildText(root, kLastTimeNames[channel]);
        if (!text)
            continue;
        *present[channel] = true;
        // A missing time leaves the caller's value alone, but one that is present and unreadable
        // sets it to 0.
        if (!Store::ParseUInt32(*text, times[channel]))
            times[channel] = 0;
    }
    return list;
}

void LoginRecordData::LoadFileByPassportName(const std::string& name)
{
    if (name.empty())
        return;
    // Emptied first so that loading twice does not double the records. The entry itself stays, so
    // IsLogExist still answers true.
    if (const auto found = m_Logs.find(name); found != m_Logs.end())
        found->second.clear();
    const std::string folder = PassportExamData::FolderOf(name);
    if (folder.empty() || !Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
        return;
    const XMLParse::XMLTagPtr root = Store::Read(FileOf(name), PassportExamData::kRootName, kRecordStore);
    if (!root)
        return;
    // Starts from the times already known, or two zeros for a new name, so a channel the file
    // lacks keeps its value.
    std::array<uint32_t, 2> times = m_LastTimes[name];
    bool hasTime0 = false, hasTime1 = false;
    LogList list = ReadDocument(root, name, times, hasTime0, hasTime1);
    if (!list.empty())
    {
        LogList& kept = m_Logs[name];
        kept.insert(kept.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    m_LastTimes[name] = times;
}

void LoginRecordData::SetData(const NetMsg::MsgQueryLoginRecordS2C& reply)
{
    const std::string name = reply.passportName.value_or(std::string());
    if (!PassportInfoMgr::IsBound(name))
    {
        LogModule::Warn("connection log: records of a passport that is not bound are not kept");
        return;
    }
    // No more than the limit can be kept: only the reply's newest are taken and looked up.
    std::vector<const NetMsg::LoginRecord*> records;
    // Null entries are skipped. The vector holds plain pointers into the reply, which are valid
    // only while the reply lives, so the loop below copies each field.
    for (const auto& record : reply.records)
        if (record)
            records.push_back(record.get());
    std::stable_sort(records.begin(), records.end(),
                     [](const NetMsg::LoginRecord* a, const NetMsg::LoginRecord* b)
                     { return a->LoginTime > b->LoginTime; });
    // After the sort the cut drops only the oldest: of 25 records, the newest 20 remain.
    if (records.size() > kRecordLimit)
        records.resize(kRecordLimit);

    auto found = m_Logs.find(name);
    // Moved out to avoid a copy, so the map's entry must not be read until the list is put back
    // below. The calls made in the loop touch only m_LastTimes.
    LogList list = found != m_Logs.end() ? std::move(found->second) : LogList();
    const bool hadList = found != m_Logs.end();
    bool lookUp = true;
    for (const NetMsg::LoginRecord* record : records)
    {
        LoginRecordLog log;
        log.LoginIp = record->LoginIp.value_or(std::string());
        log.ServerName = record->ServerName.value_or(std::string());
        log.PassportName = name;
        log.DeviceModel = record->DeviceModel.value_or(std::string());
        log.LoginDevice = record->LoginDevice;
        log.LoginTime = record->LoginTime;
        // The channel is a property of the whole reply, not of the single record.
        log.Channel = reply.logChannel;
        // Each lookup blocks the frame: after one fails the rest of the reply keep their address.
        log.Location = lookUp ? Base::IpTranslate::GetIpRegion(log.LoginIp) : log.LoginIp;
        // A lookup without a region gives the address back, so equality is the sign of failure.
        // From then on the location is the address itself and lookUp stays false.
        if (log.Location == log.LoginIp)
            lookUp = false;
        // Appended without comparing with the records already kept: the merge counts on replies
        // that bring only new logins.
        list.push_back(std::move(log));
        // The records cut above were no newer than those taken, so the highest time of the reply
        // is still seen here.
        UpdateLastLogTimeByPassportName(name, reply.logChannel, record->LoginTime);
    }
    // An empty reply for a passport without a list creates no entry, so IsLogExist stays false and
    // the save below writes nothing.
    if (hadList || !records.empty())
        m_Logs[name] = std::move(list);
    // One flag serves both channels: a reply on either lowers it. After a query on each, the first
    // reply already sorts, saves and broadcasts, and the second does so again.
    if (reply.logChannel == 0 || reply.logChannel == 1)
        m_Receiving[name] = false;
    if (GetIsReceivingMessageByName(name))
        return;
    // Must come before the save, which keeps the first 20: with 20 kept and 3 new records, the
    // three oldest of the 23 are dropped. The broadcast comes last, so listeners read the final
    // list.
    SortLogListByPassportName(name);
    SaveFileByPassportName(name);
    MessageHelper::Broadcast<std::string>(MessageName::ConnectionLogReceived, name);
}

void LoginRecordData::SortLogListByPassportName(const std::string& name)
{
    const auto found = m_Logs.find(name);
    if (found == m_Logs.end() || found->second.size() < 2)
        return;
    std::stable_sort(found->second.begin(), found->second.end(), NewerFirst);
}

void LoginRecordData::SaveFileByPassportName(const std::string& name)
{
    if (name.empty())
        return;
    const std::string folder = PassportExamData::FolderOf(name);
    if (folder.empty() || !Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
        return;
    const auto found = m_Logs.find(name);
    // Without a list the file is left untouched; a list that exists but is empty still writes the
    // two times.
    if (found == m_Logs.end())
        return;
    // A reference, so the cut also shortens the list in memory and it matches the file.
    LogList& list = found->second;
    if (list.size() > kRecordLimit)
        list.resize(kRecordLimit);
    XMLParse::XMLTag root(PassportExamData::kRootName);
    for (const LoginRecordLog& log : list)
    {
        const XMLParse::XMLTagPtr element = root.AddChild(kRecordName);
        Store::AddChild(*element, kLoginIp, log.LoginIp);
        Store::AddChild(*element, kServerName, log.ServerName);
        Store::AddChild(*element, PassportExamData::kCheckTimeName, std::to_string(log.LoginTime));
        Store::AddChild(*element, kLoginDevice, std::to_string(log.LoginDevice));
        Store::AddChild(*element, kLocation, log.Location);
        Store::AddChild(*element, kDeviceModel, log.DeviceModel);
        Store::AddChild(*element, kChannel, std::to_string(log.Channel));
    }
    for (int channel = 0; channel < 2; ++channel)
        Store::AddChild(root, kLastTimeNames[channel], std::to_string(GetLastLogTimeByPassportName(name, channel)));
    // Has to name the same path as FileOf, which loading reads from.
    Store::Write(folder + "/" + kFileName, root, kRecordStore);
}

void LoginRecordData::UpdateLastLogTimeByPassportName(const std::string& name, int channel, uint32_t time)
{
    // The channel indexes an array of two, so it is checked before use.
    if (channel != 0 && channel != 1)
        return;
    uint32_t& stored = m_LastTimes[name][static_cast<size_t>(channel)];
    // The time only rises: with 500 stored, a login at 300 changes nothing.
    if (stored < time)
        stored = time;
}

uint32_t LoginRecordData::GetLastLogTimeByPassportName(const std::string& name, int channel) const
{
    if (channel != 0 && channel != 1)
        return 0;
    // Searches instead of using operator[], which would add an entry; an unknown passport answers
    // 0.
    const auto found = m_LastTimes.find(name);
    return found == m_LastTimes.end() ? 0 : found->second[static_cast<size_t>(channel)];
}

void LoginRecordData::SetIsReceivingMessageByName(const std::string& name, bool receiving)
{
    m_Receiving[name] = receiving;
}

bool LoginRecordData::GetIsReceivingMessageByName(const std::string& name) const
{
    const auto found = m_Receiving.find(name);
    // A passport never marked counts as not receiving, so a reply nobody waited for is still
    // sorted, saved and broadcast.
    return found != m_Receiving.end() && found->second;
}

void LoginRecordData::Clear()
{
    m_Logs.clear();
    m_Receiving.clear();
}
} // namespace AppLogic::MainScene::ConnectionLog
