// The chat dialog of the game session (main-scene dialog 28): the channel view with its channel
// buttons, badges, input and latest world post; the normal channels' message list; the world
// posts with their tabs and paging; the private side (Chat/GUIChatPrivate.h); the name popup and
// the emotion picker. Every chat widget's link clicks come here.
#pragma once
#include "game/AppLogic/EnumSubDlg.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/ChatRules.h"
#include "scripting-api/Color.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Canvas;
}
namespace OrvaneEngine::UI
{
class Text;
class Image;
class Graphic;
class InputField;
} // namespace OrvaneEngine::UI
namespace OrvaneEngine::EventSystems
{
class PointerEventData;
}
namespace GameLogic
{
class RollingText;
}
namespace VqGUI
{
class ZqTextRich;
}

namespace VqGUI::Chat
{
class GUIChatArray;
class GUIChat;
class GUIChatNormalChannel;
class GUIChatWorldChannel;
class GUIChatPrivateMain;
class GUIChatPrivateChannelPlayerView;
class GUIPrivateChannelTip;
class GUIEmotion;

// ---- Literals of the dialog ----
constexpr const char* kArgPrivateChat = "privatechat";
constexpr const char* kArgFromSocial = "fromsocial";
constexpr const char* kArgFromBooth = "frombooth";
constexpr const char* kArgOn = "on";
constexpr const char* kNormalContentItemPrefab = "ChatNormalContentItem";
constexpr const char* kWorldTextItemPrefab = "ChatWorldTextItem";
constexpr int kReturnKey = 13;
// The chosen tab or channel label; the others are black.
inline OrvaneEngine::Color ChosenLabelColour()
{
    return OrvaneEngine::Color(0.96862745f, 0.5137255f, 0.23137255f, 1.0f);
}

// The main scene's dialogs as the chat opens them: the dialog, its argument strings and the
// dialog to return to. Tests record them.
using ChatDialogOpener = std::function<void(AppLogic::EnumSubDlg, const std::vector<std::string>&, AppLogic::EnumSubDlg)>;
void SetChatDialogOpenerForTests(ChatDialogOpener opener);
void OpenMainDialog(AppLogic::EnumSubDlg dlg, const std::vector<std::string>& args, AppLogic::EnumSubDlg returnTo);

// The input check of the chat inputs, on the field: keeps the text or restores the last one.
void CheckChatInput(OrvaneEngine::UI::InputField* input, std::string& lastAccepted);
// The chat dialog above a behaviour of it, or null.
GUIChatArray* DialogAbove(const OrvaneEngine::MonoBehaviour* self);
// The text of an input, empty without one.
std::string InputText(const OrvaneEngine::UI::InputField* input);
void SetInputText(OrvaneEngine::UI::InputField* input, const std::string& text);

class GUIChatArray : public GUIBaseWindow
{
public:
    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool again) override;
    // Init's argument strings, as the main scene hands them over.
    void InitWithArgs(const std::vector<std::string>* args);
    void ShowChatUI();
    void ShowPrivateMainUI();
    void ShowEmotionUI(std::function<void(const std::string&)> callback);
    void ShowSocialPanel();
    void BtnReturnClick() override;
    void OnBtnReturnClick();
    void Leave() override;
    // A link click of any chat widget.
    static void OnHrefClick(ZqTextRich& widget, const std::string& name);

    OrvaneEngine::ObjectRef<GUIChat> Chat;
    OrvaneEngine::ObjectRef<GUIChatPrivateMain> PrivateMain;
    OrvaneEngine::ObjectRef<GUIPrivateChannelTip> Tip;
    OrvaneEngine::ObjectRef<GUIEmotion> Emotion;

    // The popup every chat widget's name clicks use (the last dialog awake).
    static GUIPrivateChannelTip* SharedTip();

    static MonoClass* Register(MonoImage* image);

private:
    static void ShowNamePopup(const std::string& name, int64_t id);
    // The canvas above the popup, found on the first name click.
    OrvaneEngine::ObjectRef<OrvaneEngine::Canvas> m_TipCanvas;
};

class GUIChat : public GUIBaseWindow
{
public:
    struct ChannelBtnCtrl
    {
        OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> UnreadText;
        OrvaneEngine::GameObjectRef SelectedMark;
        OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> Label;
        int Channel = 0;
    };

    void Awake();
    void OnDestroy();
    using GUIBaseWindow::Init;
    void Init();
    void OnShow(bool shown) override;
    void HandleInput() override;
    // A panel of the chat dialog: the dialog answers the back key, once per press (a panel
    // answering too would act on the dialog shown after the dialog's own answer).
    void OnUpdate() override {}
    int get_ChannelFilter() const { return ChannelFilter; }
    void set_ChannelFilter(int channel) { ChannelFilter = channel; }
    void OnBtnChannelFilter(int channel);
    void OnBtnSend();
    void RefreshUnReadMsgAmount();
    void RefreshWorldChatChannel();
    void SetSendMsgChannle(int channel, const std::string& receiver);
    void OnBtnEmotion();
    void EmotionCallBack(const std::string& token);
    void InputTextChanged();
    void OnBtnSocial();
    void OnHrefClick(std::string name);

    int ChannelFilter = 7;
    int SendChannel = 3;
    std::string TalkReceiver;
    std::string LastInputText;
    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> Input;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image> ChannelIcon;
    OrvaneEngine::ObjectRef<ZqTextRich> TopText;
    OrvaneEngine::ObjectRef<GameLogic::RollingText> TopRolling;
    OrvaneEngine::ObjectRef<GUIChatNormalChannel> NormalPanel;
    OrvaneEngine::ObjectRef<GUIChatWorldChannel> WorldPanel;
    OrvaneEngine::ObjectRef<GUIChatPrivateChannelPlayerView> PrivatePanel;
    // Hidden while the world or private channel is chosen.
    OrvaneEngine::GameObjectRef Extra;
    std::vector<ChannelBtnCtrl> ChannelBtns;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
    void OnWorldPost() { RefreshWorldChatChannel(); }
    void OnUnreadChanged() { RefreshUnReadMsgAmount(); }
    bool m_Listening = false;
    HrefForward m_Href;
    HrefForward m_InputChanged;
};

class GUIChatNormalChannel : public GUIBaseWindow
{
public:
    void Awake();
    void OnDestroy();
    void RecMsg();
    // A panel of the chat dialog: the dialog answers the back key, once per press (a panel
    // answering too would act on the dialog shown after the dialog's own answer).
    void OnUpdate() override {}
    void SetFilterChannel(int channel);
    void ShowInputPanel(bool show);
    void RefreshChatContent(int channel);

    int FilterChannel = 7;
    OrvaneEngine::RectTransformRef InputPanel;
    OrvaneEngine::ObjectRef<class ZqScrollViewList> List;
    // The dialog above it, looked up when needed: a kept reference would hold the dialog that
    // holds this, and neither would ever go.
    GUIChatArray* Dialog() const;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
    OrvaneEngine::Vector2 m_ListSize;
    OrvaneEngine::Vector2 m_ListPosition;
};

class GUIChatWorldChannel : public GUIBaseWindow
{
public:
    enum ViewMode : uint8_t
    {
        Waiting = 0,
        Posted = 1,
        Writing = 2,
    };
    void Awake();
    void OnDestroy();
    void OnUpdate() override;
    void OnShow(bool shown) override;
    void Flush() override { OnBtnPosted(); }
    void OnBtnPosted();
    void OnBtnUnPost();
    void OpenSend();
    void RefreshContent();
    void RequirePageData(bool next);
    void RecUnPostPigeonMsg(uint16_t page);
    void RecPostedPigeonMsg();
    void ScrollEndEvent(OrvaneEngine::EventSystems::PointerEventData& data);
    void ScrollRectPosChanged(OrvaneEngine::Vector2 position);

    uint8_t WorldViewMode = Posted;
    uint16_t CurPage = 1;
    bool get_IsRequesting() const { return m_Throttle.IsRequesting(); }
    // Tab labels, pages and overscroll markers: waiting, posted, write.
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> Labels[3];
    OrvaneEngine::GameObjectRef Pages[3];
    OrvaneEngine::GameObjectRef TopMarker;
    OrvaneEngine::GameObjectRef BottomMarker;
    OrvaneEngine::ObjectRef<class ZqScrollViewList> List;

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();
    void ChooseTab(int tab);
    // The content's anchored y and height and the visible height of the list.
    bool Measure(float& y, float& height, float& visible) const;
    void OnPostedEvent() { RecPostedPigeonMsg(); }
    PageRequestThrottle m_Throttle;
};
} // namespace VqGUI::Chat
