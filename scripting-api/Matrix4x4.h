/*
 * Gives scripts a 4x4 float matrix as a plain value, with indexing, builders, point and direction
 * transforms, inversion and comparison. The accessors taking a row and a column fold the pair into
 * one flat index and leave the range test to the flat accessor. The inverse, transpose and
 * determinant properties forward to static functions that take the matrix by reference. The
 * product operator reads both operands through Data(), so it depends on the sixteen fields staying
 * in their declared order.
 */
#pragma once
// Matrix4x4: sixteen floats m<row><column> stored column by column (flat index row + 4·column),
// the layout of the engine's Matrix4x4f. Vectors are columns, multiplied from the left.
#include "scripting-api/Quaternion.h"
#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Matrix4x4
{
    // The declaration order is the storage order: m12 is float 1 + 4·2 = 9 counted from m00. A
    // field added between these, or a reordering, would shift what Data() and the product read.
    // The zero defaults are what makes a default-constructed matrix the zero matrix.
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    // Only the flat index is tested: [4, 0] is m01.
    float get_Item(int row, int column) const { return get_Item(CombinedScriptIndex(column, 4, row)); }
    // Row 1, column 2 becomes flat index 9 and writes m12.
    void set_Item(int row, int column, float value) { set_Item(CombinedScriptIndex(column, 4, row), value); }
    float get_Item(int index) const;
    void set_Item(int index, float value);

    Vector4 GetColumn(int i) const;
    Vector4 GetRow(int i) const;
    void SetColumn(int i, const Vector4& v);
    void SetRow(int i, const Vector4& v);

    static Matrix4x4 get_zero() { return Matrix4x4(); }
    static Matrix4x4 get_identity()
    {
        Matrix4x4 m;
        m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
        return m;
    }
    static Matrix4x4 Scale(const Vector3& v);
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
    // The new matrix is complete before it replaces this one, so no element of the old value
    // survives.
    void SetTRS(const Vector3& pos, const Quaternion& q, const Vector3& s) { *this = TRS(pos, q, s); }
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    // Transforms a point with the full matrix and divides by the homogeneous w. With a bottom row
    // of 0 0 1 0 and v.z = 2, the factor w is 0.5 and the three sums are halved. The caller needs
    // a point whose homogeneous w is not zero.
    Vector3 MultiplyPoint(const Vector3& v) const
    {
        const float x = m00 * v.x + m01 * v.y + m02 * v.z + m03;
        const float y = m10 * v.x + m11 * v.y + m12 * v.z + m13;
        const float z = m20 * v.x + m21 * v.y + m22 * v.z + m23;
        const float w = 1.0f / (m30 * v.x + m31 * v.y + m32 * v.z + m33);
        return Vector3(x * w, y * w, z * w);
    }
    // Leaves out the bottom row and the division, so it agrees with MultiplyPoint when that row is
    // 0 0 0 1, as in a matrix made of move, turn and scale.
    Vector3 MultiplyPoint3x4(const Vector3& v) const
    {
        return Vector3(m00 * v.x + m01 * v.y + m02 * v.z + m03, m10 * v.x + m11 * v.y + m12 * v.z + m13,
                       m20 * v.x + m21 * v.y + m22 * v.z + m23);
    }
    // Leaves out the fourth column, so a translation does not change a direction.
    Vector3 MultiplyVector(const Vector3& v) const
    {
        return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                       m20 * v.x + m21 * v.y + m22 * v.z);
    }

    // A singular matrix gives the zero matrix; Invert then returns false.
    static Matrix4x4 Inverse(const Matrix4x4& m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    static bool Invert(const Matrix4x4& m, Matrix4x4& result);
    static Matrix4x4 Transpose(const Matrix4x4& m);
    Matrix4x4 get_transpose() const { return Transpose(*this); }
    static float Determinant(const Matrix4x4& m);
    float get_determinant() const { return Determinant(*this); }
    bool get_isIdentity() const;

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    bool Equals(const Matrix4x4& other) const;

    static void INTERNAL_CALL_Inverse(const Matrix4x4& m, Matrix4x4& value);
    static bool INTERNAL_CALL_Invert(const Matrix4x4& m, Matrix4x4& result);
    static void INTERNAL_CALL_Transpose(const Matrix4x4& m, Matrix4x4& value);
    static float INTERNAL_CALL_Determinant(const Matrix4x4& m);
    static bool INTERNAL_CALL_get_isIdentity(const Matrix4x4& self);
    static void INTERNAL_CALL_TRS(const Vector3& pos, const Quaternion& q, const Vector3& s, Matrix4x4& value);
    static void INTERNAL_CALL_Ortho(float left, float right, float bottom, float top, float zNear, float zFar,
                                    Matrix4x4& value);
    static void INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4& value);
    static void Register();

    // The pointer stays valid as long as the matrix itself does.
    const float* Data() const { return &m00; }
    float* Data() { return &m00; }
};

inline Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // Element (r, c) = sum over k of lhs(r, k)·rhs(k, c), k in order: column c of the result is
    // the columns of lhs weighted by column c of rhs, which the compiler does four lanes at once.
    const float* a = lhs.Data();
    const float* b = rhs.Data();
    // The sums go to a local array that neither operand can overlap, so lhs and rhs may be the
    // same matrix.
    float o[16];
    for (int c = 0; c < 4; ++c)
    {
        // These four weights stay fixed for the whole column. For c = 2 and r = 1, o[9] is
        // a[1]·b[8] + a[5]·b[9] + a[9]·b[10] + a[13]·b[11].
        const float b0 = b[4 * c], b1 = b[4 * c + 1], b2 = b[4 * c + 2], b3 = b[4 * c + 3];
        for (int r = 0; r < 4; ++r)
            o[r + 4 * c] = a[r] * b0 + a[r + 4] * b1 + a[r + 8] * b2 + a[r + 12] * b3;
    }
    Matrix4x4 out;
    __builtin_memcpy(out.Data(), o, sizeof o);
    return out;
}

// Keeps w and does not divide: v.w = 1 adds the translation column once, v.w = 0 leaves it out.
inline Vector4 operator*(const Matrix4x4& lhs, const Vector4& v)
{
    return Vector4(lhs.m00 * v.x + lhs.m01 * v.y + lhs.m02 * v.z + lhs.m03 * v.w,
                   lhs.m10 * v.x + lhs.m11 * v.y + lhs.m12 * v.z + lhs.m13 * v.w,
                   lhs.m20 * v.x + lhs.m21 * v.y + lhs.m22 * v.z + lhs.m23 * v.w,
                   lhs.m30 * v.x + lhs.m31 * v.y + lhs.m32 * v.z + lhs.m33 * v.w);
}

// Column by column with the Vector4 tolerance.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs);
inline bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    return !(lhs == rhs);
}
} // namespace OrvaneEngine
