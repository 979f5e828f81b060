#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"
#include "scripting-api/ObjectRef.h"

#include <map>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Resource
{
// A legion member's rank title under one of the title sets.
class SynMemberTitleResource : public IniTableResource
{
public:
    static constexpr const char* kObjectName = "SynMemberTitleResource";

    static SynMemberTitleResource* GetInstance();
    void Awake();
    void OnDestroy();
    // Absent without a table or for a rank the set lacks (remembered).
    std::optional<std::string> GetTitle(int titleSet, int rank);

    static MonoClass* Register(MonoImage* image);

private:
    // Holds the wrapper, so a destroyed instance reads as none rather than dangling.
    static inline OrvaneEngine::ObjectRef<SynMemberTitleResource> s_Instance;
    std::map<int, std::map<int, std::optional<std::string>>> m_Cache;
};
} // namespace VqGUI::Resource
