#include "tools/appserver-sim/SimQrLogin.h"

#include "MsgQrCode.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

#include <algorithm>

namespace AppServerSim
{

namespace
{
enum : uint16_t
{
    kQrAuthReq = 36,
    kQrAuthAns = 37,
    kQrLoginReq = 38,
    kQrLoginAns = 39,
};

SimFrame QrReplyFrame(uint16_t id, const ::google::protobuf::MessageLite& message)
{
    SimFrame frame;
    frame.id = id;
    frame.payload = message.SerializeAsString();
    return frame;
}

std::string QrScriptText(std::string text)
{
    if (text == "-")
        return std::string();
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}
} // namespace

bool SimQrLogin::Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out)
{
    if (id == kQrAuthReq)
    {
        MsgQrCodeAuthC2S request;
        MsgQrCodeAuthS2C reply;
        const auto known = request.ParseFromString(payload) ? m_Codes.find(request.qrcode()) : m_Codes.end();
        if (known == m_Codes.end())
        {
            m_Authorised = false;
            m_AuthorisedPassport.clear();
            reply.mutable_returnvalue()->set_errcode(m_UnknownCode);
        }
        else
        {
            m_Authorised = true;
            m_AuthorisedPassport = request.passportname();
            reply.mutable_returnvalue()->set_errcode(0);
            reply.set_displaytext(known->second.line);
            reply.set_ipaddress(known->second.ip);
            reply.set_logintype(known->second.kind);
        }
        out.push_back(QrReplyFrame(kQrAuthAns, reply));
        return true;
    }
    if (id == kQrLoginReq)
    {
        MsgQrCodeLoginC2S request;
        MsgQrCodeLoginS2C reply;
        request.ParseFromString(payload);
        int32_t code = m_ConfirmCode;
        const auto token = m_Tokens.find(m_AuthorisedPassport);
        if (!m_Authorised)
            code = kNoAuthorisedCode;
        else if (token != m_Tokens.end() && request.confirmcode().empty())
            code = kTokenRequest;
        else if (token != m_Tokens.end() && request.confirmcode() != token->second)
            code = kWrongToken;
        if (code == 0)
        {
            // One code, one login.
            m_Authorised = false;
            ++m_Confirmations;
        }
        reply.mutable_returnvalue()->set_errcode(code);
        reply.set_logintype(request.logintype());
        out.push_back(QrReplyFrame(kQrLoginAns, reply));
        return true;
    }
    return false;
}

bool SimQrLogin::ApplyLine(const std::vector<std::string>& words)
{
    const std::string& kind = words[0];
    long long value = 0;
    if (kind == "qr" && words.size() == 5 && ParseScriptNumber(words[4], INT32_MIN, INT32_MAX, value))
    {
        m_Codes[words[1]] = Code{QrScriptText(words[2]), QrScriptText(words[3]), static_cast<int32_t>(value)};
        return true;
    }
    if (kind == "qrunknown" && words.size() == 2 && ParseScriptNumber(words[1], 1, INT32_MAX, value))
    {
        m_UnknownCode = static_cast<int32_t>(value);
        return true;
    }
    if (kind == "qrkey" && words.size() == 3)
    {
        m_Tokens[words[1]] = words[2];
        return true;
    }
    if (kind == "qrconfirm" && words.size() == 2 && ParseScriptNumber(words[1], 0, INT32_MAX, value))
    {
        m_ConfirmCode = static_cast<int32_t>(value);
        return true;
    }
    return false;
}

} // namespace AppServerSim
