#pragma once
// Settings pushed by the behaviours as key/value texts (bridge id 4).
#include "LogicCpp/Network/MsgHandlerTemplate.h"

class CppMsgKeyValuePair;

namespace LogicCpp
{

class MsgPushInfoToCppHandler : public MsgHandlerTemplate<CppMsgKeyValuePair>
{
public:
    static void Register();
    void Process(CppMsgKeyValuePair* pair) override;
};

} // namespace LogicCpp
