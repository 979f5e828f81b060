// The family and legion messages: the hero's family, the legion's attributes and names, one
// member's details and the hero's contributions.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgFamily;
class CppMsgFamilyAttrInfo;
class CppMsgSyndicateAttributeInfo;
class CppMsgSyndicate;
class CppMsgSynMemberInfo;
class CppMsgSynProfferAttrib;
} // namespace Behaviours
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgFamily : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2051;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgFamily> msg);
    static void QueryMyFamilyInfo();
    static void QueryFamilyInfoName(uint32_t target, uint32_t data);
};

class MsgFamilyAttrInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2053;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgFamilyAttrInfo> msg);
};

class MsgSyndicateAttributeInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1106;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSyndicateAttributeInfo> msg);
};

class MsgSyndicate : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1107;
    static constexpr uint16_t kLegionName = 14;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSyndicate> msg);
    static void SendMsg(uint16_t action, uint32_t target);
};

class MsgSynMemberInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1112;
    // Longer names do not fit the request.
    static constexpr size_t kMaxNameLength = 15;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSynMemberInfo> msg);
    static void SendQuery(const std::string& memberName);
};

class MsgSynProfferAttrib : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2056;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSynProfferAttrib> msg);
};
} // namespace Network::StructMsg
