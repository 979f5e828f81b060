#pragma once
// A simulated server's TCP face: a listener on 127.0.0.1 that serves one client connection at
// a time on a thread of its own, moving the socket's bytes through the server core. Every
// command and every read is safe from any thread; the core is only touched under the face's
// lock. Knobs shape how the output reaches the socket: in small chunks with pauses (frames
// split across the client's reads) or held and written in one go (frames batched in one read).
#include "tools/appserver-sim/SimPeer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AppServerSim
{

class PeerTcpFace
{
public:
    PeerTcpFace(std::unique_ptr<SimPeer> peer, size_t splitBytes, int splitPauseMs);
    // Stops the thread and closes the client and the listener.
    virtual ~PeerTcpFace();
    PeerTcpFace(const PeerTcpFace&) = delete;
    PeerTcpFace& operator=(const PeerTcpFace&) = delete;

    // Called on the face's thread for every notable event (connects, drops, the core's log
    // lines). Set it before Start.
    void SetLineSink(std::function<void(const std::string&)> sink) { m_Sink = std::move(sink); }
    // Listens on 127.0.0.1:port (0 picks a free port) and starts serving. False with a message
    // when the port cannot be taken.
    bool Start(int port, std::string& error, int backlog = 4);
    int Port() const { return m_Port; }

    // Runs f on the core under the face's lock; what it queues reaches the client at once
    // (or when the output is released).
    void WithPeer(const std::function<void(SimPeer&)>& f);
    // Closes the client's socket from the server's side; the next client is then accepted.
    void DropClient();

    // Output shaping, first as the settings give it. Split: at most chunkBytes per write,
    // pauseMs between writes (0 = off); from the next write on, whatever pause is running.
    void SetSplitWrites(size_t chunkBytes, int pauseMs);
    // Held output accumulates until it is released, then leaves in a single write.
    void HoldOutput();
    void ReleaseOutput();

    bool HasClient() const { return m_HasClient.load(); }
    int Accepted() const { return m_Accepted.load(); }
    // Bytes taken from the client and written to it, and the number of writes (a split frame
    // takes several, a batch one). Output is counted as it is handed to the socket, so the
    // counts are never behind what the client can have read.
    uint64_t BytesIn() const { return m_BytesIn.load(); }
    uint64_t BytesOut() const { return m_BytesOut.load(); }
    int Writes() const { return m_Writes.load(); }

protected:
    mutable std::mutex m_Lock;
    std::unique_ptr<SimPeer> m_Peer;

private:
    void Run();
    void Serve(int client);
    // Moves the core's output into the pending bytes unless output is held; needs the lock.
    void CollectLocked();
    // Writes as much of the pending bytes as the socket and the split knob allow; false when
    // the client is gone. Returns in *waitMs how long to wait before the next chunk.
    bool WritePending(int client, int* waitMs);
    void Wake();
    void Line(const std::string& text);

    std::string m_Pending; // ciphertext for the client, not yet written
    bool m_Held = false;
    bool m_DropRequested = false;
    size_t m_ChunkBytes = 0;
    int m_PauseMs = 0;
    std::chrono::steady_clock::time_point m_NextWrite; // the next chunk of a split write
    size_t m_LoggedLines = 0;

    std::function<void(const std::string&)> m_Sink;
    int m_Listener = -1;
    int m_WakeFd = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_HasClient{false};
    std::atomic<int> m_Accepted{0};
    std::atomic<uint64_t> m_BytesIn{0};
    std::atomic<uint64_t> m_BytesOut{0};
    std::atomic<int> m_Writes{0};
    std::thread m_Thread;
};

} // namespace AppServerSim
