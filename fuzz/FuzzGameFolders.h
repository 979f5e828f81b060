#pragma once
// The game library's log and file helpers write below the application's folders; a fuzz
// target gives them none, so nothing is written (the managed log then keeps to the engine
// log), and silences the engine log.
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Utilities/LogAssert.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <cstdarg>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline void QuietGameFolders()
{
    static const bool once = []
    {
        AppFolders::Configure(AppFolders::Folders{});
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)once;
}

// Quiet folders and game log, and game tables without assets: every table lookup gives its
// default.
inline void QuietGameWithEmptyTables()
{
    static const bool once = []
    {
        QuietGameFolders();
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        Singleton<GameLogic::GameManager>::Instance()->SetGameDataForTests(std::make_unique<GameLogic::VqGameData>(
            [](const std::string&) -> std::optional<std::vector<uint8_t>> { return std::nullopt; },
            [](const std::string&) { return false; }));
        return true;
    }();
    (void)once;
}
