/*
 * Supplies the item types, game-table assets, items and hero that window tests run on.
 * GameItemTable clears the global tables and the game manager at both ends of its life, and its
 * asset map feeds the manager's game tables. ItemBuilder gathers a type row and a list of edits,
 * and nothing reaches the global table or an item until Make. TestHero writes straight into the
 * current manager's hero, so the table must exist before items are made or the hero is edited.
 */
#include "game/VqGUI/Testing/GameItemBuilder.h"

#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Testing/GameDataAssets.h"
#include "game/Global/Singleton.h"

#include <algorithm>

namespace GameWindowTesting
{
using GameContent::Config::ItemTypeConfig;

GameItemTable::GameItemTable()
{
    ItemTypeConfig::ResetForTests();
    GameContent::Config::StrDefConfig::ResetForTests();
    Singleton<GameLogic::GameManager>::Release();
    GameLogic::ItemContainer::topQualityPetIds = {};
    UseGameDataAssets(assets);
}

// Each call rewrites the whole asset from all categories added so far, since the count at its head
// changes. After Category("ExpCrystal", 100, 199) alone it holds 1, the name field, 1, 100 and
// 199. Adding a name twice gives two entries.
void GameItemTable::Category(const std::string& name, uint32_t first, uint32_t last)
{
    m_Categories.emplace_back(name, std::make_pair(first, last));
    auto u32 = [](std::vector<uint8_t>& out, uint32_t v)
    {
        // Lowest byte first, whatever the host's byte order: 258 is written as 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    std::vector<uint8_t> bytes;
    u32(bytes, static_cast<uint32_t>(m_Categories.size()));
    for (const auto& [category, range] : m_Categories)
    {
        std::vector<uint8_t> field(GameLogic::VqGameData::kCategoryNameBytes, 0);
        // The field starts as zeros and at most its size less one is copied, so a zero always ends
        // the name and a longer name is cut.
        std::copy_n(category.begin(), std::min(category.size(), field.size() - 1), field.begin());
        bytes.insert(bytes.end(), field.begin(), field.end());
        u32(bytes, 1);
        u32(bytes, range.first);
        u32(bytes, range.second);
    }
    assets[GameLogic::VqGameData::kItemCategoryAsset] = bytes;
}

void GameItemTable::Text(const std::string& asset, const std::string& text)
{
    assets[asset].assign(text.begin(), text.end());
}

GameItemTable::~GameItemTable()
{
    Singleton<GameLogic::GameManager>::Release();
    ItemTypeConfig::ResetForTests();
    GameContent::Config::StrDefConfig::ResetForTests();
    GameLogic::ItemContainer::topQualityPetIds = {};
}

// The default name comes from the id, as in "Item410000", so items stay distinguishable without a
// call to Name.
ItemBuilder::ItemBuilder(uint32_t typeId)
{
    m_Row.uID = typeId;
    m_Row.szName = "Item" + std::to_string(typeId);
}

ItemBuilder& ItemBuilder::Name(const std::string& name)
{
    m_Row.szName = name;
    return *this;
}

// The edit runs at once, unlike one given to Set, so among the calls that write the row the last
// in the chain wins.
ItemBuilder& ItemBuilder::Row(const std::function<void(DataConfig::ItemType&)>& edit)
{
    edit(m_Row);
    return *this;
}

// Make still creates the item with the row's id, but every other value put in the row is then left
// out.
ItemBuilder& ItemBuilder::NoRow()
{
    m_HasRow = false;
    return *this;
}

ItemBuilder& ItemBuilder::Amount(uint32_t amount, uint32_t limit)
{
    m_Row.usAmount = amount;
    m_Row.usAmountLimit = limit;
    return *this;
}

ItemBuilder& ItemBuilder::Status(uint32_t status)
{
    m_Row.ucStatus = status;
    return *this;
}

ItemBuilder& ItemBuilder::Refine(uint32_t level)
{
    m_Row.ucMagic3 = level;
    return *this;
}

ItemBuilder& ItemBuilder::Deadline(GameLogic::ITEM_DEADLINE_STATUS status)
{
    return Set([status](GameLogic::Item& item) { item.DeadLineStatus = status; });
}

ItemBuilder& ItemBuilder::Pet(uint32_t level, uint32_t qualityLevel)
{
    return Set(
        [level, qualityLevel](GameLogic::Item& item)
        {
            item.SetMonsterLev(level);
            item.SetMonsterQualityLev(qualityLevel);
        });
}

ItemBuilder& ItemBuilder::Life(uint32_t life, uint32_t maxLife)
{
    return Set(
        [life, maxLife](GameLogic::Item& item)
        {
            item.MonsterLife = life;
            item.MonsterMaxLife = maxLife;
        });
}

ItemBuilder& ItemBuilder::Flags(uint32_t specialFlag, uint32_t specialFlag2)
{
    return Set(
        [specialFlag, specialFlag2](GameLogic::Item& item)
        {
            item.MonsterSpecialFlag = specialFlag;
            item.MonsterSpecialFlag2 = specialFlag2;
        });
}

// Edits are kept in call order and run after the item is created, so they override what Create
// filled in and a later edit overrides an earlier one.
ItemBuilder& ItemBuilder::Set(const std::function<void(GameLogic::Item&)> edit)
{
    m_Edits.push_back(edit);
    return *this;
}

// The row is registered before Create, which is given only the ids. The builder itself is
// unchanged, so it can make several items; each call registers the row again and runs the edits on
// a new item.
std::shared_ptr<GameLogic::Item> ItemBuilder::Make(uint32_t id) const
{
    if (m_HasRow)
        ItemTypeConfig::Add(m_Row);
    auto item = std::make_shared<GameLogic::Item>();
    item->Create(id, m_Row.uID);
    for (const auto& edit : m_Edits)
        edit(*item);
    return item;
}

// The user info is created only when absent, so a second TestHero keeps the values set through the
// first. The setters rely on it, so after the manager is released a new TestHero is needed.
TestHero::TestHero()
{
    if (!Data().HeroUserInfo)
        Data().HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
}

GameLogic::HeroData& TestHero::Data() const
{
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
}

TestHero& TestHero::Level(uint32_t level)
{
    Data().HeroUserInfo->ucLevel = level;
    return *this;
}

TestHero& TestHero::Profession(uint32_t profession)
{
    Data().HeroUserInfo->ucProfession = profession;
    return *this;
}

TestHero& TestHero::Sex(uint32_t sex)
{
    Data().m_Sex = sex;
    return *this;
}

TestHero& TestHero::GodLevel(uint32_t level)
{
    Data().HeroUserInfo->ucGodLevel = level;
    return *this;
}

TestHero& TestHero::DemonLevel(uint32_t level)
{
    Data().HeroUserInfo->ucDemonLev = level;
    return *this;
}

TestHero& TestHero::Vip(uint32_t level)
{
    Data().HeroUserInfo->dwVipLevel = level;
    return *this;
}

TestHero& TestHero::Force(uint32_t force)
{
    Data().m_Force = force;
    return *this;
}

// All three balances are written: Money(500) also sets the other two to 0.
TestHero& TestHero::Money(uint32_t money, uint32_t emoney, uint32_t tokenMoney)
{
    Data().m_Money = money;
    Data().m_EMoney = emoney;
    Data().m_TokenMoney = tokenMoney;
    return *this;
}

TestHero& TestHero::Capacity(int containerType, int32_t slots)
{
    if (GameLogic::ItemContainer* container = Data().GetContainer(containerType))
        container->ContainerSize = slots;
    return *this;
}

// A null container is skipped without a failure, and the item is then in no container; Capacity
// treats it the same way.
TestHero& TestHero::Put(int containerType, const std::shared_ptr<GameLogic::Item>& item)
{
    if (GameLogic::ItemContainer* container = Data().GetContainer(containerType))
        container->AddItem(item);
    return *this;
}
} // namespace GameWindowTesting
