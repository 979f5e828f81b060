// The one store of the passports bound to the phone login: the list the native library last
// reported (with its current passport), lookups by name and position, the default passport of
// screens that need one, a per-login cache file so the main dialog shows the passports before
// the server answers, and the masked form of passport names for display. Screens read it and
// listen to event 80; none keeps a list of its own. Reached through Singleton<PassportInfoMgr>;
// AppManager::Initialize calls Init, its Update calls OnUpdate once a frame, and a logout of the
// companion application calls ClearInfo.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AOTDataConfig;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
class CppMsgPassportInfoList;
class CppMsgStrInfo;
} // namespace Behaviours
} // namespace CppMsg

namespace AppLogic
{
class PassportInfoMgr
{
public:
    using PassportPtr = std::shared_ptr<CppMsg::CppMsgPassportInfo>;

    PassportInfoMgr();
    ~PassportInfoMgr();
    PassportInfoMgr(const PassportInfoMgr&) = delete;
    PassportInfoMgr& operator=(const PassportInfoMgr&) = delete;

    // Joins the bridge's handler table (104 the list, 115 the current-passport change).
    void Init();
    // Announces a list change that a swallowed request left due.
    void OnUpdate();
    // Asks the native library for the list; a request within a second of the last one only
    // announces the list held now, on the next frame.
    void ReqPassportInfo(bool showWait);
    void ReflashPassportInfo(std::shared_ptr<CppMsg::CppMsgPassportInfoList> list);
    void SetInfos(const CppMsg::CppMsgPassportInfoList& list);
    void AddInfo(PassportPtr info);
    // Empties the list; the loaded account stays, so the same login reads no cache again.
    void ClearInfo();
    // The list requests sent to the native library so far.
    int ListRequests() const { return m_ListRequests; }

    PassportPtr GetCurrPassport() const;
    std::string GetCurrPassportName() const;
    int GetBingPassportCount() const { return static_cast<int>(m_Infos.size()); }
    PassportPtr GetInfo(const std::string& name) const;
    PassportPtr GetInfo(int index) const;
    // Whether the login's passport list holds that name. What a server sends about any other
    // passport is not kept on disk: each such name would add a folder and a file.
    static bool IsBound(const std::string& name);
    // The current passport when its binding is usable, else the first usable one.
    PassportPtr GetDefaultPassport() const;
    const std::vector<PassportPtr>& Infos() const { return m_Infos; }
    bool HavePassportInfoOnServer() const { return !m_Infos.empty() || m_ServerHasPassports; }
    void SetHavePassportInfoOnServer(bool has) { m_ServerHasPassports = has; }

    // ---- The cache file ----
    void LoadInfoFromFile();
    void SaveToFile();
    // The record's bytes as hex (two digits a byte) with their count in length; length 0 and
    // the empty text for no record, one that does not encode or one above kMaxRecordBytes.
    std::string SerializeInfo(const CppMsg::CppMsgPassportInfo* record, int& length);
    // The record in the first length bytes; null when they do not decode.
    PassportPtr DeserializeInfo(const std::string& bytes, int length);
    // The records of a cache file's root, in position order (the fuzz target's entry).
    std::vector<PassportPtr> ReadDocument(const XMLParse::XMLTagPtr& root);
    // The cache file of the current login; empty without one.
    static std::string CacheFilePath();
    const std::string& LoadedAccount() const { return m_LoadedAccount; }

    // The masked form of a name for display; not re-entrant (one shared builder).
    static std::string TransForShow(const std::string& name);
    void OnChangeDefaultPassportResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    // The game time (seconds since start) the one-second throttle reads; tests pin it.
    static void SetGameTimeSourceForTests(std::function<float()> source);

    static constexpr const char* kFileName = "PassportCache.xml";
    static constexpr const char* kRootName = "PassportCache";
    static constexpr const char* kCountName = "Count";
    static constexpr const char* kLengthName = "Length";
    static constexpr const char* kDataName = "Data";
    static constexpr const char* kOneCharacterMask = "*";
    // The length element has 16 bits; larger records are not cached.
    static constexpr int kMaxRecordBytes = 32767;
    static constexpr int kWaitTextId = 10060;
    static constexpr int kWaitTimeoutTextId = 10012;

private:
    std::vector<PassportPtr> m_Infos;
    std::string m_LoadedAccount;
    std::string m_Buffer; // one record's bytes, reused
    std::unique_ptr<AOTDataConfig> m_Serializer;
    bool m_WaitShown = false;
    float m_LastReqTime = 0.0f;
    bool m_BroadcastDue = false;
    bool m_ServerHasPassports = false;
    bool m_Registered = false;
    int m_ListRequests = 0;
};
} // namespace AppLogic
