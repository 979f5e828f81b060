#include "tools/appserver-sim/SimAccounts.h"

#include "MsgPassport.pb.h"
#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

namespace AppServerSim
{

namespace
{
enum : uint16_t
{
    kPassportListReq = 13,
    kPassportListAns = 14,
    kExamReq = 50,
    kExamAns = 51,
    kRecordReq = 107,
    kRecordAns = 108,
};
constexpr int kIncremental = 3;

// "-" stands for the empty text in a script line.
std::string TextWord(const std::string& word)
{
    return word == "-" ? std::string() : word;
}

SimFrame Frame(uint16_t id, const ::google::protobuf::MessageLite& message)
{
    SimFrame frame;
    frame.id = id;
    frame.payload = message.SerializePartialAsString();
    return frame;
}
} // namespace

void SimAccounts::AnswerLatestLogin(const std::string& passport, std::vector<SimFrame>& out) const
{
    // The newest login of any channel, or none.
    MsgQueryLoginRecordS2C reply;
    reply.set_passportname(passport);
    reply.set_subtype(RECORD_LATEST_LOGIN);
    reply.set_logchannel(0);
    const auto found = m_Records.find(passport);
    const SimLoginRecord* newest = nullptr;
    if (found != m_Records.end())
        for (const SimLoginRecord& record : found->second)
            if (newest == nullptr || record.time > newest->time)
                newest = &record;
    if (newest != nullptr)
    {
        LoginRecord* entry = reply.add_records();
        entry->set_loginip(newest->ip);
        entry->set_servername(newest->server);
        entry->set_logintime(newest->time);
        entry->set_logindevice(newest->device);
        entry->set_devicemodel(newest->model);
    }
    out.push_back(Frame(kRecordAns, reply));
}

bool SimAccounts::Answer(uint16_t id, const std::string& payload, const std::string& phone,
                         std::vector<SimFrame>& out) const
{
    switch (id)
    {
    case kPassportListReq:
    {
        MsgReqPassportS2C reply;
        const auto found = m_Passports.find(phone);
        if (!phone.empty() && found != m_Passports.end())
            for (const SimPassport& passport : found->second)
            {
                MsgPassportInfo* info = reply.add_passports();
                info->set_passportname(passport.name);
                info->set_state(passport.state > 0 ? MsgPassportInfo::PASSPORT_INVALID
                                                   : MsgPassportInfo::PASSPORT_VALID);
                info->set_bindtime(static_cast<int64_t>(reply.passports_size()));
                info->set_seckey(passport.securityKey ? 1 : 0);
                info->set_gamelock(passport.gameLock ? 1 : 0);
                if (passport.current)
                    reply.set_currpassport(passport.name);
            }
        out.push_back(Frame(kPassportListAns, reply));
        return true;
    }
    case kExamReq:
    {
        MsgPassportExamC2S request;
        request.ParsePartialFromString(payload);
        const auto found = m_Exams.find(request.passport());
        if (found == m_Exams.end())
            return false;
        const SimExam& exam = found->second;
        MsgPassportExamS2C reply;
        reply.mutable_returnvalue()->set_errcode(exam.errcode);
        reply.set_passport(request.passport());
        reply.set_logonlock(exam.values[0]);
        reply.set_idcardstatus(exam.values[1]);
        reply.set_seckey(exam.values[2]);
        reply.set_secquestion(exam.values[3]);
        reply.set_pwdlevel(exam.values[4]);
        reply.set_vip(exam.values[5]);
        reply.set_accountlevel(exam.values[6]);
        reply.set_secphone(exam.secPhone);
        reply.set_secemail(exam.secEmail);
        out.push_back(Frame(kExamAns, reply));
        return true;
    }
    case kRecordReq:
    {
        MsgQueryLoginRecordC2S request;
        request.ParsePartialFromString(payload);
        if (request.subtype() == RECORD_LATEST_LOGIN)
        {
            AnswerLatestLogin(request.passportname(), out);
            return true;
        }
        if (request.subtype() != kIncremental)
            return false;
        MsgQueryLoginRecordS2C reply;
        reply.set_passportname(request.passportname());
        reply.set_subtype(RECORD_CONNECTION_LOG);
        reply.set_logchannel(request.logchannel());
        const auto found = m_Records.find(request.passportname());
        if (found != m_Records.end())
            for (const SimLoginRecord& record : found->second)
            {
                if (record.channel != request.logchannel() || record.time <= request.lastlogtime())
                    continue;
                LoginRecord* entry = reply.add_records();
                entry->set_loginip(record.ip);
                entry->set_servername(record.server);
                entry->set_logintime(record.time);
                entry->set_logindevice(record.device);
                entry->set_devicemodel(record.model);
            }
        out.push_back(Frame(kRecordAns, reply));
        return true;
    }
    default:
        return false;
    }
}

bool SimAccounts::ApplyLine(const std::vector<std::string>& words)
{
    long long value = 0;
    if (words[0] == "passport")
    {
        // passport PHONE NAME STATE [current] [key] [lock]
        if (words.size() < 4 || words.size() > 7 || !ParseScriptNumber(words[3], 0, 1, value))
            return false;
        SimPassport passport;
        passport.name = words[2];
        passport.state = static_cast<int>(value);
        for (size_t i = 4; i < words.size(); ++i)
        {
            if (words[i] == "current")
                passport.current = true;
            else if (words[i] == "key")
                passport.securityKey = true;
            else if (words[i] == "lock")
                passport.gameLock = true;
            else
                return false;
        }
        AddPassport(words[1], passport);
        return true;
    }
    if (words[0] == "exam")
    {
        // exam NAME ERRCODE [logonLock idCard secKey secQuestion pwdLevel vip accountLevel [phone [email]]]
        if (words.size() < 3 || words.size() > 12 || (words.size() > 3 && words.size() < 10) ||
            !ParseScriptNumber(words[2], INT32_MIN, INT32_MAX, value))
            return false;
        SimExam exam;
        exam.errcode = static_cast<int>(value);
        for (size_t i = 0; i < 7 && 3 + i < words.size(); ++i)
        {
            if (!ParseScriptNumber(words[3 + i], INT32_MIN, INT32_MAX, value))
                return false;
            exam.values[i] = static_cast<int>(value);
        }
        if (words.size() > 10)
            exam.secPhone = TextWord(words[10]);
        if (words.size() > 11)
            exam.secEmail = TextWord(words[11]);
        SetExam(words[1], exam);
        return true;
    }
    if (words[0] == "taken")
    {
        // taken NAME HOLDER: bound to another phone, HOLDER the text the refusal carries
        if (words.size() != 3)
            return false;
        SetTaken(words[1], TextWord(words[2]));
        return true;
    }
    if (words[0] == "record")
    {
        // record NAME CHANNEL IP SERVER TIME DEVICE MODEL
        long long channel = 0, time = 0, device = 0;
        if (words.size() != 8 || !ParseScriptNumber(words[2], INT32_MIN, INT32_MAX, channel) ||
            !ParseScriptNumber(words[5], 0, UINT32_MAX, time) ||
            !ParseScriptNumber(words[6], INT32_MIN, INT32_MAX, device))
            return false;
        SimLoginRecord record;
        record.channel = static_cast<int>(channel);
        record.ip = TextWord(words[3]);
        record.server = TextWord(words[4]);
        record.time = static_cast<uint32_t>(time);
        record.device = static_cast<int>(device);
        record.model = TextWord(words[7]);
        AddRecord(words[1], record);
        return true;
    }
    return false;
}

} // namespace AppServerSim
