// The pop-up menu of a player in the social lists ("Name", button texts "Label1" and "Label2"),
// placed at the touch and kept on screen horizontally; a tap outside it hides it. Private chat
// asks the social view for a chat with the player (event 66), refused for the hero's own name;
// copy puts the name on the clipboard; information opens the player window for the hero or asks
// the game server for the player's details.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Vector3.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class SocialPopMenu : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kPrivateChatLabel = 20001;
    static constexpr int kPlayerInfoLabel = 20002;
    static constexpr int kChatWithSelfTip = 20009;
    static constexpr int kPlayerOfflineTip = 30449;
    static constexpr float kTipSeconds = 2.0f;

    // The menu's x for a touch at touchX: at most W - w/2, else at least w/2.
    static float PlacedX(float touchX, float menuWidth, float screenWidth);

    void Start();
    void Update();
    // The position given is not used: the menu follows the touch.
    void Show(const OrvaneEngine::Vector3& position, const std::string& name, bool online);
    void Hide();
    void PrivateChat();
    void CopyNameToClipboard();
    void BtnPlayerInfo();
    // The earlier names of the two calls.
    void OnPrivateChat() { PrivateChat(); }
    void Close() { Hide(); }
    const std::string& Name() const { return m_Name; }
    bool Online() const { return m_Online; }
    static MonoClass* Register(MonoImage* image);

private:
    std::string m_Name;
    bool m_Online = false;
};
} // namespace VqGUI::Social
