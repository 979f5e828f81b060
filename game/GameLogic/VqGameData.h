// The game-side tables that are not configuration tables: small binary, text and INI-format
// assets read through the resource loader. The item categories load at Init; every other
// table is built by the first lookup that finds it empty and then kept. A table whose asset is
// missing, or that yields no row, stays empty and is tried again at the next lookup.
#pragma once

#include "game/GameLogic/VqAniFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Sprite;

namespace GameLogic
{
enum eAniType : int32_t
{
    ANI_ITEM = 0,
    ANI_PET = 1,
    ANI_PET_TALENT = 2,
    ANI_ITEM2 = 3,
};

struct PAIR
{
    int32_t nBegin = 0;
    int32_t nEnd = 0;
};

struct MERGE_PET_INFO
{
    uint32_t uMergeKey = 0;
    int32_t nMergeValue = 0;
};

struct ItemAdditionInfo
{
    int32_t values[10] = {};
};

struct MonsterQuality
{
    std::string strName;
    int32_t nMin = 0;
    int32_t nMax = 0;
};

struct CHAW_DETAIL_INFO
{
    int32_t nChawId = 0;
    std::string strName;
    int32_t reserved[9] = {};
};

class BoothNavigateInfo
{
public:
    std::string strName;
    int32_t nIndex = 0;
    int32_t nBoothId = 0;
    int32_t nPosX = 0;
    int32_t nPosY = 0;
};

class VqGameData
{
public:
    // The bytes of a text asset by name; nullopt when the bundles lack it.
    using AssetReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;
    // Whether a sprite path loads (the sprite lookups choose their path by it).
    using SpriteProbe = std::function<bool(const std::string& spritePath)>;

    // Without a reader or probe the resource loader serves.
    explicit VqGameData(AssetReader reader = {}, SpriteProbe probe = {});
    ~VqGameData();

    void Init();
    // The bytes of a game-data text asset; none when it is missing.
    std::optional<std::vector<uint8_t>> Read(const std::string& name) const;

    bool IsItemCategory(const std::string& name, uint32_t typeId);
    VqAniFile& GetAni(eAniType type);
    std::string GetFramePath(const std::string& key, eAniType type);

    // Sprite lookups: the icon sprites of the bundles, loaded through the resource loader's
    // multi-sprite load; null where the chosen path holds no sprite. The sprites belong to their
    // bundle, which stays open.
    Sprite* GetItemSprite(uint32_t typeId);
    Sprite* GetItemSpriteEx(uint32_t typeId, bool& found, std::string& framePath);
    Sprite* GetItemDefault();
    // Null when the look has no entry.
    Sprite* GetPetSprite(uint32_t look);
    Sprite* GetPetSpriteEx(uint32_t look, bool& found, std::string& framePath);
    Sprite* GetPetTantleIcon(uint32_t id, bool& found, std::string& framePath);
    // The sprite stored under a sprite path of the bundles, or null.
    static Sprite* LoadSprite(const std::string& spritePath);
    // The bundle path of a frame path (the sprite-path format applied).
    static std::string SpritePathOf(const std::string& framePath);

    // The sprite path each lookup above chooses; the choice depends on which sprite paths load.
    std::string GetItemSpritePath(uint32_t typeId);
    std::string GetItemSpritePathEx(uint32_t typeId, bool& found, std::string& framePath);
    std::string GetItemDefaultPath();
    // The empty text: no entry for the look (the sprite is then null).
    std::string GetPetSpritePath(uint32_t look);
    std::string GetPetSpritePathEx(uint32_t look, bool& found, std::string& framePath);
    std::string GetPetTantleIconPath(uint32_t id, bool& found, std::string& framePath);

    int32_t GetMergeInfo(uint32_t typeId);
    bool IsUseItem(uint32_t typeId);
    bool GetItemAdditionInfo(uint32_t typeId, int32_t godLevel, int32_t level, ItemAdditionInfo& info);
    static std::string GetProfessionalName(uint32_t profession);
    uint32_t GetGodAdditionMaxProgress(int32_t level);
    uint32_t GetTrumpLevExp(int32_t sort, int32_t level);
    std::string GetMonsterQuality(int32_t value);
    std::string GetChawName(uint32_t id);
    const BoothNavigateInfo* GetBoothNavigateInfo(int32_t boothId);
    const BoothNavigateInfo* GetBoothNavigateInfoByIndex(int32_t index);

    // The key of an addition row (64-bit, wrapping).
    static uint64_t AdditionKey(uint32_t base, uint32_t kind, int32_t level);
    // Whether a table was built (tests: a lookup that must not load).
    bool IsChawTableBuilt() const { return !m_Chaw.empty(); }

    // ---- Asset names and fixed texts ----
    static constexpr const char* kItemCategoryAsset = "group/gamedata/ItemCategory.bytes";
    static constexpr const char* kMergePetAsset = "group/gamedata/MergePetInfo.txt";
    static constexpr const char* kUseItemAsset = "group/gamedata/UseItem.txt";
    static constexpr const char* kItemAdditionAsset = "group/gamedata/ItemAddition.txt";
    static constexpr const char* kTrumpExpAsset = "group/gamedata/TrumpLevExp.ini";
    static constexpr const char* kMonsterQualityAsset = "group/gamedata/MonsterQuality.txt";
    static constexpr const char* kChawAsset = "group/gamedata/ChawDetail.txt";
    static constexpr const char* kBoothAsset = "group/gamedata/BoothNavigate.ini";
    static constexpr const char* kAniPrefix = "group/gamedata/ani/";
    static constexpr const char* kAniSuffix = ".ini";
    static constexpr const char* kAniNames[4] = {"ItemIcon", "PetPicture", "PetTalentIcon", "ItemIcon2"};
    static constexpr const char* kTrumpSections[3] = {"Trump16", "Trump17", "Trump18"};
    static constexpr const char* kItemKeyFormat = "item{0}";
    static constexpr const char* kPetKeyFormat = "pet{0}";
    static constexpr const char* kTalentKeyFormat = "talent{0}";
    static constexpr const char* kDefaultItemKey = "itemdefault";
    static constexpr const char* kDefaultPetFrame = "pet/default.png";
    static constexpr const char* kDefaultTalentFrame = "talent/default.png";
    static constexpr const char* kSpritePathFormat = "group/icons/{0}";
    static constexpr const char* kFrameExtension = ".png";
    static constexpr std::string_view kCategoryTerminator{"\0", 1};
    static constexpr size_t kCategoryNameBytes = 100;

private:
    bool SpriteLoads(const std::string& spritePath) const;
    // The frame's sprite path when that sprite loads; else `fallback`, with found cleared.
    std::string LoadedSpriteOr(const std::string& framePath, const std::string& fallback, bool& found) const;

    void LoadItemCategory();
    void CreateMergeInfo();
    void LoadUseItemCategory();
    void CreateAdditionalInfo();
    void CreateGodMaxProgressInfo();
    void CreateTrumpAdditionExp();
    void CreateMonsterQuality();
    void CreateChawDetailInfo();
    void CreateBoothNavigate();

    AssetReader m_Reader;
    SpriteProbe m_Probe;
    std::map<std::string, std::vector<PAIR>> m_Categories;
    bool m_CategoryErrorLogged = false;
    std::map<int32_t, std::unique_ptr<VqAniFile>> m_Ani;
    std::vector<MERGE_PET_INFO> m_Merge;
    std::vector<uint32_t> m_UseItems;
    std::map<uint64_t, ItemAdditionInfo> m_Additions;
    std::vector<uint32_t> m_GodMaxProgress;
    std::vector<uint32_t> m_TrumpExp[3];
    std::vector<MonsterQuality> m_MonsterQuality;
    std::vector<CHAW_DETAIL_INFO> m_Chaw;
    std::map<int32_t, BoothNavigateInfo> m_Booths;
};

// The per-message traffic statistics of the network client; off unless switched on.
class GameAppConst
{
public:
    static inline bool s_TrafficStatistics = false;
};
} // namespace GameLogic
