// Compiled program blobs come from shader assets in downloaded bundles: any bytes. A blob is
// decoded or refused; a decoded one never holds more code or names than the blob had bytes.
#include "Runtime/Shaders/GpuPrograms/GpuProgramLoad.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = []
    {
        keywords::Initialize();
        return true;
    }();
    (void)s_Ready;
    const uint8_t* end = data + size;
    const int type = Prismel::GetGpuProgramTypeFromData(data, end);
    std::unique_ptr<Prismel::ParserSubProgram> sub = Prismel::LoadGpuProgramFromData(data, end);
    if (!sub)
        return 0;
    if (sub->gpuProgramType != type || sub->programCode.size() > size)
        __builtin_trap();
    size_t names = 0;
    for (const auto& parameter : sub->vectorParams)
        names += parameter.name.size();
    for (const auto& texture : sub->textureParams)
        names += texture.name.size();
    if (names > size)
        __builtin_trap();
    return 0;
}
