// The hero's pigeon data: the one link the composer has placed in its text, the link colours,
// how many pigeons can still be paid with token money and how many a VIP player posts free.
// It lives and goes with the hero's data.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace GameLogic
{
enum PIGEON_MSG_INFO_TYPE : int32_t
{
    PIGEON_MSG_INFO_ITEM = 0,
    PIGEON_MSG_INFO_MONSTER = 1,
    PIGEON_MSG_INFO_BOOTH = 2,
    PIGEON_MSG_INFO_ENEMY = 3,
};

// One link placed in the text: its shown text exactly as appended to the input, its kind, the
// id (item id, booth number or the enemy's player id) and its colour as 0xRRGGBB.
struct SIGN_INFO
{
    std::string signText;
    PIGEON_MSG_INFO_TYPE signType = PIGEON_MSG_INFO_ITEM;
    int32_t signId = 0;
    int32_t signColor = 0xFFFFFF;
};

class PigeonSend
{
public:
    // Free pigeons count only for a hero of this level and VIP level or more.
    static constexpr uint32_t kVipFreeMinLevel = 70;
    static constexpr uint32_t kVipFreeMinVip = 1;

    void Clear() { m_SignInfos.clear(); }
    // The single link, or none unless exactly one is recorded.
    std::optional<SIGN_INFO> GetPigeonSignInfo() const;
    // Replaces the link.
    bool AddPigeonSignInfo(PIGEON_MSG_INFO_TYPE type, int32_t id, const std::string& text, int32_t color);
    const std::vector<SIGN_INFO>& SignInfos() const { return m_SignInfos; }

    // The seven colour types; writing them again is harmless.
    void InitPigeonLinkColor();
    // 0xFFFFFF for a type outside the table.
    int32_t GetPigeonLinkColor(int32_t type);
    // The first type of the colour, -1 when no type has it.
    int32_t GetPigeonLinkColorType(int32_t color);

    void SetPigeonTimesByToken(int32_t times) { m_TimesByToken = times; }
    int32_t PigeonTimesByToken() const { return m_TimesByToken; }
    int32_t GetPigeonTimesByToken() const { return m_TimesByToken; }
    void SetVipFreePigeonTimes(int32_t times) { m_VipFreeTimes = times; }
    // The raw count, whatever the hero's levels.
    int32_t VipFreePigeonTimes() const { return m_VipFreeTimes; }
    // The count the hero may use: 0 below level 70 or without VIP.
    int32_t GetVipFreePigeonTimes(uint32_t heroLevel, uint32_t vipLevel) const
    {
        return heroLevel >= kVipFreeMinLevel && vipLevel >= kVipFreeMinVip ? m_VipFreeTimes : 0;
    }

    // The composer clears its input the first time it opens for this hero.
    bool clearInputOnOpen = true;

private:
    std::vector<SIGN_INFO> m_SignInfos;
    std::map<int32_t, int32_t> m_LinkColors;
    int32_t m_TimesByToken = 0;
    int32_t m_VipFreeTimes = 0;
};
} // namespace GameLogic
