// The private side of the chat dialog: the partner list (one row per partner with the last
// message, its time, the partner's head and unread badge) and the conversation with one partner
// (one bubble per message, time lines between messages far apart, its own input).
#pragma once
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

#include <cstdint>
#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Sprite;
}
namespace OrvaneEngine::UI
{
class Text;
class Image;
class InputField;
} // namespace OrvaneEngine::UI
namespace VqGUI
{
class ZqTextRich;
}

namespace VqGUI::Chat
{
class GUIChatArray;
class ZqScrollViewList;

constexpr const char* kPartnerItemPrefab = "ChatPartnerItem";
constexpr const char* kPrivateContentItemPrefab = "ChatPrivateContentItem";
// What the server drops when the hero opens a conversation: the partner's stored messages.
constexpr uint16_t kDropStoredMessagesAction = 192;
constexpr uint16_t kPrivateServerChannel = 2001;

// The pictures of the chat: a look's head and a channel's icon. Null leaves an image as it is;
// the game's resources install theirs.
using ChatHeadSprite = std::function<OrvaneEngine::Sprite*(uint32_t look)>;
using ChatChannelSprite = std::function<OrvaneEngine::Sprite*(int channel)>;
void SetChatSprites(ChatHeadSprite head, ChatChannelSprite channel, ChatChannelSprite mainViewChannel = nullptr);
OrvaneEngine::Sprite* ChatHeadSpriteOf(uint32_t look);
OrvaneEngine::Sprite* ChatChannelSpriteOf(int channel);
// The main view's own channel icons.
OrvaneEngine::Sprite* MainViewChatChannelSpriteOf(int channel);

class GUIChatPrivateChannelPlayerView : public GUIBaseWindow
{
public:
    void Awake();
    void OnDestroy();
    void OnShow(bool shown) override;
    // A panel of the chat dialog: the dialog answers the back key, once per press (a panel
    // answering too would act on the dialog shown after the dialog's own answer).
    void OnUpdate() override {}
    void RefreshContent();

    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;
    OrvaneEngine::ObjectRef<ZqScrollViewList> List;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
};

class ChatPrivateChannelPlayerItem : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, uint32_t look);
    void OnClick();
    void SetHead(uint32_t look);

    OrvaneEngine::ObjectRef<ZqTextRich> MessageText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> TimeText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> NameText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image> Head;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> UnreadText;
    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;
    uint64_t PlayerId = 0;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
};

class GUIChatPrivateMain : public GUIBaseWindow
{
public:
    void Awake();
    void OnDestroy();
    void SetData(const std::string& name, int64_t id);
    void OnShow(bool shown) override;
    void DeleteLeaveMsg();
    void HandleInput() override;
    // A panel of the chat dialog: the dialog answers the back key, once per press (a panel
    // answering too would act on the dialog shown after the dialog's own answer).
    void OnUpdate() override {}
    void OnBtnSendMsg();
    void RefreshContent();
    void InputTextChanged();
    void OnBtnEmotion();
    void EmotionCallBack(const std::string& token);
    void OnBtnReturn();
    void OnBtnSocial();

    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> Title;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> Input;
    OrvaneEngine::ObjectRef<ZqScrollViewList> List;
    std::string PlayerName;
    std::string LastInputText;
    bool IsEnteredFromSocialView = false;
    bool IsEnteredFromMarketBoothDlg = false;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
    HrefForward m_InputChanged;
};

class ChatPrivateContentItem : public OrvaneEngine::MonoBehaviour
{
public:
    struct Side
    {
        OrvaneEngine::RectTransformRef Root;
        OrvaneEngine::RectTransformRef Bubble;
        OrvaneEngine::ObjectRef<ZqTextRich> Text;
        OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image> Head;
    };
    void Awake();
    void SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, uint64_t previousTime);

    Side Own;
    Side Other;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> TimeLine;
    float MinBubbleHeight = 0.0f;
    float MaxBubbleWidth = 0.0f;
    float MaxTextWidth = 0.0f;
    OrvaneEngine::Vector2 InitialSize;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
    void Layout(Side& side, bool timeLineShown);
};
} // namespace VqGUI::Chat
