/*
 * Runs one connection from the connect attempt to its close, driven by repeated calls of Update.
 * While connecting, Update polls the attempt; once connected, it moves the native library's
 * outgoing bytes to the output stream, flushes that stream and then dispatches received frames.
 * Messages and native bytes meet in WriteEnciphered, which enciphers them in write order or holds
 * them back until the send code changes. With automatic reconnect, what is sent while disconnected
 * is backed up and the connect dialog is started. The result of an attempt and a lost connection
 * are broadcast, whereas DisconnectServer broadcasts nothing.
 */
#include "game/Network/NetWorkLogic.h"

#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "Platform/Reachability/Reachability.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/Network/DataMonitor.h"
#include "game/Network/NetConnectThread.h"
#include "game/Network/NetLog.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace Network
{
bool NetWorkLogic::s_TrafficStatistics = false;

NetWorkLogic::NetWorkLogic(bool nativeCreateFlag, bool appServerMode, bool autoReconnect)
    : m_NativeCreateFlag(nativeCreateFlag), m_AppServerMode(appServerMode), m_AutoReconnect(autoReconnect)
{
    NetLog(NetLogLevel::Debug, "network connection created");
    try
    {
        m_NativeIndex = CreateNetWork(nativeCreateFlag, appServerMode, autoReconnect);
        // One slot per direction, so a new send code leaves the receiving cipher as it is.
        m_SendSlot = GetEncryptorIndex();
        m_RecvSlot = GetEncryptorIndex();
    }
    catch (const std::exception& error)
    {
        NetLog(NetLogLevel::Error, std::string("native network creation failed: ") + error.what());
    }
}

NetWorkLogic::~NetWorkLogic()
{
    DisconnectServer();
}

// Returns at once; a later Update finds the result and broadcasts it. A call during an attempt is
// ignored, while a call on a standing connection closes that one first.
void NetWorkLogic::ConnectToServer(const std::string& host, int port, int kept, int timeoutSeconds)
{
    if (m_State == Connecting)
        return;
    // Must run before m_Attempt is replaced below: m_Socket and both streams may still point at
    // the socket inside the old attempt.
    DisconnectServer();
    m_Host = host;
    m_Port = port;
    m_Kept = kept;
    m_Timeout = timeoutSeconds;
    m_ConnectStart = std::chrono::steady_clock::now();
    m_State = Connecting;
    m_Attempt = std::make_unique<NetConnectThread>();
    m_Attempt->ConnectToServer(host, port, kept);
}

void NetWorkLogic::Update()
{
    if (m_State == Connecting)
    {
        // A time-out of 0 waits as long as the connect itself takes. The elapsed time is cut to
        // whole seconds, so with a limit of 5 the attempt is given up from 5.0 s on, not at 4.9 s.
        if (m_Attempt && m_Timeout != 0)
        {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_ConnectStart)
                    .count();
            if (elapsed >= m_Timeout)
            {
                const int timeout = m_Timeout;
                m_Timeout = 0; // fires once
                // The worker may have succeeded since the last poll. The attempt decides that
                // under its lock, so a socket that is already connected is used, not dropped.
                if (m_Attempt->GiveUpUnlessSucceeded())
                    ConnectFailure("connect timed out after " + std::to_string(timeout) + " s");
                else
                    ConnectSuccess();
            }
        }
        // The state is tested again because the time-out above may have settled the attempt; its
        // result would otherwise be broadcast twice.
        if (m_State == Connecting && m_Attempt && !m_Attempt->ISConnecting())
        {
            if (m_Attempt->IsConnectSuccess())
                ConnectSuccess();
            else
                ConnectFailure(m_Attempt->ConnectResultInfo());
        }
        return;
    }
    // Runs while disconnected too, since bytes waiting in the native buffer then start the
    // automatic reconnect.
    DrainNativeSendBuffers();
    if (m_State == Connected)
    {
        Flush();
        // Flush may have lost the connection, and Receive could then report the loss a second
        // time.
        if (m_State == Connected)
            Receive();
    }
    if (s_TrafficStatistics && !m_AppServerMode)
        DataMonitor::Instance().Update();
}

// Works in place: afterwards the caller's buffer holds enciphered bytes, or zeroes when sends are
// held. Held bytes are kept plain because the code they need is not set yet.
void NetWorkLogic::WriteEnciphered(uint8_t* data, int length)
{
    if (m_HoldSends)
    {
        // As enciphering in place would, the copy leaves no plain bytes where they came from.
        m_Held.insert(m_Held.end(), data, data + length);
        std::fill(data, data + length, uint8_t{0});
        return;
    }
    Encrypt(m_SendSlot, data, length);
    m_Output.Write(data, static_cast<uint32_t>(length));
}

void NetWorkLogic::DrainNativeSendBuffers()
{
    if (m_AutoReconnect)
    {
        // The connect dialog owns the reconnect: without it nothing leaves, and while it logs in
        // only the connection-phase frames go (the ordinary ones wait for the login result).
        const AppLogic::GUIConnectServer* dialog = AppLogic::GUIConnectServer::Instance();
        if (dialog == nullptr)
            return;
        if (dialog->IsLogining())
        {
            const int size = GetSendNetMsgSize_ConnMsg(m_NativeIndex);
            if (size >= 1 && m_State == Connected)
            {
                if (m_Drain.size() < static_cast<size_t>(size))
                    m_Drain.assign(static_cast<size_t>(size), 0);
                GetSendNetBuf_ConnMsg(m_NativeIndex, m_Drain.data());
                WriteEnciphered(m_Drain.data(), size);
            }
            return;
        }
    }
    const int size = GetSendNetMsgSize(m_NativeIndex);
    if (size < 1)
        return;
    if (m_State == Connected)
    {
        if (m_Drain.size() < static_cast<size_t>(size))
            m_Drain.assign(static_cast<size_t>(size), 0);
        GetSendNetBuf(m_NativeIndex, m_Drain.data());
        WriteEnciphered(m_Drain.data(), size);
        if (!m_AppServerMode)
            WarnWhenTickLate();
    }
    else if (m_AutoReconnect)
    {
        // The native library keeps its own backup, separate from m_Backup; SendBackUp and
        // ClearBackUp treat both.
        BackupNetMsg(m_NativeIndex);
        StartReconnect();
    }
}

void NetWorkLogic::WarnWhenTickLate()
{
    const int health = Singleton<GameLogic::GameTickMsgMgr>::Instance()->CheckNetWork();
    if (health == 1 || health == 2)
        VqGUI::CommonDlg::GuiCommonDlg::ShowTip(GameContent::Config::StrDefConfig::GetStrById(kTickLateText),
                                                kTickLateTipSeconds);
}

void NetWorkLogic::StartReconnect()
{
    if (AppLogic::GUIConnectServer* dialog = AppLogic::GUIConnectServer::Instance())
        dialog->DoConnect();
}

namespace
{
TestHook<NetWorkLogic::SendPacketObserver>& SendPacketObserverSlot()
{
    static TestHook<NetWorkLogic::SendPacketObserver> observer;
    return observer;
}
} // namespace

void NetWorkLogic::SetSendPacketObserverForTests(SendPacketObserver observer)
{
    SendPacketObserverSlot() = std::move(observer);
}

void NetWorkLogic::SendPacket(const IExtensible* msg, int16_t id)
{
    if (SendPacketObserverSlot())
        SendPacketObserverSlot()(msg, id);
    if (msg == nullptr)
        return;
    NetLog(NetLogLevel::Debug, "send message " + std::to_string(id));
    try
    {
        m_WriteModel.SerializeMessageTo(*msg, m_WriteStream);
    }
    catch (const std::exception& error)
    {
        NetLog(NetLogLevel::Error, "message " + std::to_string(id) + " cannot be serialised: " + error.what());
        return;
    }
    // Requests carry safe codes and login codes: the serialised bytes do not outlive the send.
    struct StreamWipe
    {
        std::string& stream;
        ~StreamWipe() { std::fill(stream.begin(), stream.end(), '\0'); }
    } wipe{m_WriteStream};
    const size_t size = m_WriteStream.size();
    if (size < 1)
        return;
    if (size > static_cast<size_t>(kSendBodySize))
    {
        NetLog(NetLogLevel::Error, "message " + std::to_string(id) + " of " + std::to_string(size) +
                                       " bytes is longer than the send buffer and is not sent");
        return;
    }
    std::memcpy(m_SendBody, m_WriteStream.data(), size);
    SendByteDate(id, static_cast<int16_t>(size));
}

// Sends the first length bytes of m_SendBody, which the caller must have filled. In app-server
// mode they go to the native library without a header from here; otherwise they are written,
// backed up or, when disconnected without automatic reconnect, dropped. Past the range check, each
// path ends with those bytes zeroed.
void NetWorkLogic::SendByteDate(int16_t id, int16_t length)
{
    if (length < 1 || length > kSendBodySize)
    {
        NetLog(NetLogLevel::Error,
               "message " + std::to_string(id) + " of " + std::to_string(length) + " bytes is not sent");
        return;
    }
    if (m_AppServerMode)
    {
        SendArrayData(m_NativeIndex, id, m_SendBody, length);
        std::fill(m_SendBody, m_SendBody + length, uint8_t{0}); // the native library has its copy
        return;
    }
    // The length field counts the header as well. A body of 300 bytes with id 1001 gives total
    // 304, so the header is 30 01 E9 03, low bytes first.
    const uint16_t total = static_cast<uint16_t>(length + 4);
    uint8_t header[4] = {static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(id),
                         static_cast<uint8_t>(static_cast<uint16_t>(id) >> 8)};
    if (m_State == Connected)
    {
        WriteEnciphered(header, 2);
        WriteEnciphered(header + 2, 2);
        WriteEnciphered(m_SendBody, length); // the body buffer is refilled for every message
    }
    else if (m_AutoReconnect)
    {
        // Stored as plain bytes: the next connection gets new encryptors, and SendBackUp enciphers
        // them there.
        AppendBackup(header, 4);
        AppendBackup(m_SendBody, length);
        StartReconnect();
    }
    // Enciphered in place when sent; a dropped or backed-up body leaves no copy here either.
    std::fill(m_SendBody, m_SendBody + length, uint8_t{0});
}

// The vector's size is the room and m_BackupLength the bytes in use. The room starts at 1024 and
// then grows to the exact need: 1000 bytes in use plus 100 more make it 1100.
void NetWorkLogic::AppendBackup(const uint8_t* data, int length)
{
    if (m_Backup.empty())
        m_Backup.resize(1024);
    if (m_Backup.size() < static_cast<size_t>(m_BackupLength + length))
        m_Backup.resize(static_cast<size_t>(m_BackupLength + length));
    std::memcpy(m_Backup.data() + m_BackupLength, data, static_cast<size_t>(length));
    m_BackupLength += length;
}

void NetWorkLogic::SendBackUp()
{
    if (m_State != Connected)
        return;
    if (m_BackupLength > 0)
    {
        // Goes before the native backup. The bytes are enciphered or zeroed where they lie, so
        // resetting the length is enough afterwards.
        WriteEnciphered(m_Backup.data(), m_BackupLength);
        m_BackupLength = 0;
    }
    SendBackupNetMsg(m_NativeIndex);
}

void NetWorkLogic::ClearBackUp()
{
    std::fill(m_Backup.begin(), m_Backup.begin() + m_BackupLength, uint8_t{0});
    m_BackupLength = 0;
    ClearBackupNetMsg(m_NativeIndex);
}

void NetWorkLogic::ChangeSendEncryptCode(uint32_t code)
{
    ChangeEncryptorCode(m_SendSlot, code);
    if (!m_HoldSends)
        return;
    // Cleared before the write below, or WriteEnciphered would put the bytes straight back into
    // m_Held.
    m_HoldSends = false;
    std::vector<uint8_t> held;
    held.swap(m_Held);
    // Without a connection the held bytes are dropped, not backed up.
    if (!held.empty() && m_State == Connected)
    {
        NetLog(NetLogLevel::Debug, std::to_string(held.size()) + " held bytes go out under the new send code");
        WriteEnciphered(held.data(), static_cast<int>(held.size()));
    }
    std::fill(held.begin(), held.end(), uint8_t{0});
}

void NetWorkLogic::HoldSendsUntilCodeChange()
{
    if (m_State != Connected)
        return;
    // The frame that precedes the change may still sit in the native send buffer.
    DrainNativeSendBuffers();
    // Set after the drain; otherwise the frame just drained would be held as well and leave under
    // the new code.
    m_HoldSends = true;
}

// Called by ConnectSuccess and DisconnectServer, so a hold that saw no code change cannot delay
// the sends of the next connection.
void NetWorkLogic::DropHeldSends()
{
    m_HoldSends = false;
    std::fill(m_Held.begin(), m_Held.end(), uint8_t{0});
    m_Held.clear();
}

// Looks for plain bytes in the send-side buffers. m_Output is left out because it receives
// enciphered bytes; an empty search string counts as not found.
bool NetWorkLogic::HoldsBytesForTests(const std::string& bytes) const
{
    const auto holds = [&](const uint8_t* begin, const uint8_t* end)
    {
        const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
        return !bytes.empty() && std::search(begin, end, first, first + bytes.size()) != end;
    };
    const auto* stream = reinterpret_cast<const uint8_t*>(m_WriteStream.data());
    return holds(m_SendBody, m_SendBody + kSendBodySize) || holds(m_Drain.data(), m_Drain.data() + m_Drain.size()) ||
           holds(m_Held.data(), m_Held.data() + m_Held.size()) ||
           holds(m_Backup.data(), m_Backup.data() + m_Backup.size()) || holds(stream, stream + m_WriteStream.size());
}

void NetWorkLogic::Flush()
{
    if (m_Socket == nullptr || !m_Socket->IsCanSend())
    {
        ConnectionLost();
        return;
    }
    if (m_Output.Flush() < 0)
    {
        m_Socket->close();
        ConnectionLost();
    }
}

void NetWorkLogic::Receive()
{
    try
    {
        if (m_Socket == nullptr || !m_Socket->IsConnected())
        {
            ConnectionLost();
            return;
        }
        if (m_Socket->IsCanReceive())
        {
            const int got = m_Input.Fill();
            // A readable poll without data (a spurious wake-up) is no close: frames already
            // buffered are still dispatched.
            if (got <= 0 && got != SPacket::SocketInstance::SocketInputStream::kNothingYet)
            {
                m_Socket->close();
                ConnectionLost();
                return;
            }
        }
        // CanProcessPacket is read before every frame, so a handler that clears it stops the
        // dispatch after its own frame and the rest stay buffered.
        const auto result = m_Reader.ReadFrames(
            m_Input, [this](uint8_t* data, int length) { Decrypt(m_RecvSlot, data, length); },
            [this](int16_t id, uint8_t* body, int capacity, int length)
            {
                // Managed first, then native; a frame may reach both. A failure of either
                // is logged by the reader, which goes on with the next frame.
                DispatchManaged(id, body, length);
                if (HadRegNetMsgHandler(m_NativeIndex, id))
                    HandleNetMsg(m_NativeIndex, id, body, static_cast<short>(capacity), static_cast<short>(length));
            },
            [this] { return CanProcessPacket; },
            [this](int16_t id, int16_t length)
            {
                // Runs when the header is deciphered, perhaps several calls before the body is
                // complete, so ticks and counters follow arrival and not dispatch.
                if (m_AppServerMode)
                    return;
                if (id == GameLogic::GameTickMsgMgr::kTickMsgId)
                    Singleton<GameLogic::GameTickMsgMgr>::Instance()->RecvTick();
                // A warning and no more: the frame is still dispatched. Length 2044 with id 3000
                // passes quietly; length 2045 or id 3001 is logged.
                if (length < 1 || length > 2044 || id < 1000 || id > 3000)
                    NetLog(NetLogLevel::Warning, "frame outside the expected window: id " + std::to_string(id) +
                                                     " length " + std::to_string(length) + " head " +
                                                     std::to_string(m_Input.HeadIndex()) + " tail " +
                                                     std::to_string(m_Input.TailIndex()));
                if (Singleton<GameLogic::GameManager>::Instance()->IsDoingLoginGame())
                    Singleton<Base::RemoteLog::GameLoginLog>::Instance()->AddLogInfo("recv " + std::to_string(id) +
                                                                                     "\n");
                if (s_TrafficStatistics)
                    DataMonitor::Instance().RecvMsg(id, length);
            });
        if (result == NetFrameReader::Result::LostConnection)
        {
            m_Socket->close();
            ConnectionLost();
        }
    }
    catch (const std::exception& error)
    {
        NetLog(NetLogLevel::Debug, error.what());
    }
}

// An id keeps its recorded class after its handlers are removed, so its messages are still
// deserialised and then reach nobody. An exception from here leaves the native handler uncalled
// for this frame.
void NetWorkLogic::DispatchManaged(int16_t id, const uint8_t* body, int length)
{
    if (MessageIDCheck::IsStructMsg(id))
        return;
    const std::type_info* type = m_MsgHandlerMgr.GetMessageType(id);
    if (type == nullptr)
        return;
    const MessageObject msg = m_ReadModel.DeserializeMessage(
        *type, std::string_view(reinterpret_cast<const char*>(body), static_cast<size_t>(length)));
    m_MsgHandlerMgr.HandleMsg(id, msg);
}

void NetWorkLogic::ConnectSuccess()
{
    if (!m_Attempt)
    {
        m_State = Disconnected;
        DataMonitor::Instance().Clear();
        return;
    }
    m_State = Connected;
    m_CurrUseNetType = OrvaneInternetReachability();
    NetLog(NetLogLevel::Debug, "connected to " + m_Host + ":" + std::to_string(m_Port) + " over network type " +
                                   std::to_string(m_CurrUseNetType));
    // Points into the attempt's shared state, so m_Attempt has to live as long as the connection
    // does.
    m_Socket = &m_Attempt->Socket();
    m_Input.CleanUp();
    m_Output.CleanUp();
    m_Input.SetSocket(m_Socket);
    m_Output.SetSocket(m_Socket);
    // A header left over from the old stream would be matched with the first bytes of the new one.
    m_Reader.ClearPendingHeader();
    DropHeldSends();
    m_SendSlot = CreateEncryptor(m_SendSlot, 0, 0);
    m_RecvSlot = CreateEncryptor(m_RecvSlot, 0, 0);
    // Last, because a listener may send at once and needs the streams, the encryptors and the
    // state in place.
    MessageHelper::Broadcast<int, bool, std::string>(MessageName::ConnectServerFinish, m_NativeIndex, true,
                                                     std::string());
}

void NetWorkLogic::ConnectFailure(std::string reason)
{
    // Set before the broadcast, so that a listener may call ConnectToServer, which returns at once
    // while the state is Connecting.
    m_State = Disconnected;
    DataMonitor::Instance().Clear();
    MessageHelper::Broadcast<int, bool, std::string>(MessageName::ConnectServerFinish, m_NativeIndex, false,
                                                     std::move(reason));
}

// Does not close or detach the socket: m_Socket stays set until the next DisconnectServer or
// ConnectSuccess, and callers that need it closed do so first.
void NetWorkLogic::ConnectionLost()
{
    m_State = Disconnected;
    DataMonitor::Instance().Clear();
    MessageHelper::Broadcast<int>(MessageName::ConnectLost, m_NativeIndex);
}

void NetWorkLogic::DisconnectServer()
{
    // The host is empty until the first ConnectToServer, so there is nothing to close yet.
    if (m_Host.empty())
        return;
    DropHeldSends();
    if (m_State == Connected)
        m_Output.Flush();
    m_Output.SetSocket(nullptr);
    m_Input.SetSocket(nullptr);
    if (m_Socket != nullptr)
        m_Socket->close();
    m_Socket = nullptr;
    // An attempt still under way closes its own socket when its connect ends.
    if (m_Attempt)
        m_Attempt->SetUnValid();
    m_State = Disconnected;
    DataMonitor::Instance().Clear();
}
} // namespace Network
