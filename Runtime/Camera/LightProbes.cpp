/*
 * Works out the probe light that reaches a point. Data is validated after loading, and a failed
 * check makes light queries answer as empty. A query walks from a start cell to neighbour after
 * neighbour towards the point and ends with a cell and four weights, which blend that cell's
 * probes into one set of harmonics. Inner cells get their weights from a matrix, while open outer
 * cells first solve for a distance along the hull rays. Separate lookups find probe sets by hash
 * and rely on arrays sorted by it.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(LightProbes, false)

void RegisterClass_LightProbes()
{
    RegisterInitializeClassCallback(LightProbes::kClassID, &LightProbes::RegisterClass, nullptr, nullptr, nullptr);
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

LightProbes::LightProbes(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void LightProbes::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ValidateAndReport();
}

// ---- Validation ----

std::string LightProbes::Validate() const
{
    // Other methods index cells, rays and probe sets with the stored numbers directly, so a range
    // missed here would become a read outside an array.
    const int probes = m_Data.GetNumProbes();
    const dynamic_array<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const int cellCount = static_cast<int>(cells.size());
    const size_t rays = m_Data.m_Tetrahedralization.m_HullRays.size();
    for (int i = 0; i < cellCount; ++i)
    {
        const Tetrahedron& cell = cells[static_cast<size_t>(i)];
        const bool outer = cell.indices[3] < 0;
        for (int k = 0; k < 4; ++k)
        {
            if (k == 3 && outer)
                continue;
            if (cell.indices[k] < 0 || cell.indices[k] >= probes)
                return Format("cell %d: probe index %d out of range", i, cell.indices[k]);
            // Hull rays are looked up by probe number, so a hull probe needs a ray at its own
            // index: with 6 rays, probe 5 passes and probe 6 fails.
            if (outer && static_cast<size_t>(cell.indices[k]) >= rays)
                return Format("cell %d: hull probe %d has no ray", i, cell.indices[k]);
        }
        // All four neighbours are tested, for outer cells as well, because the walk steps to them
        // without a test of its own.
        for (int k = 0; k < 4; ++k)
            if (cell.neighbors[k] < 0 || cell.neighbors[k] >= cellCount)
                return Format("cell %d: neighbour %d out of range", i, cell.neighbors[k]);
    }
    // Non-finite stored values would turn every weight and coefficient they touch into NaN.
    auto finite3 = [](const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (size_t i = 0; i < m_Data.m_Positions.size(); ++i)
        if (!finite3(m_Data.m_Positions[i]))
            return Format("probe %d: position not finite", static_cast<int>(i));
    for (size_t i = 0; i < rays; ++i)
        if (!finite3(m_Data.m_Tetrahedralization.m_HullRays[i]))
            return Format("hull ray %d not finite", static_cast<int>(i));
    for (int i = 0; i < cellCount; ++i)
        for (float e : cells[static_cast<size_t>(i)].matrix.m)
            if (!std::isfinite(e))
                return Format("cell %d: matrix not finite", i);
    for (size_t i = 0; i < m_BakedCoefficients.size(); ++i)
        for (float v : m_BakedCoefficients[i].sh)
            if (!std::isfinite(v))
                return Format("probe %d: coefficients not finite", static_cast<int>(i));
    for (size_t i = 0; i < m_Data.m_ProbeSets.size(); ++i)
    {
        const ProbeSetIndex& set = m_Data.m_ProbeSets[i];
        // Comparing the size with what remains after the offset avoids the overflow that offset +
        // size could have. With 10 probes and offset 8, a size of 2 passes and 3 fails.
        if (set.m_Offset < 0 || set.m_Size < 0 || set.m_Offset > probes || set.m_Size > probes - set.m_Offset)
            return Format("probe set %d outside the probe arrays", static_cast<int>(i));
    }
    const auto& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    for (size_t i = 0; i < map.size(); ++i)
    {
        // The binary search by hash needs ascending keys. The strict comparison rejects equal
        // hashes too, so a hash names at most one entry.
        if (i > 0 && !(map[i - 1].first < map[i].first))
            return Format("probe set map not sorted at %d", static_cast<int>(i));
        if (map[i].second < 0 || static_cast<size_t>(map[i].second) >= m_Data.m_ProbeSets.size())
            return Format("probe set map entry %d out of range", static_cast<int>(i));
    }
    return std::string();
}

bool LightProbes::ValidateAndReport()
{
    // m_Valid starts true and is set only in this method, so data changed later through GetData
    // needs another call before the flag speaks for it.
    const std::string fault = Validate();
    m_Valid = fault.empty();
    if (!m_Valid)
        ErrorStringObject(Format("LightProbes: invalid data (%s)", fault.c_str()).c_str(), GetInstanceID());
    return m_Valid;
}

// ---- Walk and solves ----

namespace
{
// Single precision, in the stated order.
Vector4f InnerWeights(const Matrix3x4f& m, const Vector3f& p, const Vector3f& v3)
{
    // Weights are measured from the fourth probe: at that probe the offsets are 0 and the result
    // is (0, 0, 0, 1). The matrix's fourth column is not read here.
    const float dx = p.x - v3.x, dy = p.y - v3.y, dz = p.z - v3.z;
    const float w0 = m.Get(0, 0) * dx + m.Get(0, 1) * dy + m.Get(0, 2) * dz;
    const float w1 = m.Get(1, 0) * dx + m.Get(1, 1) * dy + m.Get(1, 2) * dz;
    const float w2 = m.Get(2, 0) * dx + m.Get(2, 1) * dy + m.Get(2, 2) * dz;
    return Vector4f(w0, w1, w2, 1.0f - w0 - w1 - w2);
}

// The real root the cubic's outer cells use; S = 0 and every NaN give 0 (the hull triangle).
float SolveCubic(double a, double b, double c)
{
    // Solves t^3 + a t^2 + b t + c = 0. Substituting t = s - A removes the square term and leaves
    // s^3 + 3Qs + 2R = 0, and the sign of D selects the form of the solution. With a = 0, b = 0, c
    // = -8: Q = 0, R = -4, D = 16, S = 2 and t = 2.
    const double A = a * 0.3333333333333333;
    const double Q = b * 0.3333333333333333 - A * A;
    const double R = A * A * A - (A * b) * 0.5 + c * 0.5;
    const double D = Q * Q * Q + R * R;
    double t;
    if (D >= 0.0)
    {
        const double r = std::sqrt(D);
        // pow gives NaN for a negative base with a fractional exponent, so the cube root is taken
        // of the magnitude and the sign put back.
        const double S = r - R > 0.0 ? std::pow(r - R, 1.0 / 3.0) : -std::pow(R - r, 1.0 / 3.0);
        if (S == 0.0)
            return 0.0f;
        t = S + (-A - Q / S);
    }
    else
    {
        // D < 0 means three real roots, and the cosine form picks the largest. With a = 0, b = -3,
        // c = 0: Q = -1, root = 1, theta = pi/2 and t = 2 cos(pi/6), about 1.732. A NaN in D also
        // leads here and is caught by the final test.
        const double root = std::sqrt(-Q * Q * Q);
        const double theta = std::acos(-R / root);
        const double m = std::pow(root, 1.0 / 3.0);
        t = (m - Q / m) * std::cos(theta * (1.0 / 3.0)) - A;
    }
    const float result = static_cast<float>(t);
    return std::isfinite(result) ? result : 0.0f;
}

float SolveQuadratic(float a, float b, float c)
{
    // Solves a t^2 + b t + c = 0, as a linear equation when a is too near zero to divide by.
    // Otherwise the root with the added square root is taken: a = 1, b = -3, c = 2 gives a
    // discriminant of 1 and t = 2, not 1.
    if (std::fabs(a) < 0.00001f)
        return std::fabs(b) <= 0.00001f ? 0.0f : -c / b;
    const float discriminant = b * b + (a * -4.0f) * c;
    if (!(discriminant >= 0.0f))
        return 0.0f;
    return (0.5f / a) * (std::sqrt(discriminant) - b);
}

bool AllNonNegative(const Vector4f& w)
{
    // A NaN weight fails every test.
    return w.x >= 0.0f && w.y >= 0.0f && w.z >= 0.0f && w.w >= 0.0f;
}

bool AllFinite(const Vector4f& w)
{
    return std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) && std::isfinite(w.w);
}
} // namespace

Vector3f LightProbeUtils::BarycentricCoordinates3DTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c,
                                                           const Vector3f& p)
{
    // Solves for two weights from dot products with the edges, so the part of p off the plane
    // drops out: a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and p = (0.25, 0.25, 5) give (0.5,
    // 0.25, 0.25).
    const Vector3f v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1);
    const float d20 = Dot(v2, v0), d21 = Dot(v2, v1);
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f || !std::isfinite(denominator))
        return Vector3f(1.0f, 0.0f, 0.0f);
    const float v = (d11 * d20 - d01 * d21) / denominator;
    const float w = (d00 * d21 - d01 * d20) / denominator;
    return Vector3f(1.0f - v - w, v, w);
}

void GetBarycentricCoordinatesForOuterCell(const Vector3f* const* positions, const dynamic_array<Vector3f>& hullRays,
                                           const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t)
{
    const Vector3f& v0 = *positions[0];
    const Vector3f& v1 = *positions[1];
    const Vector3f& v2 = *positions[2];
    // s is the height of p over the hull triangle, scaled by twice the triangle's area; its sign
    // tells the side. For a point on the inner side, t keeps this value.
    const float s = Dot(p - v0, Cross(v2 - v0, v1 - v0));
    t = s;
    if (s < 0.0f)
    {
        // With -1 as the smallest weight, the walk picks neighbour 3, the inner cell under the
        // triangle.
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    const float a = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float b = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float c = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    // The cubic has an implied leading coefficient of 1, while the quadratic uses a as its leading
    // coefficient.
    t = cell.indices[3] == -1 ? SolveCubic(a, b, c) : SolveQuadratic(a, b, c);
    if (!std::isfinite(t))
        t = 0.0f;
    Vector3f q[3];
    for (int k = 0; k < 3; ++k)
        q[k] = *positions[k] + hullRays[static_cast<size_t>(cell.indices[k])] * t;
    const Vector3f uvw = LightProbeUtils::BarycentricCoordinates3DTriangle(q[0], q[1], q[2], p);
    weights = Vector4f(uvw.x, uvw.y, uvw.z, 0.0f);
}

void LightProbes::LightProbeData::GetLightProbeInterpolationWeights(const Vector3f& position, int& cell,
                                                                    Vector4f& weights, float& t, int& steps) const
{
    const dynamic_array<Tetrahedron>& cells = m_Tetrahedralization.m_Tetrahedra;
    const int n = static_cast<int>(cells.size());
    if (cell < 0 || cell >= n)
        cell = 0;
    steps = 0;
    if (n == 0)
        return;
    const unsigned probeCount = static_cast<unsigned>(m_Positions.size());
    int previous[2] = {-1, -1};
    for (;;)
    {
        const Tetrahedron& c = cells[static_cast<size_t>(cell)];
        const Vector3f* v[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int k = 0; k < 4; ++k)
            if (static_cast<unsigned>(c.indices[k]) < probeCount)
                v[k] = &m_Positions[static_cast<size_t>(c.indices[k])];
        Vector4f w;
        // A needed probe that is missing gives all-zero weights, which pass the sign test below
        // and end the walk with no light.
        if (c.indices[3] >= 0)
            w = v[3] != nullptr ? InnerWeights(c.matrix, position, *v[3]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        else if (v[0] != nullptr && v[1] != nullptr && v[2] != nullptr)
            GetBarycentricCoordinatesForOuterCell(v, m_Tetrahedralization.m_HullRays, position, c, w, t);
        else
            w = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        // Huge but finite stored values (or a far query) overflow the weights: such a cell
        // gives no light rather than infinities that would turn the harmonics into NaN.
        if (!AllFinite(w))
        {
            weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
            return;
        }
        weights = w;
        // Non-negative weights mean the point is inside the cell. The second test stops a bounce
        // between two cells: in the sequence A, B, A the second visit to A equals previous[0]. The
        // weights returned then can still hold a negative value.
        if (AllNonNegative(w) || cell == previous[0])
            return;
        int k;
        // The smallest weight marks the face to cross, and neighbour k lies behind it. Strict
        // comparisons resolve a tie to the later index: (-0.2, -0.2, 1.4, 0) gives k = 1.
        if (w.x < w.y && w.x < w.z && w.x < w.w)
            k = 0;
        else if (w.y < w.z && w.y < w.w)
            k = 1;
        else if (w.z < w.w)
            k = 2;
        else
            k = 3;
        // After n moves the walk ends on the cell just evaluated, so cell and weights match.
        if (steps >= n)
            return;
        previous[0] = previous[1];
        previous[1] = cell;
        cell = c.neighbors[k];
        ++steps;
    }
}

// ---- Interpolation ----

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, const Renderer* renderer,
                                            SphericalHarmonicsL2& out) const
{
    // The renderer's index only seeds the walk; the cell found stays in this local and is not
    // written back.
    int cell = renderer != nullptr ? renderer->GetLightProbeIndex() : -1;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float scale = settings != nullptr ? settings->GetIndirectOutputScale() : 1.0f;
    Vector4f weights;
    float t = 0.0f;
    GetInterpolatedLightProbe(position, scale, cell, weights, t, out);
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, float realtimeScale, int& cell, Vector4f& weights,
                                            float& t, SphericalHarmonicsL2& out) const
{
    // Zeroed first because the blend adds to out and the early return must give no light.
    out.SetZero();
    if (!m_Valid || m_Data.m_Tetrahedralization.m_Tetrahedra.empty() || m_Data.m_Positions.empty())
    {
        cell = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    int steps = 0;
    m_Data.GetLightProbeInterpolationWeights(position, cell, weights, t, steps);
    if (cell >= 0 && static_cast<size_t>(cell) < m_Data.m_Tetrahedralization.m_Tetrahedra.size())
        InterpolateLightProbeCoefficients(cell, weights, realtimeScale, out);
    // Finite weights over huge coefficients can still sum past the float range (and inf minus
    // inf is NaN): such a probe lights nothing.
    for (float v : out.sh)
        if (!std::isfinite(v))
        {
            out.SetZero();
            break;
        }
}

void LightProbes::InterpolateLightProbeCoefficients(int cell, const Vector4f& weights, float realtimeScale,
                                                    SphericalHarmonicsL2& out) const
{
    const Tetrahedron& c = m_Data.m_Tetrahedralization.m_Tetrahedra[static_cast<size_t>(cell)];
    // The fourth index of an outer cell is a negative marker, not a probe, so only three probes
    // are blended.
    const int count = c.indices[3] < 0 ? 3 : 4;
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    for (int k = 0; k < count; ++k)
    {
        SphericalHarmonicsL2 probe;
        GetCombinedProbe(static_cast<unsigned>(c.indices[k]), realtimeScale, probe);
        out.AddWeighted(probe, w[k]);
    }
}

bool LightProbes::GetCombinedProbe(unsigned probe, float realtimeScale, SphericalHarmonicsL2& out) const
{
    // The baked part replaces what out held. A probe past the end of the array counts as zero
    // light, so the result is true for any probe number.
    if (probe < m_BakedCoefficients.size())
        out = m_BakedCoefficients[probe];
    else
        out.SetZero();
    if (m_RealtimeCoefficients != nullptr && probe < m_RealtimeCoefficients->size())
        out.AddWeighted((*m_RealtimeCoefficients)[probe], realtimeScale);
    return true;
}

// ---- Setters and probe sets ----

void LightProbes::SetBakedCoefficients(const SphericalHarmonicsL2* coefficients, int count)
{
    m_BakedCoefficients.assign(coefficients, coefficients + std::max(count, 0));
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL1>* coefficients)
{
    // Only the pointer is kept, so the array has to outlive its attachment. With 8 probes, an
    // array of 7 is ignored and the one attached before stays.
    if (coefficients == nullptr)
        m_RealtimeCoefficients = nullptr;
    else if (static_cast<int>(coefficients->size()) == m_Data.GetNumProbes())
        m_RealtimeCoefficients = coefficients;
}

void LightProbes::SetPendingData(const dynamic_array<ProbeSetIndex>& sets)
{
    m_PendingProbeSets.clear();
    for (const ProbeSetIndex& set : sets)
        m_PendingProbeSets.push_back(std::make_pair(set.m_Hash, set));
    // GetPendingCoefficientsOffset searches by ascending hash. The stable sort keeps sets with
    // equal hashes in input order, so the search finds the first of them.
    std::stable_sort(m_PendingProbeSets.begin(), m_PendingProbeSets.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int LightProbes::GetPendingCoefficientsOffset(const PendingProbeSets& pending, const Hash128& hash)
{
    auto it = std::lower_bound(pending.begin(), pending.end(), hash,
                               [](const auto& entry, const Hash128& key) { return entry.first < key; });
    return it != pending.end() && it->first == hash ? it->second.m_Offset : -1;
}

std::pair<int, int> LightProbes::GetNonTetrahedralizedProbeSetIndexOffsetAndSize(const Hash128& hash) const
{
    const auto& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    auto it = std::lower_bound(map.begin(), map.end(), hash,
                               [](const auto& entry, const Hash128& key) { return entry.first < key; });
    // Invalid data answers like a missing hash, since only Validate establishes that it->second
    // lies inside m_ProbeSets.
    if (!m_Valid || it == map.end() || !(it->first == hash))
        return std::make_pair(-1, 0);
    const ProbeSetIndex& set = m_Data.m_ProbeSets[static_cast<size_t>(it->second)];
    return std::make_pair(set.m_Offset, set.m_Size);
}

// ---- Serialised form ----

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    // Rows form the outer loop although memory is by column: row 1, column 2 is m[7] and is stored
    // as e12.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row][column]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(indices[k], kIndices[k]);
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(neighbors[k], kNeighbors[k]);
    transfer.Transfer(matrix, "matrix");
}

template<class TransferFunction>
void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
}

template<class TransferFunction>
void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template<class TransferFunction>
void LightProbes::LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // The probe data's types report no object references, so a pass that remaps them is done after
    // the base class.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Data, "m_Data");
        transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
