#pragma once
// Items and the hero for the game windows' tests, over an item-type table of the test's own:
//
//   GameItemTable table;                       // empty table, fresh game manager
//   auto sword = ItemBuilder(410000).Name("Sword").Row([](auto& r) { r.ucRequiredLevel = 50; }).Make(7);
//   auto pet = ItemBuilder(1074561).Pet(80, 300).Life(0, 900).Make(8);
//   TestHero().Level(40).Profession(10).Put(GameLogic::ItemContainer::Package, sword);
//
// A builder registers its row in the table when it makes the item (NoRow() leaves the type out,
// so the item has no type record); any field the shortcuts do not cover goes through Row() or
// Set().
#include "GameMessages.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GameWindowTesting
{
// While alive: an empty item-type and string table and a fresh game manager (hero, pets) whose
// game tables read the assets kept here; all are reset again at the end. Add assets before the
// code under test first reads the table.
class GameItemTable
{
public:
    GameItemTable();
    ~GameItemTable();
    GameItemTable(const GameItemTable&) = delete;
    GameItemTable& operator=(const GameItemTable&) = delete;

    // Type ids first..last belong to the item category (ExpCrystal, XoMonsterCoupons, ...).
    void Category(const std::string& name, uint32_t first, uint32_t last);
    // A text asset of the game tables (additions, merge rows, ...).
    void Text(const std::string& asset, const std::string& text);

    std::map<std::string, std::vector<uint8_t>> assets;

private:
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> m_Categories;
};

class ItemBuilder
{
public:
    explicit ItemBuilder(uint32_t typeId);
    ItemBuilder& Name(const std::string& name);
    ItemBuilder& Row(const std::function<void(DataConfig::ItemType&)>& edit);
    ItemBuilder& NoRow();
    ItemBuilder& Amount(uint32_t amount, uint32_t limit);
    ItemBuilder& Status(uint32_t status);
    ItemBuilder& Refine(uint32_t level);
    ItemBuilder& Deadline(GameLogic::ITEM_DEADLINE_STATUS status);
    // A pet: level and quality level (the star level is quality / 100).
    ItemBuilder& Pet(uint32_t level, uint32_t qualityLevel);
    ItemBuilder& Life(uint32_t life, uint32_t maxLife);
    ItemBuilder& Flags(uint32_t specialFlag, uint32_t specialFlag2);
    ItemBuilder& Set(const std::function<void(GameLogic::Item&)> edit);
    std::shared_ptr<GameLogic::Item> Make(uint32_t id = 1) const;

private:
    DataConfig::ItemType m_Row;
    bool m_HasRow = true;
    std::vector<std::function<void(GameLogic::Item&)>> m_Edits;
};

// The game manager's hero, edited in place.
class TestHero
{
public:
    TestHero();
    GameLogic::HeroData& Data() const;
    TestHero& Level(uint32_t level);
    TestHero& Profession(uint32_t profession);
    TestHero& Sex(uint32_t sex);
    TestHero& GodLevel(uint32_t level);
    TestHero& DemonLevel(uint32_t level);
    TestHero& Vip(uint32_t level);
    TestHero& Force(uint32_t force);
    TestHero& Money(uint32_t money, uint32_t emoney = 0, uint32_t tokenMoney = 0);
    TestHero& Capacity(int containerType, int32_t slots);
    TestHero& Put(int containerType, const std::shared_ptr<GameLogic::Item>& item);
};
} // namespace GameWindowTesting
