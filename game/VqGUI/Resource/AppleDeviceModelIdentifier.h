// Device model identifiers, as login records carry them, to the devices' marketing names.
#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"

#include <map>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Resource
{
class AppleDeviceModelIdentifier : public IniTableResource
{
public:
    static constexpr const char* kObjectName = "AppleDeviceModelIdentifier";

    static AppleDeviceModelIdentifier* GetInstance();
    void Awake();
    void OnDestroy();
    // Without a table, the identifier itself (not remembered); a missing one stays absent.
    std::optional<std::string> GetModelName(const std::string& identifier);

    static MonoClass* Register(MonoImage* image);

private:
    static inline AppleDeviceModelIdentifier* s_Instance = nullptr;
    std::map<std::string, std::optional<std::string>> m_Cache;
};
} // namespace VqGUI::Resource
