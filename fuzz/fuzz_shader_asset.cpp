// Shader assets read from outside bytes, as a bundle holds them: the text asset's fields, the
// LZ4 blob of compiled programs with its stated size, the dependency list and the baked flag,
// read streamed, byte-swapped or checked against the class's own type tree. The asset is then
// awakened, so its text is parsed and its programs fetched from the blob by index: any bytes
// must be refused or built without reading past a buffer, and leave a shader that answers.
// Input: one selector byte (bits 0-1 the read), then the asset's data.
#include "FuzzObjectReads.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Initialize();
        shadertag::Initialize();
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    const int read = data[0] & 3;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*shader, bytes, read, false);
    if (shader->GetSubProgramBlob().size() > Shader::kMaxDecompressedSize)
        __builtin_trap();
    shader->AwakeFromLoadThreaded();
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    // A built shader answers its passes; a refused one has the (absent) error shader.
    if (Prismel::IntShader* runtime = shader->GetPrismelShader())
    {
        const int passes = runtime->GetPassCount();
        for (int i = 0; i < passes; ++i)
            if (runtime->GetPass(i) == nullptr)
                __builtin_trap();
        int passIndex = 0;
        shader->GetShadowCasterPassToUse(runtime->GetActiveSubShaderIndex(), passIndex);
    }
    shader->MainThreadCleanup();
    delete_object_internal(shader);
    Shader::HandleShadersWithErrors();
    return 0;
}
