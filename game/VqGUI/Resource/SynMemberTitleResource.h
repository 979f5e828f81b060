// A legion member's rank title under one of the title sets.
#pragma once
#include "game/VqGUI/Resource/IniTableResource.h"
#include "game/VqGUI/Resource/IniTables.h"

#include <map>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Resource
{
class SynMemberTitleResource : public SingleIniTable<SynMemberTitleResource>
{
public:
    static constexpr const char* kObjectName = "SynMemberTitleResource";
    static constexpr const char* kAsset = kTitleAsset;

    // Absent without a table or for a rank the set lacks (remembered).
    std::optional<std::string> GetTitle(int titleSet, int rank);

    static MonoClass* Register(MonoImage* image) { return RegisterTable(image, "SynMemberTitleResource"); }

private:
    std::map<int, std::map<int, std::optional<std::string>>> m_Cache;
};
} // namespace VqGUI::Resource
