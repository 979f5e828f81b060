#include "LogicCpp/Network/StructMsg/CMsgDataArray.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <algorithm>
#include <cstring>

namespace LogicCpp
{

namespace
{
// Elements of width bytes that lie whole inside the received data area.
int DataArrayElements(int count, int dataBytes, int width)
{
    return std::min(count, std::max(dataBytes, 0) / width);
}
} // namespace

CMsgDataArray::CMsgDataArray()
{
    m_SendSize = kSize;
}

CMsgDataArray::~CMsgDataArray() = default;

void CMsgDataArray::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgDataArray>());
}

void CMsgDataArray::Process(CMsgDataArray* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    const unsigned char* buf = record->m_Buf;
    CppMsgDataArray message;
    message.set_ucaction(ReadRecordU16(buf, 0));
    const int count = buf[2];
    message.set_ucamout(static_cast<uint32_t>(count));
    // Each reading keeps the elements of its width that were received, so a wide reading of a
    // narrow array is shorter and never shows bytes the server did not send.
    const int dataBytes = received - kHeadSize;
    const int bytes = DataArrayElements(count, dataBytes, 1);
    const int shorts = DataArrayElements(count, dataBytes, 2);
    const int longs = DataArrayElements(count, dataBytes, 4);
    const int longLongs = DataArrayElements(count, dataBytes, 8);
    // A count beyond the received bytes cuts every reading; one beyond what the record area
    // holds in 64-bit elements cuts that reading even of a full record.
    constexpr int kAreaLongLongs = (kBufSize - kHeadSize) / 8;
    if (count > std::max(dataBytes, 0))
        Singleton<LogModule>::Instance()->Error("Record entries cut, Id:%d, Counted:%d, Length:%d", kId, count,
                                                received);
    else if (count > kAreaLongLongs)
        Singleton<LogModule>::Instance()->Error("Record entries cut, Id:%d, Counted:%d, Read:%d of 64 bits, Length:%d",
                                                kId, count, longLongs, received);
    for (int i = 0; i < bytes; ++i)
    {
        message.add_ucchar(buf[kHeadSize + i]);
        message.add_cchar(static_cast<uint32_t>(ReadRecordValue(buf, kHeadSize + i, RecordKind::S8)));
    }
    for (int i = 0; i < shorts; ++i)
    {
        message.add_usshort(ReadRecordU16(buf, kHeadSize + 2 * i));
        message.add_sshort(static_cast<uint32_t>(ReadRecordValue(buf, kHeadSize + 2 * i, RecordKind::S16)));
    }
    for (int i = 0; i < longs; ++i)
    {
        message.add_dwlong(ReadRecordU32(buf, kHeadSize + 4 * i));
        message.add_nlong(static_cast<int64_t>(ReadRecordValue(buf, kHeadSize + 4 * i, RecordKind::S32)));
    }
    for (int i = 0; i < longLongs; ++i)
        message.add_u64long(ReadRecordValue(buf, kHeadSize + 8 * i, RecordKind::U64));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgDataArray::Process(CppMsgDataArray* message)
{
    if (message == nullptr)
        return;
    memset(m_Buf, 0, kSize);
    WriteRecordValue(m_Buf, 0, 2, message->ucaction());
    WriteRecordValue(m_Buf, 2, 1, message->ucamout());
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
