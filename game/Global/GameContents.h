// The configuration tables, loaded once after the resource update from the table assets of the
// bundle cache. A table that is missing stays empty quietly; one that does not decode is logged
// by name and stays empty, and the other tables still load.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace GameContent::Config
{
class BaseConfig;
class AudioConfig;
class SceneConfig;
class ItemConfig;
class StrDefConfig;
class CommonConfig;
class SynRankDefConfig;
class SafetyCheckItemDefConfig;
class ProfessionalNameConfig;
class GameMainCharacterPositionConfig;
} // namespace GameContent::Config

class GameContents
{
public:
    GameContents();
    ~GameContents();

    void Initialize() { LoadAllInfoes(); }
    void LoadAllInfoes();
    template<class T>
    void LoadDataConfigAsyn(std::unique_ptr<T>& table)
    {
        if (!table)
            table = std::make_unique<T>();
        ReadPbDataConfig(*table, nullptr);
    }
    // False when the asset is missing or does not decode (the table is then left or made empty).
    bool ReadPbDataConfig(GameContent::Config::BaseConfig& table, const std::function<void()>& callback);
    bool ReadPbDataConfig(GameContent::Config::BaseConfig& table, const std::string& name,
                          const std::function<void()>& callback);

    std::unique_ptr<GameContent::Config::AudioConfig> audio;
    std::unique_ptr<GameContent::Config::SceneConfig> scene;
    std::unique_ptr<GameContent::Config::ItemConfig> item;
    std::unique_ptr<GameContent::Config::ItemConfig> item2;
    std::unique_ptr<GameContent::Config::StrDefConfig> strDef;
    std::unique_ptr<GameContent::Config::CommonConfig> common;
    std::unique_ptr<GameContent::Config::SynRankDefConfig> synRank;
    std::unique_ptr<GameContent::Config::SafetyCheckItemDefConfig> safetyCheck;
    std::unique_ptr<GameContent::Config::ProfessionalNameConfig> professionName;
    std::unique_ptr<GameContent::Config::GameMainCharacterPositionConfig> characterPosition;

    // The table asset of a name: a resource path of the bundle cache.
    static std::string AssetPathOf(const std::string& name) { return kAssetPrefix + name + kAssetSuffix; }
    static constexpr const char* kAssetPrefix = "group/config/";
    static constexpr const char* kAssetSuffix = ".bytes";
};
