/*
 * Keeps one process-wide map from player name to look, where an entry stays unchanged until Clear.
 */
#include "game/GameLogic/LookFaceData.h"

namespace GameLogic
{
std::unordered_map<std::string, uint32_t>& LookFaceData::Map()
{
    static std::unordered_map<std::string, uint32_t> map;
    return map;
}

bool LookFaceData::SetValueByName(const std::string& name, uint32_t look)
{
    // 0 is the answer for an unknown name, so it cannot be stored.
    if (look == 0)
        return false;
    return Map().emplace(name, look).second;
}

uint32_t LookFaceData::GetValueByName(const std::string& name)
{
    const auto found = Map().find(name);
    return found == Map().end() ? 0 : found->second;
}

void LookFaceData::Clear()
{
    Map().clear();
}
} // namespace GameLogic
