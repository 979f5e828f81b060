#pragma once
// Registers the push-service device token with the application server (message 44).
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <string>

class MsgRegisterDeviceTokenC2S;

namespace LogicCpp
{

class MsgRegisterDeviceTokenHandler : public MsgHandlerTemplate<MsgRegisterDeviceTokenC2S>
{
public:
    static constexpr short kMsgId = 44;

    static void Register();
    static void Send(const std::string& token);
    // The server's echo carries nothing the library uses.
    void Process(MsgRegisterDeviceTokenC2S*) override {}
};

} // namespace LogicCpp
