#pragma once
// The behaviours' network client for the game connection, reduced to what the tests need: it
// creates the connection and its two cipher slots, pushes their indices as the behaviours do,
// and moves frames between the library and a simulated game server (in-process or over TCP),
// enciphering and deciphering with the library's slots. The server's stream is read one frame
// at a time, its header once, so frames may arrive in any pieces; a header whose length is
// below 4 or above the frame limit loses the frame boundaries and closes the connection.
#include <cstdint>
#include <string>
#include <vector>

namespace AppServerSim
{
class SimPeer;
}

namespace LogicCpp
{

class GameServerLink
{
public:
    explicit GameServerLink(AppServerSim::SimPeer& server);

    int NetworkIndex() const { return m_Network; }
    // A successful connect: default ciphers on both slots.
    void Connect();
    void Drop();
    bool IsUp() const { return m_Up; }

    // Sends what the library queued on the game connection.
    void Flush();
    // Hands the server's frames to the library until `frames` were handled or nothing more
    // comes; the number handled.
    int Receive(int frames = 1);
    // The behaviours' change of the send code after the game login.
    void ChangeSendCode(uint32_t code);

    // Refused server frames, each with a line saying why.
    int RefusedFrames() const { return static_cast<int>(m_Refusals.size()); }
    const std::vector<std::string>& Refusals() const { return m_Refusals; }

private:
    int HandlePending();

    AppServerSim::SimPeer& m_Server;
    int m_Network = -1;
    int m_SendSlot = -1;
    int m_RecvSlot = -1;
    bool m_Up = false;
    std::string m_Pending; // server ciphertext not yet deciphered
    bool m_HaveHeader = false;
    unsigned char m_Header[4] = {};
    std::vector<std::string> m_Refusals;
};

} // namespace LogicCpp
