// Device model identifiers, as login records carry them, to the devices' marketing names.
#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"
#include "scripting-api/ObjectRef.h"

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
    // Holds the wrapper, so a destroyed instance reads as none rather than dangling.
    static inline OrvaneEngine::ObjectRef<AppleDeviceModelIdentifier> s_Instance;
    std::map<std::string, std::optional<std::string>> m_Cache;
};
} // namespace VqGUI::Resource
