// The behaviour on the first scene's only object: it pins itself for the life of the process,
// sets the frame rate and power behaviour, starts the resource update and, once every resource
// is current, starts the managers and the native library and enters the main scene. It then
// drives the managers every frame, watches reachability and answers the native library's
// kick notices and the shell's push messages.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <memory>
#include <optional>
#include <string>

struct MonoImage;
struct MonoClass;
namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgKickOff;
class CppMsgStrInfo;
} // namespace Behaviours
} // namespace CppMsg

namespace AppLogic
{
class AppStart : public OrvaneEngine::MonoBehaviour
{
public:
    using EnumCommonDlgResult = VqGUI::CommonDlg::EnumCommonDlgResult;

    ~AppStart() override;
    // The behaviour that owns start-up; null until the first Awake.
    static AppStart* get_Instance() { return s_Instance; }
    bool IsOwner() const { return m_Owner; }

    void Awake();
    void Start();
    void Update();
    void OnDestroy();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);
    void OnApplicationQuit() {}

    System::Collections::EnumeratorRoutine AutoUpdate();
    void ResourceOnAllUpdated();
    System::Collections::EnumeratorRoutine EnterMainScene();
    void MonitorNetState();

    void OnKickOff(std::shared_ptr<CppMsg::CppMsgKickOff> msg);
    void OnPassportKickBind(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnRebind(EnumCommonDlgResult result);
    void ReflashPassportInfo(EnumCommonDlgResult result);
    void DoAfterKickOff(EnumCommonDlgResult result);

    void DeviceTokenCallbalck(const std::string& token);
    void PushOpenDialg(const std::string& text);
    void JumpNoticeInfoDlg(const std::string& text);

    const std::string& KickedPassport() const { return m_KickedPassport; }

    static MonoClass* Register(MonoImage* image);
    // Forgets the instance and the reachability override (tests).
    static void ResetForTests()
    {
        s_Instance = nullptr;
        s_ReachabilityForTests.reset();
    }
    // The system's reachability (0 none, 1 carrier, 2 local network), or the tests' override.
    static int CurrentReachability();
    // The reachability the watch reads in place of the system's (tests).
    static inline std::optional<int> s_ReachabilityForTests;

    static constexpr const char* kObjectName = "AppStart";
    static constexpr const char* kMainSceneName = "AppMainScene";
    static constexpr const char* kEnteringLog = "AppStart: entering the main scene";
    // Its presence directly under the persistent data path makes a debug run.
    static constexpr const char* kDebugMarkerFile = "orvane_debug.txt";
    static constexpr int kTargetFrameRate = 15;
    static constexpr int kNeverSleep = -1;
    static constexpr float kMainSceneDelay = 0.5f;
    static constexpr float kNetCheckInterval = 1.0f;
    static constexpr float kNetTipSeconds = 2.0f;
    static constexpr const char* kCarrierTip = "You are now on the mobile data network.";
    static constexpr const char* kLocalTip = "You are now on a Wi-Fi network.";
    static constexpr int kKickOffText = 30001;
    static constexpr int kKickBindText = 30013;

private:
    // The shell's messages by name, with one managed string.
    void DeviceTokenMessage(MonoObject* token);
    void PushOpenMessage(MonoObject* text);
    void JumpNoticeMessage(MonoObject* text);

    bool m_Owner = false;
    std::string m_KickedPassport;
    float m_LastCheckTime = 0.0f;
    int m_LastReachability = 0;
    int m_CurReachability = 0;

    static inline AppStart* s_Instance = nullptr;
};
} // namespace AppLogic
