/*
 * Builds one shader variant from its parse node and manages the life of its device program.
 * CreateFromParsedSubProgram either decodes a stored blob and calls itself with the result, or
 * copies the node's code, keywords and layout into a new object. No device program is made at that
 * point: EnsureCompiled makes it from the stored bytes, and a layout reported by the device then
 * replaces the parsed one. The device may be absent, so the code checks for it before use.
 */
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PropertyNamesSet.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramLoad.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBuild.h"
#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Prismel
{
// The debug name comes from a global, so construct the object while its own shader is still the
// last one parsed. The name set is a borrowed pointer that EnsureCompiled writes to later, so it
// must still be alive then.
SubProgram::SubProgram(int programType, const std::vector<uint8_t>& programData, PropertyNamesSet* propertyNames)
    : m_Params(std::make_unique<GpuProgramParameters>()), m_ProgramType(programType), m_ProgramData(programData),
      m_DebugName(g_LastParsedShaderName), m_PropertyNames(propertyNames)
{
}

SubProgram::~SubProgram()
{
    DestroyGpuProgram();
}

void SubProgram::DestroyGpuProgram()
{
    // Because the pointer is nulled below, an explicit call followed by the destructor destroys
    // the program only once.
    if (!m_GpuProgram)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DestroyGpuProgram(m_GpuProgram);
    else
        delete m_GpuProgram;
    m_GpuProgram = nullptr;
}

bool SubProgram::IsUsableOnDevice() const
{
    return m_GpuProgram && m_GpuProgram->IsSupported();
}

void SubProgram::EnsureCompiled()
{
    // An existing program makes this a no-op, so callers may repeat it freely. Without a device
    // nothing changes and a later call can still compile.
    if (m_GpuProgram)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return;
    CreateGpuProgramOutput output;
    output.propertyNames = m_PropertyNames;
    output.shaderName = m_DebugName.c_str();
    m_GpuProgram = device->CreateGpuProgram(m_ProgramType, m_ProgramData, output);
    // The reported layout overwrites the parsed one as a whole; the two are not merged.
    if (output.params)
    {
        *m_Params = *output.params;
        // The device reflects names as text: gather the ordinary ones the pass reads.
        if (m_PropertyNames)
        {
            for (const auto* list : {&m_Params->GetVectorParams(), &m_Params->GetMatrixParams()})
                for (const GpuProgramParameters::ValueParameter& parameter : *list)
                    if (parameter.nameId.IsValid() && !parameter.nameId.IsBuiltin())
                        m_PropertyNames->Add(parameter.nameId.index);
            for (const GpuProgramParameters::TextureParameter& parameter : m_Params->GetTextureParams())
                if (parameter.nameId.IsValid() && !parameter.nameId.IsBuiltin())
                    m_PropertyNames->Add(parameter.nameId.index);
        }
    }
    if (output.channelAssigns)
        m_Channels = *output.channelAssigns;
    // The bytes are given up only on success. After a null result they stay, so the next call
    // tries again. The name has to survive until here because output.shaderName points into it.
    if (m_GpuProgram)
    {
        m_ProgramData.clear();
        m_ProgramData.shrink_to_fit();
        m_DebugName.clear();
        m_DebugName.shrink_to_fit();
    }
}

// ---- Building from the parse tree ----

SubProgram* SubProgram::CreateFromParsedSubProgram(const ParserSubProgram& parsed, PropertyNamesSet* propertyNames,
                                                   const Shader* shader)
{
    // An index of -1 means the node carries its own program code; any other value selects a blob
    // of the shader.
    if (parsed.gpuProgramIndex != -1)
    {
        std::vector<uint8_t> blob;
        if (GetShaderBlobData(shader, parsed.gpuProgramIndex, blob))
        {
            const uint8_t* begin = blob.data();
            const uint8_t* end = begin + blob.size();
            const int type = GetGpuProgramTypeFromData(begin, end);
            // Checking the type first avoids decoding a blob this device cannot run. Type 0 is not
            // refused here and goes on to the decoder.
            if (type != 0 && !IsGpuProgramUsable(type, shader))
                return nullptr;
            // The decoded node dies when this call returns, which is fine because the new object
            // copies the code and keywords.
            if (std::unique_ptr<ParserSubProgram> decoded = LoadGpuProgramFromData(begin, end))
                return CreateFromParsedSubProgram(*decoded, propertyNames, shader);
            // Logging does not end the function: after either blob error, control goes on to the
            // node's own type and code below.
            DebugStringToFile(Format("Failed to load GpuProgram from binary shader data in '%s'.",
                                     GetShaderNameForMessages(shader).c_str())
                                  .c_str(),
                              0, "", __LINE__, kLogModeError, GetShaderInstanceID(shader));
        }
        else
        {
            DebugStringToFile(
                Format("Failed to find expected binary shader data in '%s'.", GetShaderNameForMessages(shader).c_str())
                    .c_str(),
                0, "", __LINE__, kLogModeError, GetShaderInstanceID(shader));
        }
    }
    if (!IsGpuProgramUsable(parsed.gpuProgramType, shader))
        return nullptr;
    // Shader text names its buffer sizes too: a size no device binds makes no program.
    for (const ParserSubProgram::ConstantBuffer& buffer : parsed.constantBuffers)
        if (!IsBindableConstantBufferSize(buffer.size))
        {
            DebugStringToFile(Format("Constant buffer '%s' of %d bytes in '%s' is larger than a device binds.",
                                     buffer.name.c_str(), buffer.size, GetShaderNameForMessages(shader).c_str())
                                  .c_str(),
                              0, "", __LINE__, kLogModeError, GetShaderInstanceID(shader));
            // This check comes before the allocation, so returning here leaks nothing.
            return nullptr;
        }
    auto* subProgram = new SubProgram(parsed.gpuProgramType, parsed.programCode, propertyNames);
    subProgram->m_Keywords = parsed.keywords;
    GfxDevice* device = GetUncheckedGfxDevice();
    // On this renderer the variant keeps just its code and keywords, without a parsed layout. With
    // no device at all, the layout is still filled in.
    if (device && device->GetRenderer() == 15)
        return subProgram;

    ChannelAssigns& channels = subProgram->m_Channels;
    if (channels.targetMask == 0 && channels.sourceMask == 0)
    {
        for (int component = 0; component < kVertexComponentCount; ++component)
            channels.channels[component] = static_cast<int8_t>(parsed.bindChannels.source[component]);
        channels.targetMask = parsed.bindChannels.componentMask;
        channels.sourceMask = parsed.bindChannels.channelMask;
        // A node that binds no component falls back to the single binding 0, 0.
        if (channels.targetMask == 0)
            channels.Bind(0, 0);
    }

    GpuProgramParameters& params = *subProgram->m_Params;
    // Here -1 marks values outside any constant buffer; the loop below passes the buffer's
    // position in the parsed list instead.
    AddGpuProgramParameters(params, parsed.matrixParams, parsed.vectorParams, -1, propertyNames);
    if (!parsed.constantBuffers.empty())
    {
        for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
        {
            const ParserSubProgram::ConstantBuffer& buffer = parsed.constantBuffers[i];
            // Rounds up to a multiple of 16: 20 becomes 35 & ~15 = 32, while 16 becomes 31 & ~15 =
            // 16.
            const int size = (buffer.size + 15) & ~15;
            // Bindings are matched by name. The index stays -1 when none matches, and the last
            // match wins because the loop does not stop early.
            int bindIndex = -1;
            for (const ParserSubProgram::BufferBinding& binding : parsed.constantBufferBindings)
                if (binding.name == buffer.name)
                    bindIndex = binding.index;
            params.AddConstantBuffer(buffer.name, size, bindIndex);
            if (device)
                device->SetConstantBufferInfo(GetFastPropertyIndexByName(buffer.name.c_str()), size);
            AddGpuProgramParameters(params, buffer.matrixParams, buffer.vectorParams, static_cast<int>(i),
                                    propertyNames);
        }
    }
    params.MakeReady();
    for (const ParserSubProgram::TextureParameter& texture : parsed.textureParams)
        params.AddTextureParam(texture.index, texture.samplerIndex, texture.name, texture.dimension, propertyNames);
    if (subProgram->m_GpuProgram &&
        static_cast<int>(params.GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
        subProgram->m_GpuProgram->MarkNotSupported();
    for (const ParserSubProgram::BufferBinding& buffer : parsed.bufferParams)
        params.AddBufferParam(buffer.index, buffer.name, propertyNames, -1, -1);
    return subProgram;
}
} // namespace Prismel
