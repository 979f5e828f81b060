#pragma once
// The game-server connect request (1052): the account and the connect value that the game
// login granted, in a fixed 48-byte record. Request only.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgConnect;

namespace LogicCpp
{

class CMsgConnect : public StructMsgBase, public MsgHandlerTemplate<CppMsgConnect>
{
public:
    static constexpr short kId = 1052;
    static constexpr short kSize = 48;

    CMsgConnect();
    ~CMsgConnect() override;

    // A new instance, owned by the bridge receiver, handles bridge id 1052.
    static void RegisterCSharpMsg();
    // Writes the whole record every time and sends it.
    void Process(CppMsgConnect* message) override;
};

} // namespace LogicCpp
