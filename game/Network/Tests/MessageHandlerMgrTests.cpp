#include "GameMessages.h"
#include "game/Network/MessageHandlerMgr.h"
#include "game/Network/NetLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Network;
using CppMsg::CppMsgIntInfo;
using CppMsg::CppMsgStrInfo;

namespace
{
// Records who was called, in order.
struct Listener
{
    std::string name;
    std::vector<std::string>* calls = nullptr;
    std::function<void()> during; // runs inside the call

    void OnStr(std::shared_ptr<CppMsgStrInfo> msg)
    {
        calls->push_back(name + ":" + (msg->infos.empty() ? std::string() : msg->infos[0]));
        if (during)
            during();
    }
    void OnStrOther(std::shared_ptr<CppMsgStrInfo>) { calls->push_back(name + ":other"); }
    void OnInt(std::shared_ptr<CppMsgIntInfo>) { calls->push_back(name + ":int"); }
};

struct StrHandler : MsgHanderTemplate<CppMsgStrInfo>
{
    std::vector<std::string>* calls = nullptr;
    void Process(std::shared_ptr<CppMsgStrInfo>) override { calls->push_back("handler"); }
};

struct MessageHandlerMgrTest : ::testing::Test
{
    std::vector<std::string> calls;
    std::vector<std::string> debugLines;
    MessageHandlerMgr table;

    void SetUp() override
    {
        SetNetLogSink([this](NetLogLevel, const std::string& text) { debugLines.push_back(text); });
    }
    void TearDown() override { SetNetLogSink(nullptr); }

    Listener Make(const std::string& name) { return Listener{name, &calls, nullptr}; }
    static MessageObject Str(const std::string& text)
    {
        auto msg = std::make_shared<CppMsgStrInfo>();
        msg->infos.push_back(text);
        return msg;
    }
    template<auto Method, class T>
    static auto Bind(T& target)
    {
        return Delegate<void(std::shared_ptr<CppMsgStrInfo>)>::Bind<Method>(&target);
    }
};
} // namespace

TEST_F(MessageHandlerMgrTest, HandlerFirstThenDelegatesInOrderAndDuplicatesIgnored)
{
    auto handler = std::make_shared<StrHandler>();
    handler->calls = &calls;
    Listener a = Make("a"), b = Make("b");
    table.RegisterDelegate<CppMsgStrInfo>(7, Bind<&Listener::OnStr>(a));
    table.RegisterDelegate<CppMsgStrInfo>(7, Bind<&Listener::OnStr>(a)); // same target and method
    table.RegisterDelegate<CppMsgStrInfo>(7, Bind<&Listener::OnStr>(b));
    table.RegisterMsgHandler<CppMsgStrInfo>(7, handler);
    auto second = std::make_shared<StrHandler>();
    second->calls = &calls;
    table.RegisterMsgHandler<CppMsgStrInfo>(7, second); // the first handler stays
    table.RegisterMsgHandler<CppMsgStrInfo>(7, nullptr);
    table.RegisterDelegate<CppMsgStrInfo>(7, HandleMsgDelegate<CppMsgStrInfo>());

    EXPECT_EQ(table.DelegateCount(7), 2u);
    ASSERT_EQ(debugLines.size(), 1u);
    EXPECT_NE(debugLines[0].find("7"), std::string::npos);

    table.HandleMsg(7, Str("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"handler", "a:x", "b:x"}));
}

TEST_F(MessageHandlerMgrTest, FirstRegistrationFixesTheTypeAndMismatchesAreDropped)
{
    Listener a = Make("a"), b = Make("b");
    table.RegisterDelegate<CppMsgStrInfo>(3, Bind<&Listener::OnStr>(a));
    table.RegisterDelegate<CppMsgIntInfo>(3, HandleMsgDelegate<CppMsgIntInfo>::Bind<&Listener::OnInt>(&b));
    ASSERT_NE(table.GetMessageType(3), nullptr);
    EXPECT_EQ(*table.GetMessageType(3), typeid(CppMsgStrInfo));
    EXPECT_EQ(table.GetMessageType(4), nullptr);

    table.HandleMsg(3, Str("y"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:y"}));
    ASSERT_EQ(debugLines.size(), 1u);
    EXPECT_NE(debugLines[0].find("CppMsgIntInfo"), std::string::npos);

    // A null message object is not of any class.
    calls.clear();
    table.HandleMsg(3, nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MessageHandlerMgrTest, RemovingMatchesTheTargetAndKeepsTheType)
{
    Listener a = Make("a"), b = Make("b");
    table.RegisterDelegate<CppMsgStrInfo>(9, Bind<&Listener::OnStr>(a));
    table.RegisterDelegate<CppMsgStrInfo>(9, Bind<&Listener::OnStrOther>(a));
    table.RegisterDelegate<CppMsgStrInfo>(9, Bind<&Listener::OnStr>(b));
    EXPECT_EQ(table.DelegateCount(9), 3u);

    // Either method of a removes both of a's delegates.
    table.RemoveDelegate<CppMsgStrInfo>(9, Bind<&Listener::OnStrOther>(a));
    EXPECT_EQ(table.DelegateCount(9), 1u);
    table.HandleMsg(9, Str("z"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:z"}));

    table.RemoveDelegate<CppMsgStrInfo>(9, Bind<&Listener::OnStr>(b));
    EXPECT_EQ(table.DelegateCount(9), 0u);
    ASSERT_NE(table.GetMessageType(9), nullptr);
    table.HandleMsg(9, Str("z")); // dispatched to nobody

    auto handler = std::make_shared<StrHandler>();
    handler->calls = &calls;
    table.RegisterMsgHandler<CppMsgStrInfo>(9, handler);
    table.RemoveMsgHandler(9);
    EXPECT_FALSE(table.HasMsgHandler(9));
    EXPECT_NE(table.GetMessageType(9), nullptr);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MessageHandlerMgrTest, DelegatesChangingTheListDuringDispatchAreEachCalledAtMostOnce)
{
    Listener a = Make("a"), b = Make("b"), c = Make("c"), late = Make("late");
    // a removes b (not called yet) and itself, and appends late; c removes everything else.
    a.during = [&]
    {
        table.RemoveDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(b));
        table.RemoveDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(a));
        table.RegisterDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(late));
    };
    c.during = [&]
    {
        table.RemoveDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(c));
        table.RemoveDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(late));
    };
    table.RegisterDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(a));
    table.RegisterDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(b));
    table.RegisterDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(c));

    table.HandleMsg(1, Str("m"));
    // late was appended before c ran and c removed it before its turn; the list is gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:m", "c:m"}));
    EXPECT_EQ(table.DelegateCount(1), 0u);

    // A delegate appended during the dispatch is called in it.
    calls.clear();
    Listener d = Make("d"), e = Make("e");
    d.during = [&] { table.RegisterDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(e)); };
    table.RegisterDelegate<CppMsgStrInfo>(1, Bind<&Listener::OnStr>(d));
    table.HandleMsg(1, Str("n"));
    EXPECT_EQ(calls, (std::vector<std::string>{"d:n", "e:n"}));
}

TEST_F(MessageHandlerMgrTest, AnExceptionEndsTheDispatchOfThatMessage)
{
    Listener a = Make("a"), b = Make("b");
    a.during = [] { throw std::runtime_error("boom"); };
    table.RegisterDelegate<CppMsgStrInfo>(2, Bind<&Listener::OnStr>(a));
    table.RegisterDelegate<CppMsgStrInfo>(2, Bind<&Listener::OnStr>(b));
    EXPECT_THROW(table.HandleMsg(2, Str("q")), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:q"}));
}

TEST_F(MessageHandlerMgrTest, ADispatchInsideADelegateLeavesTheOuterDispatchWhole)
{
    // Each outer delegate dispatches the inner id again, twice over, so the inner dispatches
    // run at two depths while the outer one is half done.
    Listener a = Make("a"), b = Make("b"), inner = Make("inner");
    int nested = 0;
    a.during = [&]
    {
        if (nested++ < 2)
            table.HandleMsg(8, Str("in"));
    };
    inner.during = [&]
    {
        if (nested++ < 2)
            table.HandleMsg(7, Str("again"));
    };
    table.RegisterDelegate<CppMsgStrInfo>(7, Bind<&Listener::OnStr>(a));
    table.RegisterDelegate<CppMsgStrInfo>(7, Bind<&Listener::OnStr>(b));
    table.RegisterDelegate<CppMsgStrInfo>(8, Bind<&Listener::OnStr>(inner));
    table.HandleMsg(7, Str("out"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:out", "inner:in", "a:again", "b:again", "b:out"}));

    calls.clear();
    nested = 2;
    table.HandleMsg(7, Str("later"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:later", "b:later"}));
}
