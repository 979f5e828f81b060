// The legacy animator: colour keys by age, damping and growth, freezing, the packed colour
// lerp, the stored clamps and the autodestruct states.
#include "Runtime/AssetBundles/Tests/ObjectTransferHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleFixture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ParticleAnimatorTests
{
namespace
{
// Places single particles of known energy, velocity and size in an emitter and checks what the
// animator on the same game object makes of them. Most tests step the emitter, whose update runs
// the animator; a few call the animator directly. Emission is switched off in the set-up, so only
// planted particles exist unless a test turns it on again. The five colour keys differ from each
// other, so a particle's colour tells which key it has reached.
class LegacyAnimatorTest : public LegacyParticleFixture::LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Emitter = &NewPointEmitter("emitter", "ParticleAnimator");
        m_Animator = m_Emitter->GetGameObject().QueryComponent<ParticleAnimator>();
        m_Emitter->SetEmit(false);
        const ColorRGBAf keys[5] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                    ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1)};
        m_Animator->SetColorAnimation(keys);
    }
    // One particle with energy e of start energy s, moving with v.
    Particle& One(float energy, float startEnergy, const Vector3f& velocity = Vector3f::zero, float size = 1.0f)
    {
        // Position, rotation and colour start at zero. The energy must be above zero, since a
        // record without energy is dropped and there would be no first particle to return.
        SimpleParticle s{};
        s.velocity = velocity;
        s.size = size;
        s.energy = energy;
        s.startEnergy = startEnergy;
        m_Emitter->WriteParticles(&s, 1);
        // Written records get a start energy of at least their energy: set both directly.
        Particle& p = m_Emitter->GetParticles()[0];
        p.energy = energy;
        p.startEnergy = startEnergy;
        // The reference points into the emitter's array, so use it before the next write or
        // update.
        return p;
    }
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleAnimator* m_Animator = nullptr;
};

} // namespace

TEST_F(LegacyAnimatorTest, ANewbornShowsTheFirstKeyAndHalfLifeTheMiddleOne)
{
    // Born this frame: energy = start + dt + 0.001, so the age after ageing is just above 1.
    One(2.0f + 0.1f + 0.001f, 2.0f);
    m_Emitter->UpdateParticleSystem(0.1f);
    // The age clamps just below 4: the lerp's last step towards the first key, within one.
    const ColorRGBA32 newborn = m_Emitter->GetParticles()[0].color;
    EXPECT_GE(newborn.r, 254);
    EXPECT_EQ(newborn.g, 0);
    EXPECT_EQ(newborn.b, 0);
    EXPECT_EQ(newborn.a, 255);
    // After the step 1.0 of 2.0 energy is left. Half the life is two of the four intervals between
    // the keys, which lands exactly on the third key, blue.
    One(1.0f + 0.1f, 2.0f);
    m_Emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(m_Emitter->GetParticles()[0].color, ColorRGBA32(0, 0, 255, 255));
}

TEST_F(LegacyAnimatorTest, PackedLerpMatchesAPerChannelReferenceForEveryWeight)
{
    // The pair covers rising and falling channels and the limits 0 and 255, where a carry into the
    // neighbouring packed channel would show.
    const ColorRGBA32 a(10, 200, 0, 255), b(250, 3, 128, 0);
    for (uint32_t w = 0; w < 256; ++w)
    {
        const ColorRGBA32 c = ParticleAnimator::LerpPacked(a, b, w);
        // The shift rounds down for falling channels too: at weight 128 red is 10 + 120 = 130, and
        // green is 200 - 99 = 101. The highest weight, 255, gives red 249, so the lerp never quite
        // reaches the second colour.
        auto ref = [w](int x, int y) { return static_cast<uint8_t>(x + ((static_cast<int>(w) * (y - x)) >> 8)); };
        ASSERT_EQ(c, ColorRGBA32(ref(a.r, b.r), ref(a.g, b.g), ref(a.b, b.b), ref(a.a, b.a))) << "w " << w;
    }
}

TEST_F(LegacyAnimatorTest, DampingGrowthAndForce)
{
    struct Case
    {
        float damping, sizeGrow;
        Vector3f force;
        float velocityX, size;
    };
    // After one second: velocity 4 × damping + force, size × (1 + sizeGrow).
    for (const Case c : {Case{1.0f, 0.0f, Vector3f::zero, 4.0f, 1.0f}, Case{0.0f, 0.0f, Vector3f(1, 0, 0), 1.0f, 1.0f},
                         Case{0.5f, 1.0f, Vector3f::zero, 2.0f, 2.0f}, Case{1.0f, -1.0f, Vector3f::zero, 4.0f, 0.0f}})
    {
        m_Animator->SetDamping(c.damping);
        m_Animator->SetSizeGrow(c.sizeGrow);
        m_Animator->SetForce(c.force);
        One(10.0f, 10.0f, Vector3f(4, 0, 0));
        m_Emitter->UpdateParticleSystem(1.0f);
        const Particle& p = m_Emitter->GetParticles()[0];
        EXPECT_NEAR(p.velocity.x, c.velocityX, 1e-5f) << c.damping;
        EXPECT_NEAR(p.size, c.size, 1e-5f) << c.sizeGrow;
        // The particle moves with its new velocity: with damping 0 and force 1 it travels 1 unit
        // in the second, not 4. Moving it before the velocity changes would break this.
        EXPECT_NEAR(p.position.x, c.velocityX, 1e-5f);
        // A shrinking animator leaves the grown size at the emitter's.
        if (c.sizeGrow < 0.0f)
        {
            EXPECT_EQ(m_Emitter->GetInfo().grownMaxSize, m_Emitter->GetMaxSize());
        }
    }
}

TEST_F(LegacyAnimatorTest, ExpiredParticlesDieUnlessFrozen)
{
    // The energy is smaller than the step of 0.1, so an ordinary update would end this particle.
    One(0.05f, 1.0f, Vector3f(1, 0, 0));
    m_Animator->SetStopSimulation(true);
    m_Emitter->UpdateParticleSystem(0.1f);
    ASSERT_EQ(m_Emitter->GetParticleCount(), 1) << "frozen: kept even past its life";
    // A frozen animator does not age particles either, so the energy is unchanged and the particle
    // dies in the first step after the freeze ends.
    EXPECT_EQ(m_Emitter->GetParticles()[0].energy, 0.05f);
    m_Animator->SetStopSimulation(false);
    m_Emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(m_Emitter->GetParticleCount(), 0);
}

TEST_F(LegacyAnimatorTest, DampingIsClampedByEveryTransferAndAutodestructArmsOnLoad)
{
    struct Case
    {
        float stored, loaded;
    };
    for (const Case c : {Case{2.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}})
    {
        m_Animator->SetDamping(c.stored);
        m_Animator->SetAutodestruct(true);
        // The write stores the value as it was, then clamps it.
        const dynamic_array<uint8_t> bytes = BundleTesting::WriteObject(*m_Animator);
        // The bytes still hold the unclamped value, so the load below tests the clamp on reading
        // separately from this one.
        EXPECT_EQ(m_Animator->GetDamping(), c.loaded);
        Orvane::GameObject& other = CreateGameObject("other", "Transform", "ParticleAnimator", nullptr);
        ParticleAnimator& loaded = *other.QueryComponent<ParticleAnimator>();
        // A new animator starts unarmed, so the 1 found after reading comes from the load.
        ASSERT_EQ(loaded.GetAutodestructState(), 0);
        BundleTesting::ReadObject(bytes, loaded);
        loaded.SetGameObjectInternal(&other); // the stored form names the first object
        EXPECT_EQ(loaded.GetDamping(), c.loaded) << c.stored;
        EXPECT_EQ(loaded.GetAutodestructState(), 1);
        DestroyObjectHighLevel(&other);
    }
}

TEST_F(LegacyAnimatorTest, AutodestructStates)
{
    PrivateParticleInfo info;
    struct Case
    {
        bool armed, hadParticles, wasOn, isOn, destroys;
    };
    // In state 1 only the change from emitting to not emitting destroys the object; an emitter
    // that has never emitted is kept. In state 2 an empty array is enough, even with emission
    // still on.
    const Case cases[] = {
        {false, true, true, false, false},  // state 0
        {true, false, true, true, false},   // state 1, still emitting
        {true, false, true, false, true},   // state 1, emission switched off after on
        {true, false, false, false, false}, // state 1, never emitted
        {true, true, true, true, true},     // state 2
    };
    for (const Case& c : cases)
    {
        // Switching it off first clears the state the previous row left behind.
        m_Animator->SetAutodestruct(false);
        m_Animator->SetAutodestruct(c.armed);
        if (c.armed && c.hadParticles)
        {
            One(5.0f, 5.0f);
            // Seeing a particle moves the state from 1 to 2. The step of 0.01 is far shorter than
            // the particle's life of 5.
            m_Animator->UpdateAnimator(m_Emitter->GetParticles(), info, 0.01f);
            EXPECT_EQ(m_Animator->GetAutodestructState(), 2);
        }
        info.emitWasOn = c.wasOn;
        info.emitIsOn = c.isOn;
        EXPECT_EQ(m_Animator->WillAutoDestructIfNoParticles(info), c.destroys)
            << c.armed << c.hadParticles << c.wasOn << c.isOn;
    }
}

TEST_F(LegacyAnimatorTest, ASpentOneShotIsNotFiredAgain)
{
    m_Emitter->SetOneShot(true);
    m_Emitter->SetEmit(true);
    m_Emitter->SetMinEmission(4.0f);
    m_Emitter->SetMaxEmission(4.0f);
    m_Emitter->SetMinEnergy(0.1f);
    m_Emitter->SetMaxEnergy(0.1f);
    m_Animator->SetAutodestruct(true);
    // The particles live 0.1 s, so the burst of four survives this step of 0.05 s and the animator
    // gets to see it.
    m_Emitter->UpdateParticleSystem(0.05f);
    EXPECT_EQ(m_Emitter->GetParticleCount(), 4);
    EXPECT_EQ(m_Animator->GetAutodestructState(), 2);
    m_Emitter->UpdateParticleSystem(0.2f); // all die
    EXPECT_EQ(m_Emitter->GetParticleCount(), 0);
    // A one-shot emitter whose array is empty would normally fire again in this step; the
    // animator's state 2 stops it.
    m_Emitter->UpdateParticleSystem(0.05f);
    EXPECT_EQ(m_Emitter->GetParticleCount(), 0) << "state 2: destroyed instead of a new burst";
}

TEST_F(LegacyAnimatorTest, TheColourPropertyTakesExactlyFiveColours)
{
    // The array holds five colours in all three calls, so only the count argument differs. A count
    // of 6 has to be refused before a sixth element is read.
    const ColorRGBAf four[5] = {};
    EXPECT_ANY_THROW(m_Animator->SetColorAnimationFromScript(four, 4));
    EXPECT_ANY_THROW(m_Animator->SetColorAnimationFromScript(four, 6));
    m_Animator->SetColorAnimationFromScript(four, 5);
    ColorRGBAf out[5];
    m_Animator->GetColorAnimation(out);
    // The set-up had made this key yellow, so zeros show that the new colours replaced it.
    EXPECT_EQ(out[3], ColorRGBAf(0, 0, 0, 0));
}
} // namespace ParticleAnimatorTests
