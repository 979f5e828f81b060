#include "scripting-api/Delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace
{
struct Counter
{
    int value = 0;
    void Add(int n) { value += n; }
    void Twice(int n) { value += 2 * n; }
};

struct Padding
{
    long long pad[3] = {};
};

// The method's class is not the first base: the call must reach the right subobject.
struct Panel : Padding, Counter
{
};

struct Probed : Counter, IDelegateTargetProbe
{
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::weak_ptr<const void> LivenessToken() const override { return token; }
};

int g_Total = 0;
void AddToTotal(int n)
{
    g_Total += n;
}
} // namespace

// A method's identity is the address of its tag object; read-only objects of equal value may
// share one address after constant merging or identical-data folding, writable ones never do.
static_assert(!std::is_const_v<decltype(DelegateDetail::MethodTag<&Counter::Add>::tag)>);
static_assert(!std::is_const_v<decltype(DelegateDetail::MethodTag<&AddToTotal>::tag)>);

TEST(Delegates, KeepTargetAndMethodAsTheirIdentity)
{
    using D = Delegate<void(int)>;
    Panel panel;
    const D add = D::Bind<&Counter::Add>(&panel);
    add(3);
    EXPECT_EQ(panel.value, 3);
    EXPECT_EQ(add.Target(), static_cast<const void*>(&panel));
    EXPECT_TRUE(add == D::Bind<&Counter::Add>(&panel));
    EXPECT_FALSE(add == D::Bind<&Counter::Twice>(&panel));
    Panel other;
    EXPECT_FALSE(add == D::Bind<&Counter::Add>(&other));

    const D function = D::Bind<&AddToTotal>();
    function(4);
    EXPECT_EQ(g_Total, 4);
    EXPECT_EQ(function.Target(), nullptr);
    EXPECT_TRUE(function == D::Bind<&AddToTotal>());
    EXPECT_FALSE(D::Bind<&Counter::Add>(static_cast<Counter*>(nullptr)));
}

TEST(Delegates, ATargetWithAProbeIsSeenDestroyedOnceItsTokenIsGone)
{
    using D = Delegate<void(int)>;
    auto probed = std::make_unique<Probed>();
    const D d = D::Bind<&Counter::Add>(probed.get());
    Counter plain;
    const D unprobed = D::Bind<&Counter::Add>(&plain);
    EXPECT_FALSE(d.IsTargetDestroyed());
    probed.reset(); // the memory is gone too; the delegate only looks at its weak token
    EXPECT_TRUE(d.IsTargetDestroyed());
    EXPECT_FALSE(unprobed.IsTargetDestroyed());
}
