/*
 * Checks layer name and mask lookups and rectangle arithmetic against hand-worked values. The
 * layer tests share a fixture that puts a tag manager with two named layers into the manager
 * context; the lookups are then made through static functions or the internal-call table, without
 * being handed that manager. The rectangle tests need no such state, so they are plain tests that
 * build their own values.
 */
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/LayerMask.h"
#include "scripting-api/Rect.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptMathTesting.h"
#include "scripting-api/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::LayerMask;
using OrvaneEngine::Rect;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

class ScriptLayerMaskTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        m_Tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Tags);
        // The tests rely on layer 9 staying unnamed. Layer 31 is the highest index, so its mask is
        // the sign bit of a 32-bit int.
        m_Tags->RegisterLayer(8, "Terrain");
        m_Tags->RegisterLayer(31, "Top");
    }
    void TearDown() override
    {
        // Emptied before the base teardown, so nothing run from there on reaches this test's
        // manager through the context.
        SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
        ScriptingApiTest::TearDown();
    }
    TagManager* m_Tags = nullptr;
};

TEST_F(ScriptLayerMaskTest, NamesAndMasks)
{
    EXPECT_EQ(LayerMask::NameToLayer("Terrain"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("terrain"), -1);
    EXPECT_EQ(LayerMask::LayerToName(8), "Terrain");
    EXPECT_EQ(LayerMask::LayerToName(9), "");
    EXPECT_EQ(LayerMask::GetMask({}), 0);
    // A name that is not found adds no bit, so its -1 is not used as a shift count.
    EXPECT_EQ(LayerMask::GetMask({"Nothing", "Else"}), 0);
    EXPECT_EQ(LayerMask::GetMask({"Terrain", "Nothing"}), 1 << 8);
    EXPECT_EQ(LayerMask::GetMask({"Top"}), INT32_MIN); // layer 31: the sign bit
    const LayerMask mask = LayerMask::GetMask({"Terrain"});
    EXPECT_EQ(static_cast<int>(mask), 256);
    EXPECT_EQ(mask.get_value(), 256);
}

// Scripts pass and get layer names as script strings; a null name is no layer.
TEST_F(ScriptLayerMaskTest, TheNativesScriptsFindByNameTakeScriptStrings)
{
    auto* nameToLayer = LookupInternalCall<int(MonoString*)>("OrvaneEngine.LayerMask::NameToLayer");
    auto* layerToName = LookupInternalCall<MonoString*(int)>("OrvaneEngine.LayerMask::LayerToName");
    ASSERT_TRUE(nameToLayer && layerToName);
    // The temporary reference lives until the end of the full expression, which keeps the raw
    // pointer valid during the call.
    EXPECT_EQ(nameToLayer(OrvaneEngine::NewScriptString("Top").Get()), 31);
    EXPECT_EQ(nameToLayer(OrvaneEngine::NewScriptString("Nothing").Get()), -1);
    EXPECT_EQ(nameToLayer(nullptr), -1);
    const ScriptRef<MonoString> name(layerToName(8));
    ASSERT_NE(name.Get(), nullptr);
    EXPECT_EQ(name->text, "Terrain");
    // An unnamed layer gives an empty string object, not null.
    const ScriptRef<MonoString> unnamed(layerToName(9));
    ASSERT_NE(unnamed.Get(), nullptr);
    EXPECT_EQ(unnamed->text, "");
}

TEST_F(ScriptLayerMaskTest, LayersOutOfRangeLogOneErrorEach)
{
    CapturedLog log;
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(log.Count("Layer index out of bounds"), 2u);
}

TEST(ScriptRect, ContainmentWithAndWithoutInversion)
{
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));
    EXPECT_FALSE(r.Contains(Vector2(10, 5)));
    EXPECT_FALSE(r.Contains(Vector2(NAN, 5)));
    EXPECT_TRUE(r.Contains(Vector3(5, 5, 1000)));
    // With width -10 the x range runs from 10 down to 0. The plain test would need x >= 10 and x <
    // 0 at once, so nothing fits; with inversion allowed, the starting edge 10 is inside and the
    // far edge 0 is outside.
    const Rect inverted(10, 0, -10, 10);
    EXPECT_FALSE(inverted.Contains(Vector2(5, 5)));
    EXPECT_TRUE(inverted.Contains(Vector3(5, 5, 0), true));
    EXPECT_TRUE(inverted.Contains(Vector3(10, 5, 0), true));
    EXPECT_FALSE(inverted.Contains(Vector3(0, 5, 0), true));
}

TEST(ScriptRect, EdgesKeepTheOppositeEdge)
{
    Rect r(0, 0, 10, 10);
    // Each step starts from the last result. Moving xMin to 2 keeps xMax at 10, so the width
    // becomes 8; set_center keeps the 4 by 4 size and moves the corner to -2.
    r.set_xMin(2);
    EXPECT_TRUE(r.Equals(Rect(2, 0, 8, 10)));
    r.set_xMax(4);
    EXPECT_TRUE(r.Equals(Rect(2, 0, 2, 10)));
    r.set_min(Vector2(1, 1));
    EXPECT_TRUE(r.Equals(Rect(1, 1, 3, 9)));
    r.set_max(Vector2(5, 5));
    EXPECT_TRUE(r.Equals(Rect(1, 1, 4, 4)));
    r.set_center(Vector2(0, 0));
    EXPECT_TRUE(r.Equals(Rect(-2, -2, 4, 4)));
    EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 8).Equals(Rect(1, 2, 3, 6)));
    EXPECT_EQ(r.get_right(), 2.0f);
}

TEST(ScriptRect, OverlapsAreStrict)
{
    const Rect unit(0, 0, 1, 1);
    EXPECT_FALSE(unit.Overlaps(Rect(1, 0, 1, 1)));
    EXPECT_TRUE(unit.Overlaps(Rect(0.5f, 0.5f, 1, 1)));
    // Runs from x = 2 back to 0.5. Unordered, its xMin of 2 lies beyond the unit's xMax of 1;
    // reordered to 0.5..2, it overlaps.
    const Rect inverted(2, 0, -1.5f, 1);
    EXPECT_FALSE(unit.Overlaps(inverted));
    EXPECT_TRUE(unit.Overlaps(inverted, true));
}

TEST(ScriptRect, NormalisedPointsClampAndZeroSize)
{
    const Rect r(10, 20, 10, 0);
    // x is (100 - 10) / 10 = 9, clamped to 1. The height is zero, so y gives 0 instead of a
    // division by zero.
    EXPECT_TRUE(Rect::PointToNormalized(r, Vector2(100, 25)).Equals(Vector2(1, 0)));
    EXPECT_TRUE(Rect::NormalizedToPoint(r, Vector2(0.5f, 2)).Equals(Vector2(15, 20)));
    EXPECT_TRUE(Rect::PointToNormalized(Rect(0, 0, 0, 4), Vector2(7, 1)).Equals(Vector2(0, 0.25f)));
}

// Equals treats NaN as equal to itself, while == follows IEEE rules. The hash uses y = -1 because
// its sign bit shows the right shift is arithmetic: 0xBF800000 >> 2 gives 0xEFE00000, where a
// logical shift would give 0x2FE00000.
TEST(ScriptRect, EqualityHashAndText)
{
    const Rect withNaN(NAN, 0, 1, 1);
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    EXPECT_TRUE(Rect(0, 0, 1, 1) == Rect(-0.0f, 0, 1, 1));
    // x, width << 2, y >> 2, height >> 1.
    EXPECT_EQ(Rect(1, -1, 0.5f, 2).GetHashCode(),
              static_cast<int>(0x3F800000u ^ 0xFC000000u ^ 0xEFE00000u ^ 0x20000000u));
    EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.00)");
    EXPECT_EQ(Rect(1, 2, 3, 4).ToString("F0"), "(x:1, y:2, width:3, height:4)");
}
} // namespace
} // namespace ScriptingApiTesting
