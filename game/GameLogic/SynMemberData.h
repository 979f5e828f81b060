// The legion's members as the member pages report them, the details of one member, and the
// paging of the member list (pages of four members).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameLogic
{
// One member's details, as the member-information message gives them.
struct SynMemberInfo
{
    std::string szName;
    std::string szMate;
    uint32_t ucProfession = 0;
    uint32_t ucNobilityRank = 0;
    uint32_t ucLevel = 0;
    int32_t sPk = 0;
    uint32_t dwLookFace = 0;
    int32_t nStatus = 0;
    uint32_t nTvrProfferSort = 0;
    uint32_t nTotalProfferSort = 0;
    uint32_t usChallengePos = 0;
    uint32_t usRank = 0;
};

// One entry of a member page: the name (the key), then the page's number fields in this order.
struct SynMember
{
    std::string Name;
    int32_t m_Index = 0;
    uint32_t m_RefId = 0;
    int32_t m_Rank = 0;
    // 0 offline, 1 online.
    int32_t m_OnlineState = 0;
    uint32_t m_Value4 = 0;
    int32_t m_Value5 = 0;
    int32_t m_Value6 = 0;
    std::shared_ptr<SynMemberInfo> Info;
};

class SynMemberData
{
public:
    static constexpr uint32_t kPageSize = 4;

    // A member listed under the name is replaced, keeping its details; an online member goes
    // to the front, then the list is sorted.
    void UpdateSynList(const SynMember& member);
    // Gives the named member the details and raises event 63 with it (null when not listed).
    void SetSynMemberInfoTo(const std::shared_ptr<SynMemberInfo>& info);
    bool CheckIsPlayerInSynlist(const std::string& name) const;
    // The listed member of the name, or null.
    std::shared_ptr<SynMember> GetMember(const std::string& name) const { return Find(name); }
    // Always raises event 56.
    void SetPlayerOnlineStat(const std::string& name, int32_t state);
    void SortListByRankAndOnlineFlag();

    void SendSynMemberListRequest(uint32_t page);
    void ContinueSendQuestIfNotFinished();
    void ContinueSendQuestIf2PagesDataReceiveNotFinished();
    void SendRequestUntilAtPage(uint32_t page);
    void ContinueSendRequestUntilLastOnlinePlayer(bool stop);

    int GetDataCount() const { return m_List ? static_cast<int>(m_List->size()) : -1; }
    std::shared_ptr<SynMember> GetFriendByIndex(int index) const;
    void Reset();

    bool IsAllDataReceived() const { return m_IsAllDataReceived; }
    bool IsFirst2PagesDataReceived() const { return m_IsFirst2PagesDataReceived; }
    // The paged request of SendRequestUntilAtPage is running.
    bool IsPagingUntilPage() const { return m_Paging; }
    uint32_t ReceivedCount() const { return m_Received; }
    uint32_t HighestPageRequested() const { return m_HighestPage; }

private:
    std::shared_ptr<SynMember> Find(const std::string& name) const;
    uint32_t HeldPages() const;
    void RequestPage(uint32_t page);

    std::optional<std::vector<std::shared_ptr<SynMember>>> m_List;
    uint32_t m_Received = 0;
    uint32_t m_HighestPage = 0;
    bool m_Paging = false;
    uint32_t m_PageCounter = 0;
    uint32_t m_TargetPage = 0;
    bool m_IsAllDataReceived = false;
    bool m_IsFirst2PagesDataReceived = false;
};
} // namespace GameLogic
