// Message classes kept for their registrations and records, whose handlers change nothing.
#pragma once

#include "game/Messages/IExtensible.h"
#include "game/Network/StructMsg/StructMsgBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgBattleLevAttrib;
}
} // namespace CppMsg

namespace Network::StructMsg
{
// Registered on the game connection's own table, which decodes only ids up to 1000 into
// managed records: the registration never fires.
class MsgFriendInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2033;
    class MsgStruct : public ExtensibleMessage
    {
    };
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<MsgStruct> msg);
};

class StructDemoMsg : public StructMsgBase
{
public:
    static constexpr int16_t kId = 10000;
    class MsgStruct : public ExtensibleMessage
    {
    public:
        MsgStruct() = default;
        explicit MsgStruct(const std::string& text);
        std::string m_Text;
        int32_t m_Number = 0;
        std::array<int32_t, 6> m_Values = {};
    };
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<MsgStruct> msg);
    // Builds the record and sends nothing.
    static MsgStruct SendMsg();
};

class MsgBattleLevAttrib : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2061;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgBattleLevAttrib> msg);
};
} // namespace Network::StructMsg

namespace Network
{
class MsgSyndicateInfo
{
public:
    class MsgStruct : public ExtensibleMessage
    {
    };
    static void RegisterHandler() {}
    static void HandleStructMsg(std::shared_ptr<MsgStruct> msg);
};
} // namespace Network
