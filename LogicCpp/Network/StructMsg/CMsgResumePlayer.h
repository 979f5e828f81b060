#pragma once
// A short character summary (1053), 28 bytes, to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgResumePlayer : public StructMsgBase
{
public:
    static constexpr short kId = 1053;
    static constexpr short kSize = 28;

    CMsgResumePlayer();
    ~CMsgResumePlayer() override;

    static void Process(CMsgResumePlayer* record);
};

class CMsgResumePlayerHandler : public MsgHandlerTemplate<CMsgResumePlayer>
{
public:
    void Process(CMsgResumePlayer* record) override { CMsgResumePlayer::Process(record); }
};

} // namespace LogicCpp
