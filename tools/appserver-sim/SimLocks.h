#pragma once
// The simulated server's protections of each passport: the game lock (its state, the seconds
// it remains, the safe code an unlock needs) and the logon lock, answering 100 with 101, 102
// with 103, 104 with 105, 40 with 41 and 42 with 43. A scripted code makes the next answer of a
// request fail with it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AppServerSim
{

struct SimFrame;

struct SimLock
{
    int status = 0; // 0 unlocked, 1 locked, 2 locked with a safe code, 3 unchanged
    int32_t remain = 0;
    int logonLock = 0;
    std::string safeCode; // empty: an unlock needs none
};

class SimLocks
{
public:
    void SetLock(const std::string& passport, const SimLock& lock) { m_Locks[passport] = lock; }
    const SimLock* Find(const std::string& passport) const;
    // The code the next answers to request id carry instead of the model's own (once each).
    void ScriptCode(uint16_t requestId, int code) { m_Codes[requestId].push_back(code); }
    void SetLockSeconds(int32_t seconds) { m_LockSeconds = seconds; }
    void SetTime(uint32_t time) { m_Time = time; }

    // The reply frames of a request; false when the id is none of the five requests.
    bool Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out);

    // A script line ("lock", "lockcode" or "locktime"); false when malformed.
    bool ApplyLine(const std::vector<std::string>& words);
    static bool IsLockLine(const std::string& word)
    {
        return word == "lock" || word == "lockcode" || word == "locktime";
    }

private:
    // The scripted code for the request, or -1 when none is left.
    int TakeCode(uint16_t requestId);

    std::map<std::string, SimLock> m_Locks;
    std::map<uint16_t, std::vector<int>> m_Codes;
    int32_t m_LockSeconds = 7 * 86400;
    uint32_t m_Time = 0;
};

} // namespace AppServerSim
