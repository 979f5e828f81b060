#pragma once
// Holds a paced answer's pieces (Reply::pace) until the test lets them through, so a test sees
// a download at exactly the point it chose however fast the server's and the client's threads
// run. Pieces are held for at most the hang guard's time from the gate's making, and an
// OpenAtEnd lets everything through when the test ends, so a failed check never leaves the
// server's thread held.
#include "Runtime/Testing/HangGuard.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace HttpTest
{
class PieceGate
{
public:
    // Lets the pieces before this one through.
    void Release(size_t pieces)
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Released = std::max(m_Released, pieces);
        }
        m_Changed.notify_all();
    }
    void Open() { Release(SIZE_MAX); }
    // On the server's thread: waits until the piece may go; true (the answer goes on).
    bool WaitForPiece(size_t piece)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_until(lock, m_GiveUp, [&] { return piece < m_Released; });
        return true;
    }

    struct OpenAtEnd
    {
        PieceGate& gate;
        ~OpenAtEnd() { gate.Open(); }
    };

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    size_t m_Released = 0;
    // After the hang guard's time every piece goes at once, so a test that waits on the
    // server (the fault it checks for) ends instead of hanging.
    const std::chrono::steady_clock::time_point m_GiveUp = std::chrono::steady_clock::now() + HangGuard::kLimit;
};
} // namespace HttpTest
