/*
 * Finds counsellors by creature id and turns their office codes into names, which are read from
 * the string table on first use and cached.
 */
#include "game/GameLogic/TavrelData.h"

#include "game/GameContent/Config/StrDefConfig.h"

namespace GameLogic
{
namespace
{
constexpr int kStrNoOffice = 30634;
// The office names have consecutive ids, 30635 to 30647.
constexpr int kStrFirstOffice = 30635;
} // namespace

void TavrelData::Add(const std::shared_ptr<COUNSELLOR_INFO>& info)
{
    // Lookups dereference each entry, so null is kept out.
    if (info)
        m_Counsellors.push_back(info);
}

std::shared_ptr<TavrelData::COUNSELLOR_INFO> TavrelData::GetCounsellorByID(uint32_t id) const
{
    for (const auto& info : m_Counsellors)
        if (info->idTavrel == id)
            return info;
    return nullptr;
}

void TavrelData::LoadCounsellorTypeName()
{
    // Appends without clearing; the caller empties the list first.
    for (int i = 0; i < kTypeNameCount; ++i)
        m_TypeNames.push_back(GameContent::Config::StrDefConfig::GetStrById(kStrFirstOffice + i));
}

std::string TavrelData::GetCounsellorTypeName(int32_t type)
{
    if (m_TypeNames.size() != static_cast<size_t>(kTypeNameCount))
    {
        // A partial list (the table was not loaded yet) is read again whole.
        m_TypeNames.clear();
        LoadCounsellorTypeName();
    }
    if (type < 1 || type > kTypeNameCount)
        return GameContent::Config::StrDefConfig::GetStrById(kStrNoOffice);
    return m_TypeNames[static_cast<size_t>(type - 1)];
}

std::string TavrelData::GetCounsellorNameByID(uint32_t id)
{
    const auto info = GetCounsellorByID(id);
    // A code of 35 gives office 3, index 2 and string 30637.
    return info ? GetCounsellorTypeName(info->nType / 10) : std::string();
}
} // namespace GameLogic
