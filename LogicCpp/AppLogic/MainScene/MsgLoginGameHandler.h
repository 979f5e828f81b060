#pragma once
// The application server's grant to enter a game server with the current passport
// (messages 32 and 33), and the check value the game connection presents.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <cstdint>
#include <string>

class MsgHarlLoginGameRequestS2C;

namespace LogicCpp
{

// The check value's rotation counts and constant, shared with the game server; a setting with
// these defaults so a deployment can match its server.
struct GameLoginCheckSettings
{
    int rotateFirst = 7;
    int rotateSecond = 19;
    uint32_t constant = 0x5A3C96E1u;
};
GameLoginCheckSettings& GetGameLoginCheckSettings();

// v XOR (rotl(v, first) + rotl(w, second)), XOR the constant.
uint32_t GameLoginCheckValue(uint32_t v, uint32_t w);

class MsgLoginGameHandler : public MsgHandlerTemplate<MsgHarlLoginGameRequestS2C>
{
public:
    static constexpr short kSendId = 32;
    static constexpr short kMsgId = 33;

    static void Register();
    // Nothing is sent (an error line instead) while no passport is current.
    static void Send(const std::string& gameServer, int token);
    void Process(MsgHarlLoginGameRequestS2C* answer) override;
};

} // namespace LogicCpp
