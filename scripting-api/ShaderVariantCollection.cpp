/*
 * Forwards script calls to a native variant collection that the constructor creates and ties to
 * this wrapper. Each member resolves the native object again through NativeRef, so destruction is
 * noticed at the next call. Add, Remove and Contains translate a variant in the same way, which
 * lets them agree on whether it is listed.
 */
#include "scripting-api/ShaderVariantCollection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Shader.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
::Shader* VariantShaderOrNull(Shader* shader)
{
    // The liveness test keeps NativeShader from raising: a destroyed shader is passed on as null,
    // and the native call decides the result.
    return shader != nullptr && ObjectRefBase::IsNativeObjectAlive(shader) ? &shader->NativeShader() : nullptr;
}
} // namespace

ShaderVariantCollection::ShaderVariantCollection()
{
    // The order matters: the object is produced, reset and connected to its wrapper before
    // AwakeFromLoad runs, so waking up works on an initialised object that already has its script
    // side.
    auto* native = static_cast<::ShaderVariantCollection*>(
        ::Object::Produce(::ShaderVariantCollection::kClassID, 0, kMemShader, kCreateObjectDefault));
    native->Reset();
    Scripting::ConnectScriptingWrapperToObject(this, native);
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

::ShaderVariantCollection& ShaderVariantCollection::NativeRef() const
{
    // The downcast is unchecked and relies on the connection made in the constructor.
    return static_cast<::ShaderVariantCollection&>(ObjectRefBase::NativeObjectOrRaise(this));
}

int ShaderVariantCollection::get_shaderCount() const
{
    const ::ShaderVariantCollection::ShaderMap& shaders = NativeRef().GetShaders();
    // A shader can have an entry with no variants, so the map's size would count too many: two
    // entries, one of them empty, give 1.
    return static_cast<int>(std::count_if(shaders.begin(), shaders.end(),
                                          [](const auto& entry) { return !entry.second.variants.empty(); }));
}

int ShaderVariantCollection::get_variantCount() const
{
    return NativeRef().GetVariantCount();
}

bool ShaderVariantCollection::Add(const ShaderVariant& variant) const
{
    // Keyword names become a mask, so their order does not matter: "A", "B" and "B", "A" name the
    // same variant.
    return NativeRef().AddVariant(VariantShaderOrNull(variant.shader), static_cast<int>(variant.passType),
                                  ScriptingKeywordNamesToMask(variant.keywords));
}

bool ShaderVariantCollection::Remove(const ShaderVariant& variant) const
{
    // Shader, pass type and mask have to be derived exactly as in Add, or a listed variant would
    // not be found.
    return NativeRef().RemoveVariant(VariantShaderOrNull(variant.shader), static_cast<int>(variant.passType),
                                     ScriptingKeywordNamesToMask(variant.keywords));
}

bool ShaderVariantCollection::Contains(const ShaderVariant& variant) const
{
    return NativeRef().ContainsVariant(VariantShaderOrNull(variant.shader), static_cast<int>(variant.passType),
                                       ScriptingKeywordNamesToMask(variant.keywords));
}

void ShaderVariantCollection::Clear() const
{
    // Empties the list but keeps the native collection, so the wrapper stays usable.
    NativeRef().ClearVariants();
}

bool ShaderVariantCollection::get_isWarmedUp() const
{
    return NativeRef().IsWarmedUp();
}

void ShaderVariantCollection::WarmUp() const
{
    NativeRef().WarmupShaders();
}

void ShaderVariantCollection::Register()
{
    EngineClassBuilder("OrvaneEngine", "ShaderVariantCollection")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<ShaderVariantCollection>();
}
} // namespace OrvaneEngine
