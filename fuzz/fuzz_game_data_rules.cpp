// The pet merge rules and the containers' sorts over pets with any field values: every check,
// tip and blood text of the merge window, with merge-condition lists of any length (also
// shorter than the five entries the checks read). Input: two 40-byte pet records, a state byte,
// then up to two condition lists (a count byte and that many 8-byte values each).
#include "fuzz/FuzzGameFolders.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/PetMgr.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameDataRulesFuzz
{
// Pet reads up to offset 39, since its last word covers bytes 36 to 39. A field placed beyond that
// needs a larger size here, and the minimum input length follows from it.
constexpr size_t kPetBytes = 40;

// Copies instead of casting because p may be unaligned; the value takes the host's byte order.
uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Does no bounds check: the caller must have kPetBytes readable bytes at p.
std::shared_ptr<GameLogic::Item> Pet(const uint8_t* p)
{
    auto pet = std::make_shared<GameLogic::Item>();
    pet->Create(Word(p), Word(p + 4));
    pet->MonsterLev = Word(p + 8);
    pet->QualityLev = Word(p + 12);
    pet->MonsterSpecialFlag = Word(p + 16);
    pet->MonsterSpecialFlag2 = Word(p + 20);
    pet->GodRank = Word(p + 24);
    pet->GodRankSoul = Word(p + 28);
    pet->MonsterDamageType = p[32];
    pet->MonsterLife = p[33];
    pet->GodMonsterLev = p[34];
    pet->MonsterFidelity = p[35];
    pet->IsBloodSould = p[36] & 1;
    pet->IsSouldMainPet = p[36] & 2;
    pet->IsGodMonster = p[36] & 4;
    // On a little-endian host the shift drops flag byte 36 and keeps bytes 37 to 39: bytes 01 02
    // 00 00 give 0x201 >> 8 = 2.
    pet->SetEuAttSoulValue(Word(p + 36) >> 8);
    // Differs from the second word given to Create in the low eight bits at most, and equals it
    // when byte 37 is zero.
    pet->OrgItemType = Word(p + 4) ^ p[37];
    return pet;
}

// Moves at past what it reads, so the next call continues there. A count of 3 with 20 bytes after
// it yields two values, and the next call takes its count from the four left over.
std::vector<int64_t> Conditions(const uint8_t*& at, const uint8_t* end)
{
    std::vector<int64_t> list;
    if (at >= end)
        return list;
    const size_t count = *at++;
    for (size_t i = 0; i < count && end - at >= 8; ++i, at += 8)
    {
        int64_t value;
        std::memcpy(&value, at, 8);
        list.push_back(value);
    }
    return list;
}
} // namespace GameDataRulesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GameDataRulesFuzz;
    QuietGameWithEmptyTables();
    if (size < 2 * kPetBytes + 1)
        return 0;
    const uint8_t* end = data + size;
    const auto main = Pet(data);
    const auto sub = Pet(data + kPetBytes);
    const auto state = static_cast<GameLogic::MonsterMergeDlg::eCheckState>(data[2 * kPetBytes] % 4);
    const uint8_t* at = data + 2 * kPetBytes + 1;
    GameLogic::PetMgr pets;
    // Two separate statements fix which list comes first, as both calls advance at.
    pets.SetRebuildCondition(Conditions(at, end), false);
    pets.SetRebuildCondition(Conditions(at, end), true);

    GameLogic::HeroData& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    // Owned by a singleton, this container outlives the call, hence the Reset before this input's
    // pets go in.
    GameLogic::ItemContainer& package = *hero.GetContainer(GameLogic::ItemContainer::PetPackage);
    package.Reset();
    package.AddItem(main);
    package.AddItem(sub);
    package.Sort();
    package.SortItem();

    bool levelShort = false;
    for (bool god : {false, true})
    {
        pets.CheckMainState(main.get(), levelShort, true, god);
        pets.CheckSubState(sub.get(), main.get(), levelShort, true, god);
    }
    pets.CheckMainStateByGodSoul(main.get(), levelShort, true);
    pets.CheckSubStateByGodSoul(sub.get(), main.get(), levelShort, true);
    pets.IsCanFeedMonster(sub.get());
    pets.GetTips(main.get(), true, state, nullptr);
    pets.GetTips(sub.get(), false, state, main.get());
    pets.GetBloodNeedString(main.get(), state);
    pets.GetCurBloodString(main.get(), state);
    // The one result checked here; the calls above drop theirs and serve only to run the code.
    if (pets.GetBloodNeed(main.get(), state) < 0)
        std::abort();
    return 0;
}
