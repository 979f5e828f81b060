#pragma once
// The game tick (1012), answered at once on the game connection with the library's clock and
// the masked game user id; the behaviours never see it.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

#include <cstdint>

namespace LogicCpp
{

class MsgGameTick : public StructMsgBase
{
public:
    static constexpr short kId = 1012;
    static constexpr short kSize = 12;
    // The two constants the game server checks the answer with; the simulated game server
    // uses the same values.
    static constexpr uint32_t kTickAddend = 0x3C6EF372u;
    static constexpr uint32_t kUserMask = 0x9E3779B9u;

    MsgGameTick();
    ~MsgGameTick() override;

    // Offset 4 = clock XOR (tick * tick + addend), offset 8 = user id XOR mask; the same
    // 12 bytes go back as 1012.
    static void Process(MsgGameTick* record);
};

class MsgGameTickHandler : public MsgHandlerTemplate<MsgGameTick>
{
public:
    void Process(MsgGameTick* record) override { MsgGameTick::Process(record); }
};

} // namespace LogicCpp
