/*
 * Gives other threads locked access to the game server core behind a TCP face. Commands go through
 * WithServer, which narrows the shared face's peer to a GameServer; reads take m_Lock themselves,
 * because WithServer isn't const. The lock is a plain mutex, so a function run by WithServer must
 * use the core it is given and not call back into the face.
 */
#include "tools/gameserver-sim/GameTcpFace.h"

#include <memory>
#include <mutex>

namespace GameServerSim
{

GameTcpFace::GameTcpFace(const GameSimSettings& settings)
    : PeerTcpFace(std::make_unique<GameServer>(settings), settings.splitBytes, settings.splitPauseMs)
{
}

void GameTcpFace::WithServer(const std::function<void(GameServer&)>& f)
{
    // The downcast holds because the constructor hands the base a GameServer as its peer.
    WithPeer([&f](AppServerSim::SimPeer& peer) { f(static_cast<GameServer&>(peer)); });
}

void GameTcpFace::Push(uint16_t id, const std::string& payload)
{
    WithServer([&](GameServer& server) { server.Push(id, payload); });
}

void GameTcpFace::PushRaw(const std::string& plainBytes)
{
    WithServer([&](GameServer& server) { server.PushRaw(plainBytes); });
}

void GameTcpFace::PushTick(uint32_t tick)
{
    WithServer([&](GameServer& server) { server.PushTick(tick); });
}

void GameTcpFace::PushActionChallenge(uint32_t value)
{
    WithServer([&](GameServer& server) { server.PushActionChallenge(value); });
}

void GameTcpFace::ScriptReply(uint16_t requestId, std::vector<GameFrame> replies, bool once)
{
    // The capture is by reference, so the move empties this method's own replies parameter and the
    // list isn't copied again.
    WithServer([&](GameServer& server) { server.ScriptReply(requestId, std::move(replies), once); });
}

std::vector<GameFrame> GameTcpFace::Received() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // The list is returned by value, so the caller can go through it after the lock is released.
    return Server().Received();
}

bool GameTcpFace::LoggedIn() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().LoggedIn();
}

int GameTcpFace::TicksAnswered() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().TicksAnswered();
}

int GameTcpFace::ChallengesAnswered() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().ChallengesAnswered();
}

int GameTcpFace::AnswerFaults() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().AnswerFaults();
}

int GameTcpFace::FramingErrors() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().FramingErrors();
}

int GameTcpFace::Refusals() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().Refusals();
}

std::string GameTcpFace::VariantRuleText() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return Server().VariantRuleText();
}

} // namespace GameServerSim
