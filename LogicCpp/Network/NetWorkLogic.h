#pragma once
// The native side of one connection: its handler table and the buffers of framed messages
// that the behaviours' network client drains. Frames are [u16 total length][u16 id]
// [16-byte signature on signing connections][payload], little-endian. The library has no
// sockets: the behaviours write what they drain and hand back what they read.
#include "LogicCpp/Network/MsgHandlerMgr.h"

#include <cstdint>
#include <vector>

namespace google::protobuf
{
class MessageLite;
}

namespace LogicCpp
{

class NetWorkLogic
{
public:
    // Creates a connection's native side and returns its index (0 for the first). The first
    // flag is not used; sign makes every frame carry the login's signature.
    static int CreateNetwork(bool unused, bool sign, bool keep);
    // The connection at index, or nullptr with an error line in the native log.
    static NetWorkLogic* GetNetwork(int index);
    static size_t NetworkCount();
    static void ResetForTests();

    void SendPacket(short id, const google::protobuf::MessageLite* message, bool connectionMessage);
    void SendArrayData(short id, const unsigned char* data, short length);

    void RegisterHandler(short id, IMsgHandlerBase* handler) { m_Handlers.RegisterHandler(id, handler); }
    IMsgHandlerBase* RegisterOwnedHandler(short id, std::unique_ptr<IMsgHandlerBase> handler)
    {
        return m_Handlers.RegisterOwnedHandler(id, std::move(handler));
    }
    bool HadRegNetMsgHandler(short id) const { return m_Handlers.HadRegHandler(id); }
    // Dispatches one received message to the handlers of its id.
    void HandleNetMsg(short id, unsigned char* data, short bufferLength, short payloadLength);

    int GetSendBufSize() const { return static_cast<int>(m_SendBuf.size()); }
    void GetSendBuf(unsigned char* buffer);
    int GetSendBufSize_ConnMsg() const { return static_cast<int>(m_ConnMsgBuf.size()); }
    void GetSendBuf_ConnMsg(unsigned char* buffer);

    int BackupNetMsg();
    // Re-signs every backed-up frame with the current login state and queues them again.
    void SendBackupNetMsg();
    void ClearBackUp() { m_BackupBuf.clear(); }
    // Empties the send and backup buffers and removes every handler; the connection-message
    // buffer keeps its content.
    void Clear();

    bool IsSigning() const { return m_Sign; }
    bool KeepFlag() const { return m_Keep; }
    const MsgHandlerMgr& Handlers() const { return m_Handlers; }

private:
    NetWorkLogic(bool sign, bool keep);
    bool AppendFrame(std::vector<unsigned char>& target, short id, const unsigned char* payload, size_t length);

    bool m_Sign = false;
    bool m_Keep = false;
    MsgHandlerMgr m_Handlers;
    std::vector<unsigned char> m_SendBuf;
    std::vector<unsigned char> m_BackupBuf;
    std::vector<unsigned char> m_Scratch;
    std::vector<unsigned char> m_ConnMsgBuf;
};

} // namespace LogicCpp
