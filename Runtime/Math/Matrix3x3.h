#pragma once
// 3x3 float matrix, column-major: element (row r, column c) is m_Data[r + 3c]. Vectors are
// columns (M·v); a basis set on a matrix goes into its columns.
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    // Default is the identity, never garbage.
    constexpr Matrix3x3f() : m_Data() { SetIdentity(); }
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    // The upper-left 3x3 block.
    explicit Matrix3x3f(const Matrix4x4f& m);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator()(int row, int column) { return m_Data[row + column * 3]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }
    void SetColumn(int c, const Vector3f& v)
    {
        m_Data[c * 3] = v.x;
        m_Data[c * 3 + 1] = v.y;
        m_Data[c * 3 + 2] = v.z;
    }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // Mᵀ·v: the inverse rotation for an orthonormal matrix.
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    // this := this·b
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    Matrix3x3f& operator*=(float s);
    Matrix3x3f& operator=(const Matrix4x4f& m);

    constexpr Matrix3x3f& SetIdentity()
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
        return *this;
    }
    constexpr Matrix3x3f& SetZero()
    {
        for (float& v : m_Data)
            v = 0.0f;
        return *this;
    }
    Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& s);
    // M := M·diag(s)
    Matrix3x3f& Scale(const Vector3f& s);

    float GetDeterminant() const;
    Matrix3x3f& Transpose();
    // False (and an all-zero matrix) when singular; no tolerance, only an exact zero pivot fails.
    bool Invert();
    void InvertTranspose();

    // Rotation of angle radians about a unit axis (the axis is not normalised here).
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // The rotation taking unit vector from to unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
};

// Constant-initialised, so static initialisers elsewhere may use them.
inline constexpr Matrix3x3f Matrix3x3f::identity{};
inline constexpr Matrix3x3f Matrix3x3f::zero = Matrix3x3f().SetZero();

static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is serialised as nine floats");

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);
void MultiplyMatrices3x3(const Matrix3x3f* a, const Matrix3x3f* b, Matrix3x3f* out);

// euler in radians; out := Ry·Rx·Rz (z first, then x, then y: the default rotation order).
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& out);
// False for degenerate input: identity for a zero view or a view parallel to up, untouched out
// when the built frame is not orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
