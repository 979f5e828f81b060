// The simulated server's QR-code login: a known code's authorisation and an unknown one's code,
// the token a key passport's confirmation asks for, the scripted confirmation codes, and a
// confirmation without an authorised code.
#include "MsgQrCode.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimQrLogin.h"
#include "tools/appserver-sim/SimScript.h"

#include <gtest/gtest.h>

namespace AppServerSim
{
namespace
{
std::string AuthRequest(const std::string& passport, const std::string& code)
{
    MsgQrCodeAuthC2S request;
    request.set_passportname(passport);
    request.set_qrcode(code);
    return request.SerializeAsString();
}

std::string ConfirmRequest(const std::string& token, int kind)
{
    MsgQrCodeLoginC2S request;
    request.set_confirmcode(token);
    request.set_logintype(kind);
    return request.SerializeAsString();
}

template<class Message>
Message OnlyReply(SimQrLogin& model, uint16_t id, const std::string& payload, uint16_t replyId)
{
    std::vector<SimFrame> frames;
    EXPECT_TRUE(model.Answer(id, payload, frames));
    Message message;
    EXPECT_EQ(frames.size(), 1u);
    if (!frames.empty())
    {
        EXPECT_EQ(frames[0].id, replyId);
        EXPECT_TRUE(message.ParseFromString(frames[0].payload));
    }
    return message;
}

SimQrLogin ModelOf(const std::string& script)
{
    AppServer server{SimSettings()};
    std::string error;
    EXPECT_TRUE(ApplyScript(script, server, error)) << error;
    return server.QrLogin();
}

TEST(SimQrLogin, AKnownCodeIsAuthorisedWithItsLineAddressAndKindAndAnUnknownOneGetsItsCode)
{
    SimQrLogin model = ModelOf("qr pc-7f3a PC_room_7 10.1.2.3 2\nqrunknown 14\n");
    auto known = OnlyReply<MsgQrCodeAuthS2C>(model, 36, AuthRequest("alice01", "pc-7f3a"), 37);
    EXPECT_EQ(known.returnvalue().errcode(), 0);
    EXPECT_EQ(known.displaytext(), "PC room 7");
    EXPECT_EQ(known.ipaddress(), "10.1.2.3");
    EXPECT_EQ(known.logintype(), 2);
    EXPECT_EQ(model.AuthorisedPassport(), "alice01");
    auto unknown = OnlyReply<MsgQrCodeAuthS2C>(model, 36, AuthRequest("alice01", "pc-other"), 37);
    EXPECT_EQ(unknown.returnvalue().errcode(), 14);
    EXPECT_FALSE(unknown.has_displaytext());
    EXPECT_EQ(model.AuthorisedPassport(), "");
    std::vector<SimFrame> none;
    EXPECT_FALSE(model.Answer(13, "", none));
}

TEST(SimQrLogin, TheConfirmationAsksAKeyPassportForItsTokenAndRefusesAWrongOne)
{
    struct Step
    {
        const char* passport;
        const char* token;
        int code;
    };
    const Step steps[] = {
        {"keyholder", "", SimQrLogin::kTokenRequest},
        {"keyholder", "0000", SimQrLogin::kWrongToken},
        {"keyholder", "4711", 0},
        {"alice01", "", 0},
    };
    SimQrLogin model = ModelOf("qr pc-1 PC 10.0.0.8 1\nqrkey keyholder 4711\n");
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.passport) + "/" + step.token);
        OnlyReply<MsgQrCodeAuthS2C>(model, 36, AuthRequest(step.passport, "pc-1"), 37);
        const auto reply = OnlyReply<MsgQrCodeLoginS2C>(model, 38, ConfirmRequest(step.token, 1), 39);
        EXPECT_EQ(reply.returnvalue().errcode(), step.code);
    }
    EXPECT_EQ(model.Confirmations(), 2);
    // The code served one login: confirming again without a new scan is refused.
    const auto again = OnlyReply<MsgQrCodeLoginS2C>(model, 38, ConfirmRequest("", 1), 39);
    EXPECT_EQ(again.returnvalue().errcode(), SimQrLogin::kNoAuthorisedCode);
}

TEST(SimQrLogin, ScriptedConfirmationCodesAndMalformedLines)
{
    for (const int code : {15, 17, 19})
    {
        SimQrLogin model = ModelOf("qr pc-1 PC 10.0.0.8 2\nqrconfirm " + std::to_string(code) + "\n");
        OnlyReply<MsgQrCodeAuthS2C>(model, 36, AuthRequest("alice01", "pc-1"), 37);
        EXPECT_EQ(OnlyReply<MsgQrCodeLoginS2C>(model, 38, ConfirmRequest("", 2), 39).returnvalue().errcode(), code);
    }
    for (const char* line :
         {"qr pc-1 PC 10.0.0.8\n", "qr pc-1 PC 10.0.0.8 x\n", "qrunknown 0\n", "qrkey a\n", "qrconfirm -1\n"})
    {
        AppServer server{SimSettings()};
        std::string error;
        EXPECT_FALSE(ApplyScript(line, server, error)) << line;
    }
}
} // namespace
} // namespace AppServerSim
