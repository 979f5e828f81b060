/*
 * Checks the two singleton holders on small types that count their constructions or throw. Every
 * accessor of Singleton leads to the same object until Release, after which Get builds a new one.
 * VqSingleton follows the same cycle through its create and destroy calls. The counters are static
 * and outlive the objects, so the checks compare differences, not totals.
 */
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Counted
{
    static inline int constructed = 0;
    // Each object takes the next number, which tells a new object from the old one even if it is
    // placed at the same address.
    int serial = ++constructed;
};

struct Refuses
{
    Refuses() { throw std::runtime_error("no resources"); }
};

struct Bridge
{
    static inline int constructed = 0;
    Bridge() { ++constructed; }
};
} // namespace

TEST(SingletonHolders, ReleaseThenGetYieldsANewObject)
{
    Counted* first = Singleton<Counted>::Get();
    EXPECT_EQ(Singleton<Counted>::Instance(), first);
    EXPECT_EQ(Singleton<Counted>::Create(), first);
    const int serial = first->serial;
    Singleton<Counted>::Release();
    EXPECT_EQ(Singleton<Counted>::Get()->serial, serial + 1);
    Singleton<Counted>::Release();
}

TEST(SingletonHolders, AnObjectThatCannotBeCreatedIsNullWithAnErrorLine)
{
    std::vector<std::string> errors;
    SetGameLogSink(
        [&](GameLogLevel level, const std::string& text)
        {
            if (level == GameLogLevel::Error)
                errors.push_back(text);
        });
    EXPECT_EQ(Singleton<Refuses>::Get(), nullptr);
    // The sink refers to the local list, so it is taken out before that list goes out of scope.
    SetGameLogSink(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Refuses"), std::string::npos);
}

TEST(SingletonHolders, VqSingletonCreatesOnceUntilDestroyed)
{
    const int before = Bridge::constructed;
    VqSingleton<Bridge>::CreateInstance();
    VqSingleton<Bridge>::CreateInstance();
    Bridge* bridge = VqSingleton<Bridge>::GetInstance();
    EXPECT_EQ(VqSingleton<Bridge>::Instance(), bridge);
    EXPECT_EQ(Bridge::constructed, before + 1);
    VqSingleton<Bridge>::DestroyInstance();
    // Destroying twice is allowed, and the GetInstance that follows creates the second object by
    // itself.
    VqSingleton<Bridge>::DestroyInstance();
    VqSingleton<Bridge>::GetInstance();
    EXPECT_EQ(Bridge::constructed, before + 2);
    VqSingleton<Bridge>::DestroyInstance();

    MutableTuple<std::string> tuple;
    tuple.Item1 = "kept";
    EXPECT_EQ(tuple.Item1, "kept");
}
