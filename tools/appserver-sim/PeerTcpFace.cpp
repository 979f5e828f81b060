#include "tools/appserver-sim/PeerTcpFace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace AppServerSim
{

namespace
{
using Clock = std::chrono::steady_clock;
} // namespace

PeerTcpFace::PeerTcpFace(std::unique_ptr<SimPeer> peer, size_t splitBytes, int splitPauseMs)
    : m_Peer(std::move(peer)), m_ChunkBytes(splitBytes), m_PauseMs(std::max(splitPauseMs, 0))
{
}

PeerTcpFace::~PeerTcpFace()
{
    m_Stop = true;
    if (m_Thread.joinable())
    {
        Wake();
        m_Thread.join();
    }
    if (m_Listener >= 0)
        close(m_Listener);
    if (m_WakeFd >= 0)
        close(m_WakeFd);
}

bool PeerTcpFace::Start(int port, std::string& error, int backlog)
{
    if (m_Thread.joinable())
    {
        error = "already listening";
        return false;
    }
    if (port < 0 || port > 65535)
    {
        error = "port out of range";
        return false;
    }
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_Listener < 0 || m_WakeFd < 0)
    {
        error = std::string("cannot create a socket: ") + strerror(errno);
        return false;
    }
    const int on = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from another machine
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, backlog) != 0)
    {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno);
        return false;
    }
    socklen_t length = sizeof(address);
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Run(); });
    return true;
}

// ---- commands and reads ----

void PeerTcpFace::WithPeer(const std::function<void(SimPeer&)>& f)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        f(*m_Peer);
    }
    Wake();
}

void PeerTcpFace::DropClient()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_DropRequested = m_HasClient.load();
    }
    Wake();
}

void PeerTcpFace::SetSplitWrites(size_t chunkBytes, int pauseMs)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_ChunkBytes = chunkBytes;
        m_PauseMs = pauseMs < 0 ? 0 : pauseMs;
        // A new shape holds from now: a pause the old one started does not delay it.
        m_NextWrite = Clock::now();
    }
    Wake();
}

void PeerTcpFace::HoldOutput()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Held = true;
}

void PeerTcpFace::ReleaseOutput()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Held = false;
        CollectLocked();
    }
    Wake();
}

// ---- the face's thread ----

void PeerTcpFace::Wake()
{
    if (m_WakeFd < 0)
        return;
    const uint64_t one = 1;
    (void)!write(m_WakeFd, &one, sizeof(one));
}

void PeerTcpFace::Line(const std::string& text)
{
    if (m_Sink)
        m_Sink(text);
}

void PeerTcpFace::CollectLocked()
{
    if (!m_Held)
        m_Pending += m_Peer->TakeToClient();
}

void PeerTcpFace::Run()
{
    while (!m_Stop)
    {
        pollfd watch[2] = {{m_Listener, POLLIN, 0}, {m_WakeFd, POLLIN, 0}};
        if (poll(watch, 2, -1) < 0 && errno != EINTR)
            break;
        uint64_t drained = 0;
        (void)!read(m_WakeFd, &drained, sizeof(drained));
        if (m_Stop || (watch[0].revents & POLLIN) == 0)
            continue;
        // While a client is served the listener is not watched: the next one waits in the
        // backlog until this one is gone.
        const int client = accept4(m_Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Serve(client);
    }
}

bool PeerTcpFace::WritePending(int client, int* waitMs)
{
    // Called under the lock; the sends never block.
    *waitMs = -1;
    while (!m_Pending.empty())
    {
        size_t count = m_Pending.size();
        if (m_ChunkBytes > 0)
        {
            const auto now = Clock::now();
            if (now < m_NextWrite)
            {
                *waitMs = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_NextWrite - now).count() + 1);
                return true;
            }
            count = std::min(count, m_ChunkBytes);
        }
        // Counted before the send: the client may read the bytes before send returns, and a
        // reader of the counters must never see less than the client can have.
        m_BytesOut += count;
        ++m_Writes;
        const ssize_t written = send(client, m_Pending.data(), count, MSG_NOSIGNAL);
        if (written < 0)
        {
            m_BytesOut -= count;
            --m_Writes;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK; // the poll waits for room
        }
        m_BytesOut -= count - static_cast<size_t>(written);
        m_Pending.erase(0, static_cast<size_t>(written));
        if (m_ChunkBytes > 0)
        {
            m_NextWrite = Clock::now() + std::chrono::milliseconds(m_PauseMs);
            if (m_PauseMs > 0 && !m_Pending.empty())
            {
                *waitMs = m_PauseMs;
                return true;
            }
        }
    }
    return true;
}

void PeerTcpFace::Serve(int client)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Peer->OnConnect();
        m_Pending.clear();
        m_DropRequested = false;
        m_HasClient = true;
    }
    ++m_Accepted;
    Line("client connected");

    std::vector<std::string> lines;
    int waitMs = -1;
    unsigned char buffer[4096];
    while (!m_Stop)
    {
        bool wantWrite = false;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            wantWrite = !m_Pending.empty() && waitMs < 0;
        }
        pollfd watch[2] = {{client, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {m_WakeFd, POLLIN, 0}};
        if (poll(watch, 2, waitMs) < 0 && errno != EINTR)
            break;
        uint64_t drained = 0;
        (void)!read(m_WakeFd, &drained, sizeof(drained));

        bool closed = false;
        if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            for (;;)
            {
                const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got > 0)
                {
                    m_BytesIn += static_cast<uint64_t>(got);
                    std::lock_guard<std::mutex> hold(m_Lock);
                    m_Peer->FeedFromClient(buffer, static_cast<size_t>(got));
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
        }

        bool keep = !closed;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            if (m_DropRequested || !m_Peer->IsConnected())
                keep = false;
            if (keep)
            {
                CollectLocked();
                keep = WritePending(client, &waitMs);
            }
            for (; m_LoggedLines < m_Peer->Log().size(); ++m_LoggedLines)
                lines.push_back(m_Peer->Log()[m_LoggedLines]);
        }
        for (const std::string& line : lines)
            Line(line);
        lines.clear();
        if (!keep)
            break;
    }

    close(client);
    // Reported before the client is marked gone, so whoever sees no client has the line too.
    Line("client disconnected");
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Peer->Disconnect();
    m_Pending.clear();
    m_DropRequested = false;
    m_HasClient = false;
}

} // namespace AppServerSim
