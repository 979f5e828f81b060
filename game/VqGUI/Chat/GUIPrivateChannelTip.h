// The popup beside a clicked player name: private chat with the player, copy the name, or look
// the player up. It closes on a press outside it.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::Chat
{
class GUIPrivateChannelTip : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kPrivateChatLabelText = 20001;
    static constexpr int kPlayerInfoLabelText = 20002;

    void Awake();
    void Start();
    void Update();
    void SetData(const std::string& name, int64_t id);
    void Show(const OrvaneEngine::Vector3& position);
    void Hide();
    void CloseGuiPrivateChatTip() { Hide(); }
    void OnBtnPrivateChat();
    void OnBtnCopyToClipboard();
    void BtnPlayerInfo();

    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> NameText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> PrivateChatLabel;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> PlayerInfoLabel;
    std::string PlayerName;
    uint64_t PlayerId = 0;
    // Opens the conversation with a name: the chat dialog's private view.
    std::function<void(const std::string&)> OpenPrivateChat;

    static MonoClass* Register(MonoImage* image);

private:
    void SetShown(bool shown);
};
} // namespace VqGUI::Chat
