/*
 * Fills the legion page from the game's syndicate data and the hero's attributes. Init picks the
 * joined or not-joined part, writes starting values, and lets UpdateSynInfo, which ends in
 * UpdateProffer, put the real ones over them. The page keeps no copy of the data: each refresh
 * reads it again, and the setters for name and announcement write straight to the labels. Init
 * also starts the member list, but only once the joined part is really on screen.
 */
#include "game/VqGUI/Social/SocialLegionPanel.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameContent/Config/SynRankDefConfig.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroAttribute.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialTexts.h"
#include "scripting-api/GameObjectRef.h"

namespace VqGUI::Social
{
namespace
{
GameLogic::GameManager* Game()
{
    return Singleton<GameLogic::GameManager>::Get();
}

// Null without a game manager or before any legion record is there, so callers test one pointer
// for both. A record with idSyndicate 0 still comes back; Init alone checks for that.
const GameLogic::SyndicateAttrInfo* Legion()
{
    GameLogic::GameManager* game = Game();
    return game != nullptr ? game->GetSyndicateData().m_AttrInfo.get() : nullptr;
}

// An empty string stands in when the contents or their rank table are not loaded.
std::string RankName(uint32_t id)
{
    GameContents* contents = Singleton<GameContents>::Get();
    return contents != nullptr && contents->synRank ? contents->synRank->GetStrById(id) : std::string();
}

std::string MemberTitle(int titleSet, int rank)
{
    // The table lives on an engine object; without it the title stays empty.
    try
    {
        // A pair of set and rank that the table lacks gives no value and so an empty title, as
        // does a missing table.
        auto* titles = VqGUI::Resource::SynMemberTitleResource::GetInstance();
        return titles != nullptr ? titles->GetTitle(titleSet, rank).value_or(std::string()) : std::string();
    }
    catch (const MonoException& e)
    {
        // The failure stops here with a warning, so the rest of UpdateSynInfo, the contribution
        // included, still runs.
        LogModule::Warn("legion title table unavailable: {0}", e.GetMessage());
        return std::string();
    }
}
} // namespace

std::string SocialLegionPanel::TrimAnnouncement(const std::string& text)
{
    // Tabs and carriage returns are not trimmed.
    const auto trimmed = [](char c) { return c == ' ' || c == '\n'; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && trimmed(text[begin]))
        ++begin;
    while (end > begin && trimmed(text[end - 1]))
        --end;
    // " \nHi \n" gives "Hi". A text of blanks alone moves begin up to end and gives an empty
    // string, which ShowAnnouncement replaces with the standard notice.
    return text.substr(begin, end - begin);
}

void SocialLegionPanel::ShowAnnouncement(const std::string& text)
{
    // The standard notice comes from the string table and is shown as it is; only the legion's own
    // text is neutralised.
    const std::string shown = text.empty() ? ZQ::GET_STR(kNoAnnouncementText) : GameLogic::ChatMarkup::TypedNeutralised(text);
    const AppLogic::ScreenParts parts(this);
    parts.SetText("Announce", shown);
    parts.SetText("Announce2", shown);
}

void SocialLegionPanel::Init()
{
    const AppLogic::ScreenParts parts(this);
    const GameLogic::SyndicateAttrInfo* legion = Legion();
    // A record may exist without a legion, so the id must be non-zero too.
    const bool joined = legion != nullptr && legion->idSyndicate != 0;
    parts.Show("Joined", joined);
    parts.Show("NotJoined", !joined);
    if (joined)
    {
        parts.SetText("Leader", std::string());
        parts.SetText("SynRank", std::string());
        parts.SetText("Fixed", kLegionFiller);
        parts.SetText("Proffer", kLegionFiller);
        parts.SetText("Title", RankName(0));
        // Legion() returned a record, so Game() is not null here.
        ShowAnnouncement(Game()->GetSyndicateData().m_Text);
        // Must come last: it writes over the blanks and fillers set above.
        UpdateSynInfo();
    }
    const OrvaneEngine::GameObjectRef root = parts.Object("Joined");
    // Tested after Show, and through all parents: with the page itself closed the list is not
    // started and no member request goes out.
    if (root && root.get_activeInHierarchy())
        if (LegionScrollViewCtrler* members = parts.Get<LegionScrollViewCtrler>("LegionList"))
            members->Init();
}

// Trims first, so an announcement of only spaces and line feeds counts as none.
void SocialLegionPanel::SetSynAnnounceMsg(const std::string& text)
{
    ShowAnnouncement(TrimAnnouncement(text));
}

void SocialLegionPanel::UpdateSynInfo()
{
    const GameLogic::SyndicateAttrInfo* legion = Legion();
    if (legion == nullptr)
        return;
    const AppLogic::ScreenParts parts(this);
    parts.SetText("Leader", GameLogic::ChatMarkup::TypedNeutralised(legion->szLeader));
    parts.SetText("SynRank", std::to_string(legion->ucSynRank));
    parts.SetText("Fixed", kLegionFiller);
    // The title depends on both the legion's chosen title set and the hero's rank in it.
    parts.SetText("Title", MemberTitle(legion->ucMemberTitle, legion->usRank));
    UpdateProffer();
}

void SocialLegionPanel::UpdateProffer()
{
    GameLogic::GameManager* game = Game();
    if (game == nullptr)
        return;
    // The hero's total lives in the hero's attributes and not in the legion record, so it can be
    // refreshed alone.
    AppLogic::ScreenParts(this).SetText("Proffer", std::to_string(game->GetHeroAttribute().GetSyndicateProfferTotal()));
}

void SocialLegionPanel::UpdateSynName(const std::string& name)
{
    AppLogic::ScreenParts(this).SetText("SynName", GameLogic::ChatMarkup::TypedNeutralised(name));
}

void SocialLegionPanel::ShowLegionAnnouncement(bool shown)
{
    AppLogic::ScreenParts(this).Show("AnnounceRoot", shown);
}

MonoClass* SocialLegionPanel::Register(MonoImage* image)
{
    // No method is bound to the runtime here: the page acts when native code calls it.
    return ManagedClassBuilder(image, "", "SocialLegionPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SocialLegionPanel>();
}
} // namespace VqGUI::Social
