/*
 * Builds, multiplies, queries and applies column-major 4x4 matrices. The builders overwrite the
 * whole matrix, while Scale, Translate and operator*= multiply onto the right of what it already
 * holds, so the new step acts on a point before the old ones. The full product and the inversions
 * are done by functions declared in the header, and the members here call them in place. The batch
 * transforms at the end walk strided arrays and use the upper three rows only, so no projective
 * division happens there.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

// SSE2 is part of every x86-64 processor. The vector paths below do the same additions,
// multiplications and divisions in the same order as the scalar formulas, element for element,
// so their results are bit-identical to the scalar ones on every machine (intrinsics are never
// fused into multiply-adds).

namespace
{
// Symmetric, so it reads the same by rows or by columns. IsIdentity compares against it.
const float kIdentityData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    *this = m;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        // Besides the 3x3 block, pass c clears one entry of the bottom row and one of the
        // translation column. The corner (3, 3) is reached by neither and is set after the loop.
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

// ---- Products ---------------------------------------------------------------------------

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Built in a local so that out may be the same object as a or b.
    Matrix4x4f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        // b's translation goes through a's 3x3 block, then a's own translation is added. If a
        // doubles and moves x by 1 and b moves x by 3, the result moves x by 2·3 + 1 = 7.
        result.Get(r, 3) =
            a.Get(r, 0) * b.Get(0, 3) + a.Get(r, 1) * b.Get(1, 3) + a.Get(r, 2) * b.Get(2, 3) + a.Get(r, 3);
    }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

void CopyMatrix(const float* source, float* destination)
{
    // memmove, not memcpy, so the two 16-float ranges may overlap.
    std::memmove(destination, source, 16 * sizeof(float));
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // Passing this as both input and output works because the product is stored only after both
    // inputs are read; b may be this matrix as well.
    MultiplyMatrices4x4(this, &b, this);
    return *this;
}

Vector4f Matrix4x4f::MultiplyVector4(const Vector4f& v) const
{
    Vector4f out;
    for (int r = 0; r < 4; ++r)
        out[r] = Get(r, 0) * v.x + Get(r, 1) * v.y + Get(r, 2) * v.z + Get(r, 3) * v.w;
    return out;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    Vector4f p = MultiplyVector4(Vector4f(v, 1.0f));
    // Only an exact 0 is refused. A tiny or negative w still divides, so points behind a
    // perspective camera also return true.
    if (p.w == 0.0f)
        return false;
    out = Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
    return true;
}

// ---- Queries ----------------------------------------------------------------------------

bool Matrix4x4f::IsIdentity(float threshold) const
{
    // The negated <= makes a NaN entry fail the test; with > it would slip through as identity.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - kIdentityData[i]) <= threshold))
            return false;
    return true;
}

float Matrix4x4f::GetDeterminant() const
{
    // Cofactor expansion along row 0 with the 2x2 minors of rows 2 and 3, all in double.
    double m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = m_Data[i];
    auto e = [&m](int r, int c) { return m[r + 4 * c]; };
    // s0 to s5 are the 2x2 minors of rows 2 and 3 for column pairs 01, 02, 03, 12, 13 and 23. Each
    // cofactor c0 to c3 leaves out its own column and combines the three minors that avoid it.
    double s0 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    double s1 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    double s2 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    double s3 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    double s4 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    double s5 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
    double c0 = e(1, 1) * s5 - e(1, 2) * s4 + e(1, 3) * s3;
    double c1 = e(1, 0) * s5 - e(1, 2) * s2 + e(1, 3) * s1;
    double c2 = e(1, 0) * s4 - e(1, 1) * s2 + e(1, 3) * s0;
    double c3 = e(1, 0) * s3 - e(1, 1) * s1 + e(1, 2) * s0;
    double det = e(0, 0) * c0 - e(0, 1) * c1 + e(0, 2) * c2 - e(0, 3) * c3;
    return static_cast<float>(det);
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    __m128 c0 = _mm_loadu_ps(m_Data);
    __m128 c1 = _mm_loadu_ps(m_Data + 4);
    __m128 c2 = _mm_loadu_ps(m_Data + 8);
    __m128 c3 = _mm_loadu_ps(m_Data + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(m_Data, c0);
    _mm_storeu_ps(m_Data + 4, c1);
    _mm_storeu_ps(m_Data + 8, c2);
    _mm_storeu_ps(m_Data + 12, c3);
    return *this;
}

// A singular matrix does not keep its old value: on false it is all zeros, so callers that need
// the original must copy it first.
bool Matrix4x4f::Invert_Full()
{
    return InvertMatrix4x4_Full(m_Data, m_Data);
}

// The tolerance is absolute per element, not relative to size. NaN never matches, and neither do
// two equal infinities, as their difference is NaN.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

// Measures the X axis alone, so the result stands for the whole matrix only when all three axes
// have the same length. A mirrored axis still gives a positive value.
float ComputeUniformScale(const Matrix4x4f& m)
{
    return Magnitude(m.GetAxisX());
}

TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon)
{
    float l0 = Magnitude(m.GetAxisX());
    float l1 = Magnitude(m.GetAxisY());
    float l2 = Magnitude(m.GetAxisZ());
    float minLength = std::fmin(l0, std::fmin(l1, l2));
    float maxLength = std::fmax(l0, std::fmax(l1, l2));
    // The unit-scale window is tested in double so that an epsilon near float resolution
    // around 1 still opens a window.
    double eps = epsilon;
    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
        return kNoScaleTransform;
    // Must come before the ratio below, which would otherwise divide by zero.
    if (minLength == 0.0f)
        return kNonUniformScaleTransform;
    // Axis lengths (2, 2, 2) give ratio 1 and count as uniform; (1, 1, 2) give 2 and do not. The
    // comparison is strict, so an epsilon of 0 reports even (2, 2, 2) as non-uniform.
    if (maxLength / minLength < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

// ---- Builders ---------------------------------------------------------------------------

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetColumn(0, Vector4f(x, 0.0f));
    SetColumn(1, Vector4f(y, 0.0f));
    SetColumn(2, Vector4f(z, 0.0f));
    SetColumn(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    return *this;
}

// With orthonormal axes this is the inverse of SetBasis: it takes a vector to its components along
// x, y and z.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetRow(0, Vector4f(x, 0.0f));
    SetRow(1, Vector4f(y, 0.0f));
    SetRow(2, Vector4f(z, 0.0f));
    SetRow(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    return *this;
}

// The axes are stored as given; nothing here normalises them or checks that they are
// perpendicular.
Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    SetColumn(0, Vector4f(x, 0.0f));
    SetColumn(1, Vector4f(y, 0.0f));
    SetColumn(2, Vector4f(z, 0.0f));
    SetColumn(3, Vector4f(position, 1.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Row 3 is scaled too, which keeps the product exact for projective matrices. Column 3 is left
    // alone, so an affine matrix keeps its position.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Row r of column 3 depends only on row r, so updating in place never reads a value already
    // changed.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) = Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z + Get(r, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the angle, from degrees to radians: fovy 60 gives 30 / 360 · 2 · π = π/6, and a
    // cotangent of about 1.732.
    float halfAngle = ((fovy * 0.5f) / 360.0f * 2.0f) * kPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetZero();
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    // With the -1 in row 3, w becomes -z, so the view looks down -z and depth maps to -1..1. For
    // zNear 1 and zFar 3 the entries are -2 and -3: z = -1 gives (2 - 3) / 1 = -1, z = -3 gives (6
    // - 3) / 3 = 1.
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    // Shifts the centre of the window; it is 0 when left = -right. Swapping top and bottom negates
    // both entries of row 1 and flips the image.
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    // Moves the middle of the box to 0. For left 0 and right 10 the scale is 0.2 and the offset
    // -1, so x = 0 lands on -1 and x = 10 on 1.
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of T·R is R⁻¹·T(-position). Translate multiplies on the right, so the rotation
    // has to be in place first; the position itself then maps to the origin.
    QuaternionToMatrix(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

// ---- Batch transforms -------------------------------------------------------------------

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    // The coefficients are copied to locals before the loop, so writes through out cannot change
    // them midway.
    const float m00 = m.m_Data[0], m10 = m.m_Data[1], m20 = m.m_Data[2];
    const float m01 = m.m_Data[4], m11 = m.m_Data[5], m21 = m.m_Data[6];
    const float m02 = m.m_Data[8], m12 = m.m_Data[9], m22 = m.m_Data[10];
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    // Strides are in bytes, so vectors can sit inside larger vertices. Only the three floats at
    // each output step are written; other bytes of the vertex stay as they are.
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Read the whole vector first: in and out may be the same array.
        float v[3];
        std::memcpy(v, src, sizeof(v));
        float o[3] = {m00 * v[0] + m01 * v[1] + m02 * v[2], m10 * v[0] + m11 * v[1] + m12 * v[2],
                      m20 * v[0] + m21 * v[1] + m22 * v[2]};
        std::memcpy(dst, o, sizeof(o));
    }
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    const float m00 = m.m_Data[0], m10 = m.m_Data[1], m20 = m.m_Data[2];
    const float m01 = m.m_Data[4], m11 = m.m_Data[5], m21 = m.m_Data[6];
    const float m02 = m.m_Data[8], m12 = m.m_Data[9], m22 = m.m_Data[10];
    const float m03 = m.m_Data[12], m13 = m.m_Data[13], m23 = m.m_Data[14];
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        float v[3];
        std::memcpy(v, src, sizeof(v));
        // w is taken as 1, which adds column 3 unscaled. v holds a full copy of the input, so
        // transforming an array onto itself with equal strides works.
        float o[3] = {m00 * v[0] + m01 * v[1] + m02 * v[2] + m03, m10 * v[0] + m11 * v[1] + m12 * v[2] + m13,
                      m20 * v[0] + m21 * v[1] + m22 * v[2] + m23};
        std::memcpy(dst, o, sizeof(o));
    }
}
