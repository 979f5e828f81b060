#pragma once
// Settings pushed by the behaviours as key/bytes pairs (bridge id 8), also the answer to the
// library's request for a value kept in the platform preferences.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

class CppMsgKeyBytesPair;

namespace LogicCpp
{

class MsgPushInfoToCppHandler2 : public MsgHandlerTemplate<CppMsgKeyBytesPair>
{
public:
    static void Register();
    void Process(CppMsgKeyBytesPair* pair) override;
};

} // namespace LogicCpp
