// Light probe groups keep themselves in the live list while enabled and active; the triangle
// barycentrics at vertices, the centroid, outside and off-plane points and the yz tie.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightProbeUtils.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cmath>

namespace LightProbeGroupTests
{
class LightProbeGroupTest : public ObjectModelTesting::ObjectModelTest
{
};

TEST_F(LightProbeGroupTest, EnablingAndDisablingTwiceLeavesTheGroupOnceThenNoneInTheList)
{
    EXPECT_TRUE(gAllLightProbeGroups.empty());
    // The null ends the list of component class names. The group enters the live list during
    // creation, with no call to SetEnabled.
    Orvane::GameObject& go = CreateGameObject("probes", "Transform", "LightProbeGroup", nullptr);
    auto* group = go.QueryComponent<LightProbeGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(gAllLightProbeGroups.size_slow(), 1u);
    // Enabling a group that is already enabled must not link it a second time; a duplicate would
    // hand its probes out twice to anyone walking the list.
    group->SetEnabled(true);
    EXPECT_EQ(gAllLightProbeGroups.size_slow(), 1u);
    EXPECT_EQ(gAllLightProbeGroups.begin()->GetData(), group);
    group->SetEnabled(false);
    // The second call finds the group already out of the list and has to leave it at that.
    group->SetEnabled(false);
    EXPECT_TRUE(gAllLightProbeGroups.empty());
    group->SetEnabled(true);
    EXPECT_EQ(gAllLightProbeGroups.size_slow(), 1u);
    // The component itself is still enabled here. Being in the list takes both an enabled
    // component and an active object, so the object's state alone removes it.
    go.Deactivate(Orvane::kNormalDeactivate);
    EXPECT_TRUE(gAllLightProbeGroups.empty()) << "an inactive object's group leaves";
}

TEST(LightProbeUtils, BarycentricsOfVerticesCentroidOutsideAndOffPlanePoints)
{
    // The triangle lies in the plane z = 0, so its normal points along z and the weights are
    // worked out from x and y.
    const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)};
    struct Case
    {
        const char* name;
        Vector3f p;
        Vector3f expected;
    } cases[] = {
        {"a", Vector3f(0, 0, 0), Vector3f(1, 0, 0)},
        {"b", Vector3f(2, 0, 0), Vector3f(0, 1, 0)},
        {"c", Vector3f(0, 3, 0), Vector3f(0, 0, 1)},
        {"centroid", Vector3f(2.0f / 3.0f, 1, 0), Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f)},
        {"outside", Vector3f(4, 0, 0), Vector3f(-1, 2, 0)},
        {"off the plane", Vector3f(2, 0, 5), Vector3f(0, 1, 0)},
    };
    // The weights belong to a, b and c in that order. The outside point (4, 0, 0) is -1 times a
    // plus 2 times b, so weights may leave the range 0 to 1. For (2, 0, 5) the z is dropped and
    // the point counts as vertex b.
    for (const Case& c : cases)
    {
        const Vector3f r = LightProbeUtils::BarycentricCoordinates3DTriangle(triangle, c.p);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_NEAR(r.z, c.expected.z, 1e-6f) << c.name;
        // The sum stays 1 even for points outside, where single weights are negative or above 1.
        EXPECT_NEAR(r.x + r.y + r.z, 1.0f, 1e-6f) << c.name;
    }

    // In the plane x = 1 with |ny| = |nz| (both 0): the yz plane; an x offset is ignored.
    const Vector3f upright[3] = {Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 1)};
    // The y of 0.25 is the weight of the second vertex, the z of 0.5 that of the third, and the
    // first gets the rest: 1 - 0.25 - 0.5 = 0.25. The x of 7 plays no part.
    const Vector3f r = LightProbeUtils::BarycentricCoordinates3DTriangle(upright, Vector3f(7, 0.25f, 0.5f));
    EXPECT_NEAR(r.x, 0.25f, 1e-6f);
    EXPECT_NEAR(r.y, 0.25f, 1e-6f);
    EXPECT_NEAR(r.z, 0.5f, 1e-6f) << "u weighs a, v weighs b";

    // A degenerate triangle gives non-finite values.
    const Vector3f flat[3] = {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)};
    // The three points lie on one line, so the area that the weights are divided by is 0. Callers
    // have to expect infinities or NaN for such input, as no error is reported.
    const Vector3f d = LightProbeUtils::BarycentricCoordinates3DTriangle(flat, Vector3f(1, 0, 0));
    EXPECT_FALSE(std::isfinite(d.x) && std::isfinite(d.y));
}
} // namespace LightProbeGroupTests
