#include "Runtime/Terrain/TreeRenderer.h"

#include <gtest/gtest.h>

namespace TreeRendererTests
{
namespace
{
TEST(TreeDrawDistances, FollowTheLimitsAndImposterSupport)
{
    struct Case
    {
        float tree, billboard, fade;
        bool imposters;
        float wantTree, wantBillboard, wantFade;
    };
    const Case cases[] = {
        // A billboard distance past the tree distance: meshes up to 100, nothing beyond, no fade.
        {100.0f, 150.0f, 10.0f, true, 100.0f, 100.0f, 0.0f},
        {100.0f, 50.0f, -5.0f, true, 100.0f, 50.0f, 0.0f},
        {100.0f, 80.0f, 30.0f, true, 100.0f, 80.0f, 20.0f},
        {100.0f, 50.0f, 10.0f, true, 100.0f, 50.0f, 10.0f},
        // Without imposters the billboard distance ends the drawing.
        {100.0f, 80.0f, 30.0f, false, 80.0f, 80.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const TreeDrawDistances d = CalculateTreeDrawDistances(c.tree, c.billboard, c.fade, c.imposters);
        EXPECT_EQ(d.treeDistance, c.wantTree) << c.tree << " " << c.billboard << " " << c.fade;
        EXPECT_EQ(d.billboardDistance, c.wantBillboard) << c.tree << " " << c.billboard << " " << c.fade;
        EXPECT_EQ(d.crossFadeLength, c.wantFade) << c.tree << " " << c.billboard << " " << c.fade;
        EXPECT_EQ(d.meshLimit, c.wantBillboard + c.wantFade);
        EXPECT_EQ(d.squaredMeshLimit, d.meshLimit * d.meshLimit);
        EXPECT_EQ(d.squaredTreeDistance, c.wantTree * c.wantTree);
    }
}

TEST(TreeCrossFade, IsFullAtTheBillboardDistanceHalfWayAtTheMiddleAndNoneAtTheMeshLimit)
{
    const TreeDrawDistances d = CalculateTreeDrawDistances(100.0f, 50.0f, 20.0f, true);
    struct Case
    {
        float distance;
        float fade;
    };
    const Case cases[] = {{10.0f, 1.0f}, {50.0f, 1.0f}, {60.0f, 0.5f}, {65.0f, 0.15625f}, {70.0f, 0.0f}, {90.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CalculateTreeCrossFade(d, c.distance * c.distance), c.fade, 1e-5f) << c.distance;
    // The squash goes from the full tree down to 0.04 at the mesh limit.
    EXPECT_NEAR(0.04f + 0.96f * CalculateTreeCrossFade(d, 70.0f * 70.0f), 0.04f, 1e-6f);

    const TreeDrawDistances noFade = CalculateTreeDrawDistances(100.0f, 50.0f, 0.0f, true);
    EXPECT_EQ(CalculateTreeCrossFade(noFade, 49.0f * 49.0f), 1.0f);
}
} // namespace
} // namespace TreeRendererTests
