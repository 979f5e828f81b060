// The texts the item cells and the three tips make of an item, over items with any field
// values, flags, type ids and names (markup, bytes that are no UTF-8): no crash, no signed
// overflow under UBSan, every text well-formed UTF-8, no name able to open a tag.
//
// Input: 4-byte words for the type id, the row's values and the item's own values (in the
// order of the tables below; missing words read 0), then the texts separated by zero bytes:
// the type's name, the pet name, the forge name, the description and the gem type's name.
#include "GameMessages.h"
#include "Runtime/Utilities/UTF8.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Item/WndEquipTip.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Item/WndItemTip.h"
#include "game/VqGUI/Monster/CreatureTexts.h"
#include "game/VqGUI/Monster/WndMonsterTipSections.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ItemTipsFuzz
{
struct Reader
{
    const uint8_t* at;
    const uint8_t* end;
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(at < end ? *at++ : 0) << (8 * i);
        return v;
    }
    std::string Text()
    {
        std::string text;
        while (at < end && *at != 0)
            text.push_back(static_cast<char>(*at++));
        if (at < end)
            ++at;
        return text;
    }
};

void Check(const std::string& text)
{
    if (!IsWellFormedUTF8(text))
        std::abort();
}

// Names went into the text: apart from the tips' own colour tags no tag may open in it.
void CheckNoTagOpens(std::string text)
{
    for (const char* tag : {"</color>", "<color=#"})
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag))
            text.erase(at, std::string(tag).size());
    if (text.find('<') != std::string::npos)
        std::abort();
}

void Prepare()
{
    static const bool once = []
    {
        QuietGameWithEmptyTables();
        // Every text shows its id and up to two arguments.
        for (int id = 0; id <= 30700; id += (id == 0 ? 30100 : 1))
            GameContent::Config::StrDefConfig::SetStr(id, "#" + std::to_string(id) + "({0},{1})");
        for (const int id : {30110, 30139, 30140, 30155, 30180, 30301, 30306, 30650})
            GameContent::Config::StrDefConfig::SetStr(id, "#" + std::to_string(id) + "{0}");
        return true;
    }();
    (void)once;
}
} // namespace ItemTipsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ItemTipsFuzz;
    Prepare();
    if (size < 4)
        return 0;
    Reader in{data, data + size};
    DataConfig::ItemType row;
    row.uID = in.Word();
    uint32_t* rowValues[] = {&row.ucRequiredProfession,
                             &row.ucRequiredLevel,
                             &row.ucRequiredSex,
                             &row.usRequiredForce,
                             &row.dwMaxAttack,
                             &row.dwMinAttack,
                             &row.dwDefense,
                             &row.usDodge,
                             &row.sLife,
                             &row.sMana,
                             &row.usAmount,
                             &row.usAmountLimit,
                             &row.ucStatus,
                             &row.ucGem1,
                             &row.ucGem2,
                             &row.ucMagic1,
                             &row.ucMagic2,
                             &row.ucMagic3,
                             &row.dwMagicAttack,
                             &row.dwMagicDefence,
                             &row.usRange,
                             &row.usAttackSpeed,
                             &row.nHitarte,
                             &row.dwSoulValue,
                             &row.nReqGod,
                             &row.usDemon,
                             &row.ucEquipType,
                             &row.usWeight,
                             &row.usDexterity,
                             &row.ucMonopoly,
                             &row.ucBagType};
    for (uint32_t* value : rowValues)
        *value = in.Word();
    const uint32_t own[] = {in.Word(), in.Word(), in.Word(), in.Word(), in.Word(), in.Word(), in.Word(),
                            in.Word(), in.Word(), in.Word(), in.Word(), in.Word(), in.Word(), in.Word()};
    const uint32_t hero[] = {in.Word(), in.Word(), in.Word(), in.Word(), in.Word()};
    row.szName = in.Text();
    const std::string petName = in.Text();
    const std::string forgeName = in.Text();
    // The description is the game's own text, not a name: its markup is not the question here.
    std::string description = in.Text();
    std::replace(description.begin(), description.end(), '<', '_');
    row.szDesc = description;
    const std::string gemName = in.Text();

    GameContent::Config::ItemTypeConfig::ResetForTests();
    const bool hasRow = (own[0] & 1) != 0;
    if (hasRow)
        GameContent::Config::ItemTypeConfig::Add(row);
    // The types a gem or the gem attack names, with a name of the input's.
    for (const uint64_t gemType : {(static_cast<uint64_t>(row.ucGem2) - 1) * 10 + 1038000, uint64_t{own[9]}})
        if (gemType <= UINT32_MAX)
        {
            DataConfig::ItemType gem;
            gem.uID = static_cast<uint32_t>(gemType);
            gem.szName = gemName;
            GameContent::Config::ItemTypeConfig::Add(gem);
        }

    GameLogic::HeroData& heroData = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    if (!heroData.HeroUserInfo)
        heroData.HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
    heroData.HeroUserInfo->ucLevel = hero[0];
    heroData.HeroUserInfo->ucProfession = hero[1];
    heroData.HeroUserInfo->ucGodLevel = hero[2];
    heroData.HeroUserInfo->ucDemonLev = hero[3];
    heroData.m_Sex = hero[4] & 0xFF;
    heroData.m_Force = hero[4] >> 8;

    GameLogic::Item item;
    item.Create(own[0], row.uID);
    if (!hasRow)
        item.Copy(row);
    item.MonsterName = petName;
    item.SetItemForgeName(forgeName);
    item.MonopolyType = own[1];
    item.MonsterSpecialFlag2 = own[2];
    item.SetExtraAdditionInfo(own[3]);
    item.SetGem3Info(own[4] & 0xFFFF, own[4] >> 16);
    item.ItemTavrelAttack1 = own[5];
    item.ItemSpecialEffect = own[6];
    item.DeadLineStatus = static_cast<GameLogic::ITEM_DEADLINE_STATUS>(own[7] % 4);
    item.DeadLineTimes = static_cast<int32_t>(own[8]);
    item.GemAtkType = own[9];
    item.Data = static_cast<int32_t>(own[10]);
    item.MonsterLife = own[11];
    item.MonsterMaxLife = own[12];
    item.QualityLev = own[13];
    item.MonsterReborTimes = own[13] >> 20;
    item.IsBloodSould = (own[2] & 0x80000000u) != 0;

    Check(VqGUI::ItemGui::WndItemGrid::CountText(item));
    const auto [itemTitle, itemBody] = VqGUI::ItemGui::WndItemTip::Compose(item);
    Check(itemTitle);
    Check(itemBody);
    CheckNoTagOpens(itemTitle);
    CheckNoTagOpens(itemBody);
    const VqGUI::ItemGui::EquipTipText equip = VqGUI::ItemGui::WndEquipTip::Compose(item);
    Check(equip.title);
    Check(equip.body);
    Check(equip.expText);
    CheckNoTagOpens(equip.title);
    CheckNoTagOpens(equip.body);
    for (const std::string& text :
         {VqGUI::Monster::CreatureName(item), VqGUI::Monster::CreatureLevel(item), VqGUI::Monster::CreatureLife(item),
          VqGUI::Monster::CreatureSpecies(item), VqGUI::Monster::CreatureLoyalty(item)})
    {
        Check(text);
        CheckNoTagOpens(text);
    }
    const std::vector<uint32_t> order = VqGUI::Monster::WndMonsterTipSkillInfo::DisplayOrder(
        {item.GetMonsterTalent1(), item.GetMonsterTalent2(), item.GetMonsterTalent3(), own[5], own[6]});
    if (order.size() > 5)
        std::abort();
    for (const uint32_t talent : order)
        if (talent > 255)
            std::abort();
    return 0;
}
