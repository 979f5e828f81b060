#pragma once
// The phone login by SMS code: the code request, the login itself and the one login result
// that answers both the hand login and the automatic login.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <string>

class MsgLoginResultS2C;
class MsgReqHandLoginVeriCodeS2C;

namespace LogicCpp
{

class MsgReqHandLoginVeriCodeHandler : public MsgHandlerTemplate<MsgReqHandLoginVeriCodeS2C>
{
public:
    static constexpr short kSendId = 3;
    static constexpr short kMsgId = 12;

    static void Register();
    static void Send(std::string phone);
    void Process(MsgReqHandLoginVeriCodeS2C* reply) override;
};

class MsgHandLoginHandler : public MsgHandlerTemplate<MsgLoginResultS2C>
{
public:
    static constexpr short kSendId = 4;
    static constexpr short kMsgId = 9;
    // Reported when a result claims success but carries no session.
    static constexpr int kErrNoSession = -1;

    static void Register();
    static void Send(std::string& phone, std::string& code);
    // Reports on bridge id 6 while an automatic login runs, else on 101.
    void Process(MsgLoginResultS2C* result) override;
};

} // namespace LogicCpp
