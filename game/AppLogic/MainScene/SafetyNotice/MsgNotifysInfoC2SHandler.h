// The notice query (message 53): asks the application server for the general notices newer
// than the newest one the notice store holds.
#pragma once

#include <cstdint>

namespace AppLogic::MainScene::SafetyNotice
{
class MsgNotifysInfoC2SHandler
{
public:
    MsgNotifysInfoC2SHandler() = delete;

    // Nothing is sent without the application manager's notice store or connection.
    static void SendQueryMsg();

    static constexpr int16_t kMessageId = 53;
};
} // namespace AppLogic::MainScene::SafetyNotice
