#pragma once
// The light probes' cells for a content build: the Delaunay tetrahedralisation of a probe set's
// positions (Bowyer-Watson in double precision), its inner cells with the matrices that turn a
// point into barycentric weights, and one open outer cell over each hull triangle whose probes
// are pushed out along per-probe hull rays (from the probes' centroid, so the pushed-out hull is
// the hull scaled and an outside point's push is linear in it), so a renderer anywhere can blend
// the probes. The stored form is the engine's (Runtime/Camera/LightProbes.h): cell k's neighbour
// k lies across the face opposite probe k; an outer cell has indices[3] −2 (its push solved as a
// quadratic with no square term) and its neighbour 3 is the inner cell under its hull triangle.
#include "Runtime/Math/Vector3.h"

#include <string>
#include <vector>

struct ProbeCell
{
    int indices[4] = {0, 0, 0, 0};
    int neighbors[4] = {0, 0, 0, 0};
    // Column by column, as the engine keeps it: element (row, column) is m[row + 3 * column].
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

struct ProbeCells
{
    std::vector<ProbeCell> cells;
    std::vector<Vector3f> hullRays; // one per probe: centroid to probe on the hull, else zero
};

// At most this many probes: the build's insertion is quadratic in the count.
constexpr size_t kMaxTetrahedralizedProbes = 4096;

// Fewer than four probes, or all in one plane, give no cells (true, nothing to blend). Refused
// with a reason: non-finite positions, more than the limit, two probes at one place, or a set so
// regular that a cell would be flat (four probes in a plane on one sphere).
bool TetrahedralizeProbes(const std::vector<Vector3f>& positions, ProbeCells& out, std::string& error);
