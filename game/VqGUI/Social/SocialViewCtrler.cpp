/*
 * Connects the social lists and the legion page to the event bus. RegisterListener binds a
 * heap-held Listener to the bus and gives the tabs their callbacks; from then on each event looks
 * up the part it concerns by name and passes its data on, or does nothing if the part is not
 * found. Legion events go through the view to the legion panel, and chat requests end in the main
 * scene's ShowDlg. The static entry points act on s_Instance, the view built last, and the
 * destructor takes back what RegisterListener added.
 */
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "game/VqGUI/Social/SocialLegionPanel.h"
#include "game/VqGUI/Social/WndPigeonSend.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/LegionMsgs.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialPopMenu.h"
#include "game/VqGUI/Social/SocialViewButtonCtrler.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

namespace VqGUI::Social
{
namespace
{
// The chat window's arguments for a private chat opened from here.
constexpr const char* kArgPrivateChat = "ArgPrivateChat";
// Each argument is a name followed by kArgOn, and by the player's name for the private chat; see
// ShowPrivateChatPanel.
constexpr const char* kArgFromSocial = "ArgFromSocial";
constexpr const char* kArgOn = "ArgOn";
// The value of a SocialViewInt event that opens the chat window; OnShowChatPanel ignores other
// values.
constexpr int kOpenChat = 2;
// The legion action that asks for the details of the hero's legion once its attributes arrive.
constexpr uint16_t kLegionDetailsAction = 6;
} // namespace

// The receiver of the bus events. It is held through a unique_ptr so that its address, which the
// bound handlers are given, stays the same for as long as the view lives. It has no state but the
// pointer back to its owner.
struct SocialViewCtrler::Listener
{
    SocialViewCtrler* owner;
    // Looks the part up anew at each event instead of keeping a pointer. The result can be null,
    // so every caller tests it before use.
    template<class Group>
    Group* Part(const char* name) const
    {
        return AppLogic::ScreenParts(owner).Get<Group>(name);
    }
    void OnAddFriend(std::shared_ptr<GameLogic::Friend> r)
    {
        if (auto* g = Part<SocialFriendGroupButton>("Friends"))
            g->Add(r);
    }
    void OnAddSchoolMember(std::shared_ptr<GameLogic::SchoolMember> r)
    {
        if (auto* g = Part<SocialSchoolMemberGroupButton>("SchoolMembers"))
            g->Add(r);
    }
    void OnAddPartner(std::shared_ptr<GameLogic::Partner> r)
    {
        if (auto* g = Part<SocialPartnerGroupButton>("Partners"))
            g->Add(r);
    }
    void OnAddContact(std::shared_ptr<GameLogic::Contact> r)
    {
        if (auto* g = Part<SocialContactGroupButton>("Contacts"))
            g->Add(r);
    }
    void OnAddEnemy(std::shared_ptr<GameLogic::Enemy> r)
    {
        if (auto* g = Part<SocialEnemyGroupButton>("Enemies"))
            g->Add(r);
    }
    void OnFriendOnline(std::shared_ptr<GameLogic::Friend> r)
    {
        if (auto* g = Part<SocialFriendGroupButton>("Friends"))
            g->ChangeOnlineState(r);
    }
    void OnSchoolOnline(std::shared_ptr<GameLogic::SchoolMember> r)
    {
        if (auto* g = Part<SocialSchoolMemberGroupButton>("SchoolMembers"))
            g->ChangeOnlineState(r);
    }
    void OnPartnerOnline(std::shared_ptr<GameLogic::Partner> r)
    {
        if (auto* g = Part<SocialPartnerGroupButton>("Partners"))
            g->ChangeOnlineState(r);
    }
    void OnContactOnline(std::shared_ptr<GameLogic::Contact> r)
    {
        if (auto* g = Part<SocialContactGroupButton>("Contacts"))
            g->ChangeOnlineState(r);
    }
    void OnEnemyOnline(std::shared_ptr<GameLogic::Enemy> r)
    {
        if (auto* g = Part<SocialEnemyGroupButton>("Enemies"))
            g->ChangeOnlineState(r);
    }
    void OnAddSynMember()
    {
        auto* list = Part<LegionScrollViewCtrler>("LegionList");
        // A list that is not active on screen is left alone, so a member change during that time
        // does not reach it here. ShowLegionPanel calls Init on the list when the legion page is
        // opened.
        if (list != nullptr && OrvaneEngine::MonoBehaviourRef(list).get_gameObject().get_activeInHierarchy())
            list->AddData();
    }
    void OnUpdateSynMemberInfo(std::shared_ptr<GameLogic::SynMember> member)
    {
        // Unlike a changed member list, a member's details are passed on even while the list is
        // hidden.
        if (auto* list = Part<LegionScrollViewCtrler>("LegionList"))
            list->UpdateMemberInfo(member);
    }
    // Refreshes the panel and switches it to the joined state first, then sends the request for
    // the details. The request needs the legion's id from m_AttrInfo, so nothing is sent while
    // there is no game manager or no attributes are stored.
    void OnSyndicateAttributeInfoReceived()
    {
        owner->UpdateSyndicateInfo();
        owner->ShowJoinedPanel();
        GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
        if (game != nullptr && game->GetSyndicateData().m_AttrInfo)
            Network::StructMsg::MsgSyndicate::SendMsg(kLegionDetailsAction,
                                                      game->GetSyndicateData().m_AttrInfo->idSyndicate);
    }
    // Runs on SocialViewText. The text is stored in the syndicate data as well as shown, so it is
    // kept even if there is no legion page to take it.
    void OnSyndicateAnnounceMessageReceived(std::string text)
    {
        if (GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get())
            game->GetSyndicateData().m_Text = text;
        owner->SetSyndicateAnnounceMsg(text);
    }
    // The number carried by the event is not passed on: the panel's UpdateProffer takes no
    // argument.
    void SynProfferAttribReceived(uint32_t) { owner->UpdateProfferAttribute(); }
    // Runs on LegionMessageReceived and treats the event's string as the legion's name.
    void OnSyndicateNameReceived(std::string name)
    {
        if (auto* legion = Part<SocialLegionPanel>("LegionPage"))
            legion->UpdateSynName(name);
    }
    void OnPrivateChat(std::string name) { owner->ShowPrivateChatPanel(name); }
    void OnPopMenu(OrvaneEngine::Vector3 position, std::string name, bool online)
    {
        if (auto* menu = Part<SocialPopMenu>("PopMenu"))
            menu->Show(position, name, online);
    }
    void OnShowChat(int what) { owner->OnShowChatPanel(what); }
};

// Only prepares the listener and makes this view the current instance; nothing is heard from the
// bus until RegisterListener runs.
SocialViewCtrler::SocialViewCtrler() : m_Listener(std::make_unique<Listener>(Listener{this}))
{
    s_Instance = this;
}

SocialViewCtrler::~SocialViewCtrler()
{
    // Another view built after this one may have taken s_Instance over, and that pointer must
    // survive the end of this view.
    if (s_Instance == this)
        s_Instance = nullptr;
    // A view that never registered has no handlers on the bus to take back.
    if (!m_Registered)
        return;
    Listener* l = m_Listener.get();
    // Each removal below repeats the event, the handler type and the bound method of its partner
    // in RegisterListener, with the same listener pointer. An event added there needs its removal
    // here: m_Listener is destroyed right after this body, and a handler left on the bus would
    // point to freed memory.
    MessageHelper::RemoveListener(MessageName::FriendAdded,
                                  MessageHandler<std::shared_ptr<GameLogic::Friend>>::Bind<&Listener::OnAddFriend>(l));
    MessageHelper::RemoveListener(
        MessageName::SchoolMemberAdded,
        MessageHandler<std::shared_ptr<GameLogic::SchoolMember>>::Bind<&Listener::OnAddSchoolMember>(l));
    MessageHelper::RemoveListener(
        MessageName::PartnerAdded,
        MessageHandler<std::shared_ptr<GameLogic::Partner>>::Bind<&Listener::OnAddPartner>(l));
    MessageHelper::RemoveListener(
        MessageName::ContactAdded,
        MessageHandler<std::shared_ptr<GameLogic::Contact>>::Bind<&Listener::OnAddContact>(l));
    MessageHelper::RemoveListener(MessageName::EnemyAdded,
                                  MessageHandler<std::shared_ptr<GameLogic::Enemy>>::Bind<&Listener::OnAddEnemy>(l));
    MessageHelper::RemoveListener(
        MessageName::FriendOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::Friend>>::Bind<&Listener::OnFriendOnline>(l));
    MessageHelper::RemoveListener(
        MessageName::SchoolMemberOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::SchoolMember>>::Bind<&Listener::OnSchoolOnline>(l));
    MessageHelper::RemoveListener(
        MessageName::PartnerOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::Partner>>::Bind<&Listener::OnPartnerOnline>(l));
    MessageHelper::RemoveListener(
        MessageName::ContactOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::Contact>>::Bind<&Listener::OnContactOnline>(l));
    MessageHelper::RemoveListener(MessageName::EnemyOnlineChanged,
                                  MessageHandler<std::shared_ptr<GameLogic::Enemy>>::Bind<&Listener::OnEnemyOnline>(l));
    MessageHelper::RemoveListener(MessageName::LegionMemberChanged,
                                  MessageHandler<>::Bind<&Listener::OnAddSynMember>(l));
    MessageHelper::RemoveListener(
        MessageName::LegionMemberInfoSet,
        MessageHandler<std::shared_ptr<GameLogic::SynMember>>::Bind<&Listener::OnUpdateSynMemberInfo>(l));
    MessageHelper::RemoveListener(MessageName::LegionAttributesReceived,
                                  MessageHandler<>::Bind<&Listener::OnSyndicateAttributeInfoReceived>(l));
    MessageHelper::RemoveListener(MessageName::SocialViewText,
                                  MessageHandler<std::string>::Bind<&Listener::OnSyndicateAnnounceMessageReceived>(l));
    MessageHelper::RemoveListener(MessageName::LegionContributionReceived,
                                  MessageHandler<uint32_t>::Bind<&Listener::SynProfferAttribReceived>(l));
    MessageHelper::RemoveListener(MessageName::LegionMessageReceived,
                                  MessageHandler<std::string>::Bind<&Listener::OnSyndicateNameReceived>(l));

    MessageHelper::RemoveListener(MessageName::PrivateChatRequested,
                                  MessageHandler<std::string>::Bind<&Listener::OnPrivateChat>(l));
    MessageHelper::RemoveListener(
        MessageName::SocialListButton,
        MessageHandler<OrvaneEngine::Vector3, std::string, bool>::Bind<&Listener::OnPopMenu>(l));
    MessageHelper::RemoveListener(MessageName::SocialViewInt, MessageHandler<int>::Bind<&Listener::OnShowChat>(l));
}

void SocialViewCtrler::RegisterListener()
{
    // A second call ends here, so no handler is put on the bus twice and no event is handled
    // twice. The same flag tells the destructor that there is something to remove.
    if (m_Registered)
        return;
    m_Registered = true;
    // This is the one place where the tabs get their callbacks, and a tab without one ignores its
    // taps. The "Tabs" part has to exist by the first call, since later calls return above. The
    // lambdas hold a bare this and are valid only while the view lives.
    if (auto* tabs = AppLogic::ScreenParts(this).Get<SocialViewButtonCtrler>("Tabs"))
    {
        tabs->friendsSelected = [this] { ShowFriendsPanel(); };
        tabs->legionSelected = [this] { ShowLegionPanel(); };
    }
    Listener* l = m_Listener.get();
    // The argument types of each MessageHandler match the parameters of the bound method; a
    // handler without data uses MessageHandler<>.
    MessageHelper::AddListener(MessageName::FriendAdded,
                               MessageHandler<std::shared_ptr<GameLogic::Friend>>::Bind<&Listener::OnAddFriend>(l));
    MessageHelper::AddListener(
        MessageName::SchoolMemberAdded,
        MessageHandler<std::shared_ptr<GameLogic::SchoolMember>>::Bind<&Listener::OnAddSchoolMember>(l));
    MessageHelper::AddListener(MessageName::PartnerAdded,
                               MessageHandler<std::shared_ptr<GameLogic::Partner>>::Bind<&Listener::OnAddPartner>(l));
    MessageHelper::AddListener(MessageName::ContactAdded,
                               MessageHandler<std::shared_ptr<GameLogic::Contact>>::Bind<&Listener::OnAddContact>(l));
    MessageHelper::AddListener(MessageName::EnemyAdded,
                               MessageHandler<std::shared_ptr<GameLogic::Enemy>>::Bind<&Listener::OnAddEnemy>(l));
    MessageHelper::AddListener(MessageName::FriendOnlineChanged,
                               MessageHandler<std::shared_ptr<GameLogic::Friend>>::Bind<&Listener::OnFriendOnline>(l));
    MessageHelper::AddListener(
        MessageName::SchoolMemberOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::SchoolMember>>::Bind<&Listener::OnSchoolOnline>(l));
    MessageHelper::AddListener(
        MessageName::PartnerOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::Partner>>::Bind<&Listener::OnPartnerOnline>(l));
    MessageHelper::AddListener(
        MessageName::ContactOnlineChanged,
        MessageHandler<std::shared_ptr<GameLogic::Contact>>::Bind<&Listener::OnContactOnline>(l));
    MessageHelper::AddListener(MessageName::EnemyOnlineChanged,
                               MessageHandler<std::shared_ptr<GameLogic::Enemy>>::Bind<&Listener::OnEnemyOnline>(l));
    MessageHelper::AddListener(MessageName::LegionMemberChanged, MessageHandler<>::Bind<&Listener::OnAddSynMember>(l));
    MessageHelper::AddListener(
        MessageName::LegionMemberInfoSet,
        MessageHandler<std::shared_ptr<GameLogic::SynMember>>::Bind<&Listener::OnUpdateSynMemberInfo>(l));
    MessageHelper::AddListener(MessageName::LegionAttributesReceived,
                               MessageHandler<>::Bind<&Listener::OnSyndicateAttributeInfoReceived>(l));
    MessageHelper::AddListener(MessageName::SocialViewText,
                               MessageHandler<std::string>::Bind<&Listener::OnSyndicateAnnounceMessageReceived>(l));
    MessageHelper::AddListener(MessageName::LegionContributionReceived,
                               MessageHandler<uint32_t>::Bind<&Listener::SynProfferAttribReceived>(l));
    MessageHelper::AddListener(MessageName::LegionMessageReceived,
                               MessageHandler<std::string>::Bind<&Listener::OnSyndicateNameReceived>(l));

    MessageHelper::AddListener(MessageName::PrivateChatRequested,
                               MessageHandler<std::string>::Bind<&Listener::OnPrivateChat>(l));
    MessageHelper::AddListener(MessageName::SocialListButton,
                               MessageHandler<OrvaneEngine::Vector3, std::string, bool>::Bind<&Listener::OnPopMenu>(l));
    MessageHelper::AddListener(MessageName::SocialViewInt, MessageHandler<int>::Bind<&Listener::OnShowChat>(l));
}

// Lets a caller register without having the view at hand. If no view has been built yet the call
// does nothing, and it is not made up for when one is built later.
void SocialViewCtrler::RegisterListenerOfInstance()
{
    if (s_Instance != nullptr)
        s_Instance->RegisterListener();
}

// Neither the arguments nor the return flag is used. With a "LegionPage" part the panel's own Init
// takes over completely; the choice between "Joined" and "NotJoined" below is made only for a view
// without that panel.
void SocialViewCtrler::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    if (auto* legion = AppLogic::ScreenParts(this).Get<SocialLegionPanel>("LegionPage"))
    {
        legion->Init();
        return;
    }
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    // Stored legion attributes are what counts as membership here; a missing game manager is
    // treated like a hero without a legion.
    if (game != nullptr && game->GetSyndicateData().m_AttrInfo)
    {
        ShowJoinedPanel();
        return;
    }
    const AppLogic::ScreenParts parts(this);
    parts.Show("NotJoined", true);
    parts.Show("Joined", false);
}

void SocialViewCtrler::SetSyndicateAnnounceMsg(const std::string& text)
{
    if (auto* legion = AppLogic::ScreenParts(this).Get<SocialLegionPanel>("LegionPage"))
        legion->SetSynAnnounceMsg(text);
}

void SocialViewCtrler::UpdateSyndicateInfo()
{
    if (auto* legion = AppLogic::ScreenParts(this).Get<SocialLegionPanel>("LegionPage"))
        legion->UpdateSynInfo();
}

void SocialViewCtrler::UpdateProfferAttribute()
{
    if (auto* legion = AppLogic::ScreenParts(this).Get<SocialLegionPanel>("LegionPage"))
        legion->UpdateProffer();
}

// Turns on one of two objects that exclude each other. Init shows the opposite pair when no
// attributes are stored, so a change to the names has to be made in both.
void SocialViewCtrler::ShowJoinedPanel()
{
    const AppLogic::ScreenParts parts(this);
    parts.Show("Joined", true);
    parts.Show("NotJoined", false);
}

void SocialViewCtrler::ShowFriendsPanel()
{
    const AppLogic::ScreenParts parts(this);
    parts.Show("FriendsPage", true);
    parts.Show("LegionPage", false);
}

void SocialViewCtrler::ShowLegionPanel()
{
    const AppLogic::ScreenParts parts(this);
    parts.Show("FriendsPage", false);
    parts.Show("LegionPage", true);
    // Init comes after the page has been shown. It runs on every choice of the legion tab,
    // including a tap on the tab already selected, because that tab calls its callback each time.
    if (auto* list = parts.Get<LegionScrollViewCtrler>("LegionList"))
        list->Init();
}

// Builds two argument strings for the chat window. For the name "Rex" they are "ArgPrivateChat
// ArgOn Rex" and "ArgFromSocial ArgOn". The name goes in as it is, with no quoting, at the end of
// its string.
void SocialViewCtrler::ShowPrivateChatPanel(const std::string& name)
{
    CppMsg::CppMsgStrInfo info;
    info.infos = {std::string(kArgPrivateChat) + " " + kArgOn + " " + name, std::string(kArgFromSocial) + " " + kArgOn};
    // info is a local object, so the pointer given here is valid only until this method returns.
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Chat, &info, AppLogic::EnumSubDlg::GameMain, false);
}

// Opens the same window as ShowPrivateChatPanel, but with a null pointer in place of arguments, so
// no player is named.
void SocialViewCtrler::ShowChatPanel()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Chat, nullptr, AppLogic::EnumSubDlg::GameMain, false);
}

void SocialViewCtrler::OnShowChatPanel(int what)
{
    if (what == kOpenChat)
        ShowChatPanel();
}

// Works on the current instance and does nothing without one. Groups that cannot be found are
// skipped one by one, so a view with only some of its parts is still reset as far as possible. The
// handlers stay on the bus, and new entries keep arriving afterwards.
void SocialViewCtrler::ResetInterface()
{
    if (s_Instance == nullptr)
        return;
    const AppLogic::ScreenParts parts(s_Instance);
    if (auto* g = parts.Get<SocialFriendGroupButton>("Friends"))
        g->ClearOldData();
    if (auto* g = parts.Get<SocialSchoolMemberGroupButton>("SchoolMembers"))
        g->ClearOldData();
    if (auto* g = parts.Get<SocialPartnerGroupButton>("Partners"))
        g->ClearOldData();
    if (auto* g = parts.Get<SocialContactGroupButton>("Contacts"))
        g->ClearOldData();
    if (auto* g = parts.Get<SocialEnemyGroupButton>("Enemies"))
        g->ClearOldData();
    if (auto* list = parts.Get<LegionScrollViewCtrler>("LegionList"))
        list->Reset();
}

// Registers the classes of the view's parts along with the view itself, so one call from outside
// is enough for them. Only the three methods named below are bound for calls by name; the event
// handlers are reached through the bus and need no binding.
MonoClass* SocialViewCtrler::Register(MonoImage* image)
{
    RegisterSocialListClasses(image);
    SocialViewButtonCtrler::Register(image);
    SocialPopMenu::Register(image);
    WndPigeonSend::Register(image);
    SocialLegionPanel::Register(image);
    return ManagedClassBuilder(image, "", "SocialViewCtrler")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<SocialViewCtrler>()
        .Method<&SocialViewCtrler::ShowFriendsPanel>("ShowFriendsPanel")
        .Method<&SocialViewCtrler::ShowLegionPanel>("ShowLegionPanel")
        .Method<&SocialViewCtrler::ShowChatPanel>("ShowChatPanel");
}
} // namespace VqGUI::Social
