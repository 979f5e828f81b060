// The game tables' readers of bundle bytes. Input: a selector byte picking the reader (the
// item categories, a plain or GB text table, an INI asset), then the asset's bytes; every
// lookup over the result then runs. A reader refuses or skips what it cannot trust; nothing
// reads past the bytes it was given.
#include "fuzz/FuzzGameFolders.h"
#include "game/GameLogic/VqAniFile.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace GameTablesFuzz
{
using GameLogic::VqGameData;

constexpr const char* kAssets[] = {
    VqGameData::kItemCategoryAsset, VqGameData::kMergePetAsset,       VqGameData::kUseItemAsset,
    VqGameData::kItemAdditionAsset, VqGameData::kMonsterQualityAsset, VqGameData::kChawAsset,
    VqGameData::kTrumpExpAsset,     VqGameData::kBoothAsset,          "group/gamedata/ani/ItemIcon.ini",
};

void RunLookups(VqGameData& data, uint32_t probe)
{
    data.Init();
    data.IsItemCategory("ExpBall", probe);
    data.GetMergeInfo(probe);
    data.IsUseItem(probe);
    GameLogic::ItemAdditionInfo info;
    data.GetItemAdditionInfo(probe, static_cast<int32_t>(probe % 5), static_cast<int32_t>(probe % 13), info);
    data.GetItemAdditionInfo(probe, 0, static_cast<int32_t>(probe), info);
    data.GetMonsterQuality(static_cast<int32_t>(probe));
    data.GetChawName(probe);
    for (int sort = 15; sort <= 19; ++sort)
        data.GetTrumpLevExp(sort, static_cast<int32_t>(probe % 14) - 1);
    data.GetBoothNavigateInfo(static_cast<int32_t>(probe));
    data.GetBoothNavigateInfoByIndex(static_cast<int32_t>(probe % 4));
    bool found = false;
    std::string frame;
    data.GetItemSpritePathEx(probe, found, frame);
    data.GetItemSpritePath(probe);
    data.GetPetSpritePath(probe);
    data.GetPetSpritePathEx(probe, found, frame);
    data.GetPetTantleIconPath(probe, found, frame);
}
} // namespace GameTablesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GameTablesFuzz;
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size < 1 || size > 1 << 20)
        return 0;
    const size_t selector = data[0] % (sizeof(kAssets) / sizeof(kAssets[0]));
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const std::string chosen = kAssets[selector];
    // The INI reader alone, as the animation description files use it.
    GameLogic::VqAniFile file;
    file.LoadIniFile(&bytes);
    for (const std::string& name : file.SectionNames())
        if (file.Find(name) == nullptr)
            std::abort();
    // The chosen asset in the tables; the item icon file serves every frame-path key.
    VqGameData tables(
        [&](const std::string& name) -> std::optional<std::vector<uint8_t>>
        {
            if (name == chosen)
                return bytes;
            return std::nullopt;
        },
        [](const std::string& path) { return path.size() % 2 == 0; });
    uint32_t probe = 0;
    for (size_t i = 1; i < size && i < 5; ++i)
        probe = (probe << 8) | data[i];
    RunLookups(tables, probe);
    RunLookups(tables, 0);
    return 0;
}
