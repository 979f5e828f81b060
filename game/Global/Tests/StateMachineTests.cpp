/*
 * Exercises the state machine, the jump calculation and the checked cast. The machine's tests use
 * states that write each call into their owner's list, so the order of calls can be compared as a
 * whole. Configure has to come before any update has an effect, and the initial state is entered
 * only at the first update after it. The machine does not keep its states alive; the test holds
 * them.
 */
#include "game/Global/FSMSystem.h"
#include "game/Global/GameLog.h"
#include "game/Global/ObjectEx.h"
#include "game/Global/Projectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct Owner
{
    std::vector<std::string> calls;
};

struct Recorded : FSMState<Owner>
{
    // The id is given as a number; 0 equals the unset id, which the error test below relies on.
    Recorded(const char* name, int id) : name(name) { stateId = static_cast<FSMStateId>(id); }
    void OnExit(Owner& o) override { o.calls.push_back(name + ":exit"); }
    void OnUpdate(Owner& o) override { o.calls.push_back(name + ":update"); }
    void Enter(Owner& o) override
    {
        // The base runs first, so a call it makes itself is listed ahead of this state's own
        // enter.
        FSMState::Enter(o);
        o.calls.push_back(name + ":enter");
    }
    void OnFirstEnter(Owner& o) override { o.calls.push_back(name + ":first"); }
    std::string name;
};

using Calls = std::vector<std::string>;
} // namespace

TEST(FSMSystem, TransitionsRunTheirCallsInOrder)
{
    Owner owner;
    FSMSystem<Owner> machine;
    // Without an owner and a state, an update does nothing.
    machine.Update();
    EXPECT_TRUE(owner.calls.empty());

    auto idle = std::make_shared<Recorded>("idle", 1);
    auto walk = std::make_shared<Recorded>("walk", 2);
    machine.Configure(owner, idle);
    EXPECT_EQ(machine.GetCurrentStateId(), FSMStateId::Unset);
    machine.Update();
    machine.Update();
    EXPECT_EQ(owner.calls, (Calls{"idle:first", "idle:enter", "idle:update", "idle:update"}));

    owner.calls.clear();
    machine.ChangeState(walk, true);
    // With the flag set, the new state gets its first-enter call in place of the normal enter.
    EXPECT_EQ(owner.calls, (Calls{"idle:exit", "walk:first"}));
    EXPECT_EQ(machine.GetCurrentStateId(), static_cast<FSMStateId>(2));
    owner.calls.clear();
    machine.RevertToPreviousState();
    // Going back uses the normal enter, and the state just left becomes the previous one, so walk
    // is what a further revert would aim at.
    EXPECT_EQ(owner.calls, (Calls{"walk:exit", "idle:enter"}));
    EXPECT_EQ(machine.GetPreviousState(), walk);

    // Changing to the current state exits and enters it again.
    owner.calls.clear();
    machine.ChangeState(idle, false);
    EXPECT_EQ(owner.calls, (Calls{"idle:exit", "idle:enter"}));

    // A destroyed state counts as absent: the initial one takes over at the next update.
    owner.calls.clear();
    machine.ChangeState(walk, false);
    // Drops the only owning pointer. The machine notices at its next update and enters idle
    // without an exit call for the lost state.
    walk.reset();
    machine.Update();
    EXPECT_EQ(owner.calls, (Calls{"idle:exit", "walk:enter", "idle:enter", "idle:update"}));
}

TEST(FSMSystem, AStateWithoutIdIsAnError)
{
    std::vector<std::string> errors;
    SetGameLogSink(
        [&](GameLogLevel level, const std::string& text)
        {
            if (level == GameLogLevel::Error)
                errors.push_back(text);
        });
    Owner owner;
    FSMSystem<Owner> machine;
    auto unset = std::make_shared<Recorded>("unset", 0);
    machine.Configure(owner, unset);
    machine.ChangeState(unset, false);
    machine.ChangeState(unset, true);
    // Removed before the list it refers to goes out of scope.
    SetGameLogSink(nullptr);
    // The three calls with this state together give a single error line.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(FsmStateEnumComparer::Instance().Equals(FSMStateId::Unset, FSMStateId{}));
    EXPECT_EQ(FsmStateEnumComparer::Instance().GetHashCode(static_cast<FSMStateId>(7)), 7);
}

TEST(Projectile, JumpSpeeds)
{
    using OrvaneEngine::Vector3;
    // Gravity is an output: the starting value is overwritten.
    float gravity = 1;
    Vector3 velocity;
    // A distance of 10 at speed 5 takes 2 seconds, with a peak of 2. Rising at 4 under gravity -4
    // gives 4² / (2 × 4) = 2, the peak asked for.
    Projectile::CalculateJumpSpeed(Vector3(0, 0, 0), Vector3(10, 0, 0), 5, 2, gravity, velocity);
    EXPECT_EQ(gravity, -4.0f);
    EXPECT_EQ(velocity.y, 4.0f);
    EXPECT_EQ(velocity.x, 5.0f);
    // The flight time 2 and this gravity land on the target's height.
    EXPECT_FLOAT_EQ(velocity.y * 2 + 0.5f * gravity * 4, 0.0f);

    // The target lies 3 higher, above the peak of 2, so no arc fits. The path becomes a straight
    // line without gravity: 4 / 2 = 2 seconds, and 3 / 2 = 1.5 upwards.
    Projectile::CalculateJumpSpeed(Vector3(1, 1, 1), Vector3(1 + 4, 4, 1), 2, 2, gravity, velocity);
    EXPECT_EQ(gravity, 0.0f);
    EXPECT_FLOAT_EQ(velocity.y, 1.5f);

    // The target lies 5 below the start, yet the peak is still counted from the start.
    Projectile::CalculateJumpSpeed(Vector3(0, 5, 0), Vector3(0, 0, 6), 3, 1, gravity, velocity);
    EXPECT_LT(gravity, 0.0f);
    // It rises to the peak height above the start: vy² / (−2g) = height.
    EXPECT_NEAR(velocity.y * velocity.y / (-2 * gravity), 1.0f, 1e-4f);
}

TEST(ObjectEx, CastToTheTypeOrNull)
{
    struct Base
    {
        virtual ~Base() = default;
    };
    struct Derived : Base
    {
    };
    std::shared_ptr<Base> derived = std::make_shared<Derived>();
    std::shared_ptr<Base> plain = std::make_shared<Base>();
    // A successful cast refers to the same object, not to a copy; the plain base object gives
    // null.
    EXPECT_EQ(ObjectEx::CastTo<Derived>(derived).get(), derived.get());
    EXPECT_FALSE(ObjectEx::CastTo<Derived>(plain));
    EXPECT_EQ(VqVector2(1, 2).y, 2.0f);
}
