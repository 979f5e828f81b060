// Device model identifiers, as login records carry them, to the devices' marketing names.
#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"
#include "game/VqGUI/Resource/IniTables.h"

#include <map>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Resource
{
class AppleDeviceModelIdentifier : public SingleIniTable<AppleDeviceModelIdentifier>
{
public:
    static constexpr const char* kObjectName = "AppleDeviceModelIdentifier";
    static constexpr const char* kAsset = kDeviceModelAsset;

    // Without a table, the identifier itself (not remembered); a missing one stays absent.
    std::optional<std::string> GetModelName(const std::string& identifier);

    static MonoClass* Register(MonoImage* image) { return RegisterTable(image, "AppleDeviceModelIdentifier"); }

private:
    std::map<std::string, std::optional<std::string>> m_Cache;
};
} // namespace VqGUI::Resource
