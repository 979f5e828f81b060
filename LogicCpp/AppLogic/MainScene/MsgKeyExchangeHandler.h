#pragma once
// Opens the application-server session: the key exchange that keys both ciphers of the
// application connection, and the automatic login with the stored phone number after it.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <cstdint>
#include <string>

class MsgKeyExchangeS2C;

namespace LogicCpp
{

class MsgKeyExchangeHandler : public MsgHandlerTemplate<MsgKeyExchangeS2C>
{
public:
    static constexpr short kSendId = 1;
    static constexpr short kMsgId = 2;
    // The reply's error code that asks the user to update the application.
    static constexpr int kErrNeedUpdate = 11;

    static void Register();
    // Draws a new key pair and sends the request into the connection-message buffer.
    static void Send();
    void Process(MsgKeyExchangeS2C* reply) override;

    // The private value of the last request; replaced by every exchange.
    static uint64_t PrivateKeyForTests();
};

class MsgAutoLoginHandler
{
public:
    static constexpr short kSendId = 6;
    static void Send(const std::string& phone);
};

} // namespace LogicCpp
