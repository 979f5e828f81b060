/*
 * Implements the scripts' 4x4 matrix: element access, comparison, hashing and text work on its
 * floats here, while the heavier math is done by the engine. The public math functions are thin
 * wrappers over the INTERNAL_CALL_ functions, which return matrices through a reference parameter.
 * Register binds those same functions for scripts, so both routes run the same code. Most of them
 * convert to the engine's matrix with ToNative, compute there and convert any matrix result back
 * with ToScript.
 */
#include "scripting-api/Matrix4x4.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "scripting-api/CompositeFormat.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ScriptFloat.h"

namespace OrvaneEngine
{
float Matrix4x4::get_Item(int index) const
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends: −1 becomes 4294967295.
    if (static_cast<unsigned>(index) > 15u)
        ThrowScriptIndexOutOfRange("Invalid matrix index!");
    return Data()[index];
}

void Matrix4x4::set_Item(int index, float value)
{
    if (static_cast<unsigned>(index) > 15u)
        ThrowScriptIndexOutOfRange("Invalid matrix index!");
    Data()[index] = value;
}

Vector4 Matrix4x4::GetColumn(int i) const
{
    return Vector4(get_Item(0, i), get_Item(1, i), get_Item(2, i), get_Item(3, i));
}

Vector4 Matrix4x4::GetRow(int i) const
{
    return Vector4(get_Item(i, 0), get_Item(i, 1), get_Item(i, 2), get_Item(i, 3));
}

void Matrix4x4::SetColumn(int i, const Vector4& v)
{
    set_Item(0, i, v.x);
    set_Item(1, i, v.y);
    set_Item(2, i, v.z);
    set_Item(3, i, v.w);
}

void Matrix4x4::SetRow(int i, const Vector4& v)
{
    set_Item(i, 0, v.x);
    set_Item(i, 1, v.y);
    set_Item(i, 2, v.z);
    set_Item(i, 3, v.w);
}

// Only the diagonal is assigned, so the other twelve elements keep what the default constructor
// gives them. A scale of (2, 3, 4) puts 2, 3, 4, 1 on the diagonal.
Matrix4x4 Matrix4x4::Scale(const Vector3& v)
{
    Matrix4x4 m;
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s)
{
    Matrix4x4 value;
    INTERNAL_CALL_TRS(pos, q, s, value);
    return value;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 value;
    INTERNAL_CALL_Ortho(left, right, bottom, top, zNear, zFar, value);
    return value;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4 value;
    INTERNAL_CALL_Perspective(fov, aspect, zNear, zFar, value);
    return value;
}

// Gives no sign of failure; a caller that must tell whether the matrix could be inverted needs
// Invert, which returns the flag.
Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& m)
{
    Matrix4x4 value;
    INTERNAL_CALL_Inverse(m, value);
    return value;
}

bool Matrix4x4::Invert(const Matrix4x4& m, Matrix4x4& result)
{
    return INTERNAL_CALL_Invert(m, result);
}

Matrix4x4 Matrix4x4::Transpose(const Matrix4x4& m)
{
    Matrix4x4 value;
    INTERNAL_CALL_Transpose(m, value);
    return value;
}

float Matrix4x4::Determinant(const Matrix4x4& m)
{
    return INTERNAL_CALL_Determinant(m);
}

bool Matrix4x4::get_isIdentity() const
{
    return INTERNAL_CALL_get_isIdentity(*this);
}

namespace
{
// Writes one line per row, with tabs between the values and a newline after each row, the last
// included. hasFormat, not the text of format, decides whether "F5" is used, so a format given by
// the caller is passed on as it is.
std::string FormatMatrixRows(const Matrix4x4& m, std::string_view format, bool hasFormat)
{
    std::string out;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            if (c > 0)
                out += '\t';
            AppendFormattedValue(out, FormatArgument(m.get_Item(r, c)), hasFormat ? format : std::string_view("F5"));
        }
        out += '\n';
    }
    return out;
}
} // namespace

std::string Matrix4x4::ToString() const
{
    return FormatMatrixRows(*this, {}, false);
}

std::string Matrix4x4::ToString(std::string_view format) const
{
    return FormatMatrixRows(*this, format, true);
}

// The differing shifts make the column order count; with a plain XOR, matrices that differ only by
// swapped columns would share a hash.
int Matrix4x4::GetHashCode() const
{
    return GetColumn(0).GetHashCode() ^ HashShiftLeft(GetColumn(1).GetHashCode(), 2) ^
           (GetColumn(2).GetHashCode() >> 2) ^ (GetColumn(3).GetHashCode() >> 1);
}

// Compares columns with Vector4::Equals, while operator== below uses Vector4's ==, so the two can
// disagree wherever those do.
bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int i = 0; i < 4; ++i)
    {
        if (!GetColumn(i).Equals(other.GetColumn(i)))
            return false;
    }
    return true;
}

bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    for (int i = 0; i < 4; ++i)
    {
        // Negating == instead of using != ties the result to Vector4's == alone.
        if (!(lhs.GetColumn(i) == rhs.GetColumn(i)))
            return false;
    }
    return true;
}

// ---- Internal calls ----------------------------------------------------------------------

void Matrix4x4::INTERNAL_CALL_Inverse(const Matrix4x4& m, Matrix4x4& value)
{
    // Whatever the success flag: a singular matrix leaves the zero matrix.
    const Matrix4x4 copy = m;
    // The flag is dropped here. Reading from the copy lets m and value be the same object.
    InvertMatrix4x4_Full(copy.Data(), value.Data());
}

bool Matrix4x4::INTERNAL_CALL_Invert(const Matrix4x4& m, Matrix4x4& result)
{
    // Copied because a caller may pass one matrix as both m and result, and writing the result
    // could then change the input before it is fully read.
    const Matrix4x4 copy = m;
    return InvertMatrix4x4_Full(copy.Data(), result.Data());
}

void Matrix4x4::INTERNAL_CALL_Transpose(const Matrix4x4& m, Matrix4x4& value)
{
    // The transpose runs on a native copy, so m is left unchanged unless value is the same object.
    Matrix4x4f copy = ToNative(m);
    value = ToScript(copy.Transpose());
}

float Matrix4x4::INTERNAL_CALL_Determinant(const Matrix4x4& m)
{
    return ToNative(m).GetDeterminant();
}

bool Matrix4x4::INTERNAL_CALL_get_isIdentity(const Matrix4x4& self)
{
    // Passes a tolerance, so the test is not an exact comparison with the identity.
    return ToNative(self).IsIdentity(Vector3f::epsilon);
}

void Matrix4x4::INTERNAL_CALL_TRS(const Vector3& pos, const Quaternion& q, const Vector3& s, Matrix4x4& value)
{
    // Starts from the incoming value, so any element SetTRS did not write would come back
    // unchanged. The Ortho and Perspective calls below follow the same pattern.
    Matrix4x4f native = ToNative(value);
    native.SetTRS(ToNative(pos), ToNative(q), ToNative(s));
    value = ToScript(native);
}

void Matrix4x4::INTERNAL_CALL_Ortho(float left, float right, float bottom, float top, float zNear, float zFar,
                                    Matrix4x4& value)
{
    Matrix4x4f native = ToNative(value);
    native.SetOrtho(left, right, bottom, top, zNear, zFar);
    value = ToScript(native);
}

void Matrix4x4::INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4& value)
{
    Matrix4x4f native = ToNative(value);
    native.SetPerspective(fov, aspect, zNear, zFar);
    value = ToScript(native);
}

// The strings are the names scripts bind to, so they must stay as they are even if a function here
// is renamed. The identity test is bound without the INTERNAL_CALL_ prefix that the others carry.
void Matrix4x4::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Matrix4x4")
        .Static<&INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse")
        .Static<&INTERNAL_CALL_Invert>("INTERNAL_CALL_Invert")
        .Static<&INTERNAL_CALL_Transpose>("INTERNAL_CALL_Transpose")
        .Static<&INTERNAL_CALL_Determinant>("INTERNAL_CALL_Determinant")
        .Static<&INTERNAL_CALL_get_isIdentity>("get_isIdentity")
        .Static<&INTERNAL_CALL_TRS>("INTERNAL_CALL_TRS")
        .Static<&INTERNAL_CALL_Ortho>("INTERNAL_CALL_Ortho")
        .Static<&INTERNAL_CALL_Perspective>("INTERNAL_CALL_Perspective");
}
} // namespace OrvaneEngine
