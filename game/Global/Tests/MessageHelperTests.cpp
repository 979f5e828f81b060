#include "game/Global/GameLog.h"
#include "game/Global/MessageHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>* g_Calls = nullptr;

// A listener that may stand for an engine object: Destroy() makes its delegates dead.
struct View final : IDelegateTargetProbe
{
    std::string name;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::function<void()> during;

    explicit View(std::string n) : name(std::move(n)) {}
    std::weak_ptr<const void> LivenessToken() const override { return alive; }
    void Destroy() { alive.reset(); }

    void OnNone()
    {
        g_Calls->push_back(name);
        if (during)
            during();
    }
    void OnInt(int v) { g_Calls->push_back(name + ":" + std::to_string(v)); }
    void OnUint(uint32_t v) { g_Calls->push_back(name + ":u" + std::to_string(v)); }
    void OnResult(int index, bool ok, std::string text)
    {
        g_Calls->push_back(name + ":" + std::to_string(index) + (ok ? ":ok:" : ":failed:") + text);
    }
};

// A listener without a liveness probe.
struct PlainListener
{
    void OnNone() { g_Calls->push_back("plain"); }
};

void StaticListener()
{
    g_Calls->push_back("static");
}

struct MessageHelperTest : ::testing::Test
{
    std::vector<std::string> calls;
    std::vector<std::pair<GameLogLevel, std::string>> lines;
    void SetUp() override
    {
        MessageHelper::ResetForTests();
        g_Calls = &calls;
        SetGameLogSink([this](GameLogLevel level, const std::string& text) { lines.emplace_back(level, text); });
    }
    void TearDown() override
    {
        SetGameLogSink(nullptr);
        MessageHelper::ResetForTests();
        g_Calls = nullptr;
    }
    int Count(GameLogLevel level) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.first == level ? 1 : 0;
        return n;
    }
    static MessageHandler<> None(View& v) { return MessageHandler<>::Bind<&View::OnNone>(&v); }
};

constexpr MessageName kId = MessageName::PointsChanged;
} // namespace

TEST_F(MessageHelperTest, ListenersOfAnotherSignatureAreRefusedAndBroadcastsMustMatchExactly)
{
    View a("a"), b("b");
    MessageHelper::AddListener(kId, MessageHandler<uint32_t>::Bind<&View::OnUint>(&a));
    MessageHelper::AddListener(kId, MessageHandler<int>::Bind<&View::OnInt>(&b));
    ASSERT_EQ(Count(GameLogLevel::Warning), 1);
    EXPECT_NE(lines.back().second.find("95"), std::string::npos);

    MessageHelper::Broadcast<int>(kId, 5); // wrong argument type: nobody is called
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Count(GameLogLevel::Warning), 2);
    MessageHelper::Broadcast<uint32_t>(kId, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:u5"}));
}

TEST_F(MessageHelperTest, EveryListenerGetsItsOwnCopyOfTheArguments)
{
    View a("a"), b("b");
    const auto id = MessageName::ConnectServerFinish;
    MessageHelper::AddListener(id, MessageHandler<int, bool, std::string>::Bind<&View::OnResult>(&a));
    MessageHelper::AddListener(id, MessageHandler<int, bool, std::string>::Bind<&View::OnResult>(&b));
    MessageHelper::Broadcast<int, bool, std::string>(id, 3, false, "refused");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3:failed:refused", "b:3:failed:refused"}));
}

TEST_F(MessageHelperTest, DestroyedTargetsArePrunedAndANullEntryStaysQuiet)
{
    View a("a"), b("b");
    PlainListener plain;
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::AddListener(kId, MessageHandler<>::Bind<&PlainListener::OnNone>(&plain));
    MessageHelper::AddListener(kId, MessageHandler<>::Bind<&StaticListener>());
    MessageHelper::AddListener(kId, None(b));
    b.Destroy();
    MessageHelper::Broadcast(kId);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "plain", "static"}));

    // A target destroyed by an earlier listener of the same broadcast is not called either.
    calls.clear();
    View c("c");
    MessageHelper::ResetForTests();
    a.during = [&] { c.Destroy(); };
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::AddListener(kId, None(c));
    MessageHelper::Broadcast(kId);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    // When every listener is gone the id keeps a null entry; broadcasting it writes nothing.
    a.Destroy();
    calls.clear();
    MessageHelper::Broadcast(kId);
    EXPECT_TRUE(MessageHelper::HasEntry(kId));
    EXPECT_FALSE(MessageHelper::HasListeners(kId));
    lines.clear();
    MessageHelper::Broadcast(kId);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(MessageHelperTest, DuplicatesAreCalledTwiceAndOneRemovalRemovesOne)
{
    View a("a");
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::Broadcast(kId);
    EXPECT_EQ(calls.size(), 2u);

    MessageHelper::RemoveListener(kId, None(a));
    calls.clear();
    MessageHelper::Broadcast(kId);
    EXPECT_EQ(calls.size(), 1u);

    // The last removal takes the id out: the next broadcast writes only the information line.
    MessageHelper::RemoveListener(kId, None(a));
    EXPECT_FALSE(MessageHelper::HasEntry(kId));
    lines.clear();
    calls.clear();
    MessageHelper::Broadcast(kId);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, GameLogLevel::Info);
}

TEST_F(MessageHelperTest, RemovalFailuresWarnWithThreeTexts)
{
    View a("a");
    MessageHelper::RemoveListener(kId, None(a)); // unknown id
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::RemoveListener(kId, MessageHandler<int>::Bind<&View::OnInt>(&a)); // wrong signature
    a.Destroy();
    MessageHelper::Broadcast(kId);               // prunes to a null entry
    MessageHelper::RemoveListener(kId, None(a)); // null entry
    ASSERT_EQ(Count(GameLogLevel::Warning), 3);
    std::vector<std::string> warnings;
    for (const auto& line : lines)
        if (line.first == GameLogLevel::Warning)
            warnings.push_back(line.second);
    EXPECT_NE(warnings[0], warnings[1]);
    EXPECT_NE(warnings[1], warnings[2]);
    EXPECT_NE(warnings[0], warnings[2]);
    // The failed removal of a null entry still takes the empty id out.
    EXPECT_FALSE(MessageHelper::HasEntry(kId));
}

TEST_F(MessageHelperTest, ChangesMadeByListenersDuringABroadcastAreKept)
{
    View a("a"), b("b"), c("c");
    // a removes itself and b (not called yet) and adds c.
    a.during = [&]
    {
        MessageHelper::RemoveListener(kId, None(a));
        MessageHelper::RemoveListener(kId, None(b));
        MessageHelper::AddListener(kId, None(c));
    };
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::AddListener(kId, None(b));
    MessageHelper::Broadcast(kId);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    calls.clear();
    MessageHelper::Broadcast(kId);
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

TEST_F(MessageHelperTest, AWalkSurvivesItsListGrowingEmptyingOrBeingPrunedByAnInnerBroadcast)
{
    // Growing far past the list's room while the first listener runs: the walk goes on over
    // what it started with, the newcomers answer the next broadcast.
    {
        View a("a"), b("b");
        std::vector<std::unique_ptr<View>> added;
        a.during = [&]
        {
            a.during = nullptr;
            for (int i = 0; i < 64; ++i)
            {
                added.push_back(std::make_unique<View>("n"));
                MessageHelper::AddListener(kId, None(*added.back()));
            }
        };
        MessageHelper::AddListener(kId, None(a));
        MessageHelper::AddListener(kId, None(b));
        MessageHelper::Broadcast(kId);
        EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
        calls.clear();
        MessageHelper::Broadcast(kId);
        EXPECT_EQ(calls.size(), 66u);
        MessageHelper::ResetForTests();
    }
    // The first listener removes everyone: the entry goes while the walk is under way.
    {
        calls.clear();
        View a("a"), b("b");
        a.during = [&]
        {
            MessageHelper::RemoveListener(kId, None(a));
            MessageHelper::RemoveListener(kId, None(b));
        };
        MessageHelper::AddListener(kId, None(a));
        MessageHelper::AddListener(kId, None(b));
        MessageHelper::Broadcast(kId);
        EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
        EXPECT_FALSE(MessageHelper::HasEntry(kId));
    }
    // A broadcast of the same event inside a listener prunes a destroyed view: the outer walk
    // skips it too, and calls the one after the current listener once more.
    {
        calls.clear();
        View a("a"), b("b"), c("c");
        a.during = [&]
        {
            a.during = nullptr;
            c.Destroy();
            MessageHelper::Broadcast(kId);
        };
        MessageHelper::AddListener(kId, None(a));
        MessageHelper::AddListener(kId, None(b));
        MessageHelper::AddListener(kId, None(c));
        MessageHelper::Broadcast(kId);
        EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b", "b"}));
    }
}

TEST_F(MessageHelperTest, AThrowingListenerStopsTheBroadcast)
{
    View a("a"), b("b");
    a.during = [] { throw std::runtime_error("listener failed"); };
    MessageHelper::AddListener(kId, None(a));
    MessageHelper::AddListener(kId, None(b));
    EXPECT_THROW(MessageHelper::Broadcast(kId), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(MessageHelperTest, LegionContributionTravelsAsOneUnsignedValue)
{
    View a("a");
    const auto id = MessageName::LegionContributionReceived;
    MessageHelper::AddListener(id, MessageHandler<uint32_t>::Bind<&View::OnUint>(&a));
    MessageHelper::Broadcast<uint32_t>(id, 4000000000u);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:u4000000000"}));
}
