#pragma once
// The game manager's tables read from a test's own assets: a name in the map is that asset,
// any other is missing. The map must outlive the tables.
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/Singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline void UseGameDataAssets(const std::map<std::string, std::vector<uint8_t>>& assets)
{
    auto data = std::make_unique<GameLogic::VqGameData>(
        [&assets](const std::string& name) -> std::optional<std::vector<uint8_t>>
        {
            const auto found = assets.find(name);
            return found == assets.end() ? std::nullopt : std::optional(found->second);
        },
        [](const std::string&) { return false; });
    Singleton<GameLogic::GameManager>::Instance()->SetGameDataForTests(std::move(data));
}
