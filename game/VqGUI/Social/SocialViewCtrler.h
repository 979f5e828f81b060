// The social view (main-scene dialog 25): the friends page with five groups and the legion
// page with its member list. It hears the social lists' changes on the event bus from the
// first game login on and passes them to its groups; it opens the private chat and the chat
// window. Parts: "FriendsPage", "LegionPage", the groups "Friends", "SchoolMembers",
// "Partners", "Contacts", "Enemies", the "LegionList", the page "Tabs" and the legion panel's
// "Joined" and "NotJoined".
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/GameLogic/SocialData.h"
#include "game/GameLogic/SynMemberData.h"

#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class SocialViewCtrler : public GUIBaseWindow
{
public:
    SocialViewCtrler();
    ~SocialViewCtrler() override;
    static SocialViewCtrler* Instance() { return s_Instance; }

    // Once, at the first game login: the listeners stay for the process.
    void RegisterListener();
    static void RegisterListenerOfInstance();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void ShowJoinedPanel();
    void ShowFriendsPanel();
    void ShowLegionPanel();
    void ShowPrivateChatPanel(const std::string& name);
    void ShowChatPanel();
    void OnShowChatPanel(int what);
    // The legion panel's announcement, attributes and the hero's contribution.
    void SetSyndicateAnnounceMsg(const std::string& text);
    void UpdateSyndicateInfo();
    void UpdateProfferAttribute();
    // Empties the groups and starts the legion list again (the main view's reset).
    static void ResetInterface();
    bool ListenersRegistered() const { return m_Registered; }

    static MonoClass* Register(MonoImage* image);

private:
    struct Listener;
    std::unique_ptr<Listener> m_Listener;
    bool m_Registered = false;
    static inline SocialViewCtrler* s_Instance = nullptr;
};
} // namespace VqGUI::Social
