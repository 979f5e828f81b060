/*
 * Answers a received tick by overwriting offsets 4 and 8 of that same record and sending it back,
 * so the tick at offset 0 returns unchanged.
 */
#include "LogicCpp/Network/StructMsg/MsgGameTick.h"

#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"

namespace LogicCpp
{

MsgGameTick::MsgGameTick()
{
    m_SendSize = kSize;
}

MsgGameTick::~MsgGameTick() = default;

void MsgGameTick::Process(MsgGameTick* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    const uint32_t now = static_cast<uint32_t>(PlatFormDiff::TimeGet());
    const uint32_t tick = ReadRecordU32(record->m_Buf, 0);
    // Unsigned arithmetic wraps at 32 bits: a tick of 65536 squares to 0, leaving just the addend.
    WriteRecordValue(record->m_Buf, 4, 4, now ^ (tick * tick + kTickAddend));
    WriteRecordValue(record->m_Buf, 8, 4, Singleton<GameManager>::Instance()->GetGameUserId() ^ kUserMask);
    record->m_SendSize = kSize;
    SendGameRecord(kId, record);
}

} // namespace LogicCpp
