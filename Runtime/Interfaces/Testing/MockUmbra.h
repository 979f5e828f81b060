/*
 * Lets a test stand in for the occlusion module by routing each virtual call of the interface to
 * GoogleMock, which matches it against the test's expectations. A call without a scripted action
 * returns the type's default: null, 0 or false. The Umbra types are only declared, so a test
 * treats their pointers as opaque handles.
 */
#pragma once
// A scripted occlusion module for tests: every operation is a GoogleMock method, so a test
// states the visible sets, result codes and gate states the engine's call sites receive.
// Installing it (SetIUmbra) and removing it again is the test's business.
#include "Runtime/Interfaces/IUmbra.h"

#include <gmock/gmock.h>

// The override on each method turns a signature that drifts from the interface into a compile
// error.
class MockUmbra : public IUmbra
{
public:
    // Unscripted, this returns null, which the interface defines as a failed load.
    MOCK_METHOD(const Umbra::Tome*, LoadUmbraTome, (const uint8_t* data, size_t size), (override));
    MOCK_METHOD(void, CleanupUmbraTomeData, (const Umbra::Tome* tome), (override));
    MOCK_METHOD(size_t, GetTomeSize, (const Umbra::Tome* tome), (override));
    MOCK_METHOD(int, GetUmbraObjectCount, (const Umbra::Tome* tome), (override));
    MOCK_METHOD(int, GetObjectUserID, (const Umbra::Tome* tome, int index), (override));
    MOCK_METHOD(Umbra::ShadowCuller*, CreateShadowCuller, (), (override));
    MOCK_METHOD(void, DeleteShadowCuller, (Umbra::ShadowCuller * culler), (override));
    MOCK_METHOD(Umbra::OcclusionBuffer*, GetUmbraVisibilityOutputBuffer, (Umbra::Visibility * visibility), (override));
    MOCK_METHOD(Umbra::Visibility*, AllocateVisibility,
                (const Umbra::Tome* tome, int* objectIndices, MemLabelIdentifier label), (override));
    MOCK_METHOD(void, FreeVisibility,
                (Umbra::Visibility * visibility, bool freeObjectIndices, MemLabelIdentifier label), (override));
    MOCK_METHOD(void, SetOcclusionPortalEnabled,
                (const Umbra::Tome* tome, void* portalStates, int portalIndex, bool open), (override));
    // The default null means the scene has no portals.
    MOCK_METHOD(void*, SetupPortals, (), (override));
    MOCK_METHOD(void, OcclusionCullLocalLights, (LocalLightCullJobData & data, BlockRange& range), (override));
    // The default 0 reports that no casters were written.
    MOCK_METHOD(int, CullShadowCastersWithUmbraThreaded, (ShadowCullingJobData & data, BlockRange& range, int jobIndex),
                (override));
    MOCK_METHOD(void, RemoveDuplicatesFromMultipleIndexLists,
                (CullingOutput & output, const Umbra::Tome* tome, Umbra::Visibility* const* visibilities, int count),
                (override));
    // Here the default false means success, since true reports failure: an unscripted query
    // succeeds with the visibility left unfilled. Return true to exercise the fallback to plane
    // culling.
    MOCK_METHOD(bool, QueryPortalVisibility,
                (Umbra::Visibility * visibility, const SceneCullingParameters* parameters, uint32_t flags, int jobIndex,
                 int jobCount),
                (override));
    MOCK_METHOD(void, BuildMaskShadowCuller,
                (Umbra::ShadowCuller * culler, Umbra::Visibility* visibility, const SceneCullingParameters* parameters,
                 const Vector3f* lightDirection, const Vector3f* casterBoxes, int boxCount),
                (override));
    // The list is passed by reference, so an action can shorten it in place; without one, every
    // entry stays.
    MOCK_METHOD(void, CullDynamicObjectsUmbra, (const AABB* bounds, Umbra::OcclusionBuffer* buffer, IndexList& list),
                (override));
    // Without an action the flags keep their previous bits, even when clearWhenOutside is set.
    MOCK_METHOD(void, CullBoundingSpheresUmbra,
                (const Vector4f* spheres, Umbra::OcclusionBuffer* buffer, int begin, int end, uint8_t* flags,
                 uint8_t bit, bool clearWhenOutside),
                (override));
};
