#pragma once
// LightProbes: the scene's baked light probes. Probe positions, a tetrahedralisation of them
// (inner tetrahedra, and open outer cells that extend the hull along per-probe rays), one set
// of order-2 harmonics per probe, and the probe sets by hash. A query walks from a start cell
// to the cell holding the point and blends that cell's probes by barycentric weights. The
// asset is checked when it loads: a malformed one logs the first fault and answers as empty.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <utility>

class Renderer;

// A 3-row, 4-column matrix kept column by column; stored row by row as "e00" ... "e23".
struct Matrix3x4f
{
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float Get(int row, int column) const { return m[row + column * 3]; }
    float& Get(int row, int column) { return m[row + column * 3]; }
    static const char* GetTypeString() { return "Matrix3x4f"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Tetrahedron
{
    // Inner cell: four probes. Outer cell: indices[3] < 0 (-1 cubic, other negatives quadratic)
    // over the hull triangle of probes 0 to 2.
    int indices[4] = {0, 0, 0, 0};
    // Neighbour k lies across the face opposite probe k; an outer cell's neighbour 3 is the
    // inner cell under its hull triangle.
    int neighbors[4] = {0, 0, 0, 0};
    Matrix3x4f matrix;
    static const char* GetTypeString() { return "Tetrahedron"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;
    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int m_Offset = 0;
    int m_Size = 0;
    static const char* GetTypeString() { return "ProbeSetIndex"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Probe-set hashes and their indices, kept in ascending key order; stored as a "map".
struct SortedHashIndexMap : public dynamic_array<std::pair<Hash128, int>>
{
};

template<>
struct SerializeTraits<SortedHashIndexMap> : SerializeTraitsArray<SortedHashIndexMap, std::pair<Hash128, int>, true>
{
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static void ResizeSTLStyleArray(SortedHashIndexMap& data, size_t size, MemLabelIdentifier label)
    {
        SerializeTraits<dynamic_array<std::pair<Hash128, int>>>::ResizeSTLStyleArray(data, size, label);
    }
};

// The outer-cell solve: weights (u, v, w, 0) in the hull triangle moved out along its rays by
// t, or (0, 0, 0, -1) for a point on the inner side of the hull triangle.
void GetBarycentricCoordinatesForOuterCell(const Vector3f* const* positions, const dynamic_array<Vector3f>& hullRays,
                                           const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t);

namespace LightProbeUtils
{
// Barycentric coordinates of p (projected onto the triangle's plane) in triangle a, b, c.
Vector3f BarycentricCoordinates3DTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
} // namespace LightProbeUtils

class LightProbes : public NamedObject
{
    ORVANE_DECLARE_OBJECT(LightProbes, NamedObject, 258, "LightProbes")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct LightProbeData
    {
        ProbeSetTetrahedralization m_Tetrahedralization;
        dynamic_array<ProbeSetIndex> m_ProbeSets;
        dynamic_array<Vector3f> m_Positions;
        // Sorted by key: probe sets outside the tetrahedralisation and their index in m_ProbeSets.
        SortedHashIndexMap m_NonTetrahedralizedProbeSetIndexMap;

        int GetNumProbes() const { return static_cast<int>(m_Positions.size()); }
        // The cell walk: cell in is the start, out the cell the weights belong to.
        void GetLightProbeInterpolationWeights(const Vector3f& position, int& cell, Vector4f& weights, float& t,
                                               int& steps) const;
        static const char* GetTypeString() { return "LightProbeData"; }
        static constexpr bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    using PendingProbeSets = dynamic_array<std::pair<Hash128, ProbeSetIndex>>;

    LightProbes(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Empty string when the data is sound, else the first fault found.
    std::string Validate() const;
    // Validates; a malformed asset logs "LightProbes: invalid data (...)" and answers as empty.
    bool ValidateAndReport();
    bool IsValid() const { return m_Valid; }

    void GetInterpolatedLightProbe(const Vector3f& position, const Renderer* renderer, SphericalHarmonicsL2& out) const;
    void GetInterpolatedLightProbe(const Vector3f& position, float realtimeScale, int& cell, Vector4f& weights,
                                   float& t, SphericalHarmonicsL2& out) const;
    void InterpolateLightProbeCoefficients(int cell, const Vector4f& weights, float realtimeScale,
                                           SphericalHarmonicsL2& out) const;
    bool GetCombinedProbe(unsigned probe, float realtimeScale, SphericalHarmonicsL2& out) const;

    void SetBakedCoefficients(const SphericalHarmonicsL2* coefficients, int count);
    // Attached only when its count is the probe count; null detaches.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL1>* coefficients);
    void ApplyFromSceneLoad() { SetPendingData(m_Data.m_ProbeSets); }
    void SetPendingData(const dynamic_array<ProbeSetIndex>& sets);
    const PendingProbeSets& GetPendingProbeSets() const { return m_PendingProbeSets; }
    static int GetPendingCoefficientsOffset(const PendingProbeSets& pending, const Hash128& hash);
    std::pair<int, int> GetNonTetrahedralizedProbeSetIndexOffsetAndSize(const Hash128& hash) const;

    LightProbeData& GetData() { return m_Data; }
    const LightProbeData& GetData() const { return m_Data; }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    int GetCellCount() const { return m_Valid ? static_cast<int>(m_Data.m_Tetrahedralization.m_Tetrahedra.size()) : 0; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    LightProbeData m_Data;
    PendingProbeSets m_PendingProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    const dynamic_array<SphericalHarmonicsL1>* m_RealtimeCoefficients = nullptr;
    bool m_Valid = true;
};

// The asset of the scene's lightmap settings; null without one.
LightProbes* GetLightProbes();
void RegisterClass_LightProbes();
