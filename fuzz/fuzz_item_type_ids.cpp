// The item's decimal type-id scheme over any type id and value: every digit-group function,
// predicate, the expiry with its date arithmetic and every text. Input: a type id, a value and
// flag bytes. Run under UBSan: no signed overflow in the date or key arithmetic.
#include "fuzz/FuzzGameFolders.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ItemTypeIdsFuzz
{
// Reads four bytes, lowest first, so an input means the same numbers on any host: 01 02 00 00
// gives 513. Each byte is widened before its shift, because a top byte of 0x80 or more shifted by
// 24 as a signed int would overflow. There is no bounds check here; the caller must have four
// bytes at p.
uint32_t Word(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace ItemTypeIdsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ItemTypeIdsFuzz;
    QuietGameWithEmptyTables();
    // Three words are read below, up to data[11], and Word checks nothing itself.
    if (size < 12)
        return 0;
    const uint32_t type = Word(data);
    const int32_t value = static_cast<int32_t>(Word(data + 4));
    const uint32_t flags = Word(data + 8);

    const int32_t sort = GameLogic::ItemGetSort(type);
    // -1 is an accepted answer, so a type id that fits no sort passes; anything outside -1 to 20
    // stops the run.
    if (sort < -1 || sort > 20)
        std::abort();
    // The answers are dropped from here on: these calls are made for what the sanitizers see
    // inside them.
    GameLogic::GetSubType(type);
    GameLogic::GetQuality(type);
    GameLogic::Item::GetItemType(type);
    GameLogic::Item::GetMonsterItemNormalType(type);
    GameLogic::Item::IsSameMonsterItemType(type, static_cast<uint32_t>(value));
    GameLogic::Item::IsMonsterCommonType(type);
    GameLogic::Item::IsGodMonsterCommonType(type);
    GameLogic::Item::IsBeastSoulMonster(type);
    GameLogic::Item::GetMonsterLayerRequied(value);
    GameLogic::Item::GetQualityColoValuer(type);
    GameLogic::Item::GetQualityNameColor(type);

    GameLogic::Item item;
    // One value feeds several fields at once, with its bits reinterpreted where the field is
    // unsigned: -1 arrives as 4294967295.
    item.Create(static_cast<uint32_t>(value), type);
    item.MonopolyType = flags;
    item.MonsterSpecialFlag2 = flags >> 3;
    item.SetMagic3(flags & 0xFF);
    item.SetExtraAdditionInfo(static_cast<uint32_t>(value));
    item.SetGem2((flags >> 8) & 1);
    item.QualityLev = static_cast<uint32_t>(value);
    item.Data = value;
    item.IsPet();
    item.IsEquipment();
    item.IsTrump();
    item.IsNewMount();
    item.GetPackageType();
    item.IsCountAble();
    item.IsNumberAble();
    item.IsFullExpBall();
    item.IsMarryRingItem();
    item.GetMaxRebornTimes();
    item.GetAdditionPhyAttackMax();
    uint32_t cur = 0, need = 0;
    item.GetTrumpAdditionExp(cur, need);
    item.GetGodAdditionExp(cur, need);
    item.GetGem3Exp(cur, need);
    // The expiry is set from the raw value, negative ones included, before the getters below split
    // it up and print it.
    item.InitDeadLineInfo(value);
    int32_t d = 0, h = 0, m = 0, s = 0;
    item.GetDeadLine(d, h, m, s);
    item.GetDeadLine(h, m, s);
    item.GetDeadLineText();
    item.GetQualityName(flags & 1, flags & 2, flags & 4);
    item.GetItemInfo();
    item.GetMonsterQualityLevName();
    item.GetStarLev();
    item.SetEggHatchTime(static_cast<uint32_t>(value));
    // Whatever was stored, up to 4294967295, the time read back may not exceed 3600.
    if (item.GetEggHatchTime() > 3600)
        std::abort();
    return 0;
}
