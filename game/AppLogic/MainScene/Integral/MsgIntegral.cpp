#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic::MainScene::Integral
{
namespace
{
// A consignee reply stores its record only with this code.
constexpr int kConsigneeStored = 1;

IntegralData* AppPoints()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->Points() : nullptr;
}

TestHook<std::function<void(int16_t, const IExtensible&)>>& SendHook()
{
    static TestHook<std::function<void(int16_t, const IExtensible&)>> hook;
    return hook;
}

void Send(const IExtensible& message, int16_t id)
{
    if (SendHook())
        SendHook()(id, message);
    else if (Network::NetWorkLogic* connection = AppConnection())
        connection->SendPacket(&message, id);
    else
        LogModule::LogDebug("MsgIntegral: no connection for message {0}", id);
}

template<class Reply>
void StoreRealOnSuccess(const std::shared_ptr<Reply>& msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr || msg->consigneddInfo == nullptr ||
        static_cast<int>(msg->rtCode) != kConsigneeStored)
        return;
    points->UpdateConsigneeRealItem(*msg->consigneddInfo);
}

template<class Reply>
void StoreVirtualOnSuccess(const std::shared_ptr<Reply>& msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr || msg->consigneddInfo == nullptr ||
        static_cast<int>(msg->rtCode) != kConsigneeStored)
        return;
    points->UpdateConsigneeVirtualItem(*msg->consigneddInfo);
}
} // namespace

void MsgIntegral::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgTotalIntegral, &MsgIntegral::HandleTotal>("MsgIntegral", kTotalId);
    JoinAppConnection<NetMsg::MsgIntegralChange, &MsgIntegral::HandleChange>("MsgIntegral", kChangeId);
    JoinAppConnection<NetMsg::MsgQueryIntegralShopItemS2C, &MsgIntegral::HandleShopItems>("MsgIntegral", kShopItemsId);
    JoinAppConnection<NetMsg::MsgAddIntegralConsigneeRealS2C, &MsgIntegral::HandleAddReal>("MsgIntegral",
                                                                                           kAddRealReplyId);
    JoinAppConnection<NetMsg::MsgModifyIntegralConsigneeRealS2C, &MsgIntegral::HandleModifyReal>("MsgIntegral",
                                                                                                 kModifyRealReplyId);
    JoinAppConnection<NetMsg::MsgAddIntegralConsigneeVirtualS2C, &MsgIntegral::HandleAddVirtual>("MsgIntegral",
                                                                                                 kAddVirtualReplyId);
    JoinAppConnection<NetMsg::MsgModifyIntegralConsigneeVirtualS2C, &MsgIntegral::HandleModifyVirtual>(
        "MsgIntegral", kModifyVirtualReplyId);
    JoinAppConnection<NetMsg::MsgExchangeIntegralItemS2C, &MsgIntegral::HandleExchange>("MsgIntegral",
                                                                                        kExchangeReplyId);
    JoinAppConnection<NetMsg::MsgQueryIntegralConsigneeVirtual, &MsgIntegral::HandleVirtualList>("MsgIntegral",
                                                                                                 kVirtualListId);
    JoinAppConnection<NetMsg::MsgQueryIntegralConsigneeReal, &MsgIntegral::HandleRealList>("MsgIntegral", kRealListId);
    JoinAppConnection<NetMsg::MsgQueryRoleInfoS2C, &MsgIntegral::HandleRoleInfo>("MsgIntegral", kRoleInfoId);
}

void MsgIntegral::HandleTotal(std::shared_ptr<NetMsg::MsgTotalIntegral> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr)
        return;
    LogModule::LogDebug("MsgIntegral: balance {0}", msg->totalIntegral);
    points->SetTotal(msg->totalIntegral);
}

void MsgIntegral::HandleChange(std::shared_ptr<NetMsg::MsgIntegralChange> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr || msg->actionType != kCountedAction)
        return;
    LogModule::LogDebug("MsgIntegral: change {0}, balance {1}", msg->integral, msg->totalIntegral);
    points->ApplyChange(msg->integral, msg->totalIntegral);
    MessageHelper::Broadcast<>(MessageName::PointsChanged);
}

void MsgIntegral::HandleShopItems(std::shared_ptr<NetMsg::MsgQueryIntegralShopItemS2C> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr)
        return;
    points->SetTotalPage(msg->totalPage);
    for (const std::shared_ptr<NetMsg::IntegralShopItem>& item : msg->items)
        if (item != nullptr)
            points->UpdateScoreMallShopItem(*item);
    MessageHelper::Broadcast<int>(MessageName::PointsMallItems, msg->pageIndex);
}

void MsgIntegral::HandleAddReal(std::shared_ptr<NetMsg::MsgAddIntegralConsigneeRealS2C> msg)
{
    StoreRealOnSuccess(msg);
}

void MsgIntegral::HandleModifyReal(std::shared_ptr<NetMsg::MsgModifyIntegralConsigneeRealS2C> msg)
{
    StoreRealOnSuccess(msg);
}

void MsgIntegral::HandleAddVirtual(std::shared_ptr<NetMsg::MsgAddIntegralConsigneeVirtualS2C> msg)
{
    StoreVirtualOnSuccess(msg);
}

void MsgIntegral::HandleModifyVirtual(std::shared_ptr<NetMsg::MsgModifyIntegralConsigneeVirtualS2C> msg)
{
    StoreVirtualOnSuccess(msg);
}

// The exchange result is dropped whatever its code: no screen asks for it.
void MsgIntegral::HandleExchange(std::shared_ptr<NetMsg::MsgExchangeIntegralItemS2C>) {}

void MsgIntegral::HandleVirtualList(std::shared_ptr<NetMsg::MsgQueryIntegralConsigneeVirtual> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr)
        return;
    for (const auto& consignee : msg->consigneddInfo)
        if (consignee != nullptr)
            points->UpdateConsigneeVirtualItem(*consignee);
}

void MsgIntegral::HandleRealList(std::shared_ptr<NetMsg::MsgQueryIntegralConsigneeReal> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr)
        return;
    for (const auto& consignee : msg->consigneddInfo)
        if (consignee != nullptr)
            points->UpdateConsigneeRealItem(*consignee);
}

void MsgIntegral::HandleRoleInfo(std::shared_ptr<NetMsg::MsgQueryRoleInfoS2C>) {}

void MsgIntegral::SetSendHookForTests(std::function<void(int16_t id, const IExtensible& message)> hook)
{
    SendHook() = std::move(hook);
}

void MsgIntegral::SendMsgQueryIntegralShopItemC2S(int32_t pageIndex, int32_t countPerPage)
{
    NetMsg::MsgQueryIntegralShopItemC2S query;
    query.pageIndex = pageIndex;
    query.countPerPage = countPerPage;
    Send(query, kShopQueryId);
}

void MsgIntegral::SendMsgAddIntegralConsigneeRealC2S(const std::string& name, const std::string& phone,
                                                     const std::string& addr)
{
    NetMsg::MsgAddIntegralConsigneeRealC2S request;
    request.consigneddInfo = std::make_shared<NetMsg::IntegralConsigneeReal>();
    request.consigneddInfo->name = name;
    request.consigneddInfo->phone = phone;
    request.consigneddInfo->addr = addr;
    Send(request, kAddRealId);
}

void MsgIntegral::SendMsgModifyIntegralConsigneeRealC2S(int64_t id, const std::string& name, const std::string& phone,
                                                        const std::string& addr)
{
    NetMsg::MsgModifyIntegralConsigneeRealC2S request;
    request.consigneddInfo = std::make_shared<NetMsg::IntegralConsigneeReal>();
    request.consigneddInfo->id = id;
    request.consigneddInfo->name = name;
    request.consigneddInfo->phone = phone;
    request.consigneddInfo->addr = addr;
    Send(request, kModifyRealId);
}

void MsgIntegral::SendMsgAddIntegralConsigneeVirtualC2S(const std::string& account, int32_t gameType, int32_t regionId,
                                                        int32_t serverId)
{
    NetMsg::MsgAddIntegralConsigneeVirtualC2S request;
    request.consigneddInfo = std::make_shared<NetMsg::IntegralConsigneeVirtual>();
    request.consigneddInfo->passport_account = account;
    request.consigneddInfo->game_type = gameType;
    request.consigneddInfo->region_id = regionId;
    request.consigneddInfo->server_id = serverId;
    Send(request, kAddVirtualId);
}

void MsgIntegral::SendMsgModifyIntegralConsigneeVirtualC2S(int64_t id, const std::string& account, int32_t gameType,
                                                           int32_t regionId, int32_t serverId)
{
    NetMsg::MsgModifyIntegralConsigneeVirtualC2S request;
    request.consigneddInfo = std::make_shared<NetMsg::IntegralConsigneeVirtual>();
    request.consigneddInfo->id = id;
    request.consigneddInfo->passport_account = account;
    request.consigneddInfo->game_type = gameType;
    request.consigneddInfo->region_id = regionId;
    request.consigneddInfo->server_id = serverId;
    Send(request, kModifyVirtualId);
}

void MsgIntegral::SendMsgExchangeIntegralItemC2S(int32_t type, int64_t itemId, int64_t consigneeId)
{
    NetMsg::MsgExchangeIntegralItemC2S request;
    request.type = type;
    request.itemId = itemId;
    request.consigneeId = consigneeId;
    Send(request, kExchangeId);
}

void MsgIntegral::SendMsgQueryIntegralConsigneeVirtual()
{
    Send(NetMsg::MsgQueryIntegralConsigneeVirtual(), kVirtualListId);
}
} // namespace AppLogic::MainScene::Integral
