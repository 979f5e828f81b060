// Materials arrive in downloaded bundles: any bytes are read as a material (streamed, byte-
// swapped, or checked against the class's own tree), woken up as after a load, asked for its
// values and tags and written back. The saved maps ("m_TexEnvs", "m_Floats", "m_Colors"), the
// keyword text and the tag map (names a shader never declared) are all outside input.
// Input: one selector byte (bits 0-1 the read), then the material's data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace MaterialFuzz
{
void RegisterMaterialClasses()
{
    RegisterClass_Shader();
    RegisterClass_Material();
}

void StartOnce()
{
    static bool started = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterMaterialClasses);
        Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Initialize();
        shadertag::Initialize();
        return true;
    }();
    (void)started;
}
} // namespace MaterialFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MaterialFuzz;
    StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* material = static_cast<Orvane::Material*>(
        Object::Produce(Orvane::Material::kClassID, 0, kMemMaterial, kCreateObjectDefault));
    FuzzObjectReads::Read(*material, bytes, data[0] & 3, false);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    const OrvanePropertySheet& saved = material->GetSavedProperties();
    for (const auto& entry : saved.m_Floats)
        (void)material->GetFloat(entry.first);
    for (const auto& entry : saved.m_Colors)
        (void)material->GetColor(entry.first);
    for (const auto& entry : saved.m_TexEnvs)
        (void)material->GetTextureScaleAndOffset(entry.first);
    (void)material->GetTag("RenderType", false, "");
    (void)material->ComputeCRC();
    FuzzObjectReads::WriteBack(*material);
    delete_object_internal(material);
    return 0;
}
