// The game main view (main-scene dialog 24) and its panels. Online it shows the character and
// the unread badge and rotates tips; offline the current passport and the recent logins, from
// which one tap enters a server again. Each panel finds its parts below its object by name; a
// missing part is skipped.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/VqGUI/MainView/MainViewRules.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

#include <cstdint>
#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::MainView
{
// The offline list of recent logins ("List" scroller over the inactive "RecentCell" template,
// the "ShowAll" button).
class MainViewRecentListManager : public OrvaneEngine::MonoBehaviour, public Scroller::IScrollerDelegate
{
public:
    static constexpr float kCellSize = 158.0f;
    static constexpr int kDeleteAllText = 20056;

    void Refresh2();
    void ShowAll();
    void LocalRefresh(bool all);
    void Reset() { m_ShowAllRecords = false; }
    void OnDeleteAll();

    // The cells' callbacks.
    void CellClicked(const GameLogic::ServerScrollerData& server);
    void OnDelete(const Data::RecentLoginServerXmlData& record);

    int GetNumberOfCells(Scroller::RecyclingScroller&) override;
    float GetCellViewSize(Scroller::RecyclingScroller&, int) override { return kCellSize; }
    Scroller::ScrollerCellView* GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                            int cellIndex) override;

    bool ShowAllRecords() const { return m_ShowAllRecords; }
    std::function<void()> ListEmptied;
    std::function<void(int)> CellChosen;
    static MonoClass* Register(MonoImage* image);

private:
    void Reload();
    System::Collections::EnumeratorRoutine OnlineStatus();

    bool m_ShowAllRecords = false;
    ScriptRef<MonoObject> m_CellPrefab;
};

// The offline panel: "FirstRun", "RecentList" (with the recent list), "GameLock", "BtnLogin"
// with its two looks "LoginEnabled" and "LoginDisabled", and "PassportName".
class MainViewOfflinePanel : public OrvaneEngine::MonoBehaviour
{
public:
    void Init();
    void Reset();
    void OnBtnLogin();
    void OnDeleteAllLogCallback();
    bool LoginUsable() const;
    static MonoClass* Register(MonoImage* image);

private:
    MainViewRecentListManager* RecentList() const;
};

// The character's texts: "Name", "Level", "GodLevel", "Vip"; its head, the "Avatar"
// (an AvatarCullCtrler). A tap opens the player window on it.
class PlayerPanelCtrler : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kLevelPrefix = "Lv.";
    static constexpr int kGodLevelText = 20006;
    // The hero's head is the look face's head picture this far on.
    static constexpr uint32_t kHeadLookOffset = 10000;
    void Awake() { m_Clickable = true; }
    void OnEnable();
    void SetName(const std::string& name);
    void SetStat(bool ownHero);
    void Reset();
    static std::string ProfessionName(uint32_t profession);
    // Shows the look's head in colour once: again only after the next SetStat.
    System::Collections::EnumeratorRoutine SetAvatar(uint32_t look);
    // Shows the look's head in colour at once.
    void FlushAvatar(uint32_t look);
    void SetState(bool clickable) { m_Clickable = clickable; }
    void OnPointerClick();
    bool AvatarShown() const { return m_AvatarShown; }
    static MonoClass* Register(MonoImage* image);

private:
    bool m_AvatarShown = false;
    bool m_Clickable = true;
};

// The body: "Online" content, the "Offline" panel, the unread "Badge" with "BadgeText" and the
// "Tips" marquee.
class MainPanelCtrler : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void OnDestroy();
    void Update();
    void Init(bool online);
    void ReflashPassportInfo();
    void RefreshUnReadMsgAmount();
    // One frame of the tips line with the frame time given.
    void RefreshTip(float deltaTime);
    // The newest chat record on the chat card ("ChatItem" with its "ChatLine"); the card hides
    // while there is none. The channel given is not used: the card follows all channels.
    void RefreshChatContent(int channel);
    void DeleteAllChatItem();
    // The newest world broadcast on the "WorldLine" (its marquee, with the rich text
    // "WorldText" below it) in place of the tips, which stop until the next online Init.
    void RefreshWorldChatChannel();
    bool WorldLineShown() const { return m_WorldLineShown; }
    static constexpr int kChatChannel = 7;
    void ShowChatPanel();
    void ShowSocialView();
    void OnShowMonsterMerge();
    void OnShowMyBgPackage();
    void OnShowMonsterBackpack();
    void OnShowMarket();
    void ShowNotAvaliableTip() {}
    static MonoClass* Register(MonoImage* image);

private:
    // The tips' and the world line's marquees over their texts ("TipText", "WorldText").
    void WireMarquees();
    struct Listener
    {
        MainPanelCtrler* owner;
        void OnUnread() { owner->RefreshUnReadMsgAmount(); }
        void OnPassports() { owner->ReflashPassportInfo(); }
    };
    MainViewOfflinePanel* Offline() const;

    Listener m_Listener{this};
    bool m_Listening = false;
    bool m_WorldLineShown = false;
    TipRotation m_Tips;
};

class MainViewCtrler : public GUIBaseWindow
{
public:
    // The talk handler's two events: a world broadcast stored (69), any other line (68).
    void Awake();
    void OnDestroy();
    void RefreshChatPanel();
    void RefreshPegionPanel();
    static constexpr int kLogoutText = 10301;
    static constexpr const char* kLogoutQuestion = "Leave the game server?";
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void UpdatePlayerName();
    void OnLogout();
    // The market button: the market dialog, coming back here.
    void OnBtnMarket();
    static MonoClass* Register(MonoImage* image);

private:
    struct Listener
    {
        MainViewCtrler* owner;
        void OnChat() { owner->RefreshChatPanel(); }
        void OnWorld() { owner->RefreshPegionPanel(); }
    };
    PlayerPanelCtrler* Player() const;
    MainPanelCtrler* Panel() const;
    ScriptRef<MonoObject> m_Bottom;
    Listener m_Listener{this};
    bool m_Listening = false;
};

void RegisterMainViewClasses(MonoImage* image);
} // namespace VqGUI::MainView
