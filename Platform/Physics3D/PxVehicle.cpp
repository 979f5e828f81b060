#include "Platform/Physics3D/PxVehicle.h"

#include <cmath>
#include <vector>

namespace physx
{
namespace vehiclekit
{
// Solves the symmetric positive semi-definite system a·x = b by elimination in the given order
// (no row exchanges, so earlier constraints win): a row whose pivot vanishes depends on the rows
// before it (the mass sum comes first) and is dropped, its unknown 0.
void SolveDroppingDependent(const double a[3][3], const double b[3], double x[3])
{
    double m[3][4];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[r][c] = a[r][c];
        m[r][3] = b[r];
    }
    bool kept[3] = {false, false, false};
    for (int col = 0; col < 3; ++col)
    {
        if (!(std::fabs(m[col][col]) > 1e-9 * (1.0 + std::fabs(a[col][col]))))
            continue;
        kept[col] = true;
        for (int r = 0; r < 3; ++r)
        {
            if (r == col || m[r][col] == 0.0)
                continue;
            const double f = m[r][col] / m[col][col];
            for (int c = 0; c < 4; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    for (int col = 0; col < 3; ++col)
        x[col] = kept[col] ? m[col][3] / m[col][col] : 0.0;
}
} // namespace vehiclekit

void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass,
                                  PxReal totalMass, PxU32 gravityDirection, PxReal* sprungMasses)
{
    if (nbSprungMasses == 0)
        return;
    // The two axes across gravity.
    const int u = gravityDirection == 0 ? 1 : 0;
    const int v = gravityDirection == 2 ? 1 : 2;
    const auto coordinate = [](const PxVec3& p, int axis) { return double(axis == 0 ? p.x : axis == 1 ? p.y : p.z); };
    const double n = nbSprungMasses;
    const double even = totalMass / n;
    // Rows of the constraints, relative to the centre of mass: Σm = M, Σm·du = 0, Σm·dv = 0.
    std::vector<double> rows[3];
    for (auto& row : rows)
        row.resize(nbSprungMasses);
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
    {
        rows[0][i] = 1.0;
        rows[1][i] = coordinate(sprungMassCoordinates[i], u) - coordinate(centreOfMass, u);
        rows[2][i] = coordinate(sprungMassCoordinates[i], v) - coordinate(centreOfMass, v);
    }
    // m = even + Aᵀλ with A·Aᵀ·λ = b − A·even: the least change from an even split.
    double a[3][3] = {};
    double b[3] = {};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            for (PxU32 i = 0; i < nbSprungMasses; ++i)
                a[r][c] += rows[r][i] * rows[c][i];
        double moment = 0.0;
        for (PxU32 i = 0; i < nbSprungMasses; ++i)
            moment += rows[r][i] * even;
        b[r] = (r == 0 ? double(totalMass) : 0.0) - moment;
    }
    double lambda[3];
    vehiclekit::SolveDroppingDependent(a, b, lambda);
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
        sprungMasses[i] =
            static_cast<PxReal>(even + rows[0][i] * lambda[0] + rows[1][i] * lambda[1] + rows[2][i] * lambda[2]);
}
} // namespace physx
