/*
 * Parses one shader text into a ParserShader tree by setting up process-wide parser state, running
 * the grammar and taking that state down again. The grammar is handed its target tree, error list,
 * renderer number and state stack through globals, with a default render state at the bottom of
 * the stack. Failed and successful parses share one teardown, so the next parse starts fresh. A
 * separate helper decides from a sub-program's platform label whether the current renderer should
 * ignore it.
 */
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderGrammarActions.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Prismel
{
namespace
{
// A plain flag that catches nested parses; it does not synchronise threads.
bool s_ShaderParseRunning = false;

// The words a sub-program label must contain on devices with one fixed shader platform.
struct RendererPlatformWord
{
    int renderer;
    const char* word;
};
const RendererPlatformWord kRendererPlatformWords[] = {
    {0, "opengl"}, {1, "d3d9"}, {2, "d3d11"}, {3, "ps3"}, {6, "xbox360"}, {12, "psp2"}, {13, "ps4"}, {14, "xboxone"},
};

// Drops every state the grammar left above the bottom one (a failed parse leaves some).
void UnwindParserStateStack()
{
    // States above the bottom one are owned by the stack and deleted here. The bottom one is a
    // local variable of PreParseShader, so it is popped without a delete.
    while (ParserStateStackSize() > 1)
        delete PopParserState();
    PopParserState();
    ClearParserStateStack();
}
} // namespace

// Sets everything except the name, channel bindings and tags, which keep what the caller's state
// already holds.
void CreateDefaultShaderState(ParserShaderState& state)
{
    state.zTest = FloatVal::Literal(kParserCompareLEqual);
    state.zWrite = FloatVal::Literal(1);
    state.alphaTestFunc = kParserCompareDisabled;
    state.alphaTestRef = FloatVal::Literal(0);
    state.shininess = FloatVal::Literal(0);
    state.cull = FloatVal::Literal(2);
    state.offsetFactor = FloatVal::Literal(0);
    state.offsetUnits = FloatVal::Literal(0);
    state.lighting = false;
    state.alphaToMask = FloatVal::Literal(0);
    state.srcBlend = FloatVal::Literal(1);
    state.dstBlend = FloatVal::Literal(0);
    state.srcBlendAlpha = FloatVal::Literal(1);
    state.dstBlendAlpha = FloatVal::Literal(0);
    state.blendOp = FloatVal::Literal(0);
    state.blendOpAlpha = FloatVal::Literal(0);
    state.colorMask = FloatVal::Literal(15);
    state.color = ParserVectorVal::Literal(0, 0, 0, 1.1f);
    state.diffuse = state.ambient = state.specular = state.emission = ParserVectorVal::Literal(0, 0, 0, 1);
    state.separateSpecular = false;
    const ParsedStencilOp keepAlways{FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(0),
                                     FloatVal::Literal(kParserCompareAlways)};
    state.stencilOp = state.stencilOpFront = state.stencilOpBack = keepAlways;
    state.stencilReadMask = FloatVal::Literal(255);
    state.stencilWriteMask = FloatVal::Literal(255);
    state.stencilRef = FloatVal::Literal(0);
    // The fog values are properties, not literals, so they are read when the pass is set and can
    // change without a new parse.
    state.fogStart = FloatVal::Property(GetFastPropertyIndexByName("orvane_FogStart"));
    state.fogEnd = FloatVal::Property(GetFastPropertyIndexByName("orvane_FogEnd"));
    state.fogDensity = FloatVal::Property(GetFastPropertyIndexByName("orvane_FogDensity"));
    state.fogColor = ParserVectorVal::Literal(0, 0, 0, 0);
    // With vectorName set, the whole colour comes from this property and the literal zeros above
    // are mere fillers.
    state.fogColor.vectorName = GetFastPropertyIndexByName("orvane_FogColor");
    state.fogMode = -1;
    state.gpuProgramID = -1;
    state.colorMaterial = 0;
    state.lod = 0;
}

// Returns true when the label does not fit the renderer. A missing label fits all. Renderer 2
// keeps a label containing "d3d11" and ignores one that says only "opengl"; a renderer neither in
// the table nor handled below ignores nothing.
bool ComputeIgnoreCurrentSubProgram(int renderer, const char* platformText)
{
    if (platformText == nullptr)
        return false;
    for (const RendererPlatformWord& entry : kRendererPlatformWords)
    {
        if (entry.renderer == renderer)
            return std::strstr(platformText, entry.word) == nullptr;
    }
    // These renderers take their words from the device capabilities. One matching word keeps the
    // sub-program; with no words listed, a labelled one is ignored.
    if (renderer == 8 || renderer == 11 || renderer == 17)
    {
        const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
        // Capped so that the loop index stays below kMaxCompilerKeywords whatever count the
        // capabilities report.
        const int count = gles.compilerKeywordCount < GraphicsCapsGLES::kMaxCompilerKeywords
                              ? gles.compilerKeywordCount
                              : static_cast<int>(GraphicsCapsGLES::kMaxCompilerKeywords);
        for (int i = 0; i < count; ++i)
        {
            const char* keyword = gles.compilerKeywords[i];
            if (keyword != nullptr && std::strstr(platformText, keyword) != nullptr)
                return false;
        }
        return true;
    }
    return false;
}

ParserShader* PreParseShader(const char* text, size_t length, int renderer, ShaderErrors& errors)
{
    // The context is process-wide: a parse started from inside another (a nested load) would
    // tear the outer one's state down.
    if (s_ShaderParseRunning)
    {
        errors.AddShaderError("Shader parse refused: another shader is being parsed", 0, false);
        ErrorString("Shader parse refused: another shader is being parsed");
        return nullptr;
    }
    s_ShaderParseRunning = true;

    // Skips a UTF-8 byte order mark, which is no part of the shader language. The length test
    // guarantees that the three bytes exist before they are read.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    g_ParserCurrentRendererType = renderer;

    // Lives on this function's stack while the parser state stack points to it, so the unwinding
    // below must come before the return.
    ParserShaderState defaultState;
    CreateDefaultShaderState(defaultState);
    ClearParserStateStack();
    PushParserState(&defaultState);

    g_LastParsedShaderName.clear();
    g_ParserCurrentErrors = &errors;
    // The global set next only borrows the tree; ownership stays here, so a failed parse frees the
    // partial tree on return.
    auto shader = std::make_unique<ParserShader>();
    g_ParserCurrentShader = shader.get();
    s_IgnoreCurrentSubProgram = false;
    ResetGrammarScratch();
    ResetShaderStateCopyBudget();
    CreateParserStringArena();

    SetupLexer(text, length);
    // Zero means success. The result is kept, not acted on at once, so that the teardown runs
    // either way.
    const int result = yyparse();
    TearDownLexer();

    // What a failed parse left half-built holds no token text, but goes before the arena does.
    ResetGrammarScratch();
    for (std::unique_ptr<ParserProgram>& program : g_CurrentPrograms)
        program.reset();
    s_IgnoreCurrentSubProgram = false;
    DestroyParserStringArena();

    // The error list belongs to the caller and the tree is about to be handed over or freed, so
    // neither pointer may stay behind.
    g_ParserCurrentErrors = nullptr;
    g_ParserCurrentShader = nullptr;
    UnwindParserStateStack();
    // Cleared only after the shared state is down, since from here on a new parse is accepted.
    s_ShaderParseRunning = false;

    if (result != 0)
        return nullptr;
    // The caller takes ownership and must delete the tree.
    return shader.release();
}
} // namespace Prismel
