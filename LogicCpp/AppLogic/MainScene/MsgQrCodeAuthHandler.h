#pragma once
// QR-code login of the PC client: the authorisation of a scanned code (36/37) and, after the
// user confirms, the login itself (38/39).
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <string>

class MsgQrCodeAuthS2C;
class MsgQrCodeLoginS2C;

namespace LogicCpp
{

class MsgQrCodeAuthHandler : public MsgHandlerTemplate<MsgQrCodeAuthS2C>
{
public:
    static constexpr short kSendId = 36;
    static constexpr short kMsgId = 37;

    static void Register();
    static void Send(std::string passport, std::string code);
    void Process(MsgQrCodeAuthS2C* reply) override;
};

class MsgQrCodeLoginHandler : public MsgHandlerTemplate<MsgQrCodeLoginS2C>
{
public:
    static constexpr short kSendId = 38;
    static constexpr short kMsgId = 39;

    static void Register();
    static void Send(std::string text, int value);
    void Process(MsgQrCodeLoginS2C* reply) override;
};

} // namespace LogicCpp
