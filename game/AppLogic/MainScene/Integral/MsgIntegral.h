// The points messages on the application-server connection: the balance (110) and a change
// of it (111) reach the application manager's points data and announce event 95. The mall
// requests join with the points-mall screens.
#pragma once

#include <cstdint>
#include <memory>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgTotalIntegral;
class MsgIntegralChange;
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
    static void HandleChange(std::shared_ptr<NetMsg::MsgIntegralChange> msg);

    static constexpr int16_t kTotalId = 110;
    static constexpr int16_t kChangeId = 111;
};
} // namespace AppLogic::MainScene::Integral
