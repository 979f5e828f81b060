#pragma once
// The kit's vehicles. For now the sprung-mass split: how much of a body's mass each wheel's
// suspension carries, given where the wheels sit about the centre of mass.
#include "Platform/Physics3D/PxFoundation.h"

namespace physx
{
// Splits totalMass over the wheels at the coordinates (body frame) so that the masses sum to the
// total and balance about the centre of mass in the plane across the gravity axis (0 x, 1 y,
// 2 z): the split nearest an even one that does. Where the wheels cannot balance it in a
// direction (all on one line through it, say), that direction is left out; where balance needs
// a wheel to pull, its mass comes out negative and the caller decides.
void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass,
                                  PxReal totalMass, PxU32 gravityDirection, PxReal* sprungMasses);
} // namespace physx
