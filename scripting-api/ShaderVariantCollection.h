#pragma once
// ShaderVariantCollection: the script face of the engine's list of shader variants to compile
// ahead of use, its wrapper class. A variant is a shader, a pass type and keyword names; the
// names become the engine's keyword set. A destroyed collection raises the null-reference
// exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>
#include <utility>
#include <vector>

class ShaderVariantCollection;

namespace OrvaneEngine
{
class Shader;

namespace Rendering
{
// The light mode of a pass, as its "LIGHTMODE" tag names it.
enum class PassType : int
{
    Normal = 0,
    Vertex = 1,
    VertexLM = 2,
    VertexLMRGBM = 3,
    ForwardBase = 4,
    ForwardAdd = 5,
    LightPrePassBase = 6,
    LightPrePassFinal = 7,
    ShadowCaster = 8,
    Deferred = 10,
    Meta = 11,
};
} // namespace Rendering

class ShaderVariantCollection : public Object
{
public:
    struct ShaderVariant
    {
        ShaderVariant() = default;
        ShaderVariant(Shader* shader_, Rendering::PassType passType_, std::vector<std::string> keywords_)
            : shader(shader_), passType(passType_), keywords(std::move(keywords_))
        {
        }

        Shader* shader = nullptr;
        Rendering::PassType passType = Rendering::PassType::Normal;
        std::vector<std::string> keywords;
    };

    // A new, empty engine collection.
    ShaderVariantCollection();
    ShaderVariantCollection(const ShaderVariantCollection&) = delete;
    ShaderVariantCollection& operator=(const ShaderVariantCollection&) = delete;

    // The native collection, or the null-reference exception.
    ::ShaderVariantCollection& NativeRef() const;

    // Shaders with at least one variant listed.
    int get_shaderCount() const;
    int get_variantCount() const;
    // False for a null or destroyed shader, a pass type outside 0 to 11 or a variant already
    // listed; a new variant makes the collection cold again.
    bool Add(const ShaderVariant& variant) const;
    bool Remove(const ShaderVariant& variant) const;
    bool Contains(const ShaderVariant& variant) const;
    void Clear() const;
    bool get_isWarmedUp() const;
    // Draws every listed variant once so the device compiles its programs now.
    void WarmUp() const;

    static void Register();
};
} // namespace OrvaneEngine
