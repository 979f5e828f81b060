// Render settings: fog values and keywords per mode, the fog factor, the final ambient probe
// of each ambient mode (checked by evaluating it up and down), the probe setter's tolerance,
// the clamps, and the stored form with its older versions.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// The stored probe evaluated as shaders do, per channel: the polynomials times the
// coefficients, which already carry the basis constants.
float EvaluateSH(const SphericalHarmonicsL2& sh, int channel, const Vector3f& n)
{
    const float x = n.x, y = n.y, z = n.z;
    // The terms stand in the order of the stored coefficients. Straight up, (0, 1, 0), they are 1,
    // 1, 0, 0, 0, 0, -1, 0, -1; straight down the second turns to -1 and the rest stay, so that
    // term alone tells the two apart.
    const float basis[9] = {1.0f, y, z, x, x * y, y * z, 3.0f * z * z - 1.0f, x * z, x * x - y * y};
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i)
        sum += sh.GetCoefficient(channel, i) * basis[i];
    return sum;
}

// Gives each test a settings object of its own, reset to its defaults and registered in the
// manager context, on top of the camera fixture.
class RenderSettingsTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the settings are registered
        // just while the camera fixture is up.
        CameraTest::SetUp();
        // The built-in value names, whether or not an earlier test started the shader system.
        InitializeBuiltinShaderParamNames();
        settings = ObjectTransferTesting::Produce<RenderSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        // Emptying the slot keeps later code from finding this test's settings through the manager
        // context.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        CameraTest::TearDown();
    }
    RenderSettings* settings = nullptr;
};

TEST_F(RenderSettingsTest, FogValuesAndKeywordFollowTheModeAndFogOffIgnoresIt)
{
    // endSet is what the setter is given; the fields after it are what ComputeFogValues must
    // return. keyword is the one fog keyword that has to be on, or -1 for none.
    struct Case
    {
        const char* name;
        bool fog;
        int mode;
        float endSet;
        float start, end, density;
        float params[4];
        int keyword;
    };
    const float d = 0.01f;
    // For a density of 0.01, a is 0.012011224 and b is 0.01442695. They depend on the density
    // alone, so the rows with fog on share them whatever the mode.
    const float a = d * 1.2011224f, b = d * 1.442695f;
    // In linear mode the last two params are -1 / (end - start) and end / (end - start): for 10 to
    // 110 that is -1 / 100 = -0.01 and 110 / 100 = 1.1. With start equal to end the divisor would
    // be 0, and both are expected as 0, as they are in the exponential modes. With fog off, the
    // linear mode that was set has no effect: the distances are 10000 and 20000 and the density is
    // 0.
    const Case cases[] = {
        {"off, whatever the mode", false, 1, 110.0f, 10000.0f, 20000.0f, 0.0f, {0, 0, 0, 0}, -1},
        {"linear 10 to 110", true, 1, 110.0f, 10.0f, 110.0f, d, {a, b, -0.01f, 1.1f}, kKeywordFogLinear},
        {"linear with start equal to end", true, 1, 10.0f, 10.0f, 10.0f, d, {a, b, 0, 0}, kKeywordFogLinear},
        {"exponential", true, 2, 110.0f, 10.0f, 110.0f, d, {a, b, 0, 0}, kKeywordFogExp},
        {"exponential squared", true, 3, 110.0f, 10.0f, 110.0f, d, {a, b, 0, 0}, kKeywordFogExp2},
    };
    for (const Case& c : cases)
    {
        // One settings object serves all rows, so each row sets its inputs again, and the keyword
        // of the row before has to go off when the mode changes.
        settings->SetFogDensity(d);
        settings->SetLinearFogStart(10.0f);
        settings->SetLinearFogEnd(c.endSet);
        settings->SetFogMode(c.mode);
        settings->SetUseFog(c.fog);
        const RenderSettings::FogValues v = settings->ComputeFogValues();
        EXPECT_EQ(v.start, c.start) << c.name;
        EXPECT_EQ(v.end, c.end) << c.name;
        EXPECT_EQ(v.density, c.density) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(v.params[i], c.params[i], 1e-6f) << c.name << " " << i;
        const ShaderKeywordSet& k = GetDefaultPassContext().keywords;
        // Each keyword is compared, not just the expected one, so a second one left on fails the
        // row. For -1 all three have to be off.
        for (int keyword : {kKeywordFogLinear, kKeywordFogExp, kKeywordFogExp2})
            EXPECT_EQ(k.IsEnabled(keyword), keyword == c.keyword) << c.name << " " << keyword;
        // The global mode is 0 while fog is off, even though the first row sets mode 1.
        EXPECT_EQ(Prismel::g_GlobalFogMode, c.fog ? c.mode : 0) << c.name;
    }
}

TEST_F(RenderSettingsTest, TheFogFactorIsTheSquaredExponentialInEveryModeAndZeroWithFogOff)
{
    settings->SetFogDensity(0.01f);
    // Read before fog is switched on, with the density and distance used in the loop below, so the
    // 0 comes from the switch alone.
    EXPECT_EQ(settings->CalcFogFactor(100.0f), 0.0f);
    settings->SetUseFog(true);
    for (int mode : {1, 2, 3})
    {
        settings->SetFogMode(mode);
        // Density 0.01 times distance 100 is 1, and its square is 1, so the factor is 1 - exp(-1),
        // about 0.632. Linear mode gives the same number, so its start and end play no part here.
        EXPECT_NEAR(settings->CalcFogFactor(100.0f), 1.0f - std::exp(-1.0f), 1e-6f) << mode;
    }
}

TEST_F(RenderSettingsTest, EachAmbientModeGivesItsFinalProbe)
{
    // Red and blue share no channel, so channel 0 shows the sky's part and channel 2 the ground's,
    // and black adds nothing to either.
    const ColorRGBAf red(1, 0, 0, 1), black(0, 0, 0, 1), blue(0, 0, 1, 1);
    const Vector3f up(0, 1, 0), down(0, -1, 0), side(1, 0, 0);
    settings->SetAmbientSkyColor(red);
    settings->SetAmbientEquatorColor(black);
    settings->SetAmbientGroundColor(blue);

    // Flat, and skybox without a skybox material: the sky colour everywhere, one constant.
    for (int mode : {RenderSettings::kAmbientFlat, RenderSettings::kAmbientSkybox})
    {
        settings->SetAmbientMode(mode);
        const SphericalHarmonicsL2& sh = settings->GetFinalAmbientProbe();
        // The same answer from above, below and the side rules out a gradient, and blue at 0 shows
        // that the ground colour stays out of these modes.
        for (const Vector3f& n : {up, down, side})
        {
            EXPECT_NEAR(EvaluateSH(sh, 0, n), 1.0f, 1e-5f) << mode;
            EXPECT_NEAR(EvaluateSH(sh, 2, n), 0.0f, 1e-6f) << mode;
        }
    }

    // Gradient: red from above, blue from below, black at the horizon.
    settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    const SphericalHarmonicsL2& sh = settings->GetFinalAmbientProbe();
    EXPECT_NEAR(EvaluateSH(sh, 0, up), 1.0f, 1e-3f);
    // The gradient probe keeps a little of the opposite colour: red seen from below is expected at
    // 1/17, about 0.059, rather than 0, and so is blue seen from above. None of the three colours
    // has green, so channel 1 stays at 0.
    EXPECT_NEAR(EvaluateSH(sh, 0, down), 1.0f / 17.0f, 1e-3f);
    EXPECT_NEAR(EvaluateSH(sh, 2, down), 1.0f, 1e-3f);
    EXPECT_NEAR(EvaluateSH(sh, 2, up), 1.0f / 17.0f, 1e-3f);
    EXPECT_NEAR(EvaluateSH(sh, 1, side), 0.0f, 1e-6f);

    // Custom: the stored probe as it is.
    SphericalHarmonicsL2 custom;
    custom.SetZero();
    // The probe is stored while the gradient mode is still active and comes into use with the
    // switch to custom. A value the three colours would not produce makes the equality below
    // meaningful.
    custom.sh[5] = 0.25f;
    settings->SetAmbientProbe(custom);
    settings->SetAmbientMode(RenderSettings::kAmbientCustom);
    EXPECT_EQ(settings->GetFinalAmbientProbe(), custom);
}

TEST_F(RenderSettingsTest, AProbeWithinTheToleranceChangesNothing)
{
    // In custom mode the final probe is the stored one, so the last check can follow an accepted
    // change all the way through.
    settings->SetAmbientMode(RenderSettings::kAmbientCustom);
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    probe.sh[0] = 0.5f;
    settings->SetAmbientProbe(probe);
    SphericalHarmonicsL2 near = probe;
    // Each coefficient moves by 1e-6, and the setter keeps the old probe as it was.
    for (float& v : near.sh)
        v += 1e-6f;
    settings->SetAmbientProbe(near);
    EXPECT_EQ(settings->GetAmbientProbe(), probe);
    // Index 26 is the last of the 27 coefficients, so the comparison has to reach the end. One
    // coefficient beyond the tolerance is enough for the whole new probe to be stored, with the
    // 1e-6 steps of the others.
    near.sh[26] += 1e-4f;
    settings->SetAmbientProbe(near);
    EXPECT_EQ(settings->GetAmbientProbe(), near);
    EXPECT_EQ(settings->GetFinalAmbientProbe(), near);
}

TEST_F(RenderSettingsTest, TheConsistencyCheckClampsStoredValues)
{
    // The setter itself holds the bounces to 1 through 5, with no consistency check needed: 9
    // becomes 5 and 0 becomes 1. A resolution of 1 is likewise raised to 2.
    settings->SetReflectionBounces(9);
    EXPECT_EQ(settings->GetReflectionBounces(), 5);
    settings->SetReflectionBounces(0);
    EXPECT_EQ(settings->GetReflectionBounces(), 1);
    settings->SetDefaultReflectionResolution(1);
    EXPECT_EQ(settings->GetDefaultReflectionResolution(), 2);
    settings->SetLinearFogStart(10.0f);
    // An end before the start is moved just past it: 5 with a start of 10 becomes 10 + 0.01 =
    // 10.01, which keeps end - start above 0 for the linear params. The density 3 comes down to 1
    // and the halo strength -1 goes up to 0.
    settings->SetLinearFogEnd(5.0f);
    settings->SetFogDensity(3.0f);
    settings->SetHaloStrength(-1.0f);
    settings->CheckConsistency();
    // Fog has to be on for this check, since with fog off ComputeFogValues returns fixed distances
    // and a density of 0 whatever is stored.
    settings->SetUseFog(true);
    settings->SetFogMode(RenderSettings::kFogLinear);
    const RenderSettings::FogValues v = settings->ComputeFogValues();
    EXPECT_FLOAT_EQ(v.end, 10.01f);
    EXPECT_EQ(v.density, 1.0f);
    EXPECT_EQ(settings->GetHaloStrength(), 0.0f);
}

// A script's NaN or infinity takes the value a stored one gets at load, with a warning: the
// ambient probe and the fog stay finite.
TEST_F(RenderSettingsTest, NonFiniteScriptValuesAreReplacedAtTheSettersWithAWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Green alone is NaN, but a colour is replaced as a whole: the finite 0.2 and 0.4 go too, and
    // the fog colour becomes 0.5, 0.5, 0.5.
    const ColorRGBAf bad(0.2f, nan, 0.4f, 1.0f);
    struct Case
    {
        // This text is also the start of the expected warning, so it has to match the wording the
        // setter logs.
        const char* what;
        // The setter lambdas capture nan, inf and bad by reference, so the table must not outlive
        // this function.
        std::function<void(RenderSettings&)> set;
        std::function<bool(const RenderSettings&)> holds;
    };
    const Case cases[] = {
        {"the fog colour", [&](RenderSettings& r) { r.SetFogColor(bad); },
         [](const RenderSettings& r) { return r.GetFogColor() == ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f); }},
        {"the fog density", [&](RenderSettings& r) { r.SetFogDensity(nan); },
         [](const RenderSettings& r) { return r.GetFogDensity() == 0.01f; }},
        {"the linear fog start", [&](RenderSettings& r) { r.SetLinearFogStart(-inf); },
         [](const RenderSettings& r) { return r.GetLinearFogStart() == 0.0f; }},
        {"the linear fog end", [&](RenderSettings& r) { r.SetLinearFogEnd(inf); },
         [](const RenderSettings& r) { return r.GetLinearFogEnd() == 300.0f; }},
        {"the ambient sky colour", [&](RenderSettings& r) { r.SetAmbientSkyColor(bad); },
         [](const RenderSettings& r) { return r.GetAmbientSkyColor() == ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f); }},
        {"the ambient equator colour", [&](RenderSettings& r) { r.SetAmbientEquatorColor(ColorRGBAf(inf, 0, 0, 1)); },
         [](const RenderSettings& r)
         { return r.GetAmbientEquatorColor() == ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f); }},
        {"the ambient ground colour", [&](RenderSettings& r) { r.SetAmbientGroundColor(ColorRGBAf(0, 0, 0, nan)); },
         [](const RenderSettings& r) { return r.GetAmbientGroundColor() == ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f); }},
        {"the ambient intensity", [&](RenderSettings& r) { r.SetAmbientIntensity(nan); },
         [](const RenderSettings& r) { return r.GetAmbientIntensity() == 1.0f; }},
        {"the reflection intensity", [&](RenderSettings& r) { r.SetReflectionIntensity(nan); },
         [](const RenderSettings& r) { return r.GetReflectionIntensity() == 1.0f; }},
        {"the halo strength", [&](RenderSettings& r) { r.SetHaloStrength(nan); },
         [](const RenderSettings& r) { return r.GetHaloStrength() == 0.5f; }},
        {"the flare strength", [&](RenderSettings& r) { r.SetFlareStrength(inf); },
         [](const RenderSettings& r) { return r.GetFlareStrength() == 1.0f; }},
        {"the flare fade speed", [&](RenderSettings& r) { r.SetFlareFadeSpeed(nan); },
         [](const RenderSettings& r) { return r.GetFlareFadeSpeed() == 3.0f; }},
    };
    // The gradient mode takes all three ambient colours into the final probe, and with fog on
    // ComputeFogValues works from the stored values. In other modes a bad value could go
    // unnoticed.
    settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    settings->SetUseFog(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row has its own log, so the count of 1 means that this one call warned, and did so
        // once.
        CapturedLog log;
        c.set(*settings);
        EXPECT_TRUE(c.holds(*settings));
        EXPECT_EQ(log.Count(std::string("RenderSettings: ") + c.what), 1u) << log.Text();
        // The settings carry over from row to row, so the derived values are checked after each
        // setter; a value left bad would spoil the rows after it as well.
        for (float v : settings->GetFinalAmbientProbe().sh)
            ASSERT_TRUE(std::isfinite(v));
        const RenderSettings::FogValues fog = settings->ComputeFogValues();
        for (float v : {fog.start, fog.end, fog.density, fog.params[0], fog.params[1], fog.params[2], fog.params[3]})
            ASSERT_TRUE(std::isfinite(v));
    }
    CapturedLog quiet;
    settings->SetFogDensity(0.5f);
    // The intensity of 2.0 is kept as it is: this setter does not limit finite values to 1.
    settings->SetAmbientIntensity(2.0f);
    EXPECT_EQ(settings->GetFogDensity(), 0.5f);
    EXPECT_EQ(settings->GetAmbientIntensity(), 2.0f);
    EXPECT_EQ(quiet.Text(), "") << "finite values pass without a word";
}

TEST_F(RenderSettingsTest, SetupAmbientWritesTheFlatAndGradientColours)
{
    settings->SetAmbientSkyColor(ColorRGBAf(0.4f, 0.2f, 0.0f, 1.0f));
    settings->SetAmbientGroundColor(ColorRGBAf(0.0f, 0.0f, 0.6f, 1.0f));
    settings->SetAmbientIntensity(0.5f);
    settings->SetupAmbient();
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // The indices come from the name tables filled in SetUp. The assertions end the test before a
    // -1 could be used as an index.
    int ambient = -1, sky = -1, ground = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("glstate_lightmodel_ambient", &ambient));
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_AmbientSky", &sky));
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_AmbientGround", &ground));
    // Gamma space: the flat colour x intensity, halved for the fixed-function ambient.
    EXPECT_FLOAT_EQ(values.GetVectorParam(ambient).x, 0.1f);
    // Alpha is scaled like the colour: 0.4 x 0.5 x 0.5 = 0.1 for red and 1.0 x 0.5 x 0.5 = 0.25
    // here. The sky and ground colours take the intensity without the halving: 0.4 x 0.5 = 0.2 and
    // 0.6 x 0.5 = 0.3.
    EXPECT_FLOAT_EQ(values.GetVectorParam(ambient).w, 0.25f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(sky).x, 0.2f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(ground).z, 0.3f);
}

TEST_F(RenderSettingsTest, TheStoredFormRoundTripsAndVersionFiveMapsTheReflectionIntensity)
{
    settings->SetUseFog(true);
    settings->SetFogMode(RenderSettings::kFogExp);
    settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    settings->SetReflectionIntensity(0.5f);
    SphericalHarmonicsL2 probe;
    // The coefficients run from 0 to 0.26 and no two are alike, so a swapped or shifted one shows
    // in the comparison.
    for (int i = 0; i < 27; ++i)
        probe.sh[i] = static_cast<float>(i) * 0.01f;
    settings->SetAmbientProbe(probe);
    ObjectTransferTesting::ExpectRoundTripsAllWays<RenderSettings>(
        *settings, [] { return ObjectTransferTesting::Produce<RenderSettings>(); },
        [&](RenderSettings& read)
        {
            EXPECT_TRUE(read.GetUseFog());
            EXPECT_EQ(read.GetFogMode(), RenderSettings::kFogExp);
            EXPECT_EQ(read.GetAmbientProbe(), probe);
        });

    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*settings);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*settings, tree);
    // The coefficient names belong to the stored form, down to the space inside the brackets. A
    // safe read matches fields by name, so a changed name would lose stored coefficients.
    EXPECT_STREQ(ObjectTransferTesting::FindNode(tree.Root(), "m_AmbientProbe").Children().Name(), "sh[ 0]");
    TypeTree stored = tree;
    // Node 0 is the root, and its version decides which conversions the read applies. The bytes
    // stay as written today, so a different result comes from the version alone.
    stored.GetNode(0).m_Version = 5;
    RenderSettings* read = ObjectTransferTesting::Produce<RenderSettings>();
    ObjectTransferTesting::SafeReadObject(*read, stored, bytes);
    // Version 5 stored the reflection intensity in linear terms.
    EXPECT_EQ(GetReflectionProbes().GetDefaultIntensity(), 0.5f);
    // Up to here the shared reflection probes still hold the 0.5 that settings gave them; reading
    // a second object did not change it. Setting the mode makes read pass on its own intensity,
    // and the converted value shows.
    read->SetDefaultReflectionMode(0);
    EXPECT_NEAR(GetReflectionProbes().GetDefaultIntensity(), LinearToGammaSpace(0.5f), 1e-6f);
}
} // namespace

namespace
{
TEST_F(RenderSettingsTest, VersionOneSpreadsItsSingleAmbientColourOverAFlatAmbient)
{
    settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    // The three colours differ and the mode is the gradient, so a flat mode with equal colours
    // after the read must come from the conversion and not from the stored bytes.
    settings->SetAmbientSkyColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    settings->SetAmbientEquatorColor(ColorRGBAf(0.0f, 0.9f, 0.0f, 1.0f));
    settings->SetAmbientGroundColor(ColorRGBAf(0.0f, 0.0f, 0.9f, 1.0f));
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*settings);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*settings, tree);

    // The old writer kept one ambient colour where the sky colour is stored now.
    TypeTree stored = tree;
    stored.GetNode(0).m_Version = 1;
    // The rename changes the description and not the bytes, so what is read as m_AmbientLight is
    // the sky colour 0.25, 0.5, 0.75.
    stored.AssignNameString(ObjectTransferTesting::FindNode(stored.Root(), "m_AmbientSkyColor"), "m_AmbientLight");

    RenderSettings* read = ObjectTransferTesting::Produce<RenderSettings>();
    ObjectTransferTesting::SafeReadObject(*read, stored, bytes);
    const ColorRGBAf want(0.25f, 0.5f, 0.75f, 1.0f);
    // The stored mode and the stored equator and ground colours, 0.9 green and 0.9 blue, all give
    // way to the single old colour.
    EXPECT_EQ(read->GetAmbientMode(), RenderSettings::kAmbientFlat);
    EXPECT_EQ(read->GetAmbientSkyColor(), want);
    EXPECT_EQ(read->GetAmbientEquatorColor(), want);
    EXPECT_EQ(read->GetAmbientGroundColor(), want);

    // Read as today's version the old colour is ignored and the gradient kept.
    RenderSettings* current = ObjectTransferTesting::Produce<RenderSettings>();
    TypeTree renamed = stored;
    // The old field name stays and the version alone goes back to today's. This shows that the
    // conversion depends on the version and not on finding m_AmbientLight in the data.
    renamed.GetNode(0).m_Version = tree.GetNode(0).m_Version;
    ObjectTransferTesting::SafeReadObject(*current, renamed, bytes);
    EXPECT_EQ(current->GetAmbientMode(), RenderSettings::kAmbientTrilight);
    EXPECT_EQ(current->GetAmbientEquatorColor(), ColorRGBAf(0.0f, 0.9f, 0.0f, 1.0f));
    EXPECT_EQ(current->GetAmbientGroundColor(), ColorRGBAf(0.0f, 0.0f, 0.9f, 1.0f));
}
} // namespace
