// One row of the legion's member list: the member's name, level, title under the legion's
// member-title setting and further value ("Name", "Level", "Title", "Value"), and the head
// picture ("Avatar", an AvatarCullCtrler), fetched one frame after the row gets its member.
#pragma once

#include "game/GameLogic/SynMemberData.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"

#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class LegionMemberButtonCellView : public VqGUI::Scroller::ScrollerCellView
{
public:
    // Heads of players are the looks past this offset.
    static constexpr uint32_t kHeadLookOffset = 10000;

    // Shows the member (activating the row when it is inactive); the head follows in LateUpdate.
    void SetData(const GameLogic::SynMember& member);
    const GameLogic::SynMember& SynMemberData() const { return m_Member; }
    void LateUpdate();
    // Above 0 the head in colour, else grey.
    void SetOnlineState(int state);
    // Event 65 with the row's position, the member's name and whether the member is online.
    void OnButtonClicked();
    bool AvatarRequested() const { return m_AvatarRequested; }

    // The head's look: the hero's own for the hero, the plain head until the member's details
    // have come, else the details' look.
    static uint32_t HeadLook(const GameLogic::SynMember& member, const std::string& heroName, uint32_t heroLook);
    // The member's rank under the legion's title setting; string 10019 when the set has none.
    static std::string TitleText(int titleSet, int rank);

    static MonoClass* Register(MonoImage* image);

private:
    GameLogic::SynMember m_Member;
    bool m_AvatarRequested = false;
};
} // namespace VqGUI::Social
