// The account model's binding and unbinding: which frames each request answers with, what the
// passport list holds afterwards, and the refusals (no login, taken elsewhere, wrong code,
// nothing pending).
#include "MsgPassport.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimAccounts.h"

#include <gtest/gtest.h>

namespace AppServerSim
{
namespace
{
constexpr const char* kPhone = "13800000000";
constexpr const char* kCode = "123456";

template<class Message>
std::string BindingBytes(const Message& message)
{
    return message.SerializePartialAsString();
}

template<class Message>
Message ParseFrame(const SimFrame& frame)
{
    Message message;
    EXPECT_TRUE(message.ParseFromString(frame.payload));
    return message;
}

std::vector<uint16_t> FrameIds(const std::vector<SimFrame>& frames)
{
    std::vector<uint16_t> ids;
    for (const SimFrame& frame : frames)
        ids.push_back(frame.id);
    return ids;
}

class SimBindingTest : public ::testing::Test
{
protected:
    std::vector<SimFrame> Ask(uint16_t id, const std::string& payload, const std::string& phone = kPhone,
                              const std::string& code = kCode)
    {
        std::vector<SimFrame> out;
        EXPECT_TRUE(accounts.AnswerBinding(id, payload, phone, code, out));
        return out;
    }
    std::string Bind(const std::string& name, const std::string& ticket = "T-1")
    {
        MsgPassportLoginC2S request;
        request.set_passportname(name);
        request.set_loginresult(ticket);
        return BindingBytes(request);
    }
    template<class Request>
    static std::string Named(const std::string& name, const std::string& code = std::string())
    {
        Request request;
        request.set_passportname(name);
        if constexpr (requires { request.set_vericode(code); })
            if (!code.empty())
                request.set_vericode(code);
        return BindingBytes(request);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        if (const auto* list = accounts.Passports(kPhone))
            for (const SimPassport& passport : *list)
                names.push_back(passport.name + (passport.state ? "/1" : "/0"));
        return names;
    }
    SimAccounts accounts;
};
} // namespace

TEST_F(SimBindingTest, ABindingSendsACodeAndItsCheckAddsThePassportAndPushesIt)
{
    const auto bind = Ask(15, Bind("hero"));
    ASSERT_EQ(FrameIds(bind), (std::vector<uint16_t>{16, 23}));
    EXPECT_EQ(ParseFrame<MsgPassportLoginS2C>(bind[0]).returnvalue().errcode(), 0);
    EXPECT_EQ(ParseFrame<MsgReqBindVeriCodeS2C>(bind[1]).param(), "138****0000");
    EXPECT_TRUE(Names().empty()) << "nothing is bound before the code";

    const auto wrong = Ask(19, Named<MsgCheckPassportVeriCodeC2S>("hero", "000000"));
    ASSERT_EQ(FrameIds(wrong), std::vector<uint16_t>{20});
    EXPECT_EQ(ParseFrame<MsgCheckPassportVeriCodeS2C>(wrong[0]).returnvalue().errcode(), 5);
    EXPECT_TRUE(Names().empty());

    const auto again = Ask(22, Named<MsgReqBindVeriCodeC2S>("hero"));
    ASSERT_EQ(FrameIds(again), std::vector<uint16_t>{23});
    EXPECT_EQ(ParseFrame<MsgReqBindVeriCodeS2C>(again[0]).returnvalue().errcode(), 0);

    const auto check = Ask(19, Named<MsgCheckPassportVeriCodeC2S>("hero", kCode));
    ASSERT_EQ(FrameIds(check), (std::vector<uint16_t>{20, 30}));
    const auto checked = ParseFrame<MsgCheckPassportVeriCodeS2C>(check[0]);
    EXPECT_EQ(checked.returnvalue().errcode(), 0);
    EXPECT_EQ(checked.passportinfo().passportname(), "hero");
    EXPECT_EQ(ParseFrame<MsgPassportUpdateS2C>(check[1]).passports(0).passportname(), "hero");
    EXPECT_EQ(Names(), std::vector<std::string>{"hero/0"});
    // The pending binding is used up.
    EXPECT_EQ(ParseFrame<MsgCheckPassportVeriCodeS2C>(Ask(19, Named<MsgCheckPassportVeriCodeC2S>("hero", kCode))[0])
                  .returnvalue()
                  .errcode(),
              6);
}

TEST_F(SimBindingTest, RefusedBindings)
{
    accounts.SetTaken("claimed", "another phone");
    accounts.AddPassport(kPhone, {"mine", 0});
    struct Case
    {
        std::string payload;
        std::string phone;
        int code;
        std::string param;
    };
    const Case cases[] = {
        {Bind("hero"), "", 2, ""},
        {Bind("hero", ""), kPhone, 4, ""},
        {Bind("claimed"), kPhone, 13, "another phone"},
        {Bind("mine"), kPhone, 12, ""},
    };
    for (const Case& c : cases)
    {
        const auto out = Ask(15, c.payload, c.phone);
        ASSERT_EQ(FrameIds(out), std::vector<uint16_t>{16});
        const auto reply = ParseFrame<MsgPassportLoginS2C>(out[0]);
        EXPECT_EQ(reply.returnvalue().errcode(), c.code);
        EXPECT_EQ(reply.param(), c.param);
    }
    // A take-over continues the refused binding and binds it to this phone.
    EXPECT_EQ(FrameIds(Ask(17, Named<MsgPassportContinueBindC2S>("hero"))), std::vector<uint16_t>{16})
        << "nothing pending for hero";
    const auto over = Ask(17, Named<MsgPassportContinueBindC2S>("claimed"));
    ASSERT_EQ(FrameIds(over), (std::vector<uint16_t>{16, 23}));
    EXPECT_EQ(ParseFrame<MsgPassportLoginS2C>(over[0]).returnvalue().errcode(), 0);
    Ask(19, Named<MsgCheckPassportVeriCodeC2S>("claimed", kCode));
    EXPECT_EQ(Names(), (std::vector<std::string>{"mine/0", "claimed/0"}));
}

TEST_F(SimBindingTest, AnUnbindingSendsACodeAndItsCheckRemovesThePassport)
{
    accounts.AddPassport(kPhone, {"one", 0});
    accounts.AddPassport(kPhone, {"two", 1});
    const auto missing = Ask(24, Named<MsgUnbindPassportC2S>("three"));
    ASSERT_EQ(FrameIds(missing), std::vector<uint16_t>{25});
    EXPECT_EQ(ParseFrame<MsgUnbindPassportS2C>(missing[0]).returnvalue().errcode(), 3);

    const auto unbind = Ask(24, Named<MsgUnbindPassportC2S>("two"));
    ASSERT_EQ(FrameIds(unbind), (std::vector<uint16_t>{25, 27}));
    EXPECT_EQ(ParseFrame<MsgUnbindPassportS2C>(unbind[0]).returnvalue().errcode(), 0);
    EXPECT_EQ(ParseFrame<MsgReqUnbindVeriCodeS2C>(unbind[1]).param(), "138****0000");
    EXPECT_EQ(
        ParseFrame<MsgReqUnbindVeriCodeS2C>(Ask(26, Named<MsgReqUnbindVeriCodeC2S>("two"))[0]).returnvalue().errcode(),
        0);
    EXPECT_EQ(ParseFrame<MsgCheckUnbindCodeS2C>(Ask(28, Named<MsgCheckUnbindCodeC2S>("two", "999999"))[0])
                  .returnvalue()
                  .errcode(),
              5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"one/0", "two/1"}));

    const auto check = Ask(28, Named<MsgCheckUnbindCodeC2S>("two", kCode));
    ASSERT_EQ(FrameIds(check), (std::vector<uint16_t>{29, 31}));
    const auto checked = ParseFrame<MsgCheckUnbindCodeS2C>(check[0]);
    EXPECT_EQ(checked.returnvalue().errcode(), 0);
    EXPECT_TRUE(checked.has_timestamp());
    EXPECT_EQ(ParseFrame<MsgPassportUnbindS2C>(check[1]).passportnames(0), "two");
    EXPECT_EQ(Names(), std::vector<std::string>{"one/0"});
}

TEST_F(SimBindingTest, OtherIdsAreNotTheBindingModels)
{
    std::vector<SimFrame> out;
    for (const uint16_t id : {13, 14, 16, 18, 21, 30, 50})
        EXPECT_FALSE(accounts.AnswerBinding(id, std::string(), kPhone, kCode, out)) << id;
    EXPECT_TRUE(out.empty());
}
} // namespace AppServerSim
