#pragma once
// Test fixture: the object model with the navigation module's classes, so the settings class
// has made the manager; reset areas in their slot; data assets built from tool-written tiles.
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <gtest/gtest.h>

#include <vector>

class OffMeshLink;
class Transform;

namespace NavMeshManagerTesting
{
// The parameters the tool's tiles are written for (tile size 16, cell 0.25).
NavMeshParams DefaultParams();

// A time manager whose frames last 1 / framesPerSecond s, for the manager's frame.
void StartClock(int framesPerSecond = 50);

// An empty object standing at a point, for a link's end.
Transform& MakePoint(const char* name, const Vector3f& at);
// A link component between two new points (its object, start and end are named after it),
// built at once when a mesh is loaded.
OffMeshLink& MakeLink(const char* name, const Vector3f& start, const Vector3f& end);

class NavMeshManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    NavMeshData& MakeData(const char* name, const std::vector<navmeshtiles::TileDescription>& tiles,
                          const NavMeshParams& params = DefaultParams());
    NavMeshManager& Manager() { return GetNavMeshManager(); }

    NavMeshAreas* m_Areas = nullptr;
};
} // namespace NavMeshManagerTesting
