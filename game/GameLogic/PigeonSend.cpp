/*
 * Keeps at most one link by clearing the list before each add, and answers colour queries in both
 * directions from one map. Either colour query fills that map on first use, so callers need no
 * set-up call.
 */
#include "game/GameLogic/PigeonSend.h"

#include <array>
#include <utility>

namespace GameLogic
{
namespace
{
// Colour type to colour, in the order a colour is looked up.
constexpr std::array<std::pair<int32_t, int32_t>, 7> kLinkColors{{
    {0, 0xFFFFFF},
    {1, 0x00FF00},
    {2, 0x0080FF},
    {3, 0xFF0000},
    {4, 0xFF8040},
    {5, 0xFFFF00},
    {6, 0xFFC71A},
}};
} // namespace

std::optional<SIGN_INFO> PigeonSend::GetPigeonSignInfo() const
{
    if (m_SignInfos.size() != 1)
        return std::nullopt;
    return m_SignInfos.front();
}

bool PigeonSend::AddPigeonSignInfo(PIGEON_MSG_INFO_TYPE type, int32_t id, const std::string& text, int32_t color)
{
    m_SignInfos.clear();
    m_SignInfos.push_back(SIGN_INFO{text, type, id, color});
    return true;
}

void PigeonSend::InitPigeonLinkColor()
{
    for (const auto& [type, color] : kLinkColors)
        m_LinkColors[type] = color;
}

int32_t PigeonSend::GetPigeonLinkColor(int32_t type)
{
    if (m_LinkColors.empty())
        InitPigeonLinkColor();
    const auto found = m_LinkColors.find(type);
    return found == m_LinkColors.end() ? 0xFFFFFF : found->second;
}

int32_t PigeonSend::GetPigeonLinkColorType(int32_t color)
{
    if (m_LinkColors.empty())
        InitPigeonLinkColor();
    // The map iterates in ascending type order, so the lowest type wins if two share a colour:
    // 0x0080FF gives 2, an unlisted 0x123456 falls through to -1.
    for (const auto& [type, value] : m_LinkColors)
        if (value == color)
            return type;
    return -1;
}
} // namespace GameLogic
