/*
 * Answers from the remembered names first, then from the parsed table, and remembers the answer
 * even when it is that the identifier is absent.
 */
#include "game/VqGUI/Resource/AppleDeviceModelIdentifier.h"

#include "game/VqGUI/Resource/IniTables.h"

namespace VqGUI::Resource
{
std::optional<std::string> AppleDeviceModelIdentifier::GetModelName(const std::string& identifier)
{
    if (const auto cached = m_Cache.find(identifier); cached != m_Cache.end())
        return cached->second;
    if (Parser() == nullptr)
        return identifier;
    return m_Cache[identifier] = LookUpModelName(*Parser(), identifier);
}
} // namespace VqGUI::Resource
