#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"

namespace AppLogic::MainScene::Integral
{
namespace
{
IntegralData* AppPoints()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->Points() : nullptr;
}
} // namespace

void MsgIntegral::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgTotalIntegral, &MsgIntegral::HandleTotal>("MsgIntegral", kTotalId);
    JoinAppConnection<NetMsg::MsgIntegralChange, &MsgIntegral::HandleChange>("MsgIntegral", kChangeId);
}

void MsgIntegral::HandleTotal(std::shared_ptr<NetMsg::MsgTotalIntegral> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr)
        return;
    points->SetTotal(msg->totalIntegral);
    MessageHelper::Broadcast<>(MessageName::PointsChanged);
}

void MsgIntegral::HandleChange(std::shared_ptr<NetMsg::MsgIntegralChange> msg)
{
    IntegralData* points = AppPoints();
    if (msg == nullptr || points == nullptr)
        return;
    points->ApplyChange(msg->integral, msg->totalIntegral);
    MessageHelper::Broadcast<>(MessageName::PointsChanged);
}
} // namespace AppLogic::MainScene::Integral
