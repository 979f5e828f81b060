/*
 * Models two locks per passport and answers the requests that query, set and clear them. Script
 * lines and requests change the same stored record, so a query reports the latest of either. Each
 * changing request first asks TakeCode for a scripted result, and the model decides for itself
 * only when there is none. A refusal leaves the lock as it was. The remaining time is a stored
 * number that nothing here counts down.
 */
#include "tools/appserver-sim/SimLocks.h"

#include "MsgGameLock.pb.h"
#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

namespace AppServerSim
{

namespace
{
enum : uint16_t
{
    kSetLogonLockReq = 40,
    kSetLogonLockAns = 41,
    kClearLogonLockReq = 42,
    kClearLogonLockAns = 43,
    kQueryLockReq = 100,
    kQueryLockAns = 101,
    kLockReq = 102,
    kLockAns = 103,
    kUnlockReq = 104,
    kUnlockAns = 105,
};
constexpr int kWrongSafeCode = 4;

SimFrame LockFrame(uint16_t id, const ::google::protobuf::MessageLite& message)
{
    SimFrame frame;
    frame.id = id;
    frame.payload = message.SerializePartialAsString();
    return frame;
}

// The two logon lock replies are separate message types with the same setters, so one template
// fills both.
template<class Reply>
SimFrame LogonAnswer(uint16_t id, const std::string& passport, int code, uint32_t time)
{
    Reply reply;
    reply.mutable_returnvalue()->set_errcode(code);
    reply.set_passport(passport);
    reply.set_timestamp(time);
    return LockFrame(id, reply);
}
} // namespace

const SimLock* SimLocks::Find(const std::string& passport) const
{
    const auto found = m_Locks.find(passport);
    return found != m_Locks.end() ? &found->second : nullptr;
}

// Hands out the codes in the order they were scripted. The -1 for none left differs from a
// scripted 0, which forces a success.
int SimLocks::TakeCode(uint16_t requestId)
{
    auto found = m_Codes.find(requestId);
    if (found == m_Codes.end() || found->second.empty())
        return -1;
    const int code = found->second.front();
    found->second.erase(found->second.begin());
    return code;
}

bool SimLocks::Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out)
{
    switch (id)
    {
    case kQueryLockReq:
    {
        MsgQueryLockStatusC2S request;
        request.ParsePartialFromString(payload);
        // Indexing creates an unlocked default record for a passport not seen before, so Find
        // returns one from then on.
        const SimLock& lock = m_Locks[request.passportname()];
        MsgQueryLockStatusS2C reply;
        reply.set_passportname(request.passportname());
        reply.set_status(static_cast<MsgQueryLockStatusS2C::LockStatus>(lock.status));
        reply.set_remaintime(lock.remain);
        reply.set_logonlock(lock.logonLock);
        out.push_back(LockFrame(kQueryLockAns, reply));
        return true;
    }
    case kLockReq:
    {
        MsgLockGameC2S request;
        request.ParsePartialFromString(payload);
        SimLock& lock = m_Locks[request.passportname()];
        MsgLockGameS2C reply;
        reply.set_passportname(request.passportname());
        const int code = TakeCode(id);
        reply.set_rtcode(static_cast<MsgLockGameS2C::ReturnCode>(code > 0 ? code : 0));
        // Both -1 and a scripted 0 grant the lock. A refusal keeps the stored state, and its reply
        // leaves the remaining time unset.
        if (code <= 0)
        {
            // A stored safe code makes the state 2, the one state in which an unlock compares
            // codes.
            lock.status = lock.safeCode.empty() ? 1 : 2;
            lock.remain = m_LockSeconds;
            reply.set_remaintime(lock.remain);
            reply.set_hassafecode(!lock.safeCode.empty());
        }
        reply.set_timestamp(m_Time);
        out.push_back(LockFrame(kLockAns, reply));
        return true;
    }
    case kUnlockReq:
    {
        MsgUnlockGameC2S request;
        request.ParsePartialFromString(payload);
        SimLock& lock = m_Locks[request.passportname()];
        // A scripted code settles the unlock without a look at the safe code. Otherwise, with
        // state 2 and safe code 1234, a request with 9999 gets 4 and the lock stays, while one
        // with 1234 gets 0 and opens it.
        int code = TakeCode(id);
        // The server alone judges the safe code.
        if (code < 0)
            code = lock.status == 2 && request.safecode() != lock.safeCode ? kWrongSafeCode : 0;
        if (code == 0)
        {
            // The safe code stays in the record, so the next granted lock request gives state 2
            // again.
            lock.status = 0;
            lock.remain = 0;
        }
        MsgUnlockGameS2C reply;
        reply.set_passportname(request.passportname());
        reply.set_rtcode(static_cast<MsgUnlockGameS2C::ReturnCode>(code));
        reply.set_timestamp(m_Time);
        out.push_back(LockFrame(kUnlockAns, reply));
        return true;
    }
    case kSetLogonLockReq:
    case kClearLogonLockReq:
    {
        MsgSetLogonLockC2S request; // 42 has the same single field
        request.ParsePartialFromString(payload);
        SimLock& lock = m_Locks[request.passport()];
        int code = TakeCode(id);
        if (code < 0)
            code = 0;
        // The two requests share this path, and the id decides the new value: 40 stores 1, 42
        // stores 0.
        if (code == 0)
            lock.logonLock = id == kSetLogonLockReq ? 1 : 0;
        if (id == kSetLogonLockReq)
            out.push_back(LogonAnswer<MsgSetLogonLockS2C>(kSetLogonLockAns, request.passport(), code, m_Time));
        else
            out.push_back(LogonAnswer<MsgClearLogonLockS2C>(kClearLogonLockAns, request.passport(), code, m_Time));
        return true;
    }
    default:
        return false;
    }
}

bool SimLocks::ApplyLine(const std::vector<std::string>& words)
{
    long long status = 0, remain = 0, logon = 0;
    if (words[0] == "lock")
    {
        // lock NAME STATUS REMAIN LOGONLOCK [SAFECODE]
        if (words.size() < 5 || words.size() > 6 || !ParseScriptNumber(words[2], 0, 3, status) ||
            !ParseScriptNumber(words[3], INT32_MIN, INT32_MAX, remain) ||
            !ParseScriptNumber(words[4], INT32_MIN, INT32_MAX, logon))
            return false;
        // The new record replaces the old one whole, so a line without a safe code, or with "-"
        // for it, drops any earlier code.
        SimLock lock;
        lock.status = static_cast<int>(status);
        lock.remain = static_cast<int32_t>(remain);
        lock.logonLock = static_cast<int>(logon);
        if (words.size() == 6 && words[5] != "-")
            lock.safeCode = words[5];
        SetLock(words[1], lock);
        return true;
    }
    if (words[0] == "lockcode")
    {
        // lockcode REQUEST CODE: the next answer to that request carries the code
        long long request = 0, code = 0;
        if (words.size() != 3 || !ParseScriptNumber(words[1], 0, 0xFFFF, request) ||
            !ParseScriptNumber(words[2], 0, INT32_MAX, code))
            return false;
        // Accepts only requests whose answers call TakeCode; a code for the query, 100, would
        // never be taken.
        if (request != kSetLogonLockReq && request != kClearLogonLockReq && request != kLockReq &&
            request != kUnlockReq)
            return false;
        ScriptCode(static_cast<uint16_t>(request), static_cast<int>(code));
        return true;
    }
    if (words[0] == "locktime")
    {
        // locktime SECONDS: how long a new game lock lasts
        if (words.size() != 2 || !ParseScriptNumber(words[1], 1, INT32_MAX, remain))
            return false;
        // Applies to locks granted from now on; remaining times already stored stay as they are.
        SetLockSeconds(static_cast<int32_t>(remain));
        return true;
    }
    return false;
}

} // namespace AppServerSim
