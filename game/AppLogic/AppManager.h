// The application's own state, apart from the game session: the application-server connection,
// the start of the native logic library with the settings it needs, the per-frame polling of
// the bridge and the connection, and the clearing of the account state at a logout. Reached
// through Singleton<AppManager>, created on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Network
{
class NetWorkLogic;
}

namespace AppLogic
{
namespace MainScene::ConnectionLog
{
class LoginRecordData;
}
namespace MainScene::SafetyNotice
{
class SafetyNoticeData;
}
namespace MainScene::Integral
{
class IntegralData;
}
namespace Novel
{
class NovelData;
}

class AppManager
{
public:
    AppManager();
    ~AppManager();
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    // One-time set-up once every resource is current; later calls do nothing.
    void Initialize();
    // Starts the native library: its first entry, the settings, the game's keys, its second entry.
    void OnAppStart();
    void Update();
    // The native library's end, then the connection's.
    void OnDestroy();
    void OnConnectToAppServer();
    // The thirteen settings records (bridge id 4); the last only when the patch rules load.
    void PushInfoToCpp();
    // Back to the logged-out state (kick-off, logout); the objects stay.
    void ClearWhenAppLogout();
    void PlaySceneMusic() {}

    // True until the entry behaviour sets it from its marker file.
    bool IsDebug() const { return m_IsDebug; }
    void SetIsDebug(bool debug);
    uint32_t RunningScene() const { return m_RunningScene; }
    void SetRunningScene(uint32_t scene) { m_RunningScene = scene; }
    const std::string& DeviceToken() const { return m_DeviceToken; }
    void SetDeviceToken(const std::string& token) { m_DeviceToken = token; }
    // The key/value record "DeviceToken" with the token held now (bridge id 4).
    void PushDeviceTokenToCpp() const;

    // Null before Initialize.
    Network::NetWorkLogic* AppNetwork() const { return m_AppNetwork.get(); }
    MainScene::ConnectionLog::LoginRecordData* LoginRecords() const { return m_LoginRecords.get(); }
    // The notice store exists from construction; the points and novel data from Initialize.
    MainScene::SafetyNotice::SafetyNoticeData* Notices() const { return m_Notices.get(); }
    MainScene::Integral::IntegralData* Points() const { return m_Points.get(); }
    Novel::NovelData* Novels() const { return m_Novels.get(); }
    bool IsInitialized() const { return m_Initialized; }
    // Tests and benchmarks that drive the connection without the rest of Initialize.
    void AdoptAppNetworkForTests(std::unique_ptr<Network::NetWorkLogic> connection);
    // Tests of the points screens, without the rest of Initialize.
    void AdoptPointsForTests(std::unique_ptr<MainScene::Integral::IntegralData> points);
    void AdoptLoginRecordsForTests(std::unique_ptr<MainScene::ConnectionLog::LoginRecordData> records);

    // The text asset of the struct-message patch rules (record "gamenetbufadjust").
    static constexpr const char* kPatchRulesAsset = "config/gamenetbufadjust.txt";

private:
    std::unique_ptr<Network::NetWorkLogic> m_AppNetwork;
    std::unique_ptr<MainScene::ConnectionLog::LoginRecordData> m_LoginRecords;
    std::unique_ptr<MainScene::SafetyNotice::SafetyNoticeData> m_Notices;
    std::unique_ptr<MainScene::Integral::IntegralData> m_Points;
    std::unique_ptr<Novel::NovelData> m_Novels;
    std::string m_DeviceToken;
    bool m_Initialized = false;
    bool m_IsDebug = true;
    uint32_t m_RunningScene = 0;
};
} // namespace AppLogic
