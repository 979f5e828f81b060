// A thin wrapper of one client TCP socket and the platform calls behind it. Socket failures
// never escape as exceptions: they become an error text or -1.
#pragma once

#include <cstdint>
#include <string>

namespace SPacket
{
namespace Socket_API
{
// The platform socket calls; a socket is a file descriptor, -1 when there is none.
class SocketAPI
{
public:
    // What Recv returns when a non-blocking socket has nothing to give yet (a readable poll
    // can be spurious); 0 stays the peer's close and -1 a failure.
    static constexpr int kWouldBlock = -2;

    static int CreateClientTcpSocket(std::string& error);
    static bool Connect(int socket, const std::string& host, int port, std::string& error);
    static void Close(int socket);
    static int Recv(int socket, uint8_t* buffer, int size, int flags);
    static int Send(int socket, const uint8_t* buffer, int size, int flags);
    static int available(int socket);
    static bool IsConnected(int socket);
    static bool Poll(int socket, bool forWrite);
};
} // namespace Socket_API

class SocketInstance
{
public:
    class SocketInputStream;
    class SocketOutputStream;

    SocketInstance() = default;
    ~SocketInstance() { close(); }
    SocketInstance(const SocketInstance&) = delete;
    SocketInstance& operator=(const SocketInstance&) = delete;

    // Connects blocking; afterwards the socket is non-blocking so that the main thread never
    // stalls on a write. Returns the error text, empty on success.
    std::string connect(const std::string& host, int port);
    void close();
    bool IsCanReceive() const;
    bool IsCanSend() const;
    int receive(uint8_t* buffer, int size, int flags);
    int Send(const uint8_t* buffer, int size, int flags);
    int available() const;
    bool IsConnected() const;
    bool IsValid() const { return m_Socket >= 0; }
    // Takes ownership of an already connected descriptor (local peers and tools).
    void Attach(int socket)
    {
        close();
        m_Socket = socket;
    }

    const std::string& GetHost() const { return m_Host; }
    int GetPort() const { return m_Port; }

private:
    std::string m_Host;
    int m_Port = 0;
    int m_Socket = -1;
};
} // namespace SPacket
