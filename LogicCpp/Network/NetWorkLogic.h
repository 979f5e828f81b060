#pragma once
// The native side of one connection: its handler table and the buffers of framed messages
// that the behaviours' network client drains. Frames are [u16 total length][u16 id]
// [16-byte signature on signing connections][payload], little-endian, at most 32767 bytes.
// The library has no sockets: the behaviours write what they drain and hand back what they
// read. Buffers that nobody drains stop taking frames at the wire settings' cap.
#include "LogicCpp/Network/MsgHandlerMgr.h"
#include "LogicCpp/Network/NetByteBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace google::protobuf
{
class MessageLite;
}

namespace LogicCpp
{

class StructMsgBase;

class NetWorkLogic
{
public:
    static constexpr int kHeaderSize = 4;
    static constexpr int kSignatureSize = 16;

    // Creates a connection's native side and returns its index (0 for the first). The first
    // and third flags have no effect; sign makes every frame carry the login's signature.
    static int CreateNetwork(bool unused, bool sign, bool keep);
    // The connection at index, or nullptr with an error line in the native log.
    static NetWorkLogic* GetNetwork(int index);
    static size_t NetworkCount();
    static void ResetForTests();

    // Frames the first length bytes of the scratch buffer under id into the send buffer, or
    // into the ConnMsg buffer (the requests that set up the connection).
    void SendTempData(short id, short length, bool connectionMessage);
    void SendPacket(short id, const google::protobuf::MessageLite* message, bool connectionMessage);
    // Frames a record's send length after the send-direction patch rules of its id.
    void SendStructMsg(short id, const StructMsgBase* message);
    void SendArrayData(short id, const unsigned char* data, short length);

    void RegisterHandler(short id, IMsgHandlerBase* handler) { m_Handlers.RegisterHandler(id, handler); }
    IMsgHandlerBase* RegisterOwnedHandler(short id, std::unique_ptr<IMsgHandlerBase> handler)
    {
        return m_Handlers.RegisterOwnedHandler(id, std::move(handler));
    }
    bool HadRegNetMsgHandler(short id) const { return m_Handlers.HadRegHandler(id); }
    // Applies the receive-direction patch rules within the buffer's capacity and dispatches the
    // patched payload; a length outside the buffer is refused with a log entry.
    void HandleNetMsg(short id, unsigned char* data, short bufferCapacity, short payloadLength);

    int GetSendBufSize() const { return m_SendBuf.Length(); }
    void GetSendBuf(unsigned char* buffer);
    int GetSendBufSize_ConnMsg() const { return m_ConnMsgBuf.Length(); }
    void GetSendBuf_ConnMsg(unsigned char* buffer);

    // Moves the send buffer's frames to the end of the backup.
    int BackupNetMsg();
    // Re-signs every backed-up frame with the current login state and queues them again.
    void SendBackupNetMsg();
    void ClearBackUp() { m_BackupBuf.Empty(); }
    // Empties the send and backup buffers and removes every handler; the ConnMsg buffer keeps
    // its content.
    void Clear();

    bool IsSigning() const { return m_Sign; }
    bool KeepFlag() const { return m_Keep; }
    const MsgHandlerMgr& Handlers() const { return m_Handlers; }
    int GetSendBufCapacity() const { return m_SendBuf.Capacity(); }
    int GetBackupSize() const { return m_BackupBuf.Length(); }
    int GetScratchCapacity() const { return m_Scratch.Capacity(); }
    // Whether any of the connection's byte areas, past their lengths too, still holds the bytes.
    bool HoldsBytesForTests(const std::string& bytes) const;

private:
    NetWorkLogic(bool sign, bool keep);
    // Whether a buffer may take extra more bytes under the cap; logs when it may not.
    static bool FitsUnderCap(const NetByteBuffer& buffer, int extra, const char* name, short id);
    // Appends one frame of a length-byte payload to the send or ConnMsg buffer, the payload
    // written in place by writePayload, then signed there on signing connections.
    void AppendFrame(short id, int length, bool connectionMessage,
                     const std::function<void(unsigned char*, int)>& writePayload);

    bool m_Sign = false;
    bool m_Keep = false;
    MsgHandlerMgr m_Handlers;
    NetByteBuffer m_SendBuf{1024};
    NetByteBuffer m_Scratch{1024};
    NetByteBuffer m_ConnMsgBuf{256};
    NetByteBuffer m_BackupBuf{1024};
};

} // namespace LogicCpp
