#pragma once
// Shader: the script side of shader property names and of the global shader state. A property
// name becomes the index of its interned name, the same for the life of the process; every
// member that takes a name as a string goes through PropertyToID. Global properties and
// keywords live in the shared pass context every draw sees, until changed. A script shader is
// the wrapper of an engine shader; a destroyed one raises the null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Vector4.h"

#include <string>

class Shader;

namespace Prismel
{
struct FastPropertyName;
}

namespace OrvaneEngine
{
class ComputeBuffer;
class Texture;

// Fixed-function texture coordinate generation (no device here has it).
enum class TexGenMode : int
{
    None = 0,
    SphereMap = 1,
    ObjectLinear = 2,
    EyeLinear = 3,
    CubeReflect = 4,
    CubeNormal = 5,
};

class Shader : public Object
{
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // The shader registered under the name, or null.
    static Shader* Find(const std::string& name);
    // The wrapper of a native shader (made on first call); null for null.
    static Shader* Of(::Shader* native);
    // The native shader, or the null-reference exception.
    ::Shader& NativeShader() const;
    bool get_isSupported() const;
    // The built-in resource shader of that name ("Internal-Colored.shader"), or null.
    static Shader* FindBuiltin(const std::string& name);
    int get_maximumLOD() const;
    void set_maximumLOD(int lod) const;
    static int get_globalMaximumLOD();
    static void set_globalMaximumLOD(int lod);
    // The queue of the shader's runtime form.
    int get_renderQueue() const;
    // 0 batching allowed, 1 never batched, 2 not batched while cross-fading levels of detail.
    int get_disableBatching() const;
    // Compiles every variant of every loaded shader now, so none stalls a later frame.
    static void WarmupAllShaders();

    // -1 for a null name.
    static int PropertyToID(const std::string* name);
    static int PropertyToID(const std::string& name) { return PropertyToID(&name); }
    // The engine's name of an ID.
    static Prismel::FastPropertyName NameOf(int nameID);

    // A name met after the keyword table is full acts on its last keyword's bit.
    static void EnableKeyword(const std::string& keyword);
    static void DisableKeyword(const std::string& keyword);
    static bool IsKeywordEnabled(const std::string& keyword);

    static void SetGlobalColor(int nameID, const Color& color);
    static void SetGlobalColor(const std::string& name, const Color& color)
    {
        SetGlobalColor(PropertyToID(name), color);
    }
    static void SetGlobalVector(int nameID, const Vector4& vector)
    {
        SetGlobalColor(nameID, Color(vector.x, vector.y, vector.z, vector.w));
    }
    static void SetGlobalVector(const std::string& name, const Vector4& vector)
    {
        SetGlobalVector(PropertyToID(name), vector);
    }
    static void SetGlobalFloat(int nameID, float value);
    static void SetGlobalFloat(const std::string& name, float value) { SetGlobalFloat(PropertyToID(name), value); }
    static void SetGlobalInt(int nameID, int value) { SetGlobalFloat(nameID, static_cast<float>(value)); }
    static void SetGlobalInt(const std::string& name, int value) { SetGlobalInt(PropertyToID(name), value); }
    // Null clears the property.
    static void SetGlobalTexture(int nameID, Texture* texture);
    static void SetGlobalTexture(const std::string& name, Texture* texture)
    {
        SetGlobalTexture(PropertyToID(name), texture);
    }

    static void SetGlobalMatrix(int nameID, const Matrix4x4& matrix);
    static void SetGlobalMatrix(const std::string& name, const Matrix4x4& matrix)
    {
        SetGlobalMatrix(PropertyToID(name), matrix);
    }
    // Fixed-function texture coordinate state: gone from the devices, kept so scripts build.
    static void SetGlobalTexGenMode(const std::string&, TexGenMode) {}
    static void SetGlobalTextureMatrixName(const std::string&, const std::string&) {}

    // Every draw's compute buffer of the name; null (or disposed) stores 0.
    static void SetGlobalBuffer(const std::string& name, ComputeBuffer* buffer);

    static void Register();
};
} // namespace OrvaneEngine
