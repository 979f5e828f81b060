#pragma once
// Shader: the script side of shader property names and of the global shader state. A property
// name becomes the index of its interned name, the same for the life of the process; every
// member that takes a name as a string goes through PropertyToID. Global properties and
// keywords live in the shared pass context every draw sees, until changed. A script shader is
// the wrapper of an engine shader; a destroyed one raises the null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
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

    // Every draw's compute buffer of the name; null (or disposed) stores 0.
    static void SetGlobalBuffer(const std::string& name, ComputeBuffer* buffer);

    static void Register();
};
} // namespace OrvaneEngine
