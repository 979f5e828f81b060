#pragma once
// 4x4 float matrix, column-major: element (row r, column c) is m_Data[r + 4c]. Vectors are
// columns (M·p); in A·B the transform B applies first. An affine matrix keeps its translation
// in column 3 (floats 12, 13, 14) and has the bottom row (0, 0, 0, 1).
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstddef>
#include <xmmintrin.h>

class Matrix3x3f;

enum TransformType : int
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1 << 0,
    kNonUniformScaleTransform = 1 << 1,
    // Kept by the transform hierarchy; not produced by ComputeTransformType.
    kOddNegativeScaleTransform = 1 << 2,
};

class Matrix4x4f
{
public:
    // "e00" ... "e33" row by row, so the stream holds the matrix in row-major order.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[row + column * 4], kNames[row * 4 + column]);
        }
    }

    float m_Data[16];

    // Default is the identity, never garbage.
    constexpr Matrix4x4f() : m_Data() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]);
    // Upper-left block from the 3x3 matrix, zero translation, bottom row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);

    static const Matrix4x4f identity;

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator()(int row, int column) { return m_Data[row + column * 4]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector4f GetColumn(int c) const
    {
        return Vector4f(m_Data[c * 4], m_Data[c * 4 + 1], m_Data[c * 4 + 2], m_Data[c * 4 + 3]);
    }
    Vector4f GetRow(int r) const { return Vector4f(m_Data[r], m_Data[r + 4], m_Data[r + 8], m_Data[r + 12]); }
    void SetColumn(int c, const Vector4f& v)
    {
        m_Data[c * 4] = v.x;
        m_Data[c * 4 + 1] = v.y;
        m_Data[c * 4 + 2] = v.z;
        m_Data[c * 4 + 3] = v.w;
    }
    void SetRow(int r, const Vector4f& v)
    {
        m_Data[r] = v.x;
        m_Data[r + 4] = v.y;
        m_Data[r + 8] = v.z;
        m_Data[r + 12] = v.w;
    }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }

    // Affine point transform (no projective division).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // Direction transform: the 3x3 block only.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const;
    // Projective transform: false (and out untouched) when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;

    // this := this·b
    Matrix4x4f& operator*=(const Matrix4x4f& b);
    Matrix4x4f& operator=(const Matrix3x3f& m);

    bool IsIdentity(float threshold = 0.00001f) const;
    // The full 4x4 determinant, expanded in double precision.
    float GetDeterminant() const;
    Matrix4x4f& Transpose();
    // InvertMatrix4x4_Full in place.
    bool Invert_Full();

    // Inline, so that the compiler can drop the identity of a default-constructed matrix that
    // is overwritten right away.
    constexpr Matrix4x4f& SetIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        return *this;
    }
    Matrix4x4f& SetZero()
    {
        for (float& v : m_Data)
            v = 0.0f;
        return *this;
    }
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    // M := M·diag(s, 1)
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // M := M·T(t): the translation applies in the matrix's own space.
    Matrix4x4f& Translate(const Vector3f& t);

    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Off-centre frustum. Note the order: top before bottom.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar);
    // The same frustum with the edges in the usual order (bottom before top).
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
    {
        return SetPerspective(left, right, top, bottom, zNear, zFar);
    }
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    // T·R·S: the rotation of SetTR with its columns scaled, in one pass. Each entry is the same
    // float product as rotating first and scaling after, so the results are bit for bit the
    // same. Inline, as placing many instances calls it once each: the matrix then lives in
    // registers and the identity of a default-constructed one is never stored.
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        const Quaternionf& q = rotation;
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        m_Data[0] = (1.0f - (yy + zz)) * scale.x;
        m_Data[1] = (xy + wz) * scale.x;
        m_Data[2] = (xz - wy) * scale.x;
        m_Data[3] = 0.0f;
        m_Data[4] = (xy - wz) * scale.y;
        m_Data[5] = (1.0f - (xx + zz)) * scale.y;
        m_Data[6] = (yz + wx) * scale.y;
        m_Data[7] = 0.0f;
        m_Data[8] = (xz + wy) * scale.z;
        m_Data[9] = (yz - wx) * scale.z;
        m_Data[10] = (1.0f - (xx + yy)) * scale.z;
        m_Data[11] = 0.0f;
        m_Data[12] = position.x;
        m_Data[13] = position.y;
        m_Data[14] = position.z;
        m_Data[15] = 1.0f;
        return *this;
    }
    // The inverse of SetTR for a unit quaternion.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
};

// Constant-initialised, so static initialisers elsewhere may use it.
inline constexpr Matrix4x4f Matrix4x4f::identity{};

static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is serialised and uploaded as sixteen floats");

// out := a·b. Both inputs are read completely before out is written, so out may alias either.
// Column c of the result is Σk a.column(k)·b(k, c), summed k = 0..3 from left to right: the
// same operations in the same order as the scalar formula, so the SSE result is bit-identical
// to it. Inline because it sits in every transform and culling loop.
inline void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    const float* pa = a->m_Data;
    const float* pb = b->m_Data;
    const __m128 a0 = _mm_loadu_ps(pa);
    const __m128 a1 = _mm_loadu_ps(pa + 4);
    const __m128 a2 = _mm_loadu_ps(pa + 8);
    const __m128 a3 = _mm_loadu_ps(pa + 12);
    __m128 result[4];
    for (int c = 0; c < 4; ++c)
    {
        const __m128 col = _mm_loadu_ps(pb + 4 * c);
        __m128 r = _mm_mul_ps(a0, _mm_shuffle_ps(col, col, _MM_SHUFFLE(0, 0, 0, 0)));
        r = _mm_add_ps(r, _mm_mul_ps(a1, _mm_shuffle_ps(col, col, _MM_SHUFFLE(1, 1, 1, 1))));
        r = _mm_add_ps(r, _mm_mul_ps(a2, _mm_shuffle_ps(col, col, _MM_SHUFFLE(2, 2, 2, 2))));
        r = _mm_add_ps(r, _mm_mul_ps(a3, _mm_shuffle_ps(col, col, _MM_SHUFFLE(3, 3, 3, 3))));
        result[c] = r;
    }
    float* po = out->m_Data;
    _mm_storeu_ps(po, result[0]);
    _mm_storeu_ps(po + 4, result[1]);
    _mm_storeu_ps(po + 8, result[2]);
    _mm_storeu_ps(po + 12, result[3]);
}
// Affine product; the bottom rows of a and b are ignored and out's is (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
void CopyMatrix(const float* source, float* destination);
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// General inverse by Gauss-Jordan elimination with partial pivoting. Fails (false, out all
// zeros) only on an exact zero pivot. in and out may be the same.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine 3D transform (bottom row (0, 0, 0, 1)). Fails (false, out all zeros)
// when the square of the 3x3 determinant is below 1e-25. in and out may be the same.
bool InvertMatrix4x4_General3D(const float* in, float* out);

TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon);
float ComputeUniformScale(const Matrix4x4f& m);
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);

// Directions: the 3x3 block only. A count below 1 does nothing.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
// Points: 3x3 block plus column 3, no projective division.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
