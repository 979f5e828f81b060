/*
 * Carries token messages between the portal and the application connection. Queries and reports
 * leave through Send, which prefers the test hook to the connection. Answers arrive at the
 * registered handler and go on to the one receiver that is set. Receiver and hook are shared by
 * the whole process, so whoever sets them must also clear them before the objects they capture go
 * away.
 */
#include "game/AppLogic/MainScene/Info/MsgAutoLoginUrlHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"
#include "game/Global/TestHook.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic::MainScene::Info
{
namespace
{
MsgAutoLoginUrlHandler::Receiver& TheReceiver()
{
    static MsgAutoLoginUrlHandler::Receiver receiver;
    return receiver;
}

TestHook<std::function<void(int16_t, const IExtensible&)>>& SendHook()
{
    static TestHook<std::function<void(int16_t, const IExtensible&)>> hook;
    return hook;
}

void Send(const IExtensible& message, int16_t id)
{
    // Nothing is queued: without a hook or a connection the message is lost. The warning gives the
    // id alone, because a report's body holds a token.
    if (SendHook())
        SendHook()(id, message);
    else if (Network::NetWorkLogic* connection = AppConnection())
        connection->SendPacket(&message, id);
    else
        LogModule::Warn("MsgAutoLoginUrlHandler: no connection for message {0}", id);
}
} // namespace

void MsgAutoLoginUrlHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgQueryAuthTokenS2C, &MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg>(
        "MsgAutoLoginUrlHandler", kMessageId);
}

void MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(std::shared_ptr<NetMsg::MsgQueryAuthTokenS2C> msg)
{
    if (msg == nullptr)
        return;
    LogModule::LogDebug("MsgAutoLoginUrlHandler: token answer {0}", static_cast<int>(msg->rtCode));
    // Copied first: the portal may leave (and clear the receiver) while it handles the answer.
    const Receiver receiver = TheReceiver();
    // The receiver gets a reference that is only sure to be valid during this call, so it must
    // copy what it needs later.
    if (receiver)
        receiver(*msg);
    else
        LogModule::LogDebug("MsgAutoLoginUrlHandler: no portal, the token answer is dropped");
}

void MsgAutoLoginUrlHandler::SendQueryAuthTokenMsg(const std::string& passport)
{
    NetMsg::MsgQueryAuthTokenC2S query;
    query.passport = passport;
    Send(query, kQueryId);
}

void MsgAutoLoginUrlHandler::SendSetTokenMsg(const std::string& passport, const std::string& token)
{
    NetMsg::MsgSetAuthTokenC2S report;
    report.passport = passport;
    report.token = token;
    Send(report, kSetTokenId);
}

std::string MsgAutoLoginUrlHandler::TransQueryAuthTokenError(int rtCode)
{
    using GameContent::Config::StrDefConfig;
    switch (rtCode)
    {
    case 1:
        return StrDefConfig::GetStrById(kFailedOneText);
    case 2:
        return StrDefConfig::GetStrById(kFailedTwoText);
    case 6:
        return StrDefConfig::GetStrById(kFailedSixText);
    default:
        // Code 7 after the text "Unknown error, code " gives "Unknown error, code 7". The number
        // is appended directly, so the text must bring its own space.
        return StrDefConfig::GetStrById(PassportErrorCodeTranslate::kUnknownCodeTextId) + std::to_string(rtCode);
    }
}

void MsgAutoLoginUrlHandler::SetReceiver(Receiver receiver)
{
    // Replaces the previous receiver; an empty one makes later answers drop.
    TheReceiver() = std::move(receiver);
}

bool MsgAutoLoginUrlHandler::HasReceiver()
{
    return static_cast<bool>(TheReceiver());
}

void MsgAutoLoginUrlHandler::SetSendHookForTests(std::function<void(int16_t id, const IExtensible& message)> hook)
{
    SendHook() = std::move(hook);
}
} // namespace AppLogic::MainScene::Info
