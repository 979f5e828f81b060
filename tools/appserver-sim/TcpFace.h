#pragma once
// The simulated application server's TCP face: the generic face over an application server
// core, with the commands and reads of that core.
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/PeerTcpFace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AppServerSim
{

class TcpFace : public PeerTcpFace
{
public:
    explicit TcpFace(const SimSettings& settings);

    // Runs f on the core under the face's lock (set-up: phones, device serial, faults).
    void WithServer(const std::function<void(AppServer&)>& f);

    void Push(uint16_t id, const std::string& payload);
    void PushKick(int64_t timestamp, const std::string& deviceName);
    void PushRaw(const std::string& plainBytes);
    void ScriptReply(uint16_t requestId, std::vector<SimFrame> replies, bool once = false);

    std::vector<SimFrame> Received() const;
    int KeyExchanges() const;
    int SignatureFailures() const;
    int FramingErrors() const;
    uint32_t LastCode1() const;

private:
    const AppServer& Server() const { return static_cast<const AppServer&>(*m_Peer); }
};

} // namespace AppServerSim
