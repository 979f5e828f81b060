// The social-list messages: friends and enemies, partners, school members and the contact
// details that change nothing.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgFriend;
class CppMsgPartner;
class CppMsgSchoolMember;
class CppMsgST_MEMBERINFO;
class CppMsgContactPersonInfo;
} // namespace Behaviours
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgFriend : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1019;

    enum Action : uint8_t
    {
        FriendOnline = 12,
        FriendOffline = 13,
        FriendAdd = 15,
        EnemyOnline = 16,
        EnemyOffline = 17,
        EnemyAdd = 19,
    };

    // The friend message's values under its names. The companion-application flag travels in
    // the bridge message as ucHarl and is kept here as ucBox.
    struct MsgStruct
    {
        std::string szName;
        std::string szFriendRemark;
        uint32_t idFriend = 0;
        uint32_t dwLookFace = 0;
        uint8_t ucAction = 0;
        uint8_t ucOnlineFlag = 0;
        uint8_t ucLevel = 0;
        uint8_t ucBox = 0;
    };

    static void RegisterHandler();
    // Runs under a guard: a failure is logged and the message dropped.
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgFriend> msg);

    // The one record every friend message is copied into; the lists copy what they keep.
    static const MsgStruct& SharedRecord();
    static void ResetForTests();
};

class MsgPartner : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2059;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgPartner> msg);
    // Nothing in the game calls it.
    static void SendQueryMsg();
};

class MsgSchoolMember : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2038;

    // One school member, copied from the member record; the sell flag is not kept, the
    // companion-application flag (bHarl) is kept as bBox.
    struct ST_MEMBERINFO
    {
        std::string szName;
        std::string szMate;
        uint32_t idMember = 0;
        uint8_t ucLevel = 0;
        uint8_t ucProfession = 0;
        uint8_t ucBetrayalDays = 0;
        uint16_t usPkValue = 0;
        uint16_t usRank = 0;
        uint8_t ucNobilityRank = 0;
        uint8_t ucRelation = 0;
        uint8_t ucStatus = 0;
        uint8_t ucMemberTitle = 0;
        uint32_t dwSynID_Rank = 0;
        uint32_t dwLookFace = 0;
        uint16_t usStatus = 0;
        uint16_t usBattleLev = 0;
        int32_t nJoinDate = 0;
        uint16_t usChallengePos = 0;
        bool bBox = false;

        static ST_MEMBERINFO From(const CppMsg::CppMsgST_MEMBERINFO& member);
    };
    // Declared for the bridge's shape; never filled.
    struct MsgStruct
    {
    };

    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSchoolMember> msg);
};

class MsgContactPersonInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1037;
    struct MsgStruct
    {
    };
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgContactPersonInfo>) {}
};
} // namespace Network::StructMsg
