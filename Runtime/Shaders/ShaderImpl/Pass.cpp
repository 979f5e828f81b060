#include "Runtime/Shaders/ShaderImpl/Pass.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash2.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <vector>

namespace Prismel
{
const char* const kPassLightModeTypeNames[kShaderPassTypeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",    "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META"};

int GetRenderPathFromLightMode(int lightMode)
{
    switch (lightMode)
    {
    case kPassVertex:
        return 0;
    case kPassVertexLM:
    case kPassVertexLMRGBM:
        return 1;
    case kPassForwardBase:
    case kPassForwardAdd:
        return 2;
    case kPassPrePassBase:
    case kPassPrePassFinal:
        return 3;
    case kPassDeferred:
        return 4;
    default:
        return 5;
    }
}

Pass::Pass(PassType kind) : m_Kind(kind) {}

void Pass::Release()
{
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        ORVANE_DELETE(self, kMemShader);
    }
}

int Pass::GetTag(int tagID) const
{
    auto it = m_Tags.find(tagID);
    return it == m_Tags.end() ? -1 : it->second;
}

// ---- Options and support ----

void Pass::SetupPassOptions()
{
    int lightMode = kPassAlways;
    const int lightModeValue = GetTag(shadertag::kLightMode);
    if (lightModeValue != -1)
    {
        const char* text = shadertag::GetShaderTagName(lightModeValue);
        int found = -1;
        for (int i = 0; i < kShaderPassTypeCount && found < 0; ++i)
            if (StrICmp(text, kPassLightModeTypeNames[i]) == 0)
                found = i;
        if (found < 0)
            ErrorString((std::string("Invalid lightMode: ") + text).c_str());
        else
            lightMode = found;
    }
    m_State.m_LightMode = lightMode;

    m_RequiredOptions = 0;
    const int optionsValue = GetTag(shadertag::kRequireOptions);
    if (optionsValue != -1)
    {
        std::string text = shadertag::GetShaderTagName(optionsValue);
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (text.find("SOFTVEGETATION") != std::string::npos)
            m_RequiredOptions = kRequireSoftVegetation;
    }
}

bool Pass::IsPassSupported() const
{
    if (m_Kind == kPassUse)
        return false;
    if (m_Kind == kPassGrab)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return caps.hasRenderToTexture && caps.npotRT > 0;
    }
    if (!m_State.m_Programs[kShaderVertex])
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' has no vertex shader\n", g_LastParsedShaderName.c_str(),
                       m_Name.c_str());
        return false;
    }
    if (!m_State.m_Programs[kShaderFragment])
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' has no fragment shader\n", g_LastParsedShaderName.c_str(),
                       m_Name.c_str());
        return false;
    }
    return m_State.IsShaderStateSupported();
}

// ---- Drawing ----

const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* localProperties,
                                      ShaderPassContext& context, Shader* shader, int)
{
    if (m_Kind == kPassNormal)
        return m_State.ApplyShaderState(stateKey, localProperties, context, shader, this);
    // A grab copies the screen into a temporary render texture; until the pool of those exists
    // a grab pass binds nothing, as it does without a current camera.
    return nullptr;
}

void Pass::DidClearAllTempRenderTextures() {}

uint32_t Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* localProperties,
                                     const ShaderPropertySheet* globalProperties, const Shader* shader)
{
    // Reused: hashing runs per material change on the main thread only.
    static std::vector<unsigned char> s_Buffer;
    s_Buffer.clear();
    const Pass* self = this;
    s_Buffer.resize(sizeof(self) + sizeof(ShaderKeywordSet));
    std::memcpy(s_Buffer.data(), &self, sizeof(self));
    std::memcpy(s_Buffer.data() + sizeof(self), keywords.m_Bits, sizeof(ShaderKeywordSet));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_State.m_Programs[stage];
        if (!program)
            continue;
        ShaderKeywordSet used;
        ShaderSnippetResult result = kShaderSnippetOk;
        SubProgram* subProgram = program->GetMatchingSubProgram(shader, this, keywords, used, result);
        if (subProgram)
            subProgram->GetParams().PrepareValues(localProperties, globalProperties, s_Buffer);
    }
    return MurmurHash2A(s_Buffer.data(), s_Buffer.size(), 0x9747B28C);
}

// ---- Building from the parse tree ----

Pass* Pass::CreateFromParsedPass(const ParserPass& parsed, ShaderErrors&, const Shader* shader)
{
    // No device of this build offers the deferred path, so its passes never enter. (Ids are
    // looked up each time: the registry may be rebuilt.)
    auto lightModeTag = parsed.state.tags.find(shadertag::kLightMode);
    if (lightModeTag != parsed.state.tags.end() && lightModeTag->second == shadertag::GetShaderTagID("Deferred"))
        return nullptr;

    Pass* pass = ORVANE_NEW(Pass, kMemShader)(kPassNormal);
    pass->m_State.FromParsedShaderState(parsed.state, &pass->m_PropertyNames);
    for (const auto& tag : parsed.state.tags)
        pass->m_Tags.insert(tag);
    if (parsed.state.lighting && pass->m_Tags.find(shadertag::kLightMode) == pass->m_Tags.end())
        pass->m_Tags[shadertag::kLightMode] = shadertag::kVertex;
    pass->m_Name = parsed.state.name;
    for (int type = 0; type < kShaderTypeCount && type < kParserProgramSlots; ++type)
    {
        const ParserProgram* parsedProgram = parsed.programs[type].get();
        if (!parsedProgram)
            continue;
        Program* program = Program::CreateFromParsedProgram(*parsedProgram, static_cast<ShaderType>(type),
                                                            parsed.state.gpuProgramID, &pass->m_PropertyNames, shader);
        pass->m_State.SetProgram(static_cast<ShaderType>(type), program, shader);
        program->Release(kMemShader);
    }
    pass->m_State.RemoveUnsupportedPrograms(shader);
    return pass;
}

Pass* Pass::CreateFromParsedPass(const ParserGrabPass& parsed)
{
    Pass* pass = ORVANE_NEW(Pass, kMemShader)(kPassGrab);
    pass->m_Name = parsed.name;
    for (const auto& tag : parsed.tags)
        pass->m_Tags.insert(tag);
    if (!parsed.textureName.empty())
        pass->m_GrabTextureName = FastPropertyName(parsed.textureName.c_str()).index;
    return pass;
}
} // namespace Prismel
