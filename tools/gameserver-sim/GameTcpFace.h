#pragma once
// The simulated game server's TCP face: the shared face over a game server core, with that
// core's commands and reads.
#include "tools/appserver-sim/PeerTcpFace.h"
#include "tools/gameserver-sim/GameServerSim.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GameServerSim
{

class GameTcpFace : public AppServerSim::PeerTcpFace
{
public:
    explicit GameTcpFace(const GameSimSettings& settings);

    // Runs f on the core under the face's lock.
    void WithServer(const std::function<void(GameServer&)>& f);

    void Push(uint16_t id, const std::string& payload);
    void PushRaw(const std::string& plainBytes);
    void PushTick(uint32_t tick);
    void PushActionChallenge(uint32_t value);
    void ScriptReply(uint16_t requestId, std::vector<GameFrame> replies, bool once = false);

    std::vector<GameFrame> Received() const;
    bool LoggedIn() const;
    int TicksAnswered() const;
    int ChallengesAnswered() const;
    int AnswerFaults() const;
    int FramingErrors() const;
    int Refusals() const;
    std::string VariantRuleText() const;

private:
    const GameServer& Server() const { return static_cast<const GameServer&>(*m_Peer); }
};

} // namespace GameServerSim
