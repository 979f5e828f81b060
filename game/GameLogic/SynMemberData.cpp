/*
 * Keeps the legion's members in one list keyed by name, sorted after each received entry, and
 * decides which page of the list to request next. The two ContinueSendQuest methods work from how
 * many members are held, compared with the count in SyndicateData. SendRequestUntilAtPage and its
 * continuation count pages instead. Requests only send; entries come back through UpdateSynList.
 */
#include "game/GameLogic/SynMemberData.h"

#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"

#include <algorithm>

namespace GameLogic
{
std::shared_ptr<SynMember> SynMemberData::Find(const std::string& name) const
{
    if (!m_List)
        return nullptr;
    const auto found = std::find_if(m_List->begin(), m_List->end(),
                                    [&name](const std::shared_ptr<SynMember>& m) { return m->Name == name; });
    return found == m_List->end() ? nullptr : *found;
}

void SynMemberData::UpdateSynList(const SynMember& member)
{
    if (!m_List)
        m_List.emplace();
    auto fresh = std::make_shared<SynMember>(member);
    if (const auto old = Find(member.Name))
    {
        // A new object replaces the old one, so pointers handed out earlier keep the old values.
        // Details already held are carried over, whatever the new entry has in Info.
        fresh->Info = old->Info;
        std::erase(*m_List, old);
    }
    // The position matters only among equals, since the sort is stable: a new online member
    // precedes those of the same state and rank, an offline one follows them.
    if (fresh->m_OnlineState > 0)
        m_List->insert(m_List->begin(), fresh);
    else
        m_List->push_back(fresh);
    SortListByRankAndOnlineFlag();
    // Counts entries received, replacements included, so it can exceed the list's size.
    ++m_Received;
}

void SynMemberData::SortListByRankAndOnlineFlag()
{
    if (!m_List || m_List->size() < 2)
        return;
    std::stable_sort(m_List->begin(), m_List->end(),
                     [](const std::shared_ptr<SynMember>& a, const std::shared_ptr<SynMember>& b)
                     {
                         // Higher state first, then higher rank: the (state, rank) pairs (0, 90),
                         // (1, 10), (1, 50) become (1, 50), (1, 10), (0, 90).
                         if (a->m_OnlineState != b->m_OnlineState)
                             return a->m_OnlineState > b->m_OnlineState;
                         return a->m_Rank > b->m_Rank;
                     });
}

void SynMemberData::SetSynMemberInfoTo(const std::shared_ptr<SynMemberInfo>& info)
{
    std::shared_ptr<SynMember> member = info ? Find(info->szName) : nullptr;
    // The details are shared with the caller, not copied.
    if (member)
        member->Info = info;
    MessageHelper::Broadcast<std::shared_ptr<SynMember>>(MessageName::LegionMemberInfoSet, member);
}

bool SynMemberData::CheckIsPlayerInSynlist(const std::string& name) const
{
    return Find(name) != nullptr;
}

void SynMemberData::SetPlayerOnlineStat(const std::string& name, int32_t state)
{
    // The list is not sorted again here; the member keeps its place until the next sort.
    if (const auto member = Find(name))
        member->m_OnlineState = state;
    MessageHelper::Broadcast<>(MessageName::LegionMemberChanged);
}

std::shared_ptr<SynMember> SynMemberData::GetFriendByIndex(int index) const
{
    if (!m_List || index < 0 || index >= static_cast<int>(m_List->size()))
        return nullptr;
    return (*m_List)[static_cast<size_t>(index)];
}

void SynMemberData::Reset()
{
    m_List.reset();
    m_IsAllDataReceived = false;
    m_Received = 0;
    m_Paging = false;
}

// --- paging ---

uint32_t SynMemberData::HeldPages() const
{
    // Only full pages count. With 10 members held the result is 2, which is also the zero-based
    // number of the next page to request; members that arrive again replace their entries.
    return m_List ? static_cast<uint32_t>(m_List->size()) / kPageSize : 0;
}

void SynMemberData::SendSynMemberListRequest(uint32_t page)
{
    Network::StructMsg::MsgName::SendSynMemberListRequest(page);
}

void SynMemberData::RequestPage(uint32_t page)
{
    SendSynMemberListRequest(page);
    m_HighestPage = std::max(m_HighestPage, page);
}

void SynMemberData::ContinueSendQuestIfNotFinished()
{
    const uint32_t held = m_List ? static_cast<uint32_t>(m_List->size()) : 0;
    // The legion attributes must have arrived before this: until then the count is 0 and any list
    // passes as complete.
    if (held >= Singleton<GameManager>::Instance()->GetSyndicateData().MemberCount())
    {
        m_IsAllDataReceived = true;
        return;
    }
    RequestPage(HeldPages());
}

void SynMemberData::ContinueSendQuestIf2PagesDataReceiveNotFinished()
{
    const uint32_t held = m_List ? static_cast<uint32_t>(m_List->size()) : 0;
    // A small legion may never fill two pages: with 6 members, 4 held requests page 1, and 6 held
    // ends it.
    if (HeldPages() < 2 && held < Singleton<GameManager>::Instance()->GetSyndicateData().MemberCount())
    {
        RequestPage(HeldPages());
        return;
    }
    m_IsFirst2PagesDataReceived = true;
}

void SynMemberData::SendRequestUntilAtPage(uint32_t page)
{
    m_TargetPage = page;
    m_Paging = true;
    // For target 2 this requests page 0, the next two continuations request 1 and 2, and the third
    // ends the paging.
    m_PageCounter = 0;
    RequestPage(0);
}

void SynMemberData::ContinueSendRequestUntilLastOnlinePlayer(bool stop)
{
    ++m_PageCounter;
    if (m_PageCounter > m_TargetPage || stop)
    {
        m_Paging = false;
        return;
    }
    RequestPage(m_PageCounter);
}
} // namespace GameLogic
