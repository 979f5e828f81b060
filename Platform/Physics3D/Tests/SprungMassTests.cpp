// The sprung-mass split: even at the corners of a centred body, by the lever rule about an
// off-centre centre of mass, and even again when the wheels cannot balance it.
#include "Platform/Physics3D/PxVehicle.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace SprungMassTests
{
using namespace physx;

std::vector<float> Split(const std::vector<PxVec3>& wheels, const PxVec3& centre, float mass)
{
    std::vector<float> masses(wheels.size());
    PxVehicleComputeSprungMasses(static_cast<PxU32>(wheels.size()), wheels.data(), centre, mass, 1, masses.data());
    return masses;
}

TEST(SprungMassTest, CornersOfACentredBodyShareEqually)
{
    const std::vector<PxVec3> corners = {{-1, 0, 1.5f}, {1, 0, 1.5f}, {-1, 0, -1.5f}, {1, 0, -1.5f}};
    for (float m : Split(corners, PxVec3(), 1000.0f))
        EXPECT_NEAR(m, 250.0f, 1e-2f);
}

TEST(SprungMassTest, AnOffCentreCentreOfMassShiftsByTheLeverRule)
{
    // Front axle at z = 1.5, rear at −1.5, centre 0.5 forward: the front carries (1.5 + 0.5) / 3.
    const std::vector<PxVec3> corners = {{-1, 0, 1.5f}, {1, 0, 1.5f}, {-1, 0, -1.5f}, {1, 0, -1.5f}};
    const std::vector<float> masses = Split(corners, PxVec3(0, -0.3f, 0.5f), 1200.0f);
    EXPECT_NEAR(masses[0], 400.0f, 0.05f);
    EXPECT_NEAR(masses[1], 400.0f, 0.05f);
    EXPECT_NEAR(masses[2], 200.0f, 0.05f);
    EXPECT_NEAR(masses[3], 200.0f, 0.05f);
    double moment = 0.0;
    for (size_t i = 0; i < corners.size(); ++i)
        moment += masses[i] * (corners[i].z - 0.5f);
    EXPECT_NEAR(moment, 0.0, 0.05);
    EXPECT_NEAR(std::accumulate(masses.begin(), masses.end(), 0.0), 1200.0, 0.05);
}

TEST(SprungMassTest, WheelsThatCannotBalanceSplitEvenly)
{
    // All on one side of the centre, on one line: no split balances it about either axis.
    const std::vector<PxVec3> oneSide = {{2, 0, -1}, {2, 0, 0}, {2, 0, 1}};
    for (float m : Split(oneSide, PxVec3(), 900.0f))
        EXPECT_NEAR(m, 300.0f, 1e-2f);
    // Side by side on the axle through the centre: balanced across it, even along it.
    const std::vector<PxVec3> axle = {{-1, 0, 0}, {1, 0, 0}};
    for (float m : Split(axle, PxVec3(), 500.0f))
        EXPECT_NEAR(m, 250.0f, 1e-2f);
    const std::vector<PxVec3> single = {{0.3f, 0, 0.2f}};
    EXPECT_NEAR(Split(single, PxVec3(), 70.0f)[0], 70.0f, 1e-3f);
}
} // namespace SprungMassTests
