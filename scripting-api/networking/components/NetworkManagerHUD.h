#pragma once
// NetworkManagerHUD: immediate-mode controls for the network manager on the same game object:
// start a host, a client or a server, edit the address, status lines, become ready, stop, and
// the match-making page; with the S, H, C and X keys as shortcuts. Every action is a call into
// the manager or the client scene. Each frame's page is laid out as a list of controls first,
// then drawn, so the page for a state can be read without drawing.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/networking/components/NetworkGUIControls.h"

#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkManager;

class NetworkManagerHUD : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kKeyServer = 115;
    static constexpr int kKeyHost = 104;
    static constexpr int kKeyClient = 99;
    static constexpr int kKeyStop = 120;
    // The one platform whose server controls are replaced by a notice.
    static constexpr int kPlatformWithoutServer = 17;
    // The match hosts the host-choice buttons offer besides the manager's default.
    static constexpr int kLocalMatchPort = 1337;
    static const char* const kStagingMatchHost;

    using Control = NetworkGUIControl;

    NetworkManager* manager = nullptr;
    bool showGUI = true;
    int offsetX = 0;
    int offsetY = 0;
    bool showServerChoice = false;

    void Awake();
    void Update();
    void OnGUI();
    // The controls of this frame's page, top to bottom; none while showGUI is off.
    std::vector<Control> Layout();

    static MonoClass* Register(MonoImage* image);

private:
    bool IsIdle() const;
    bool HasNoConnection() const;
};
} // namespace OrvaneEngine::Networking
