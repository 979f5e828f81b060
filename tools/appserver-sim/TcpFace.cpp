#include "tools/appserver-sim/TcpFace.h"

#include <memory>

namespace AppServerSim
{

TcpFace::TcpFace(const SimSettings& settings)
    : PeerTcpFace(std::make_unique<AppServer>(settings), settings.splitBytes, settings.splitPauseMs)
{
}

void TcpFace::WithServer(const std::function<void(AppServer&)>& f)
{
    WithPeer([&f](SimPeer& peer) { f(static_cast<AppServer&>(peer)); });
}

void TcpFace::Push(uint16_t id, const std::string& payload)
{
    WithServer([&](AppServer& server) { server.Push(id, payload); });
}

void TcpFace::PushKick(int64_t timestamp, const std::string& deviceName)
{
    WithServer([&](AppServer& server) { server.PushKick(timestamp, deviceName); });
}

void TcpFace::PushRaw(const std::string& plainBytes)
{
    WithServer([&](AppServer& server) { server.PushRaw(plainBytes); });
}

void TcpFace::ScriptReply(uint16_t requestId, std::vector<SimFrame> replies, bool once)
{
    WithServer([&](AppServer& server) { server.ScriptReply(requestId, std::move(replies), once); });
}

std::vector<SimFrame> TcpFace::Received() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().Received();
}

int TcpFace::KeyExchanges() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().KeyExchanges();
}

int TcpFace::SignatureFailures() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().SignatureFailures();
}

int TcpFace::FramingErrors() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().FramingErrors();
}

uint32_t TcpFace::LastCode1() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().LastCode1();
}

} // namespace AppServerSim
