#pragma once
// The main scene's pair filter. For every new shape pair it combines the physics manager's
// layer matrix with the shapes' filter words: word0 the layer (bits 0-7) and the report flags
// the shape asks for (bits 8-31); word1 and word3 the collider's address; word2 the actor kind
// (1 static, 2 dynamic), continuous detection (4), continuous dynamic (8) and disabled (16).
// It runs on job threads during a step and only reads.
#include "Platform/Physics3D/PxPhysics.h"

physx::PxFilterFlags SimulationFilterShader(physx::PxFilterObjectAttributes attributes0,
                                            physx::PxFilterData filterData0,
                                            physx::PxFilterObjectAttributes attributes1,
                                            physx::PxFilterData filterData1, physx::PxPairFlags& pairFlags,
                                            const void* constantBlock, physx::PxU32 constantBlockSize);

// Filter word2 bits.
enum ShapeFilterWord2 : physx::PxU32
{
    kFilterStaticActor = 1,
    kFilterDynamicActor = 2,
    kFilterContinuous = 4,
    kFilterContinuousDynamic = 8,
    kFilterDisabled = 16,
};
