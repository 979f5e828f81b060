// One TCP connection of the application: its connect attempt, its socket rings, its cipher
// slots and its native network, all pumped from Update once per frame on the main thread.
#pragma once

#include "game/Messages/AOTDataConfig.h"
#include "game/Network/MessageHandlerMgr.h"
#include "game/Network/NetFrameReader.h"
#include "game/Network/SocketStreams.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Network
{
class NetConnectThread;

enum NetConnectState
{
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    Disconnected = 3
};

class NetWorkLogic
{
public:
    // Results go to the game's event bus: a connect result as event 45 (native index, success,
    // reason, empty on success) and a lost connection as event 46 (native index). Listeners
    // compare the index with their own connection's.
    //
    // The game's traffic-statistics switch (off in this system).
    static bool s_TrafficStatistics;

    NetWorkLogic(bool nativeCreateFlag, bool appServerMode, bool autoReconnect);
    ~NetWorkLogic();
    NetWorkLogic(const NetWorkLogic&) = delete;
    NetWorkLogic& operator=(const NetWorkLogic&) = delete;

    void ConnectToServer(const std::string& host, int port, int kept, int timeoutSeconds);
    void Update();
    // Serialises a message and sends it under id; a null message or one that serialises to
    // nothing is not sent, one longer than the send body buffer is refused with an error line.
    void SendPacket(const IExtensible* msg, int16_t id);
    // Sees every message SendPacket is given, before it is sent (tests of the windows that
    // send); null removes it. The message is only valid during the call.
    using SendPacketObserver = std::function<void(const IExtensible* msg, int16_t id)>;
    static void SetSendPacketObserverForTests(SendPacketObserver observer);
    // Sends the first length bytes of the send body buffer as a frame.
    void SendByteDate(int16_t id, int16_t length);
    uint8_t* SendBodyBuffer() { return m_SendBody; }
    // Sets the send cipher's code; frames held since HoldSendsUntilCodeChange go out under it.
    void ChangeSendEncryptCode(uint32_t code);
    // A peer that switches to a new code right after a frame reads everything after it with that
    // code, however soon it comes. What is queued now (that frame among it) goes on its way under
    // the current code; whatever is written after it waits, unenciphered, for the code change,
    // so that no frame of the frames in between reaches the peer under the old code. A
    // disconnect or a new connection drops the hold and what it held.
    void HoldSendsUntilCodeChange();
    bool HoldsSends() const { return m_HoldSends; }
    void DisconnectServer();
    void Reset() { DisconnectServer(); }
    void SendBackUp();
    void ClearBackUp();

    int GetConnectStautus() const { return m_State; }
    bool IsConnected() const { return m_State == Connected; }
    bool IsDisconnected() const { return m_State == Disconnected; }
    void WaitConnected() { m_State = Connecting; }
    const std::string& GetIp() const { return m_Host; }
    int GetPort() const { return m_Port; }
    int CppNetWorkLogicIndex() const { return m_NativeIndex; }
    // The network reachability at the last successful connect.
    int CurrUseNetType() const { return m_CurrUseNetType; }
    int SendEncryptorIndex() const { return m_SendSlot; }
    int RecvEncryptorIndex() const { return m_RecvSlot; }
    bool CanProcessPacket = true;
    // The managed handlers of this connection's messages (ids up to 1000).
    MessageHandlerMgr& GetMsgHandlerMgr() { return m_MsgHandlerMgr; }
    int PacketBudget() const { return m_Reader.Budget(); }
    // Whether a byte area of the connection (send body, drain, held, backup, write stream)
    // holds the bytes.
    bool HoldsBytesForTests(const std::string& bytes) const;
    // Bytes that reached the socket and wait there, not read yet: what a test waits on before
    // a frame whose reads it counts, instead of a clock.
    int SocketBytesWaiting() const { return m_Socket != nullptr ? m_Socket->available() : 0; }

    static constexpr int kSendBodySize = 1020;
    // The tip a game-server connection shows when the server's tick is late.
    static constexpr int kTickLateText = 10325;
    static constexpr float kTickLateTipSeconds = 3.0f;

private:
    void DrainNativeSendBuffers();
    void Flush();
    void Receive();
    void ConnectSuccess();
    void ConnectFailure(std::string reason);
    void DispatchManaged(int16_t id, const uint8_t* body, int length);
    // Starts a reconnect through the application-server connect dialog, when it exists.
    static void StartReconnect();
    void WarnWhenTickLate();
    void ConnectionLost();
    void AppendBackup(const uint8_t* data, int length);
    void WriteEnciphered(uint8_t* data, int length);
    void DropHeldSends();

    // Given at construction and kept as the connection's record; nothing reads it yet.
    [[maybe_unused]] bool m_NativeCreateFlag;
    bool m_AppServerMode, m_AutoReconnect;
    int m_State = Idle;
    std::string m_Host;
    int m_Port = 0;
    int m_Kept = 0;
    int m_Timeout = 0;
    std::chrono::steady_clock::time_point m_ConnectStart;
    std::unique_ptr<NetConnectThread> m_Attempt;
    SPacket::SocketInstance* m_Socket = nullptr;
    SPacket::SocketInstance::SocketInputStream m_Input{nullptr, 262144, 524288};
    SPacket::SocketInstance::SocketOutputStream m_Output{nullptr, 8192, 20480};
    NetFrameReader m_Reader;
    uint8_t m_SendBody[kSendBodySize] = {};
    std::vector<uint8_t> m_Drain = std::vector<uint8_t>(1024);
    std::vector<uint8_t> m_Backup;
    int m_BackupLength = 0;
    bool m_HoldSends = false;
    std::vector<uint8_t> m_Held; // plain bytes waiting for the send code change
    int m_NativeIndex = -1, m_SendSlot = -1, m_RecvSlot = -1;
    int m_CurrUseNetType = 0;
    MessageHandlerMgr m_MsgHandlerMgr;
    AOTDataConfig m_WriteModel, m_ReadModel;
    std::string m_WriteStream; // reused for every managed message
};
} // namespace Network
