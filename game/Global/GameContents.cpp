/*
 * Fills the configuration tables from their assets and publishes some of them to the lookups of
 * the game data. LoadAllInfoes creates each table if needed and reads it through ReadPbDataConfig,
 * which finds the asset by name, decodes it by the table's type and gives the message to the
 * table. The lookups receive raw pointers while this object keeps ownership, so the destructor
 * withdraws them first.
 */
#include "game/Global/GameContents.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "game/GameContent/Config/AudioConfig.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/GameMainCharacterPositionConfig.h"
#include "game/GameContent/Config/ItemConfig.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/ProfessionalNameConfig.h"
#include "game/GameContent/Config/SafetyCheckItemDefConfig.h"
#include "game/GameContent/Config/SceneConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/SynRankDefConfig.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/Global/TypeName.h"
#include "game/Messages/AOTDataConfig.h"
#include "scripting-api/TextAssetRef.h"

#include <exception>
#include <string_view>

using namespace GameContent::Config;

// Constructor and destructor are defined here because the header only forward-declares the table
// types, and unique_ptr needs them complete to delete them.
GameContents::GameContents() = default;

GameContents::~GameContents()
{
    // The lookups of the game data must not outlive the tables they read.
    ItemTypeConfig::SetTables(nullptr, nullptr);
    // The destructor body runs before the members are destroyed, so the tables still exist while
    // the pointers are withdrawn.
    SetCommonConfigTable(nullptr);
}

void GameContents::LoadAllInfoes()
{
    LogModule::LogDebug("GameContents: loading the configuration tables");
    LoadDataConfigAsyn(audio);
    LoadDataConfigAsyn(scene);
    LoadDataConfigAsyn(item);
    LoadDataConfigAsyn(strDef);
    LoadDataConfigAsyn(common);
    LoadDataConfigAsyn(synRank);
    LoadDataConfigAsyn(safetyCheck);
    LoadDataConfigAsyn(professionName);
    LoadDataConfigAsyn(characterPosition);
    // The second item table shares its class with the first, so its asset name must be passed
    // explicitly. It is read only by the call that creates it, whereas the tables above are read
    // again on each call.
    if (!item2)
    {
        item2 = std::make_unique<ItemConfig>(ItemConfig::kSecondName);
        ReadPbDataConfig(*item2, ItemConfig::kSecondName, nullptr);
    }
    // The reads above are finished at this point. A table whose read failed is still an object, so
    // the pointers published are never null here.
    ItemTypeConfig::SetTables(item.get(), item2.get());
    SetCommonConfigTable(common.get());
    LogModule::LogDebug("GameContents: configuration tables loaded");
}

bool GameContents::ReadPbDataConfig(BaseConfig& table, const std::function<void()>& callback)
{
    return ReadPbDataConfig(table, table.name(), callback);
}

bool GameContents::ReadPbDataConfig(BaseConfig& table, const std::string& name, const std::function<void()>& callback)
{
    const OrvaneEngine::TextAssetRef asset = ResManager::LoadAsset<OrvaneEngine::TextAsset>(AssetPathOf(name));
    // The table is not touched and the callback does not run.
    if (!asset)
        return false;
    try
    {
        const ScriptRef<MonoArray> bytes = asset.get_bytes();
        const intptr_t length = bytes ? static_cast<intptr_t>(mono_array_length(bytes.Get())) : 0;
        // The view points into the managed array without copying, so the reference in bytes must
        // stay alive until the decoding is done. A missing or empty array becomes an empty view.
        const std::string_view view(length > 0 ? reinterpret_cast<const char*>(bytes->data.get()) : "",
                                    static_cast<size_t>(length));
        static const AOTDataConfig s_Serializer;
        table.Load(s_Serializer.DeserializeMessage(table.type(), view));
        // Runs after the table is filled but inside the try block, so a std::exception from the
        // callback also empties the table and answers false.
        if (callback)
            callback();
        return true;
    }
    catch (const std::exception& error)
    {
        LogModule::Error("GameContents: the table {0} {1} does not decode: {2}", TypeDisplayName(typeid(table)), name,
                         error.what());
        table.Load(nullptr);
        return false;
    }
}
