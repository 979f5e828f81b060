#pragma once
// The probe positions of one probe set (the "pos" file): a 32-bit count, then that many
// four-float vectors, read as stored.
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Geo
{
class IGeoStream;
}

class ProbeSetPositions
{
public:
    static ProbeSetPositions* Create();
    void Release();
    // True only when the count and every element were read; the count is checked against the
    // bytes left before the array grows.
    bool Load(Geo::IGeoStream& stream);
    // The same layout (the precompute tools).
    bool Save(Geo::IGeoStream& stream) const;

    dynamic_array<Vector4f, 16>& GetPositions() { return m_Positions; }
    const dynamic_array<Vector4f, 16>& GetPositions() const { return m_Positions; }

private:
    ProbeSetPositions() = default;
    ~ProbeSetPositions() = default;
    dynamic_array<Vector4f, 16> m_Positions;
};
