// From the parse tree to the runtime shader: shader, sub-shaders (with use-passes resolved
// through the name lookup) and the fallback and dependency steps that finish a shader.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace Prismel
{
namespace
{
constexpr size_t kMaxUsePassShaderName = 255;

// Appends the passes a use-pass names; false when it added none.
bool AddUsePasses(SubShader& subShader, const std::string& text, ShaderDependencies& dependencies,
                  bool keepDependencies, ShaderErrors& errors)
{
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash > kMaxUsePassShaderName)
    {
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false);
        return false;
    }
    Shader* other = FindPrismelShader(text.substr(0, slash), dependencies, keepDependencies);
    IntShader* runtime = other ? other->GetPrismelShader() : nullptr;
    if (!runtime || runtime->GetSubShaderCount() == 0)
        return false;
    std::vector<Pass*> found;
    runtime->GetSubShader(0).FindNamedPasses(text.substr(slash + 1), found);
    for (Pass* pass : found)
        subShader.AddPass(pass);
    return !found.empty();
}
} // namespace

SubShader* SubShader::CreateFromParsedSubShader(const ParserSubShader& parsed, ShaderDependencies& dependencies,
                                                bool keepDependencies, ShaderErrors& errors, Shader* shader)
{
    SubShader* subShader = ORVANE_NEW(SubShader, kMemShader)();
    for (const std::unique_ptr<ParserBasePass>& base : parsed.passes)
    {
        if (base->kind == ParserBasePass::kGrabPass)
        {
            subShader->AddPass(Pass::CreateFromParsedPass(static_cast<const ParserGrabPass&>(*base)));
        }
        else if (base->kind == ParserBasePass::kPass)
        {
            if (Pass* pass = Pass::CreateFromParsedPass(static_cast<const ParserPass&>(*base), errors, shader))
                subShader->AddPass(pass);
        }
        else if (!AddUsePasses(*subShader, static_cast<const ParserUsePass&>(*base).name, dependencies,
                               keepDependencies, errors))
        {
            ORVANE_DELETE(subShader, kMemShader);
            return nullptr;
        }
    }
    for (const auto& tag : parsed.tags)
        subShader->m_Tags.insert(tag);
    subShader->m_LOD = parsed.lod;
    return subShader;
}

IntShader* IntShader::CreateFromParsedShader(const ParserShader& parsed, ShaderDependencies& dependencies,
                                             bool keepDependencies, ShaderErrors& errors, Shader* shader)
{
    if (!keepDependencies)
        dependencies.clear();
    IntShader* result = ORVANE_NEW(IntShader, kMemShader)();
    result->m_Name = parsed.name;
    if (!parsed.fallbackName.empty())
    {
        if (parsed.fallbackName == parsed.name)
            errors.AddShaderError(Format("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true);
        else
            result->m_FallbackName = parsed.fallbackName;
    }
    result->m_CustomEditorName = parsed.customEditorName;
    result->m_Dependencies = parsed.dependencies;

    auto* sheet = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    // All at once: a shader may declare thousands of properties.
    using Declared = ShaderPropertySheet::DeclaredProperty;
    std::vector<Declared> declared;
    std::vector<ParserTextureProperty> textures;
    declared.reserve(parsed.properties.props.size());
    textures.reserve(parsed.properties.props.size());
    for (const ParserProperty& property : parsed.properties.props)
    {
        Declared& d = declared.emplace_back();
        d.name = FastPropertyName(property.name.c_str());
        d.value = Vector4f(property.defaultValue[0], property.defaultValue[1], property.defaultValue[2],
                           property.defaultValue[3]);
        const bool gamma = (property.flags & ParserProperty::kGamma) != 0;
        switch (property.type)
        {
        case ParserProperty::kColor:
            d.kind = Declared::kDeclaredVector;
            d.isColor = true;
            break;
        case ParserProperty::kFloat:
        case ParserProperty::kRange:
            d.kind = Declared::kDeclaredFloat;
            d.isColor = gamma;
            break;
        case ParserProperty::kVector:
            d.kind = Declared::kDeclaredVector;
            d.isColor = gamma;
            break;
        case ParserProperty::kTexture:
        {
            ParserTextureProperty& info = textures.emplace_back();
            info.defaultTextureName = property.defaultTextureName;
            info.textureDimension = property.textureDimension;
            d.kind = Declared::kDeclaredTexture;
            d.texture = &info; // reserved above: never moves
            break;
        }
        default:
            declared.pop_back();
            break;
        }
    }
    sheet->AddDeclaredProperties(declared.data(), declared.size());
    result->SetDefaultProperties(sheet);

    for (const std::unique_ptr<ParserSubShader>& parsedSubShader : parsed.subShaders)
        if (SubShader* subShader =
                SubShader::CreateFromParsedSubShader(*parsedSubShader, dependencies, keepDependencies, errors, shader))
            result->m_SubShaders.push_back(subShader);
    result->ResolveFallback(parsed, shader, dependencies, keepDependencies, errors);
    result->LinkShader(dependencies, keepDependencies, errors);
    return result;
}

void IntShader::ResolveFallback(const ParserShader&, Shader*, ShaderDependencies& dependencies, bool keepDependencies,
                                ShaderErrors&)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindPrismelShader(m_FallbackName, dependencies, keepDependencies);
    if (!fallback)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                       m_FallbackName.c_str());
        return;
    }
    IntShader* runtime = fallback->GetPrismelShader();
    if (!runtime)
    {
        printf_console("Shader '%s': failed to set fallback shader '%s'\n", g_LastParsedShaderName.c_str(),
                       m_FallbackName.c_str());
        return;
    }
    // A shader that falls back to itself through the chain would append to the list it reads.
    const size_t count = runtime->m_SubShaders.size();
    for (size_t i = 0; i < count; ++i)
        m_SubShaders.push_back(SubShader::CreateFromSubShader(*runtime->m_SubShaders[i]));
}

void IntShader::LinkShader(ShaderDependencies& dependencies, bool keepDependencies, ShaderErrors&)
{
    for (const auto& dependency : m_Dependencies)
        if (!FindPrismelShader(dependency.second, dependencies, keepDependencies))
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                           dependency.first.c_str(), dependency.second.c_str());
    RemoveUnsupportedSubShaders();
    m_PropsAffectingState.clear();
    for (SubShader* subShader : m_SubShaders)
        for (int i = 0; i < subShader->GetPassCount(); ++i)
            if (m_DefaultProperties)
                subShader->GetPass(i)->GetState().FindPropsAffectingStateBlocks(*m_DefaultProperties,
                                                                                m_PropsAffectingState);
}

IntShader* ParseShader(const char* text, size_t length, ShaderDependencies& dependencies, bool keepDependencies,
                       ParserShader** outParsed, ShaderErrors& errors, int renderer, Shader* shader)
{
    errors.ClearNonProgramErrors();
    ParserShader* parsed = PreParseShader(text, length, renderer, errors);
    if (outParsed)
        *outParsed = parsed;
    if (!parsed)
        return nullptr;
    if (errors.HasErrors())
    {
        if (!outParsed)
            delete parsed;
        return nullptr;
    }
    IntShader* result = IntShader::CreateFromParsedShader(*parsed, dependencies, keepDependencies, errors, shader);
    const bool fallbackOff = parsed->fallbackOff;
    if (!outParsed)
        delete parsed;
    if (!result)
        return nullptr;
    if (result->GetSubShaderCount() > 0)
        return result;
    if (!fallbackOff)
        errors.AddShaderError(shader && !shader->IsPersistent()
                                  ? "Shader is not supported. Are you creating a fixed function shader using "
                                    "Material(string) constructor?"
                                  : "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)",
                              -1, true);
    ORVANE_DELETE(result, kMemShader);
    return nullptr;
}
} // namespace Prismel
