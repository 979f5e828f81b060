// The simulated server's binding and unbinding of passports: a bind request with a site ticket
// (15) or a take-over (17) sends an SMS code (23), its check (19) binds the passport and pushes
// the changed passport (30); an unbind request (24) sends a code (27), its check (28) unbinds
// and pushes the removal (31). Every request names the passport; only the logged-in phone's
// passports are touched.
#include "MsgPassport.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimAccounts.h"

#include <algorithm>
#include <ctime>

namespace AppServerSim
{
namespace
{
enum : uint16_t
{
    kBindReq = 15,
    kBindAns = 16,
    kContinueBindReq = 17,
    kCheckBindCodeReq = 19,
    kCheckBindCodeAns = 20,
    kBindCodeReq = 22,
    kBindCodeAns = 23,
    kUnbindReq = 24,
    kUnbindAns = 25,
    kUnbindCodeReq = 26,
    kUnbindCodeAns = 27,
    kCheckUnbindCodeReq = 28,
    kCheckUnbindCodeAns = 29,
    kPassportUpdate = 30,
    kPassportRemoved = 31,
};
enum : int
{
    kErrFailure = 1,
    kErrNotLoggedIn = 2,
    kErrNoSuchPassport = 3,
    kErrNoTicket = 4,
    kErrWrongCode = 5,
    kErrNothingPending = 6,
    kErrAlreadyBound = 12,
    kErrTakenElsewhere = 13,
};

template<class Message>
SimFrame Frame(uint16_t id, const Message& message)
{
    SimFrame frame;
    frame.id = id;
    frame.payload = message.SerializePartialAsString();
    return frame;
}

template<class Reply>
SimFrame Result(uint16_t id, int code, const std::string& param = std::string())
{
    Reply reply;
    reply.mutable_returnvalue()->set_errcode(code);
    if (!param.empty())
        reply.set_param(param);
    return Frame(id, reply);
}

// The phone as the code message shows it: first three and last four digits.
std::string MaskedPhone(const std::string& phone)
{
    if (phone.size() <= 7)
        return phone;
    return phone.substr(0, 3) + std::string(phone.size() - 7, '*') + phone.substr(phone.size() - 4);
}
} // namespace

const std::vector<SimPassport>* SimAccounts::Passports(const std::string& phone) const
{
    const auto found = m_Passports.find(phone);
    return found != m_Passports.end() ? &found->second : nullptr;
}

bool SimAccounts::AnswerBinding(uint16_t id, const std::string& payload, const std::string& phone,
                                const std::string& smsCode, std::vector<SimFrame>& out)
{
    const bool known = id == kBindReq || id == kContinueBindReq || id == kCheckBindCodeReq || id == kBindCodeReq ||
                       id == kUnbindReq || id == kUnbindCodeReq || id == kCheckUnbindCodeReq;
    if (!known)
        return false;
    std::vector<SimPassport>& passports = m_Passports[phone];
    const auto bound = [&](const std::string& name)
    { return std::find_if(passports.begin(), passports.end(), [&](const SimPassport& p) { return p.name == name; }); };

    switch (id)
    {
    case kBindReq:
    {
        MsgPassportLoginC2S request;
        request.ParsePartialFromString(payload);
        const std::string& name = request.passportname();
        if (phone.empty())
            out.push_back(Result<MsgPassportLoginS2C>(kBindAns, kErrNotLoggedIn));
        else if (name.empty() || request.loginresult().empty())
            out.push_back(Result<MsgPassportLoginS2C>(kBindAns, kErrNoTicket));
        else if (const auto taken = m_Taken.find(name); taken != m_Taken.end())
        {
            m_PendingBind[phone] = name;
            out.push_back(Result<MsgPassportLoginS2C>(kBindAns, kErrTakenElsewhere, taken->second));
        }
        else if (const auto found = bound(name); found != passports.end() && found->state == 0)
            out.push_back(Result<MsgPassportLoginS2C>(kBindAns, kErrAlreadyBound));
        else
        {
            m_PendingBind[phone] = name;
            out.push_back(Result<MsgPassportLoginS2C>(kBindAns, 0));
            out.push_back(Result<MsgReqBindVeriCodeS2C>(kBindCodeAns, 0, MaskedPhone(phone)));
        }
        return true;
    }
    case kContinueBindReq:
    {
        MsgPassportContinueBindC2S request;
        request.ParsePartialFromString(payload);
        const auto pending = m_PendingBind.find(phone);
        if (pending == m_PendingBind.end() || pending->second != request.passportname())
        {
            out.push_back(Result<MsgPassportLoginS2C>(kBindAns, kErrNothingPending));
            return true;
        }
        out.push_back(Result<MsgPassportLoginS2C>(kBindAns, 0));
        out.push_back(Result<MsgReqBindVeriCodeS2C>(kBindCodeAns, 0, MaskedPhone(phone)));
        return true;
    }
    case kBindCodeReq:
    {
        MsgReqBindVeriCodeC2S request;
        request.ParsePartialFromString(payload);
        const auto pending = m_PendingBind.find(phone);
        const bool ok = pending != m_PendingBind.end() && pending->second == request.passportname();
        out.push_back(Result<MsgReqBindVeriCodeS2C>(kBindCodeAns, ok ? 0 : kErrNothingPending,
                                                    ok ? MaskedPhone(phone) : std::string()));
        return true;
    }
    case kCheckBindCodeReq:
    {
        MsgCheckPassportVeriCodeC2S request;
        request.ParsePartialFromString(payload);
        MsgCheckPassportVeriCodeS2C reply;
        const auto pending = m_PendingBind.find(phone);
        if (pending == m_PendingBind.end() || pending->second != request.passportname())
        {
            reply.mutable_returnvalue()->set_errcode(kErrNothingPending);
            out.push_back(Frame(kCheckBindCodeAns, reply));
            return true;
        }
        if (smsCode.empty() || request.vericode() != smsCode)
        {
            reply.mutable_returnvalue()->set_errcode(kErrWrongCode);
            out.push_back(Frame(kCheckBindCodeAns, reply));
            return true;
        }
        const std::string name = pending->second;
        m_PendingBind.erase(pending);
        m_Taken.erase(name);
        auto found = bound(name);
        if (found == passports.end())
        {
            SimPassport passport;
            passport.name = name;
            passports.push_back(passport);
            found = passports.end() - 1;
        }
        found->state = 0;
        reply.mutable_returnvalue()->set_errcode(0);
        MsgPassportInfo* info = reply.mutable_passportinfo();
        info->set_passportname(name);
        info->set_state(MsgPassportInfo::PASSPORT_VALID);
        info->set_bindtime(static_cast<int64_t>(std::time(nullptr)));
        out.push_back(Frame(kCheckBindCodeAns, reply));
        MsgPassportUpdateS2C update;
        *update.add_passports() = *info;
        out.push_back(Frame(kPassportUpdate, update));
        return true;
    }
    case kUnbindReq:
    {
        MsgUnbindPassportC2S request;
        request.ParsePartialFromString(payload);
        MsgUnbindPassportS2C reply;
        reply.set_passportname(request.passportname());
        if (phone.empty() || bound(request.passportname()) == passports.end())
        {
            reply.mutable_returnvalue()->set_errcode(phone.empty() ? kErrNotLoggedIn : kErrNoSuchPassport);
            out.push_back(Frame(kUnbindAns, reply));
            return true;
        }
        m_PendingUnbind[phone] = request.passportname();
        reply.mutable_returnvalue()->set_errcode(0);
        out.push_back(Frame(kUnbindAns, reply));
        out.push_back(Result<MsgReqUnbindVeriCodeS2C>(kUnbindCodeAns, 0, MaskedPhone(phone)));
        return true;
    }
    case kUnbindCodeReq:
    {
        MsgReqUnbindVeriCodeC2S request;
        request.ParsePartialFromString(payload);
        const auto pending = m_PendingUnbind.find(phone);
        const bool ok = pending != m_PendingUnbind.end() && pending->second == request.passportname();
        out.push_back(Result<MsgReqUnbindVeriCodeS2C>(kUnbindCodeAns, ok ? 0 : kErrNothingPending,
                                                      ok ? MaskedPhone(phone) : std::string()));
        return true;
    }
    case kCheckUnbindCodeReq:
    {
        MsgCheckUnbindCodeC2S request;
        request.ParsePartialFromString(payload);
        MsgCheckUnbindCodeS2C reply;
        reply.set_passportname(request.passportname());
        const auto pending = m_PendingUnbind.find(phone);
        const bool matches = pending != m_PendingUnbind.end() && pending->second == request.passportname();
        if (!matches || smsCode.empty() || request.vericode() != smsCode)
        {
            reply.mutable_returnvalue()->set_errcode(matches ? kErrWrongCode : kErrNothingPending);
            out.push_back(Frame(kCheckUnbindCodeAns, reply));
            return true;
        }
        m_PendingUnbind.erase(pending);
        passports.erase(bound(request.passportname()));
        reply.mutable_returnvalue()->set_errcode(0);
        reply.set_timestamp(static_cast<uint32_t>(std::time(nullptr)));
        out.push_back(Frame(kCheckUnbindCodeAns, reply));
        // An update cannot remove a passport from the client's list; the removal notice does.
        MsgPassportUnbindS2C removed;
        removed.add_passportnames(request.passportname());
        out.push_back(Frame(kPassportRemoved, removed));
        return true;
    }
    default:
        return false;
    }
}
} // namespace AppServerSim
