/*
 * Answers a title from memory by set and then rank, else from the table; a rank found absent is
 * kept too, so it is looked up once.
 */
#include "game/VqGUI/Resource/SynMemberTitleResource.h"

#include "game/VqGUI/Resource/IniTables.h"

namespace VqGUI::Resource
{
std::optional<std::string> SynMemberTitleResource::GetTitle(int titleSet, int rank)
{
    if (const auto set = m_Cache.find(titleSet); set != m_Cache.end())
        if (const auto title = set->second.find(rank); title != set->second.end())
            return title->second;
    if (Parser() == nullptr)
        return std::nullopt;
    return m_Cache[titleSet][rank] = LookUpTitle(*Parser(), titleSet, rank);
}
} // namespace VqGUI::Resource
