/*
 * Fills one row of a legion's member list and reports a click on it. SetData copies the member,
 * writes the texts at once and only marks the portrait as due. The next LateUpdate then works out
 * the look, shows it and greys it for a member who is offline. The copied member is the state all
 * later steps read, so SetData must come before the row's first LateUpdate or click.
 */
#include "game/VqGUI/Social/LegionMemberButtonCellView.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/MainView/AvatarCullCtrler.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"

namespace VqGUI::Social
{
namespace
{
// Ids of texts in the string table: the first two are appended to the level and the value, the
// third stands in for a missing title.
constexpr int kLevelSuffix = 20004;
constexpr int kValueSuffix = 20005;
constexpr int kNoTitle = 10019;
} // namespace

void LegionMemberButtonCellView::SetData(const GameLogic::SynMember& member)
{
    m_Member = member;
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::BehaviourRef(this).get_gameObject();
    // The row may come from an inactive template or have been switched off, and an inactive object
    // would get no LateUpdate and so no portrait.
    if (!self.get_activeSelf())
        self.SetActive(true);
    const AppLogic::ScreenParts parts(this);
    // The name is another player's, through the server: shown as it reads, no markup.
    parts.SetText("Name", GameLogic::ChatMarkup::TypedNeutralised(member.Name));
    parts.SetText("Level", std::to_string(member.m_Value4) + ZQ::GET_STR(kLevelSuffix));
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    const GameLogic::SyndicateAttrInfo* legion = game != nullptr ? game->GetSyndicateData().m_AttrInfo.get() : nullptr;
    // Without a game manager or legion data the title set is 0, and TitleText still returns
    // something to show.
    parts.SetText("Title", TitleText(legion != nullptr ? legion->ucMemberTitle : 0, member.m_Rank));
    parts.SetText("Value", std::to_string(member.m_Value5) + ZQ::GET_STR(kValueSuffix));
    // Has to be cleared with each new member, or a reused row would keep the portrait of the one
    // before.
    m_AvatarRequested = false;
}

void LegionMemberButtonCellView::LateUpdate()
{
    if (m_AvatarRequested)
        return;
    // Set before the work, so a row without an avatar part is not searched again every frame.
    m_AvatarRequested = true;
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    const GameLogic::HeroData* hero = game != nullptr ? &game->GetHeroData() : nullptr;
    const uint32_t heroLook = hero != nullptr && hero->HeroUserInfo ? hero->HeroUserInfo->dwLookFace : 0;
    const uint32_t look = HeadLook(m_Member, hero != nullptr ? hero->HeroName : std::string(), heroLook);
    if (auto* avatar = AppLogic::ScreenParts(this).Get<VqGUI::MainView::AvatarCullCtrler>("Avatar"))
        avatar->Show(look);
    // Comes after Show, so that the grey falls on the portrait just requested.
    SetOnlineState(m_Member.m_OnlineState);
}

// Works in one direction only: 0 or less greys the portrait, and a state above 0 leaves it as it
// is.
void LegionMemberButtonCellView::SetOnlineState(int state)
{
    auto* avatar = AppLogic::ScreenParts(this).Get<VqGUI::MainView::AvatarCullCtrler>("Avatar");
    if (avatar != nullptr && state <= 0)
        avatar->ShowGrey();
}

void LegionMemberButtonCellView::OnButtonClicked()
{
    const OrvaneEngine::Vector3 position =
        OrvaneEngine::TransformRef(OrvaneEngine::BehaviourRef(this).get_transform()).get_position();
    // Sends the name as the server gave it, not the neutralised text of the label, so it still
    // matches the member's record.
    MessageHelper::Broadcast<OrvaneEngine::Vector3, std::string, bool>(MessageName::SocialListButton, position,
                                                                       m_Member.Name, m_Member.m_OnlineState > 0);
}

// The player's own row uses the look from the hero data, not the one in the member list. An empty
// hero name matches nobody, so a nameless member is not taken for the player. A member without
// Info gets the bare offset, the same result as a look of 0.
uint32_t LegionMemberButtonCellView::HeadLook(const GameLogic::SynMember& member, const std::string& heroName,
                                              uint32_t heroLook)
{
    if (!heroName.empty() && member.Name == heroName)
        return heroLook + kHeadLookOffset;
    if (!member.Info)
        return kHeadLookOffset;
    return member.Info->dwLookFace + kHeadLookOffset;
}

std::string LegionMemberButtonCellView::TitleText(int titleSet, int rank)
{
    // The table lives on an engine object; without it, or for a rank its set lacks, the row
    // says it has no title yet rather than showing nothing.
    try
    {
        auto* titles = VqGUI::Resource::SynMemberTitleResource::GetInstance();
        // An empty title counts as a missing one and falls through to the text at the end.
        if (titles != nullptr)
            if (const std::optional<std::string> title = titles->GetTitle(titleSet, rank); title && !title->empty())
                return *title;
    }
    catch (const MonoException& e)
    {
        LogModule::Warn("legion title table unavailable: {0}", e.GetMessage());
    }
    return ZQ::GET_STR(kNoTitle);
}

// The parent's script class is read here, so ScrollerCellView has to be registered first.
MonoClass* LegionMemberButtonCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "LegionMemberButtonCellView")
        .Parent(VqGUI::Scroller::ScrollerCellView::ScriptClass())
        .CppType<LegionMemberButtonCellView>()
        .Method<&LegionMemberButtonCellView::LateUpdate>("LateUpdate")
        .Method<&LegionMemberButtonCellView::OnButtonClicked>("OnButtonClicked");
}
} // namespace VqGUI::Social
