#pragma once
// The behaviours' network client, reduced to what the native library's tests need: it moves
// the application connection's frames between the library's entry points and the in-process
// simulated server, enciphering and deciphering with the library's cipher slots as the client
// does, and reads the server's stream one frame at a time so that bytes after the key-exchange
// reply are deciphered with the new key.
#include <cstdint>
#include <string>

namespace AppServerSim
{
class SimPeer;
}

namespace LogicCpp
{

class AppServerLink
{
public:
    // Creates the application connection and its cipher slots and pushes their indices, as
    // the behaviours do before the second start.
    // streamed: the server's bytes come as a socket gives them, so a frame may arrive in
    // pieces (an in-process server hands over whole frames, and a cut one is a fault).
    explicit AppServerLink(AppServerSim::SimPeer& server, bool streamed = false);

    int NetworkIndex() const { return m_Network; }
    int SendSlot() const { return m_SendSlot; }
    int RecvSlot() const { return m_RecvSlot; }

    // A successful connect: default ciphers on both slots and both ends, then the key exchange.
    void Connect();
    // The connect dialog is done: ordinary frames flow again, the kept ones first.
    void FinishConnect(bool loginSucceeded);
    // The socket goes down; frames queued afterwards are kept by the library.
    void Drop();
    bool IsUp() const { return m_Up; }

    // Moves bytes both ways until neither side has anything more.
    void Pump();
    // Server frames whose header or length was refused on reading.
    int RefusedFrames() const { return m_Refused; }

private:
    void ClientToServer();
    bool ServerToClient();

    AppServerSim::SimPeer& m_Server;
    bool m_Streamed = false;
    bool m_HaveHeader = false;
    std::string m_Header; // the deciphered header of a frame whose payload is still coming
    int m_Network = -1;
    int m_SendSlot = -1;
    int m_RecvSlot = -1;
    bool m_Up = false;
    bool m_Connecting = false;
    std::string m_Pending; // server ciphertext not yet deciphered
    int m_Refused = 0;
};

} // namespace LogicCpp
