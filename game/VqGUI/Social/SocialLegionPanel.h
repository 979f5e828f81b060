// The legion page: "NotJoined" or "Joined" by whether the hero has a legion; in the latter the
// legion's "SynName", "SynRank", "Leader", the hero's "Title" and "Proffer", a "Fixed" filler,
// the announcement in "Announce" and "Announce2" (inside "AnnounceRoot") and the member list
// ("LegionList"), which asks for its members only while the legion root is shown. Names from
// the server are shown neutralised: they cannot open a tag.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class SocialLegionPanel : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kNoAnnouncementText = 20026;

    void Init();
    void SetSynAnnounceMsg(const std::string& text);
    void UpdateSynInfo();
    void UpdateProffer();
    void UpdateSynName(const std::string& name);
    void ShowLegionAnnouncement(bool shown);

    // Spaces and line feeds off both ends.
    static std::string TrimAnnouncement(const std::string& text);
    static MonoClass* Register(MonoImage* image);

private:
    void ShowAnnouncement(const std::string& text);
};
} // namespace VqGUI::Social
