/*
 * Sets up what a crowd test runs on. A World adds the tile described to its own mesh and opens a
 * query on it; cell references and centres come from the same description, so a test can name
 * polygons and points by column and row. The query stays null if the mesh or the tile failed, so
 * check it before use. LogLines takes over the log handler and keeps its lines in static storage,
 * so only one may be alive at a time.
 */
#pragma once
// Shared by the crowd tests: meshes made of builder tiles with a query, cell centres, and a
// recorder of log lines.
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshAllocFixture.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshTestWorld.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace CrowdTestWorld
{
using NavMeshTestWorld::TestMesh;
using navmeshtiles::TileDescription;

// A grid of gridX x gridZ cells on one 16-unit tile, with holes.
inline TileDescription Floor(int gridX, int gridZ, std::vector<std::pair<int, int>> holes = {})
{
    TileDescription d;
    d.gridX = gridX;
    d.gridZ = gridZ;
    d.tileSize = 16.0f;
    d.holes = std::move(holes);
    return d;
}

// With Floor(8, 8) a cell is 16 / 8 = 2 units wide, so cell (1, 2) of tile (0, 0) has its centre
// at x = 1.5 * 2 = 3 and z = 2.5 * 2 = 5. The height is looked up from x alone.
inline void CellCentre(const TileDescription& d, int cx, int cz, float* out)
{
    const float cellX = d.tileSize / float(d.gridX);
    const float cellZ = d.tileSize / float(d.gridZ);
    out[0] = float(d.tileX) * d.tileSize + (float(cx) + 0.5f) * cellX;
    out[1] = navmeshtiles::GroundHeight(d, out[0]);
    out[2] = float(d.tileY) * d.tileSize + (float(cz) + 0.5f) * cellZ;
}

struct World
{
    TestMesh mesh;
    TileDescription tile;
    dtNavMeshQuery* query = nullptr;

    explicit World(const TileDescription& d, int nodes = 512) : tile(d)
    {
        if (mesh.mesh != nullptr && mesh.add(d) == kNavSuccess)
            query = dtAllocNavMeshQuery(mesh.mesh, nodes);
    }
    // The body runs before the members are destroyed, so the query is freed while its mesh still
    // exists.
    ~World() { dtFreeNavMeshQuery(query); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    uint64_t cell(int cx, int cz) const { return mesh.cellRef(tile, cx, cz); }
    std::vector<float> centre(int cx, int cz) const
    {
        std::vector<float> p(3);
        CellCentre(tile, cx, cz, p.data());
        return p;
    }
    // The cells as polygon references, in order.
    std::vector<uint64_t> cells(const std::vector<std::pair<int, int>>& list) const
    {
        std::vector<uint64_t> refs;
        for (const auto& c : list)
            refs.push_back(cell(c.first, c.second));
        return refs;
    }
};

inline dtOffMeshConnectionParams Connection(const float* a, const float* b)
{
    dtOffMeshConnectionParams p = {};
    for (int k = 0; k < 3; ++k)
    {
        p.startPos[k] = a[k];
        p.endPos[k] = b[k];
    }
    p.radius = 0.5f;
    p.costModifier = -1.0f;
    p.direction = 1;
    p.flags = 1;
    p.area = 0;
    return p;
}

// While alive, every log entry is kept (and not printed).
class LogLines
{
public:
    LogLines()
    {
        Lines().clear();
        SetLogEntryHandler(&Record);
    }
    ~LogLines() { SetLogEntryHandler(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    int Count(const std::string& text) const
    {
        int count = 0;
        // Counts lines that contain the text, not occurrences: a line holding it twice adds one.
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    size_t size() const { return Lines().size(); }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    static bool Record(LogType, const char* format, va_list args)
    {
        // Longer entries are cut to 1023 characters, so text beyond that can't be found by Count.
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        Lines().push_back(text);
        return false;
    }
};
} // namespace CrowdTestWorld
