/*
 * Shows one character sheet for two kinds of subject, the hero or the viewed player held in the
 * hero data's dummy record. Flush and FlushOtherInfo set playerType and then run FlushInfo, whose
 * partial refreshes read that field to choose their source, so it must be set first. Later changes
 * come in as section numbers through FlushNetwork, from the event listener or the main scene's
 * hook, both set in Awake and removed in OnDestroy. While another player is shown, OnUpdate also
 * counts down the deadlines of that player's equipment once a second.
 */
#include "game/VqGUI/Player/WndPlayer.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameContent/Config/GameMainCharacterPositionConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/SynMemberData.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/MessageName.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgAction2.h"
#include "game/Network/StructMsg/MsgDataArray.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/WndEquipGrid.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <memory>
#include <optional>
#include <string>

namespace VqGUI::Player
{
using ItemGui::LivePart;
using ItemGui::PartRect;
using ItemGui::SetPartText;
using ItemGui::SetShown;

namespace
{
using SectionHandler = MessageHandler<int>;

constexpr int kHeroTitle = 30447, kOtherTitle = 30448;
// Of these, the no-mana and no-element texts are shown without values; life and mana take two, the
// others one.
constexpr int kLifeText = 30420, kManaText = 30421, kNoManaText = 30422, kAttackText = 30423, kDefenceText = 30424,
              kMagicAttackText = 30425, kMagicDefenceText = 30426, kNoElementText = 30431;
// Indexed by the element kind that GetMaxElement returns, so the order matters: kind 2 gives
// 30429.
constexpr int kElementTexts[] = {30427, 30428, 30429, 30430};
constexpr int kNoNameText = 30432, kBattleText = 30433;
// The first profession gets a fixed text in place of its mana numbers; the second has its magic
// attack shown as 0.
constexpr uint32_t kNoManaProfession = 20, kNoMagicProfession = 50;
constexpr uint32_t kAvatarOffset = 10000;

GameLogic::GameManager& Game()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}

// With no arguments the text is returned as it is stored, without passing through Format.
std::string Formatted(int id, const std::vector<OrvaneEngine::FormatArgument>& args = {})
{
    return args.empty() ? ZQ::GET_STR(id) : ZQ::Format(ZQ::GET_STR(id), args);
}

// Family and mate share this, so a missing name reads as the "none" text and not as a blank line.
std::string NameOrNone(const std::string& name)
{
    return name.empty() ? ZQ::GET_STR(kNoNameText) : name;
}
} // namespace

// Connects the window to its two sources of section numbers, then builds the equipment cells.
void WndPlayer::Awake()
{
    MessageHelper::AddListener(MessageName::PlayerWindowChanged, SectionHandler::Bind<&WndPlayer::FlushNetwork>(this));
    m_Listening = true;
    // The viewed-player record's handler reaches the window through the main scene.
    WndPlayer* self = this;
    // The hook holds a plain pointer that does not keep the window alive, so each call first
    // checks that the script still lives.
    AppLogic::AppMainScene::SetFlushPlayerWindowHook(
        [self](int section)
        {
            if (OrvaneEngine::UI::AliveScript(self))
                self->FlushNetwork(section);
        });
    // The prefab must be loaded before LoadGrid, which creates the cells from it.
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    LoadGrid();
}

void WndPlayer::OnDestroy()
{
    // A window whose Awake did not run, or that was already taken down, has nothing to remove and
    // must leave the main scene's hook alone.
    if (!m_Listening)
        return;
    AppLogic::AppMainScene::SetFlushPlayerWindowHook(nullptr);
    // Built from the same method and the same window as in Awake, so that it names the listener
    // added there.
    MessageHelper::RemoveListener(MessageName::PlayerWindowChanged,
                                  SectionHandler::Bind<&WndPlayer::FlushNetwork>(this));
    m_Listening = false;
}

// Fills the two equipment columns with kSlotsPerColumn cells each. A column ends up either
// complete or empty, and FlushEquip simply shows nothing in an empty one.
void WndPlayer::LoadGrid()
{
    for (auto [cells, grid] : {std::pair{&firstCells, &firstGrid}, std::pair{&secondCells, &secondGrid}})
    {
        // A column that already has its cells is left as it is, so a repeated call adds none.
        if (!cells->empty())
            continue;
        for (size_t i = 0; i < kSlotsPerColumn; ++i)
            if (Monster::CellAt<ItemGui::WndEquipGrid>(*cells, i, cellPrefab, *grid) == nullptr)
            {
                // One cell that cannot be made empties the list, so that a later call would try
                // the whole column again instead of taking it for filled.
                cells->clear();
                break;
            }
    }
}

// Sizes the cells so that n of them fill the container's height. With a height of 500, padding of
// 10 at top and bottom, spacing of 5 and n = 5, the side is (500 - 20 - 20) / 5 = 92.
void WndPlayer::AdpterSize(const ScriptRef<MonoObject>& container, const ScriptRef<MonoObject>& gridPart, int n)
{
    auto* grid = LivePart<OrvaneEngine::UI::GridLayoutGroup>(gridPart);
    const OrvaneEngine::RectTransformRef rect = PartRect(container);
    // Without a grid or a container there is nothing to size, and n must be above zero because it
    // divides below.
    if (grid == nullptr || !rect || n <= 0)
        return;
    const ScriptRef<OrvaneEngine::RectOffset>& padding = grid->get_padding();
    const float top = padding ? static_cast<float>(padding->get_top()) : 0.0f;
    const float bottom = padding ? static_cast<float>(padding->get_bottom()) : 0.0f;
    // There are n - 1 gaps between n cells, so the spacing is counted once less than the cells.
    const float side = (rect.get_rect().m_Height - top - bottom - grid->get_spacing().y * static_cast<float>(n - 1)) /
                       static_cast<float>(n);
    // The cells are square: the width follows from the height, and the container's own width is
    // not looked at.
    grid->set_cellSize(OrvaneEngine::Vector2(side, side));
}

// playerType keeps its value here; the next Flush or section 0 sets it anew.
void WndPlayer::Leave()
{
    ZQ::CloseTips();
    m_DetailsAskedFor.clear(); // the next showing asks again
}

// Shows the hero. Both queries go out at each call, and FlushInfo then draws the values held at
// that moment, so anything the answers change needs a further refresh.
void WndPlayer::Flush()
{
    playerType = eType::Hero;
    SetPartText(titleText, ZQ::GET_STR(kHeroTitle));
    Network::StructMsg::MsgAction2::QueryBestBattle();
    Network::StructMsg::MsgDataArray::SendQueryTalentAddAttr();
    FlushInfo();
}

// Sends no query itself. FlushNetwork decides on that, because the answer to the query leads back
// here.
void WndPlayer::FlushOtherInfo()
{
    playerType = eType::Other;
    SetPartText(titleText, ZQ::GET_STR(kOtherTitle));
    FlushInfo();
}

// Redraws the whole sheet for the current playerType. The cell size is worked out again each time,
// so it follows a container whose height has changed.
void WndPlayer::FlushInfo()
{
    AdpterSize(firstContainer, firstGrid, kSlotsPerColumn);
    AdpterSize(secondContainer, secondGrid, kSlotsPerColumn);
    GameLogic::HeroData& hero = Game().GetHeroData();
    const bool own = playerType == eType::Hero;
    if (auto* panel = LivePart<MainView::PlayerPanelCtrler>(playerPanel))
    {
        panel->SetName(own ? hero.HeroName : hero.GetDummy().Name);
        // The head of the character's look; heads are numbered from 10000 above the looks.
        const uint32_t look = own ? (hero.HeroUserInfo ? hero.HeroUserInfo->dwLookFace : 0) : hero.GetDummy().LookFace;
        panel->FlushAvatar(look + kHeadLookBase);
        panel->SetStat(own);
    }
    const uint32_t rank =
        own ? (hero.HeroUserInfo ? hero.HeroUserInfo->ucNobilityRank : 0) : hero.GetDummy().NobilityRank;
    SetPartText(rankText, Game().GetGameData().GetChawName(rank));
    SetCharacter();
    FlushAttr();
    FlushSysInfo();
    FlushFamily();
    FlushMate();
    FlushBattle();
    FlushEquip();
}

// Maps a section number to the part of the sheet it refreshes. Section 0 turns the sheet to the
// viewed player; 1, 2, 4 and 5 redraw parts for whichever player is shown.
void WndPlayer::FlushNetwork(int section)
{
    // A hidden window must not react, or section 0 would change playerType and send a query with
    // nobody looking.
    if (!ItemGui::IsOwnShown(this))
        return;
    switch (section)
    {
    case 0:
    {
        FlushOtherInfo();
        const std::string& viewed = Game().GetHeroData().GetDummy().Name;
        // The answer to the query arrives as section 0 again, so asking without this check would
        // go round in a loop. Just after Leave the field is empty, and an empty viewed name then
        // asks nothing.
        if (viewed != m_DetailsAskedFor)
        {
            // Noted before the query is sent, so an answer handled during the send would already
            // find the name and not ask again.
            m_DetailsAskedFor = viewed;
            Network::StructMsg::MsgName::QueryChaterDetaiInfo(viewed);
        }
        break;
    }
    // The legion, family, mate and battle texts are redrawn from the values already held, without
    // a query.
    case 1:
        FlushSysInfo();
        FlushFamily();
        FlushMate();
        FlushBattle();
        break;
    case 2:
        FlushEquip();
        break;
    // Leaves the sheet for the main view and redraws nothing here.
    case 3:
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::GameMain, nullptr, AppLogic::EnumSubDlg::None, false);
        break;
    case 4:
        FlushAttr();
        break;
    case 5:
        FlushBattle();
        break;
    default:
        break;
    }
}

// Runs each frame, but the deadlines move on at most once per frame and about once per second.
void WndPlayer::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    // Returning before the timer is touched means that time spent on the hero's sheet does not
    // count towards the next step.
    if (playerType != eType::Other)
        return;
    timer += VqGUI::Clock().FrameDeltaTime();
    if (timer < 1.0f)
        return;
    // The timer restarts from zero and drops what went beyond the second: frames of 0.4 step at
    // 1.2, and the extra 0.2 is not carried over.
    timer = 0.0f;
    const GameLogic::Dummy& viewed = Game().GetHeroData().GetDummy();
    bool changed = false;
    // Equipment slots are numbered from 1, so the last one, kSlotCount, is included.
    for (uint32_t slot = 1; slot <= GameLogic::EquipItems::kSlotCount; ++slot)
        GameLogic::GameManager::UpdateDeadLineTime(viewed.GetEquipment(slot), changed);
}

// Picks the full picture by profession and by the last digit of the look, then places it from the
// configured table. A missing picture hides the image; a missing position leaves it where it was.
void WndPlayer::SetCharacter()
{
    GameLogic::HeroData& hero = Game().GetHeroData();
    const bool own = playerType == eType::Hero;
    const uint32_t profession =
        own ? (hero.HeroUserInfo ? hero.HeroUserInfo->ucProfession : 0) : hero.GetDummy().Profession;
    const uint32_t look = own ? (hero.HeroUserInfo ? hero.HeroUserInfo->dwLookFace : 0) : hero.GetDummy().LookFace;
    // The last decimal digit of the look, so 123456 gives 6.
    const uint32_t sex = look % 10;
    auto* image = LivePart<OrvaneEngine::UI::Image>(characterImage);
    if (image == nullptr)
        return;
    const OrvaneEngine::ObjectRef<OrvaneEngine::Sprite> sprite =
        ResManager::LoadAssetMulti<OrvaneEngine::Sprite>(ZQ::Format(
            kCharacterSpriteFormat, {OrvaneEngine::FormatArgument(profession), OrvaneEngine::FormatArgument(sex)}));
    if (!sprite)
    {
        SetShown(characterImage, false);
        return;
    }
    // An earlier call may have hidden the image for a character without a picture.
    SetShown(characterImage, true);
    image->set_sprite(sprite.GetWrapper());
    // This takes the size from the sprite, so it has to follow set_sprite.
    image->SetNativeSize();
    // The digit is below 10, so each pair has its own key: profession 10 with digit 1 gives 101.
    const uint32_t key = profession * 10 + sex;
    const auto* positions = Singleton<GameContents>::Get()->characterPosition.get();
    const auto position = positions != nullptr ? positions->GetPositionByProfessionKey(key) : std::nullopt;
    if (position)
    {
        LogModule::LogDebug("WndPlayer: the picture of {0} at {1}, {2}", key, (*position)[0], (*position)[1]);
        PartRect(characterImage).set_anchoredPosition(OrvaneEngine::Vector2((*position)[0], (*position)[1]));
    }
    else
        LogModule::LogDebug("WndPlayer: no picture position for {0}", key);
}

// Writes the seven attribute texts. They exist for the hero only; each value but life, mana and
// element is the hero's own figure plus a talent addition.
void WndPlayer::FlushAttr()
{
    // The texts are emptied, not skipped, or the hero's numbers would stay on another player's
    // sheet.
    if (playerType == eType::Other)
    {
        for (const ScriptRef<MonoObject>* text :
             {&lifeText, &manaText, &attackText, &defenceText, &magicAttackText, &magicDefenceText, &elementText})
            SetPartText(*text, std::string());
        return;
    }
    using OrvaneEngine::FormatArgument;
    GameLogic::HeroData& hero = Game().GetHeroData();
    const uint32_t profession = hero.HeroUserInfo ? hero.HeroUserInfo->ucProfession : 0;
    // Widened to 64 bits before the sums below, so that adding the bonus is not done in the
    // narrower type.
    auto talent = [&](uint32_t index) { return static_cast<int64_t>(hero.GetTalenAddattr(index)); };
    SetPartText(lifeText, Formatted(kLifeText, {FormatArgument(hero.Life()), FormatArgument(hero.GetMaxLife())}));
    SetPartText(manaText, profession == kNoManaProfession
                              ? ZQ::GET_STR(kNoManaText)
                              : Formatted(kManaText, {FormatArgument(hero.Mana()), FormatArgument(hero.MaxMana())}));
    SetPartText(attackText, Formatted(kAttackText, {FormatArgument(talent(6) + hero.GetMaxAtk())}));
    SetPartText(defenceText, Formatted(kDefenceText, {FormatArgument(talent(16) + hero.GetDef())}));
    // For this profession the talent addition is dropped as well: index 11 at 40 with a base of
    // 100 shows 140 for others and 0 here.
    const int64_t magicAttack = profession == kNoMagicProfession ? 0 : talent(11) + hero.GetMaxMagicAtk();
    SetPartText(magicAttackText, Formatted(kMagicAttackText, {FormatArgument(magicAttack)}));
    SetPartText(magicDefenceText, Formatted(kMagicDefenceText, {FormatArgument(talent(21) + hero.GetMagicDef())}));
    int64_t element = 0;
    int kind = 0;
    hero.GetMaxElement(element, kind);
    // A value of zero means no element, whatever the kind. The kind is checked against the four
    // texts before it is used as an index; with a kind outside that range the text keeps what it
    // showed before.
    if (element == 0)
        SetPartText(elementText, ZQ::GET_STR(kNoElementText));
    else if (kind >= 0 && kind < 4)
        SetPartText(elementText, Formatted(kElementTexts[kind], {FormatArgument(element)}));
}

// Looks up the title for a rank within a title set. A missing table, a missing title and a managed
// exception each give an empty string, so the rest of the sheet is still drawn.
std::string WndPlayer::MemberTitleText(int titleSet, int rank)
{
    std::optional<std::string> title;
    try
    {
        if (auto* titles = Resource::SynMemberTitleResource::GetInstance())
            title = titles->GetTitle(titleSet, rank);
    }
    catch (const MonoException& e)
    {
        LogModule::Warn("WndPlayer: legion title table unavailable: {0}", e.GetMessage());
    }
    return title.value_or(std::string());
}

// Writes the legion name and the member title. The hero's title has to be put together from two
// records, while the viewed player's record carries both the title set and the rank.
void WndPlayer::FlushSysInfo()
{
    GameLogic::GameManager& game = Game();
    GameLogic::HeroData& hero = game.GetHeroData();
    if (playerType == eType::Hero)
    {
        SetPartText(legionText, hero.m_SyndicateName);
        // The hero's title: the legion's title set at the rank of the hero's own entry in the
        // member list; none without the legion's attributes or the entry.
        const GameLogic::SyndicateAttrInfo* legion = game.GetSyndicateData().m_AttrInfo.get();
        // Found by name, so the entry must be listed under exactly the hero's name.
        const std::shared_ptr<GameLogic::SynMember> own = game.GetSynMemberData().GetMember(hero.HeroName);
        SetPartText(memberTitleText, legion != nullptr && own != nullptr
                                         ? MemberTitleText(legion->ucMemberTitle, own->m_Rank)
                                         : std::string());
        return;
    }
    const GameLogic::Dummy& viewed = hero.GetDummy();
    SetPartText(legionText, viewed.LegionName);
    SetPartText(memberTitleText,
                MemberTitleText(static_cast<int>(viewed.MemberTitle), static_cast<int>(viewed.LegionRank)));
}

void WndPlayer::FlushFamily()
{
    GameLogic::HeroData& hero = Game().GetHeroData();
    SetPartText(familyText, NameOrNone(playerType == eType::Hero ? hero.m_FamilyName : hero.GetDummy().FamilyText));
}

void WndPlayer::FlushMate()
{
    GameLogic::HeroData& hero = Game().GetHeroData();
    SetPartText(mateText, NameOrNone(playerType == eType::Hero ? hero.HeroMate : hero.GetDummy().MateName));
}

// A level of 0 is shown as a number; there is no "none" text as for the names.
void WndPlayer::FlushBattle()
{
    GameLogic::HeroData& hero = Game().GetHeroData();
    const int32_t level = playerType == eType::Hero ? hero.m_BestBattleLev : hero.GetDummy().BestBattleLev;
    SetPartText(battleText, Formatted(kBattleText, {OrvaneEngine::FormatArgument(level)}));
}

// Puts the worn items of the shown player into the cells, where cell i of a column takes the slot
// that the column's table names at i.
void WndPlayer::FlushEquip()
{
    GameLogic::HeroData& hero = Game().GetHeroData();
    const bool own = playerType == eType::Hero;
    // The two records take the slot in different integer types, hence the cast for the hero.
    auto worn = [&](uint32_t slot)
    { return own ? hero.GetEquipment(static_cast<int>(slot)) : hero.GetDummy().GetEquipment(slot); };
    // The loop stops at the shorter of cells and slots, so a column that LoadGrid left empty is
    // passed over.
    for (auto [cells, slots] :
         {std::pair{&firstCells, &kFirstColumnSlots}, std::pair{&secondCells, &kSecondColumnSlots}})
        for (size_t i = 0; i < cells->size() && i < slots->size(); ++i)
            if (auto* cell = LivePart<ItemGui::WndEquipGrid>((*cells)[i]))
                cell->Flush(worn((*slots)[i]), (*slots)[i]);
}

// Declares the managed class with its stored fields. Each field ties a name to the offset of a C++
// member, so renaming or moving a member means keeping its line here in step.
MonoClass* WndPlayer::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "VqGUI.Player", "WndPlayer");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<WndPlayer>()
        .Method<&WndPlayer::Awake>("Awake")
        .Method<&WndPlayer::OnDestroy>("OnDestroy");
    OrvaneEngine::UI::StoredFields fields(builder);
    MonoClass* grid = ItemGui::UIClass("GridLayoutGroup");
    MonoClass* text = ItemGui::UITextClass();
    fields.Class("firstGrid", grid, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, firstGrid));
    fields.Class("secondGrid", grid, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, secondGrid));
    fields.Engine("firstContainer", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, firstContainer));
    fields.Engine("secondContainer", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, secondContainer));
    // The panel and the picture are declared as plain components; LivePart gives them their real
    // type where they are used.
    fields.Engine("playerPanel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, playerPanel));
    fields.Engine("characterImage", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, characterImage));
    fields.Class("titleText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, titleText));
    fields.Class("rankText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, rankText));
    fields.Class("battleText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, battleText));
    fields.Class("legionText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, legionText));
    fields.Class("memberTitleText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, memberTitleText));
    fields.Class("mateText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, mateText));
    fields.Class("familyText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, familyText));
    fields.Class("lifeText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, lifeText));
    fields.Class("manaText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, manaText));
    fields.Class("attackText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, attackText));
    fields.Class("defenceText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, defenceText));
    fields.Class("magicAttackText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, magicAttackText));
    fields.Class("magicDefenceText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, magicDefenceText));
    fields.Class("elementText", text, ORVANE_SCRIPT_FIELD_OFFSET(WndPlayer, elementText));
    return builder;
}

void RegisterPlayerWindowClasses(MonoImage* image)
{
    // Makes repeated calls harmless: a class the image already holds is not registered a second
    // time.
    if (mono_class_from_name(image, "VqGUI.Player", "WndPlayer") != nullptr)
        return;
    // The item classes go first because this window's cells are WndEquipGrid scripts.
    ItemGui::RegisterItemGuiClasses(image);
    WndPlayer::Register(image);
}
} // namespace VqGUI::Player
