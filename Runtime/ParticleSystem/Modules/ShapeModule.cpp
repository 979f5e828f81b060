#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include <algorithm>
#include <cmath>

namespace ShapeModuleSampling
{
constexpr float kTwoPi = 6.28318530718f;

// Zero rather than a NaN for a vector too short to have a direction.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f::zero;
}

Vector3f RandomUnitVector(Rand& random)
{
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float phi = (1.0f - random.GetFloat()) * kTwoPi;
    const float rho = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
}
} // namespace ShapeModuleSampling

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), m_Type(kShapeCone), m_Radius(1.0f), m_Angle(25.0f), m_Length(5.0f), m_BoxX(1.0f),
      m_BoxY(1.0f), m_BoxZ(1.0f), m_Arc(360.0f), m_PlacementMode(0), m_MeshMaterialIndex(0), m_MeshNormalOffset(0.0f),
      m_RandomDirection(false), m_UseMeshMaterialIndex(false), m_UseMeshColors(true), m_Random(0)
{
}

void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleSystemParticles& ps, size_t index,
                      Vector3f& position, Vector3f& direction, Rand& random, bool randomDirection, bool computeAxis)
{
    if (randomDirection)
        direction = ShapeModuleSampling::RandomUnitVector(random);
    direction = ShapeModuleSampling::NormalizeOrZero(direction);
    position = Scale(position, emitterScale);
    ps.position[index] += matrix.MultiplyVector3(position);
    ps.velocity[index] = matrix.MultiplyVector3(direction * Magnitude(ps.velocity[index]));
    if (ps.usesAxisOfRotation && computeAxis)
    {
        Vector3f axis = Cross(Vector3f::zAxis, direction);
        if (double(SqrMagnitude(axis)) <= 0.01)
            axis = Cross(Vector3f::zAxis, position);
        if (double(SqrMagnitude(axis)) <= 0.01)
            axis = Vector3f::yAxis;
        ps.axisOfRotation[index] = Normalize(axis);
    }
}

void ShapeModule::Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                        ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t,
                        bool computeAxis)
{
    // Mesh shapes sample the cached mesh; without one the particles keep the initial module's
    // origin and direction.
    if (m_Type == kShapeMesh || m_Type == kShapeMeshRenderer || m_Type == kShapeSkinnedMeshRenderer)
        return;
    const float angle = m_Angle / 360.0f * ShapeModuleSampling::kTwoPi;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float r = m_Radius;
    const float arc = m_Arc / 360.0f * ShapeModuleSampling::kTwoPi;
    const Vector3f& scale = state.emitterScale;
    const size_t count = ps.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f p, d;
        bool passRandomDirection = m_RandomDirection;
        switch (m_Type)
        {
        case kShapeSphere:
        case kShapeSphereSurface:
        case kShapeHemisphere:
        case kShapeHemisphereSurface:
        {
            Vector3f unit = ShapeModuleSampling::RandomUnitVector(m_Random);
            if (m_Type == kShapeHemisphere || m_Type == kShapeHemisphereSurface)
                unit.z = std::abs(unit.z);
            const bool volume = m_Type == kShapeSphere || m_Type == kShapeHemisphere;
            const float f = volume ? std::pow(m_Random.GetFloat(), 0.33333334f) : 1.0f;
            p = unit * (r * f);
            d = p;
            break;
        }
        case kShapeCone:
        case kShapeConeRim:
        case kShapeConeVolume:
        case kShapeConeSurface:
        {
            const float theta = (1.0f - m_Random.GetFloat()) * ShapeModuleSampling::kTwoPi;
            const bool rim = m_Type == kShapeConeRim || m_Type == kShapeConeSurface;
            float qx, qy;
            if (rim)
            {
                const Vector3f q =
                    ShapeModuleSampling::NormalizeOrZero(Vector3f(std::cos(theta), std::sin(theta), 0.0f));
                qx = q.x;
                qy = q.y;
            }
            else
            {
                const float f = std::sqrt(1.0f - m_Random.GetFloat());
                qx = f * std::cos(theta);
                qy = f * std::sin(theta);
            }
            p = Vector3f(r * qx, r * qy, 0.0f);
            d = Vector3f(s * qx, s * qy, c);
            if (m_Type == kShapeConeVolume || m_Type == kShapeConeSurface)
                p += ShapeModuleSampling::NormalizeOrZero(d) * (m_Length * m_Random.GetFloat());
            else if (m_RandomDirection)
            {
                // The cone's own random direction stays inside the cone.
                const float thetaR = (1.0f - m_Random.GetFloat()) * ShapeModuleSampling::kTwoPi;
                const float fR = std::sqrt(1.0f - m_Random.GetFloat());
                d = Vector3f(s * fR * std::cos(thetaR), s * fR * std::sin(thetaR), c);
                passRandomDirection = false;
            }
            else
                passRandomDirection = false;
            break;
        }
        case kShapeCuboid:
        {
            const float r1 = m_Random.GetFloat(), r2 = m_Random.GetFloat(), r3 = m_Random.GetFloat();
            const float x = 0.5f * m_BoxX, y = 0.5f * m_BoxY, z = 0.5f * m_BoxZ;
            p = Vector3f((1 - r1) * x - r1 * x, (1 - r2) * y - r2 * y, (1 - r3) * z - r3 * z);
            d = Vector3f::zAxis;
            break;
        }
        case kShapeDisc:
        case kShapeDiscRim:
        {
            const float theta = (1.0f - m_Random.GetFloat()) * arc;
            float rho = r;
            if (m_Type == kShapeDisc)
            {
                const float r2 = m_Random.GetFloat();
                rho = 0.00001f * r2 + r * (1.0f - r2);
            }
            p = Vector3f(rho * std::cos(theta), rho * std::sin(theta), 0.0f);
            d = p;
            break;
        }
        case kShapeLine:
        {
            const float r1 = m_Random.GetFloat();
            p = Vector3f((1 - r1) * r - r1 * r, 0.0f, 0.0f);
            d = Vector3f::yAxis;
            break;
        }
        default:
            // Out of range only before the consistency check: leave the particle as it is.
            continue;
        }
        EmitterStoreData(matrix, scale, ps, i, p, d, m_Random, passRandomDirection, computeAxis);
    }
}

void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f speedRange) const
{
    const float angle = m_Angle / 360.0f * ShapeModuleSampling::kTwoPi;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float r = m_Radius;
    Vector3f lo, hi;
    switch (m_Type)
    {
    case kShapeSphere:
    case kShapeSphereSurface:
        lo = Vector3f(-r, -r, -r), hi = Vector3f(r, r, r);
        break;
    case kShapeHemisphere:
    case kShapeHemisphereSurface:
        lo = Vector3f(-r, -r, 0), hi = Vector3f(r, r, r);
        break;
    case kShapeCone:
    case kShapeConeRim:
        lo = Vector3f(-r, -r, 0), hi = Vector3f(r, r, 0);
        break;
    case kShapeCuboid:
        hi = Vector3f(0.5f * m_BoxX, 0.5f * m_BoxY, 0.5f * m_BoxZ);
        lo = -hi;
        break;
    case kShapeConeVolume:
    case kShapeConeSurface:
    {
        const float w = r + m_Length * s;
        lo = Vector3f(-w, -w, 0), hi = Vector3f(w, w, m_Length * c);
        break;
    }
    case kShapeDisc:
    case kShapeDiscRim:
        lo = Vector3f(-r, -r, -0.1f), hi = Vector3f(r, r, 0.1f);
        break;
    case kShapeLine:
        lo = Vector3f(-r, -0.1f, -0.1f), hi = Vector3f(r, 0.1f, 0.1f);
        break;
    default:
        lo = hi = Vector3f::zero;
        break; // mesh shapes: the cached mesh's bounds
    }
    lo = Scale(lo, emitterScale);
    hi = Scale(hi, emitterScale);

    Vector3f dirLo(-1, -1, -1), dirHi(1, 1, 1);
    const bool cone = m_Type == kShapeCone || m_Type == kShapeConeRim;
    if (m_RandomDirection && !cone)
        speedRange = Vector2f(std::abs(speedRange.x), std::abs(speedRange.y));
    else if (cone || m_Type == kShapeConeVolume || m_Type == kShapeConeSurface)
        dirLo = Vector3f(-s, -s, 0), dirHi = Vector3f(s, s, 1);
    else if (m_Type == kShapeHemisphere || m_Type == kShapeHemisphereSurface)
        dirLo.z = 0;
    else if (m_Type == kShapeCuboid)
        dirLo = Vector3f(0, 0, 0), dirHi = Vector3f(0, 0, 1);
    else if (m_Type == kShapeLine)
        dirLo = Vector3f(0, 0, 0), dirHi = Vector3f(0, 1, 0);

    Vector3f outLo = bounds.GetMin(), outHi = bounds.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        float mn = std::min(lo[axis], lo[axis] + dirLo[axis] * speedRange.y);
        float mx = std::max(hi[axis], hi[axis] + dirHi[axis] * speedRange.y);
        mn = std::min({mn, dirLo[axis] * speedRange.x, dirHi[axis] * speedRange.x});
        mx = std::max({mx, dirLo[axis] * speedRange.x, dirHi[axis] * speedRange.x});
        outLo[axis] = mn;
        outHi[axis] = mx;
    }
    bounds = MinMaxAABB(outLo, outHi);
}

void ShapeModule::CheckConsistency()
{
    m_Type = std::clamp(m_Type, 0, int(kShapeTypeCount) - 1);
    m_PlacementMode = std::clamp(m_PlacementMode, 0, 2);
    m_Angle = std::clamp(FiniteOr(m_Angle, 25.0f), 0.0f, 90.0f);
    m_Radius = std::max(FiniteOr(m_Radius, 1.0f), 0.01f);
    m_Length = std::max(FiniteOr(m_Length, 5.0f), 0.0f);
    m_BoxX = std::max(FiniteOr(m_BoxX, 1.0f), 0.0f);
    m_BoxY = std::max(FiniteOr(m_BoxY, 1.0f), 0.0f);
    m_BoxZ = std::max(FiniteOr(m_BoxZ, 1.0f), 0.0f);
    m_Arc = std::clamp(FiniteOr(m_Arc, 360.0f), 0.0f, 360.0f);
    m_MeshNormalOffset = FiniteOr(m_MeshNormalOffset, 0.0f);
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}
