/*
 * Checks the inherit-velocity module's defaults, its stored form and the way it takes over a
 * single legacy value. The first test writes a module and reads it back along two paths, one
 * straight from the bytes and one guided by the type tree, and expects the same settings from
 * both. The second feeds legacy values to fresh modules and looks at the enabled flag and the
 * curve together.
 */
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace InheritVelocityModuleTests
{
namespace
{
// Each name is followed by a space, the last one too, so expected strings end in a space.
std::string ChildNames(const TypeTree& tree)
{
    std::string names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names += std::string(child.Name()) + " ";
    return names;
}
} // namespace
} // namespace InheritVelocityModuleTests

TEST(InheritVelocityModule, DefaultsAndStoredFormRoundTrip)
{
    InheritVelocityModule fresh;
    EXPECT_FALSE(fresh.GetEnabled());
    EXPECT_EQ(fresh.GetMode(), kInheritVelocityInitial);
    EXPECT_EQ(fresh.GetCurve().GetMinMaxState(), kCurveStateConstant);
    EXPECT_EQ(fresh.GetCurve().GetScalar(), 1.0f);

    InheritVelocityModule module;
    module.SetEnabled(true);
    module.SetMode(7); // unknown modes are kept as stored
    module.GetCurve().SetMinMaxState(kCurveStateTwoConstants);
    module.GetCurve().SetScalar(0.75f);
    TypeTree tree;
    serialize_test::GenerateTree(module, tree);
    EXPECT_EQ(InheritVelocityModuleTests::ChildNames(tree), "enabled m_Mode m_Curve ");
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(module);
    InheritVelocityModule streamed, safe;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    // The read guided by the tree may leave up to three bytes of trailing alignment unread.
    EXPECT_LE(bytes.size() - serialize_test::SafeReadFromBytes(tree, bytes, safe), 3u);
    for (const InheritVelocityModule* read : {&streamed, &safe})
    {
        EXPECT_TRUE(read->GetEnabled());
        EXPECT_EQ(read->GetMode(), 7);
        EXPECT_EQ(read->GetCurve().GetMinMaxState(), kCurveStateTwoConstants);
        EXPECT_EQ(read->GetCurve().GetScalar(), 0.75f);
    }
}

TEST(InheritVelocityModule, LegacyInheritValueEnablesOnlyWhenPositive)
{
    // The expected scalar is the legacy value when it is taken over, otherwise the module's
    // default of 1.
    struct Case
    {
        float legacy;
        bool enabled;
        float scalar;
    };
    // Only values above 0 count. NaN fails that comparison like 0 and -0.5 do, and leaves the
    // module as it was.
    const Case cases[] = {
        {0.5f, true, 0.5f},
        {2.0f, true, 2.0f},
        {0.0f, false, 1.0f},
        {-0.5f, false, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), false, 1.0f},
    };
    for (const Case& c : cases)
    {
        InheritVelocityModule module;
        // A curve state other than the constant shows the step switches the curve to constant.
        module.GetCurve().SetMinMaxState(kCurveStateCurve);
        module.TakeLegacyInheritVelocity(c.legacy);
        EXPECT_EQ(module.GetEnabled(), c.enabled) << c.legacy;
        EXPECT_EQ(module.GetCurve().GetScalar(), c.scalar) << c.legacy;
        // A rejected value must leave the curve's state alone as well, not just the enabled flag.
        EXPECT_EQ(module.GetCurve().GetMinMaxState(), c.enabled ? kCurveStateConstant : kCurveStateCurve) << c.legacy;
        if (c.enabled)
        {
            // Rebuilt: the constant is what the per-particle loops evaluate.
            EXPECT_EQ(module.GetCurve().GetEvalMode(), kEvalConstant) << c.legacy;
        }
    }
}
