// The older particle components as scripts see them: emission counts, the particle records a
// script reads and writes, the animator's five colours and the renderer's second names.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "scripting-api/Particles/LegacyParticles.h"
#include "scripting-api/Particles/Tests/ParticleScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LegacyParticlesScriptTests
{
using OrvaneEngine::Color;
using OrvaneEngine::Vector3;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Tests drive the older particle components through their script wrappers and check the results
// through the same wrappers or on the native emitter. Before each test a fresh object carrying the
// emitter, animator and renderer is built, and one wrapper is taken from each native component.
// The tests then write a value, read it back, and pass null or wrongly sized arrays to see which
// exception reaches the script and that the old state survives. The last test destroys the object
// and uses the same wrappers again.
class LegacyParticlesScriptTest : public ParticleScriptFixture::TimedScriptingApiTest
{
protected:
    // The registration function is handed over as a pointer, so the base fixture decides when it
    // runs.
    LegacyParticlesScriptTest() : TimedScriptingApiTest(&RegisterParticlesLegacyClasses) {}

    void SetUp() override
    {
        TimedScriptingApiTest::SetUp();
        // The component names form a variable argument list, which the closing nullptr ends.
        Orvane::GameObject& go =
            CreateGameObject("legacy", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer",
                             nullptr);
        m_Native = go.QueryComponent<EllipsoidParticleEmitter>();
        m_Native->m_Ellipsoid = Vector3f::zero;
        // With automatic emission off, the particle counts below come only from the tests' own
        // Emit calls.
        m_Native->SetEmit(false);
        emitter = OrvaneEngine::ParticleEmitter::From(m_Native);
        animator = OrvaneEngine::ParticleAnimator::From(go.QueryComponent<::ParticleAnimator>());
        renderer = OrvaneEngine::ParticleRenderer::From(go.QueryComponent<::ParticleRenderer>());
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the text after the exception's name is ignored, and an empty string, meaning nothing
    // was raised, fails.
    static bool Raised(const std::string& raised, const char* exception)
    {
        return raised.rfind(exception, 0) == 0;
    }

    // Gives the tests a view behind the wrappers. It must not be used once the object is
    // destroyed, whereas the wrappers may be.
    EllipsoidParticleEmitter* m_Native = nullptr;
    OrvaneEngine::ParticleEmitter emitter;
    OrvaneEngine::ParticleAnimator animator;
    OrvaneEngine::ParticleRenderer renderer;
};

TEST_F(LegacyParticlesScriptTest, EmitDrawsItsCountFromTheEmissionRangeTruncated)
{
    emitter.set_minEmission(2.0f);
    emitter.set_maxEmission(2.9f);
    emitter.set_minEnergy(5.0f);
    emitter.set_maxEnergy(5.0f);
    // The draw varies within 2.0 to 2.9, so one round could pass by luck. Rounding to nearest
    // would give 3 for a draw of 2.5 or more; truncation gives 2 every time, hence 2, 4, 6, 8, 10.
    for (int round = 1; round <= 5; ++round)
    {
        emitter.Emit();
        EXPECT_EQ(emitter.get_particleCount(), 2 * round);
    }
    // An explicit count bypasses the range: 10 + 3 = 13.
    emitter.Emit(3);
    EXPECT_EQ(emitter.get_particleCount(), 13);
    emitter.ClearParticles();
    EXPECT_EQ(emitter.get_particleCount(), 0);
}

TEST_F(LegacyParticlesScriptTest, ParticlesCrossAsRecordsAndAnEmptyEmitterGivesAnEmptyArray)
{
    ScriptRef<MonoArray> none = emitter.get_particles();
    // An empty emitter must give a real array of length 0, not null; the assertion stops the test
    // before the length is read through a null pointer.
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->length, 0u);

    emitter.Emit(Vector3(1, 2, 3), Vector3(0, 1, 0), 0.5f, 4.0f, Color(0.5f, 1.0f, 0.0f, 1.0f), 30.0f, 90.0f);
    emitter.Emit(Vector3(-1, 0, 0), Vector3(), 0.25f, 2.0f, Color(1, 1, 1, 1));
    ScriptRef<MonoArray> two = emitter.get_particles();
    ASSERT_EQ(two->length, 2u);
    const OrvaneEngine::LegacyParticle* records = OrvaneEngine::LegacyParticleElements(two.Get());
    EXPECT_EQ(records[0].get_position().y, 2.0f);
    EXPECT_EQ(records[0].get_size(), 0.5f);
    EXPECT_EQ(records[0].get_energy(), 4.0f);
    EXPECT_NEAR(records[0].get_rotation(), 30.0f, 1e-3f);
    EXPECT_NEAR(records[0].get_angularVelocity(), 90.0f, 1e-3f);
    // 0.5 * 255 = 127.5 is stored as 128, so the script reads back about 0.502 instead of 0.5.
    EXPECT_NEAR(records[0].get_color().r, 128.0f / 255.0f, 1e-6f) << "colours go to 8 bits";
    EXPECT_EQ(records[1].get_rotation(), 0.0f);

    ScriptRef<MonoArray> one = OrvaneEngine::LegacyParticle::NewArray(1);
    OrvaneEngine::LegacyParticle& written = OrvaneEngine::LegacyParticleElements(one.Get())[0];
    written = records[1];
    written.set_position(Vector3(7, 8, 9));
    // Setting replaces the live particles instead of adding to them, so two become one. The
    // position is then read from the native emitter to show that the write arrived there.
    emitter.set_particles(one.Get());
    ASSERT_EQ(emitter.get_particleCount(), 1);
    EXPECT_EQ(m_Native->GetParticles()[0].position.x, 7.0f);
    EXPECT_TRUE(Raised(ScriptExceptionRaisedBy([&] { emitter.set_particles(nullptr); }), "NullReferenceException"));
    // The null array is refused before anything is cleared.
    EXPECT_EQ(emitter.get_particleCount(), 1);
}

TEST_F(LegacyParticlesScriptTest, TheColourAnimationTakesExactlyFiveColours)
{
    std::vector<Color> five = animator.get_colorAnimation();
    ASSERT_EQ(five.size(), 5u);
    // This edits the script's own copy; the animator changes only when the whole array is set.
    five[2] = Color(0, 0, 1, 1);
    animator.set_colorAnimation(five);
    EXPECT_EQ(animator.get_colorAnimation()[2].b, 1.0f);
    EXPECT_EQ(animator.get_colorAnimation()[2].r, 0.0f);
    // Four opaque reds are one too few. Had they been copied before the length check, index 2
    // would now have blue 0 instead of 1.
    const std::string raised = ScriptExceptionRaisedBy(
        [&] { animator.set_colorAnimation(std::vector<Color>(4, Color(1, 0, 0, 1))); });
    EXPECT_NE(raised.find("OrvaneException"), std::string::npos) << raised;
    EXPECT_NE(raised.find(" Array needs to contain exactly 5 Colors for colorAnimation."), std::string::npos)
        << raised;
    EXPECT_EQ(animator.get_colorAnimation()[2].b, 1.0f) << "the animation is unchanged";
    // std::nullopt plays the part of a null script array, which raises a different exception from
    // a wrong length.
    EXPECT_TRUE(Raised(ScriptExceptionRaisedBy([&] { animator.set_colorAnimation(std::nullopt); }),
                       "NullReferenceException"));
    animator.set_force(Vector3(0, -2, 0));
    EXPECT_EQ(animator.get_force().y, -2.0f);
}

TEST_F(LegacyParticlesScriptTest, TheRendererKeepsItsSecondNamesAndItsTiles)
{
    // Both spellings reach one setting, so each is written once and read through the other.
    renderer.set_maxParticleSize(0.75f);
    EXPECT_EQ(renderer.get_maxPartileSize(), 0.75f);
    renderer.set_maxPartileSize(0.5f);
    EXPECT_EQ(renderer.get_maxParticleSize(), 0.5f);
    renderer.set_uvAnimationXTile(3);
    EXPECT_EQ(renderer.get_animatedTextureCount(), 3);
    renderer.set_widthCurve(OrvaneEngine::AnimationCurve::Linear(0, 0, 1, 1));
    // The setter accepts a curve without complaint, but none is kept: the getter still gives an
    // empty one.
    EXPECT_FALSE(renderer.get_widthCurve());
    std::vector<OrvaneEngine::Rect> tiles(2);
    tiles[1].m_XMin = 0.5f;
    tiles[1].m_Width = 0.5f;
    renderer.set_uvTiles(tiles);
    const std::vector<OrvaneEngine::Rect> back = renderer.get_uvTiles();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].m_XMin, 0.5f);
    EXPECT_TRUE(
        Raised(ScriptExceptionRaisedBy([&] { renderer.set_uvTiles(std::nullopt); }), "NullReferenceException"));
}

TEST_F(LegacyParticlesScriptTest, ADestroyedComponentRaises)
{
    // Destroying the object takes its three components with it, while the wrappers from SetUp live
    // on and must raise on getters and actions alike.
    DestroyObjectHighLevel(&m_Native->GetGameObject());
    EXPECT_TRUE(Raised(ScriptExceptionRaisedBy([&] { emitter.get_minSize(); }), "NullReferenceException"));
    EXPECT_TRUE(Raised(ScriptExceptionRaisedBy([&] { emitter.Emit(1); }), "NullReferenceException"));
    EXPECT_TRUE(Raised(ScriptExceptionRaisedBy([&] { animator.get_colorAnimation(); }), "NullReferenceException"));
    EXPECT_TRUE(Raised(ScriptExceptionRaisedBy([&] { renderer.get_uvTiles(); }), "NullReferenceException"));
}
} // namespace LegacyParticlesScriptTests
