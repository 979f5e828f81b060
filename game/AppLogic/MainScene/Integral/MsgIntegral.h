// The points messages on the application-server connection: the balance (110) and a change
// of it (111, which announces event 95), the mall pages (113, event 96 with the page), the
// consignee replies (115, 117, 119, 121, stored on success) and lists (124, 125); the exchange
// reply (123) and the role reply (127) change nothing. The requests go out from here too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IExtensible;

namespace NetMsg
{
inline namespace Behaviours
{
class MsgTotalIntegral;
class MsgIntegralChange;
class MsgQueryIntegralShopItemS2C;
class MsgAddIntegralConsigneeRealS2C;
class MsgModifyIntegralConsigneeRealS2C;
class MsgAddIntegralConsigneeVirtualS2C;
class MsgModifyIntegralConsigneeVirtualS2C;
class MsgExchangeIntegralItemS2C;
class MsgQueryIntegralConsigneeVirtual;
class MsgQueryIntegralConsigneeReal;
class MsgQueryRoleInfoS2C;
} // namespace Behaviours
} // namespace NetMsg

namespace AppLogic::MainScene::Integral
{
class MsgIntegral
{
public:
    MsgIntegral() = delete;

    static void RegisterHandler();
    static void HandleTotal(std::shared_ptr<NetMsg::MsgTotalIntegral> msg);
    // Only action type 1 changes the balance.
    static void HandleChange(std::shared_ptr<NetMsg::MsgIntegralChange> msg);
    static void HandleShopItems(std::shared_ptr<NetMsg::MsgQueryIntegralShopItemS2C> msg);
    static void HandleAddReal(std::shared_ptr<NetMsg::MsgAddIntegralConsigneeRealS2C> msg);
    static void HandleModifyReal(std::shared_ptr<NetMsg::MsgModifyIntegralConsigneeRealS2C> msg);
    static void HandleAddVirtual(std::shared_ptr<NetMsg::MsgAddIntegralConsigneeVirtualS2C> msg);
    static void HandleModifyVirtual(std::shared_ptr<NetMsg::MsgModifyIntegralConsigneeVirtualS2C> msg);
    static void HandleExchange(std::shared_ptr<NetMsg::MsgExchangeIntegralItemS2C> msg);
    static void HandleVirtualList(std::shared_ptr<NetMsg::MsgQueryIntegralConsigneeVirtual> msg);
    static void HandleRealList(std::shared_ptr<NetMsg::MsgQueryIntegralConsigneeReal> msg);
    static void HandleRoleInfo(std::shared_ptr<NetMsg::MsgQueryRoleInfoS2C> msg);

    // ---- Requests ----
    static void SendMsgQueryIntegralShopItemC2S(int32_t pageIndex, int32_t countPerPage);
    static void SendMsgAddIntegralConsigneeRealC2S(const std::string& name, const std::string& phone,
                                                   const std::string& addr);
    static void SendMsgModifyIntegralConsigneeRealC2S(int64_t id, const std::string& name, const std::string& phone,
                                                      const std::string& addr);
    static void SendMsgAddIntegralConsigneeVirtualC2S(const std::string& account, int32_t gameType, int32_t regionId,
                                                      int32_t serverId);
    static void SendMsgModifyIntegralConsigneeVirtualC2S(int64_t id, const std::string& account, int32_t gameType,
                                                         int32_t regionId, int32_t serverId);
    static void SendMsgExchangeIntegralItemC2S(int32_t type, int64_t itemId, int64_t consigneeId);
    static void SendMsgQueryIntegralConsigneeVirtual();
    // Tests of the screens see each request here instead of on a connection; null restores.
    static void SetSendHookForTests(std::function<void(int16_t id, const IExtensible& message)> hook);

    static constexpr int16_t kTotalId = 110;
    static constexpr int16_t kChangeId = 111;
    static constexpr int16_t kShopQueryId = 112;
    static constexpr int16_t kShopItemsId = 113;
    static constexpr int16_t kAddRealId = 114;
    static constexpr int16_t kAddRealReplyId = 115;
    static constexpr int16_t kModifyRealId = 116;
    static constexpr int16_t kModifyRealReplyId = 117;
    static constexpr int16_t kAddVirtualId = 118;
    static constexpr int16_t kAddVirtualReplyId = 119;
    static constexpr int16_t kModifyVirtualId = 120;
    static constexpr int16_t kModifyVirtualReplyId = 121;
    static constexpr int16_t kExchangeId = 122;
    static constexpr int16_t kExchangeReplyId = 123;
    static constexpr int16_t kVirtualListId = 124;
    static constexpr int16_t kRealListId = 125;
    static constexpr int16_t kRoleInfoId = 127;
    // The only action type that changes the balance.
    static constexpr int32_t kCountedAction = 1;
};
} // namespace AppLogic::MainScene::Integral
