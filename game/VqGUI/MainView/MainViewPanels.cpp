/*
 * Runs the main view: the recent login list, the offline panel, the player panel, the body with
 * chat, tips and badge, and the window that ties them together. MainViewCtrler::Init drives the
 * player panel and MainPanelCtrler, which shows either its online part or, through
 * ReflashPassportInfo, the offline panel with the recent list. Parts are looked up by name through
 * ScreenParts at each use, and a missing one is mostly skipped. Chat and passport changes arrive
 * as messages, whose handlers are added in Awake and removed in OnDestroy.
 */
#include "game/VqGUI/MainView/MainViewPanels.h"

#include "game/VqGUI/MainView/AvatarCullCtrler.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameContent/Config/ProfessionalNameConfig.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatTipsData.h"
#include "game/GameLogic/GameText.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/GameContents.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Resource/UIResource.h"
#include "game/VqGUI/ServerChoice/ServerCells.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace VqGUI::MainView
{
namespace
{
using AppLogic::EnumSubDlg;
using Scroller::RecyclingScroller;
using ServerChoice::RecentButtonCellView;

// Can give null, so the callers test the result before they use it.
GameLogic::GameManager* ViewGame()
{
    return Singleton<GameLogic::GameManager>::Get();
}

// Gives a reference to the list kept by VqXmlData, so a delete shows at the next call. Don't hold
// an element across a delete.
const std::vector<Data::RecentLoginServerXmlData>& Records()
{
    return Data::VqXmlData::Instance().RecentList();
}

constexpr const char* kChatItemPart = "ChatItem";
constexpr const char* kChatLinePart = "ChatLine";
// The newest line's channel icon on the chat card.
constexpr const char* kChatChannelIconPart = "ChatChannelIcon";
constexpr const char* kWorldLinePart = "WorldLine"; // the line's object and its marquee
constexpr const char* kWorldTextPart = "WorldText"; // its rich text

void Show(EnumSubDlg dlg)
{
    AppLogic::AppMainScene::ShowDlg(dlg, nullptr, EnumSubDlg::GameMain, false);
}
} // namespace

// ---- Recent logins ---------------------------------------------------------------------------

int MainViewRecentListManager::GetNumberOfCells(RecyclingScroller&)
{
    // The count is the folded one until m_ShowAllRecords is set; GetCellView checks its index
    // against the whole list instead.
    return static_cast<int>(RecentCellCount(Records().size(), m_ShowAllRecords));
}

// Called by the scroller for each row it needs. It takes a cell made from the template, fills it
// with the record at dataIndex and hooks up its two callbacks; null means no cell can be given.
Scroller::ScrollerCellView* MainViewRecentListManager::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    // The template is looked up once and then kept. It is switched off because it is itself an
    // object in the view and would otherwise show as an extra row.
    if (!m_CellPrefab)
        if (const OrvaneEngine::GameObjectRef cell = AppLogic::ScreenParts(this).Object("RecentCell"))
        {
            cell.SetActive(false);
            m_CellPrefab = ScriptRef<MonoObject>(cell.GetComponent<RecentButtonCellView>().GetWrapper());
        }
    auto* templ = dynamic_cast<RecentButtonCellView*>(m_CellPrefab.Get());
    // The wrapper can outlive its engine object, hence the alive test. The index is checked too,
    // since the records may have shrunk since the scroller last asked for the count.
    if (templ == nullptr || !OrvaneEngine::UI::AliveScript(templ) || dataIndex < 0 ||
        dataIndex >= static_cast<int>(Records().size()))
        return nullptr;
    auto* cell = dynamic_cast<RecentButtonCellView*>(scroller.GetCellView(templ));
    if (cell == nullptr)
        return nullptr;
    // The template is inactive, so a cell made from it must be switched on.
    OrvaneEngine::MonoBehaviourRef(cell).get_gameObject().SetActive(true);
    cell->SetData(Records()[static_cast<size_t>(dataIndex)]);
    // Cells are reused for other rows, so the handlers are set at every fill; each gets the server
    // or record from the cell, not a row number that a delete could shift.
    cell->clicked = [this](const GameLogic::ServerScrollerData& server) { CellClicked(server); };
    cell->deleted = [this](const Data::RecentLoginServerXmlData& record) { OnDelete(record); };
    return cell;
}

// The delegate is set before the reload because the reload asks it for the number of cells and the
// cells themselves.
void MainViewRecentListManager::Reload()
{
    RecyclingScroller* scroller = AppLogic::ScreenParts(this).Get<RecyclingScroller>("List");
    if (scroller == nullptr || !OrvaneEngine::UI::AliveScript(scroller))
        return;
    scroller->SetDelegate(this);
    scroller->ReloadData();
}

// Full refresh for when the panel opens: it decides on the "ShowAll" button, hides the whole list
// when there are no records, reloads, scrolls to the top and asks for the servers' online states.
// Later changes use Reload or LocalRefresh, which do neither of the last two.
void MainViewRecentListManager::Refresh2()
{
    const size_t count = Records().size();
    const AppLogic::ScreenParts parts(this);
    // The button only makes sense while the list is folded and has more records than the fold
    // shows.
    parts.Show("ShowAll", !m_ShowAllRecords && count > kFoldedRecentCount);
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(count > 0);
    Reload();
    if (RecyclingScroller* scroller = parts.Get<RecyclingScroller>("List"))
        if (OrvaneEngine::UI::AliveScript(scroller))
            if (OrvaneEngine::UI::ScrollRect* view = scroller->get_ScrollRect())
                view->set_verticalNormalizedPosition(1.0f);
    // A coroutine can't start on an inactive object, and this one may be off through a hidden
    // parent as well as through the empty list above.
    if (OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(OnlineStatus());
}

// Waits for the server states to arrive, then reloads so that the cells are filled again with
// them. Without a game it goes straight to the reload.
System::Collections::EnumeratorRoutine MainViewRecentListManager::OnlineStatus()
{
    if (GameLogic::GameManager* game = ViewGame())
        co_yield OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(game->ServerLoads().GetOnlineStatus());
    Reload();
    co_yield nullptr;
}

void MainViewRecentListManager::ShowAll()
{
    AppLogic::ScreenParts(this).Show("ShowAll", false);
    LocalRefresh(true);
}

// Passing false folds the list again, but the "ShowAll" button is left alone; only Refresh2 works
// out whether it should show.
void MainViewRecentListManager::LocalRefresh(bool all)
{
    m_ShowAllRecords = all;
    Reload();
}

void MainViewRecentListManager::CellClicked(const GameLogic::ServerScrollerData& server)
{
    GameLogic::GameManager* game = ViewGame();
    if (game == nullptr)
        return;
    // The chosen server and the recent-list flag are stored first, so that CellChosen and the
    // listeners of the broadcast already find them in the game.
    game->SetSelectedServer(server);
    game->SetIsLoginFromRecentList(true);
    if (CellChosen)
        CellChosen(server.value);
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, server.name);
}

// The record is identified by three of its texts rather than by its row. The list is redrawn
// before ListEmptied runs, and that callback fires only when the last record has gone.
void MainViewRecentListManager::OnDelete(const Data::RecentLoginServerXmlData& record)
{
    Data::VqXmlData::Instance().DelLoginRecord(record.serverName, record.secondText, record.roleText);
    Reload();
    if (Records().empty() && ListEmptied)
        ListEmptied();
}

void MainViewRecentListManager::OnDeleteAll()
{
    CommonDlg::GuiCommonDlg::ShowOkCancel(
        GameLogic::Str(kDeleteAllText),
        [this](CommonDlg::EnumCommonDlgResult result)
        {
            // Any answer but Ok keeps the records. On Ok the order is the same as in OnDelete:
            // clear, redraw, then tell the owner that the list is empty.
            if (result != CommonDlg::EnumCommonDlgResult::Ok)
                return;
            Data::VqXmlData::Instance().ClearLoginRecord();
            Reload();
            if (ListEmptied)
                ListEmptied();
        },
        std::string(), std::string(), std::string());
}

// ---- Offline panel ---------------------------------------------------------------------------

MainViewRecentListManager* MainViewOfflinePanel::RecentList() const
{
    // The const_cast is there because ScreenParts takes a non-const behaviour; the lookup itself
    // changes nothing in the panel.
    return AppLogic::ScreenParts(const_cast<MainViewOfflinePanel*>(this)).Get<MainViewRecentListManager>("RecentList");
}

// Reads the state that Init and Reset put on the button; a missing button counts as not usable.
bool MainViewOfflinePanel::LoginUsable() const
{
    auto* button =
        AppLogic::ScreenParts(const_cast<MainViewOfflinePanel*>(this)).Get<OrvaneEngine::UI::Button>("BtnLogin");
    return button != nullptr && button->get_interactable();
}

// Shows the panel for the current passport. A passport on its first run sees the "FirstRun" part,
// any other the recent list. Then the passport's name and its lock state are filled in.
void MainViewOfflinePanel::Init()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(true);
    const AppLogic::ScreenParts parts(this);
    const bool firstRun = Data::VqXmlData::Instance().CheckFirstRunByCurrentPassportName();
    parts.Show("FirstRun", firstRun);
    parts.Show("RecentList", !firstRun);
    if (!firstRun)
        if (MainViewRecentListManager* list = RecentList())
        {
            // Set before the refresh so that deletes in the list can bring the panel back to its
            // first-run look.
            list->ListEmptied = [this] { OnDeleteAllLogCallback(); };
            list->Refresh2();
        }
    const AppLogic::PassportInfoMgr* passports = Singleton<AppLogic::PassportInfoMgr>::Get();
    const AppLogic::PassportInfoMgr::PassportPtr passport =
        passports != nullptr ? passports->GetCurrPassport() : nullptr;
    // Without a passport the name, lock mark and login button keep the state they had, for
    // instance the disabled button from Reset.
    if (!passport)
        return;
    parts.SetText("PassportName",
                  AppLogic::PassportInfoMgr::TransForShow(passport->passportName.value_or(std::string())));
    // One flag drives the lock mark, the button and its two looks, so they can't disagree: a
    // locked passport shows "GameLock" and "LoginDisabled", and the button takes no clicks.
    const bool locked = passport->bGameLock;
    parts.Show("GameLock", locked);
    if (auto* button = parts.Get<OrvaneEngine::UI::Button>("BtnLogin"))
        button->set_interactable(!locked);
    parts.Show("LoginEnabled", !locked);
    parts.Show("LoginDisabled", locked);
}

// Back to the first-run look with login disabled; the button becomes usable again only when Init
// finds an unlocked passport.
void MainViewOfflinePanel::Reset()
{
    const AppLogic::ScreenParts parts(this);
    if (MainViewRecentListManager* list = RecentList())
        list->Reset();
    if (auto* button = parts.Get<OrvaneEngine::UI::Button>("BtnLogin"))
        button->set_interactable(false);
    parts.Show("FirstRun", true);
    parts.Show("RecentList", false);
}

void MainViewOfflinePanel::OnBtnLogin()
{
    Show(EnumSubDlg::GameServerVersion);
}

void MainViewOfflinePanel::OnDeleteAllLogCallback()
{
    const AppLogic::ScreenParts parts(this);
    parts.Show("FirstRun", true);
    parts.Show("RecentList", false);
}

// ---- Player panel ----------------------------------------------------------------------------

void PlayerPanelCtrler::SetName(const std::string& name)
{
    AppLogic::ScreenParts(this).SetText("Name", name);
}

// The profession's name from the profession names table; nothing before the tables are in.
std::string PlayerPanelCtrler::ProfessionName(uint32_t profession)
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    return contents != nullptr && contents->professionName ? contents->professionName->GetStrById(profession)
                                                           : std::string();
}

// Fills level, profession and god level either from the own hero or from the player being viewed.
// When the own hero's data has not arrived, it returns early and leaves the texts and the avatar
// flag as they were.
void PlayerPanelCtrler::SetStat(bool ownHero)
{
    GameLogic::GameManager* game = ViewGame();
    const AppLogic::ScreenParts parts(this);
    if (game == nullptr)
        return;
    GameLogic::HeroData& hero = game->GetHeroData();
    uint32_t level = 0;
    uint32_t godLevel = 0;
    uint32_t profession = 0;
    if (ownHero)
    {
        if (!hero.HeroUserInfo)
            return;
        level = hero.HeroUserInfo->ucLevel;
        godLevel = hero.HeroUserInfo->ucGodLevel;
        profession = hero.HeroUserInfo->ucProfession;
    }
    else
    {
        // The player the window shows, from the other player's message.
        const GameLogic::Dummy& viewed = hero.GetDummy();
        level = viewed.Level;
        godLevel = viewed.GodLevel;
        profession = viewed.Profession;
    }
    parts.SetText("Level", std::string(kLevelPrefix) + std::to_string(level));
    parts.SetText("Profession", ProfessionName(profession));
    parts.SetText("GodLevel", GameLogic::Str(kGodLevelText) + std::to_string(godLevel));
    // The VIP part is for the own hero only. HeroUserInfo can be read without another test, as the
    // own-hero branch above has already returned when it is null.
    parts.Show("Vip", ownHero);
    if (ownHero)
        parts.SetText("VipText", std::to_string(hero.HeroUserInfo->dwVipLevel));
    // The next OnEnable shows the head again.
    m_AvatarShown = false;
}

// Shows the own hero's head, with the look number derived from dwLookFace by adding
// kHeadLookOffset. Before the hero's data is in, nothing starts and the next enable tries again.
void PlayerPanelCtrler::OnEnable()
{
    GameLogic::GameManager* game = ViewGame();
    if (game == nullptr || !game->GetHeroData().HeroUserInfo)
        return;
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(
        SetAvatar(game->GetHeroData().HeroUserInfo->dwLookFace + kHeadLookOffset));
}

System::Collections::EnumeratorRoutine PlayerPanelCtrler::SetAvatar(uint32_t look)
{
    // Enabling the panel repeatedly draws the head once; SetStat clears the flag when the data has
    // been set anew.
    if (m_AvatarShown)
        co_return;
    FlushAvatar(look);
    m_AvatarShown = true;
    co_yield nullptr;
}

// Draws at once and leaves m_AvatarShown alone, so a head set directly through here is replaced at
// the next OnEnable if the flag is still clear.
void PlayerPanelCtrler::FlushAvatar(uint32_t look)
{
    if (AvatarCullCtrler* avatar = AppLogic::ScreenParts(this).Get<AvatarCullCtrler>("Avatar"))
        avatar->Show(look);
}

void PlayerPanelCtrler::OnPointerClick()
{
    if (!m_Clickable)
        return;
    // The dialog is opened first because GetDlg is then asked for that window, which is flushed to
    // show current data.
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::Player, nullptr, EnumSubDlg::GameMain, false);
    if (GUIBaseWindow* window = AppLogic::AppMainScene::GetDlg(EnumSubDlg::Player))
        window->Flush();
}

// Empties the stat texts and hides the VIP part; the name and the head stay until they are set
// again.
void PlayerPanelCtrler::Reset()
{
    const AppLogic::ScreenParts parts(this);
    parts.Show("Vip", false);
    parts.SetText("Level", std::string());
    parts.SetText("Profession", std::string());
    parts.SetText("GodLevel", std::string());
}

// ---- Body ------------------------------------------------------------------------------------

void MainPanelCtrler::Awake()
{
    // The flag keeps a second Awake from adding the handlers twice, which would run them twice per
    // message.
    if (m_Listening)
        return;
    m_Listening = true;
    MessageHelper::AddListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&Listener::OnUnread>(&m_Listener));
    MessageHelper::AddListener(MessageName::PassportListChanged,
                               MessageHandler<>::Bind<&Listener::OnPassports>(&m_Listener));
}

// Removes what Awake added. The handlers point at m_Listener, a member of this object, so they
// must be gone before it is. Each Bind here has to name the same method and listener as in Awake
// to match.
void MainPanelCtrler::OnDestroy()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    MessageHelper::RemoveListener(MessageName::ChatHistoryAdded,
                                  MessageHandler<>::Bind<&Listener::OnUnread>(&m_Listener));
    MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                  MessageHandler<>::Bind<&Listener::OnPassports>(&m_Listener));
}

MainViewOfflinePanel* MainPanelCtrler::Offline() const
{
    return AppLogic::ScreenParts(const_cast<MainPanelCtrler*>(this)).Get<MainViewOfflinePanel>("Offline");
}

void MainPanelCtrler::WireMarquees()
{
    // A marquee moves its text inside its own object's frame.
    const AppLogic::ScreenParts parts(this);
    for (const auto& [marqueeName, textName] :
         {std::pair<const char*, const char*>{"Tips", "TipText"}, {kWorldLinePart, kWorldTextPart}})
    {
        auto* marquee = parts.Get<GameLogic::RollingText>(marqueeName);
        auto* text = parts.Get<OrvaneEngine::UI::Text>(textName);
        // A marquee without its text, or the other way round, is left unwired and the next pair is
        // still tried.
        if (marquee == nullptr || text == nullptr)
            continue;
        marquee->SetParts(OrvaneEngine::RectTransformRef::From(parts.Object(marqueeName).get_transform()),
                          OrvaneEngine::RectTransformRef::From(parts.Object(textName).get_transform()), text);
    }
}

// Sets the body up for one of the two states. Online, it shows the newest world post or, when
// there is none, the rolling tips. Offline, the passport decides whether the offline panel
// appears. The unread badge is refreshed in both cases.
void MainPanelCtrler::Init(bool online)
{
    const AppLogic::ScreenParts parts(this);
    WireMarquees();
    parts.Show("Online", online);
    // Hidden in both states at first; ReflashPassportInfo switches it on again when a valid
    // passport is there.
    parts.Show("Offline", false);
    if (online)
    {
        // Coming online starts over: no world line yet and the tip timing restarted, so nothing is
        // carried over from the last session.
        m_WorldLineShown = false;
        m_Tips.Restart();
        parts.Show(kWorldLinePart, false);
        // Set before the line can be filled by RefreshWorldChatChannel below.
        if (VqGUI::ZqTextRich* line = parts.Get<VqGUI::ZqTextRich>(kWorldTextPart))
            line->EmotionEnabled = true;
        const GameLogic::ChatHistory* history = Singleton<GameLogic::ChatHistory>::Get();
        if (history != nullptr &&
            !const_cast<GameLogic::ChatHistory*>(history)->GetChatHistoryByChannel(GameLogic::ChatLogic::World).empty())
        {
            RefreshWorldChatChannel();
        }
        else
        {
            parts.Show("Tips", true);
            // The tips need not be ready at once: RefreshTip passes IsLoaded to the stepper each
            // frame.
            Singleton<GameLogic::ChatTipsData>::Instance()->LoadTipFile();
        }
    }
    else
    {
        ReflashPassportInfo();
    }
    RefreshUnReadMsgAmount();
}

// Shows or hides the offline panel by the state of the current passport. It does nothing while the
// game is online or this object is hidden, so it can be called at any passport change.
void MainPanelCtrler::ReflashPassportInfo()
{
    const GameLogic::GameManager* game = ViewGame();
    if (game == nullptr || game->OnLineState() ||
        !OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    const AppLogic::PassportInfoMgr* passports = Singleton<AppLogic::PassportInfoMgr>::Get();
    const AppLogic::PassportInfoMgr::PassportPtr passport =
        passports != nullptr ? passports->GetCurrPassport() : nullptr;
    MainViewOfflinePanel* offline = Offline();
    if (passport && passport->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID)
    {
        // The recent records are loaded first because Init reads the first-run state and the list
        // from the same data.
        Data::VqXmlData::Instance().LoadRecentListState();
        if (offline != nullptr)
            offline->Init();
        return;
    }
    if (offline != nullptr)
        OrvaneEngine::MonoBehaviourRef(offline).get_gameObject().SetActive(false);
}

void MainPanelCtrler::RefreshUnReadMsgAmount()
{
    const AppLogic::ScreenParts parts(this);
    const GameLogic::ChatHistory* history = Singleton<GameLogic::ChatHistory>::Get();
    GameLogic::GameManager* game = ViewGame();
    // Without the badge, the history or the hero's data, the badge stays as it is.
    if (!parts.Object("Badge") || history == nullptr || game == nullptr || !game->GetHeroData().HeroUserInfo)
        return;
    // An empty text stands for no badge, so the part is hidden and its old text need not be
    // cleared.
    const std::string text = UnreadBadgeText(history->GetCurrUserUnReadAmount());
    parts.Show("Badge", !text.empty());
    if (!text.empty())
        parts.SetText("BadgeText", text);
}

void MainPanelCtrler::Update()
{
    RefreshTip(OrvaneEngine::Time::get_deltaTime());
}

// Runs every frame. The stepper weighs whether the world line is up, whether the tips are loaded,
// whether the marquee has rolled out and the time passed; only when it says so is the next tip
// taken, so no tip is used up unseen.
void MainPanelCtrler::RefreshTip(float deltaTime)
{
    auto* marquee = AppLogic::ScreenParts(this).Get<GameLogic::RollingText>("Tips");
    GameLogic::ChatTipsData* tips = Singleton<GameLogic::ChatTipsData>::Get();
    if (marquee == nullptr || tips == nullptr)
        return;
    if (m_Tips.Step(m_WorldLineShown, tips->IsLoaded(), marquee->CheckIsRolledToEnd(), deltaTime))
        marquee->SetData(tips->GetNextTip());
}

void MainPanelCtrler::DeleteAllChatItem()
{
    AppLogic::ScreenParts(this).Show(kChatItemPart, false);
}

// Puts the newest chat record on the chat card. The argument is not used: the records are those of
// kChatChannel whatever the caller passes.
void MainPanelCtrler::RefreshChatContent(int)
{
    // A hidden body is not updated; MainViewCtrler::Init refreshes the card when the window is set
    // up again.
    if (!OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    GameLogic::ChatHistory* history = Singleton<GameLogic::ChatHistory>::Get();
    const AppLogic::ScreenParts parts(this);
    const GameLogic::ChatRecordList records =
        history != nullptr ? history->GetChatHistoryByChannel(kChatChannel) : GameLogic::ChatRecordList();
    // A null newest record is treated like an empty history, and the card is hidden.
    if (records.empty() || !records.back())
    {
        parts.Show(kChatItemPart, false);
        return;
    }
    std::vector<GameLogic::SpecialTextIndexInfo> links;
    parts.SetText(kChatLinePart, GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::InlineNamed,
                                                                       records.back().get(), links, std::string()));
    // When the channel has no sprite, the icon keeps the one from the record before.
    if (auto* icon = parts.Get<OrvaneEngine::UI::Image>(kChatChannelIconPart))
        if (OrvaneEngine::Sprite* sprite = UIResource::GetMainViewChatChannelSprite(records.back()->ChannelType))
            icon->set_sprite(sprite);
    parts.Show(kChatItemPart, true);
}

// Replaces the tips with the newest world post. The flag is raised first, and RefreshTip hands it
// to the tip stepper on each frame.
void MainPanelCtrler::RefreshWorldChatChannel()
{
    m_WorldLineShown = true;
    GameLogic::ChatHistory* history = Singleton<GameLogic::ChatHistory>::Get();
    if (history == nullptr)
        return;
    const GameLogic::ChatRecordList posts = history->GetChatHistoryByChannel(GameLogic::ChatLogic::World);
    if (posts.empty())
        return;
    const AppLogic::ScreenParts parts(this);
    parts.Show("Tips", false);
    const GameLogic::ChatHistoryItemPtr& newest = posts.back();
    if (!newest)
        return;
    if (VqGUI::ZqTextRich* line = parts.Get<VqGUI::ZqTextRich>(kWorldTextPart))
    {
        // One post shows at a time: the links of the posts before it go with their text, as on
        // the chat window's world line, so that the list does not grow all session.
        line->ClearTextInfos();
        std::vector<GameLogic::SpecialTextIndexInfo> links;
        const std::string text = GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::InlineNamed,
                                                                       newest.get(), links, std::string());
        // The number of links already on the line is passed along; it is read after
        // ClearTextInfos, so links of earlier posts don't count.
        GameLogic::ChatHistoryItem::TransToTextRich(*line, text, static_cast<int>(line->LinkInfos().size()), links,
                                                    GameLogic::DisplayContentStyleType::InlineNamed);
    }
    // The new text has to roll from the start, not from where the last post had got to; the line
    // is shown only after that.
    if (auto* marquee = parts.Get<GameLogic::RollingText>(kWorldLinePart))
        marquee->Reset();
    parts.Show(kWorldLinePart, true);
}

void MainPanelCtrler::ShowChatPanel()
{
    Show(EnumSubDlg::Chat);
}

void MainPanelCtrler::ShowSocialView()
{
    Show(EnumSubDlg::Social);
}

void MainPanelCtrler::OnShowMonsterMerge()
{
    Show(EnumSubDlg::PetMerge);
}

void MainPanelCtrler::OnShowMyBgPackage()
{
    Show(EnumSubDlg::ItemBackpack);
}

void MainPanelCtrler::OnShowMonsterBackpack()
{
    Show(EnumSubDlg::PetBackpack);
}

void MainPanelCtrler::OnShowMarket()
{
    Show(EnumSubDlg::Market);
}

// ---- The dialog ------------------------------------------------------------------------------

PlayerPanelCtrler* MainViewCtrler::Player() const
{
    return AppLogic::ScreenParts(const_cast<MainViewCtrler*>(this)).Get<PlayerPanelCtrler>("Player");
}

MainPanelCtrler* MainViewCtrler::Panel() const
{
    return AppLogic::ScreenParts(const_cast<MainViewCtrler*>(this)).Get<MainPanelCtrler>("Main");
}

// Kind B messages lead to the listener's OnWorld and kind A messages to OnChat. The flag guards
// against double registration, as in MainPanelCtrler.
void MainViewCtrler::Awake()
{
    if (m_Listening)
        return;
    m_Listening = true;
    MessageHelper::AddListener(MessageName::TalkMsgKindB, MessageHandler<>::Bind<&Listener::OnWorld>(&m_Listener));
    MessageHelper::AddListener(MessageName::TalkMsgKindA, MessageHandler<>::Bind<&Listener::OnChat>(&m_Listener));
}

// Mirrors Awake pair by pair, so that no message reaches m_Listener once the window is gone.
void MainViewCtrler::OnDestroy()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    MessageHelper::RemoveListener(MessageName::TalkMsgKindB, MessageHandler<>::Bind<&Listener::OnWorld>(&m_Listener));
    MessageHelper::RemoveListener(MessageName::TalkMsgKindA, MessageHandler<>::Bind<&Listener::OnChat>(&m_Listener));
}

void MainViewCtrler::RefreshChatPanel()
{
    if (MainPanelCtrler* panel = Panel())
        panel->RefreshChatContent(MainPanelCtrler::kChatChannel);
}

// Refreshes the world line, not the chat card; a missing body panel is ignored.
void MainViewCtrler::RefreshPegionPanel()
{
    if (MainPanelCtrler* panel = Panel())
        panel->RefreshWorldChatChannel();
}

// Sets the window up each time it is opened; both arguments are ignored. The bottom bar and the
// hiding of the old chat card need no game, while everything after them does.
void MainViewCtrler::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    if (!m_Bottom)
    {
        const OrvaneEngine::RectTransformRef rect =
            OrvaneEngine::RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(this).get_transform());
        if (rect)
            if (::GuiMainBottomPanel* bar = ::GuiMainBottomPanel::AddBottom(rect))
            {
                // Kept so that a later Init doesn't add a second bar. If no bar could be made,
                // m_Bottom stays empty and the next Init tries again.
                m_Bottom = ScriptRef<MonoObject>(bar);
                bar->SelectButton(::EnumButtomType::MyGame);
            }
    }
    MainPanelCtrler* panel = Panel();
    if (panel != nullptr)
        panel->DeleteAllChatItem();
    GameLogic::GameManager* game = ViewGame();
    if (game == nullptr)
        return;
    // The player's name and stats are filled only when online; offline they are left untouched.
    if (game->OnLineState())
        UpdatePlayerName();
    if (panel != nullptr)
        panel->Init(game->OnLineState());
    // Comes after the panel's Init and brings back the card hidden above if there is a record to
    // show.
    RefreshChatPanel();
}

// Besides filling the texts, SetStat(true) clears the avatar flag, so the head is drawn again at
// the next enable of the player panel.
void MainViewCtrler::UpdatePlayerName()
{
    PlayerPanelCtrler* player = Player();
    GameLogic::GameManager* game = ViewGame();
    if (player == nullptr || game == nullptr)
        return;
    player->SetName(game->GetHeroData().HeroName);
    player->SetStat(true);
}

void MainViewCtrler::OnLogout()
{
    CommonDlg::GuiCommonDlg::ShowOkCancel(
        kLogoutQuestion,
        [](CommonDlg::EnumCommonDlgResult result)
        {
            // Only Ok logs out, and it does so by broadcast alone: the work is left to the
            // listeners. The lambda captures nothing, so it doesn't depend on this window still
            // being there.
            if (result == CommonDlg::EnumCommonDlgResult::Ok)
                MessageHelper::Broadcast<>(MessageName::LoggedOutOrPassportsReplaced);
        },
        std::string(), GameLogic::Str(10300), GameLogic::Str(kLogoutText));
}

// ---- Registration ----------------------------------------------------------------------------

MonoClass* MainViewRecentListManager::Register(MonoImage* image)
{
    // ShowAll and OnDeleteAll are reached from the managed side by these names, so a rename must
    // be made on both sides.
    return ManagedClassBuilder(image, "", "MainViewRecentListManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MainViewRecentListManager>()
        .Method<&MainViewRecentListManager::ShowAll>("ShowAll")
        .Method<&MainViewRecentListManager::OnDeleteAll>("OnDeleteAll");
}

MonoClass* MainViewOfflinePanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "MainViewOfflinePanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MainViewOfflinePanel>()
        .Method<&MainViewOfflinePanel::OnBtnLogin>("OnBtnLogin");
}

MonoClass* PlayerPanelCtrler::Register(MonoImage* image)
{
    // Awake and OnEnable are engine callbacks found by name; under another name they would
    // silently not run.
    return ManagedClassBuilder(image, "", "PlayerPanelCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<PlayerPanelCtrler>()
        .Method<&PlayerPanelCtrler::Awake>("Awake")
        .Method<&PlayerPanelCtrler::OnEnable>("OnEnable")
        .Method<&PlayerPanelCtrler::OnPointerClick>("OnPointerClick");
}

MonoClass* MainPanelCtrler::Register(MonoImage* image)
{
    // Update has to be bound for the tips to roll on, and Awake and OnDestroy for the messages to
    // be added and removed. The others are actions that are called by name.
    return ManagedClassBuilder(image, "", "MainPanelCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MainPanelCtrler>()
        .Method<&MainPanelCtrler::Awake>("Awake")
        .Method<&MainPanelCtrler::OnDestroy>("OnDestroy")
        .Method<&MainPanelCtrler::Update>("Update")
        .Method<&MainPanelCtrler::ShowChatPanel>("ShowChatPanel")
        .Method<&MainPanelCtrler::ShowSocialView>("ShowSocialView")
        .Method<&MainPanelCtrler::OnShowMonsterMerge>("OnShowMonsterMerge")
        .Method<&MainPanelCtrler::OnShowMyBgPackage>("OnShowMyBgPackage")
        .Method<&MainPanelCtrler::OnShowMonsterBackpack>("OnShowMonsterBackpack")
        .Method<&MainPanelCtrler::OnShowMarket>("OnShowMarket")
        .Method<&MainPanelCtrler::ShowNotAvaliableTip>("ShowNotAvaliableTip");
}

// Opens the market with the same arguments as MainPanelCtrler::OnShowMarket, but as a method of
// the window itself.
void MainViewCtrler::OnBtnMarket()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Market, nullptr, AppLogic::EnumSubDlg::GameMain, false);
}

MonoClass* MainViewCtrler::Register(MonoImage* image)
{
    // Derives from GUIBaseWindow's class in the same image, unlike the panels above, which are
    // plain behaviours.
    return ManagedClassBuilder(image, "", "MainViewCtrler")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<MainViewCtrler>()
        .Method<&MainViewCtrler::Awake>("Awake")
        .Method<&MainViewCtrler::OnDestroy>("OnDestroy")
        .Method<&MainViewCtrler::OnLogout>("OnLogout")
        .Method<&MainViewCtrler::OnBtnMarket>("OnBtnMarket");
}

// Registers the behaviours of this view in one image, the parts before the window that looks them
// up. A new behaviour for the view needs its own call here.
void RegisterMainViewClasses(MonoImage* image)
{
    AvatarCullCtrler::Register(image);
    MainViewRecentListManager::Register(image);
    MainViewOfflinePanel::Register(image);
    PlayerPanelCtrler::Register(image);
    MainPanelCtrler::Register(image);
    MainViewCtrler::Register(image);
}
} // namespace VqGUI::MainView
