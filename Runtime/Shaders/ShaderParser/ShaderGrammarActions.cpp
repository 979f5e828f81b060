/*
 * Turns what the grammar recognises into nodes of the parse tree. A begin action opens a construct
 * in one static scratch object, the actions in between fill it, and the end action moves it into
 * its parent: sub-programs into a program, programs into the pass slots, passes into the
 * sub-shader, sub-shaders into the current shader. Render state takes another path: it is written
 * to the top of the parser state stack, and a pass copies that top when it ends. As this state is
 * static, the actions must run in text order, and the scratch must be reset between parses.
 */
#include "Runtime/Shaders/ShaderParser/ShaderGrammarActions.h"

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace Prismel
{
namespace
{
// What the grammar is building at the moment. None of these constructs nests in itself, so
// one slot each is enough.
struct GrammarScratch
{
    std::vector<std::string> attributes;
    // Name and description wait here because the type of a property, and with it the Add call that
    // applies, is known only when its value action runs.
    std::string propertyName;
    std::string propertyDescription;
    std::unique_ptr<ParserSubShader> subShader;
    std::vector<ParserSetTexture> setTextures;
    std::unique_ptr<ParserGrabPass> grabPass;
    // One map serves both render states and grab passes, so it has to be handed over before the
    // next ActionTagsBegin empties it.
    ShaderTagMap tags;
    ParserBindChannels bindChannels;
    std::unique_ptr<ParserProgram> program;
    std::string programType;
    // 1 to 5 from ProgramSlotFromType, or 0 for an unknown type, which ActionProgramEnd turns into
    // an error.
    int programSlot = 0;
    // Stays null while a sub-program for another device is read; the parameter actions then only
    // consume their tokens.
    std::unique_ptr<ParserSubProgram> subProgram;
    std::vector<std::string> keywordNames;
};

GrammarScratch& Scratch()
{
    // Built on first use and kept until the process ends, so whatever a parse leaves in it lives
    // on until ResetGrammarScratch.
    static GrammarScratch scratch;
    return scratch;
}

// Takes a token text out of the arena.
std::string TakeText(char* text)
{
    // The copy has to be made before the token goes back to the arena on the next line. A null
    // token gives an empty text.
    std::string result(text != nullptr ? text : "");
    ParserStrFree(text);
    return result;
}

std::string UpperCaseAscii(std::string text)
{
    // Works on plain a to z without the locale, so the bytes of a multi-byte character pass
    // through unchanged.
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void AddGrammarMessage(const char* message, bool warning)
{
    // The line is the one the lexer has reached, which can lie past the construct when the parser
    // has already read a token ahead. Without an error list the message is dropped.
    if (g_ParserCurrentErrors != nullptr)
        g_ParserCurrentErrors->AddShaderError(message, yylineno, warning);
}

std::unique_ptr<ParserShaderState> PopCopiedState()
{
    // Only the copies the grammar pushed are popped; the bottom default state stays.
    if (ParserStateStackSize() <= 1)
        return nullptr;
    // The caller now owns the copy, so it is freed when the end action that asked for it returns.
    return std::unique_ptr<ParserShaderState>(PopParserState());
}

void AppendPass(std::unique_ptr<ParserBasePass> pass)
{
    // With no open sub-shader the pass is not stored and is destroyed on return.
    if (Scratch().subShader != nullptr)
        Scratch().subShader->passes.push_back(std::move(pass));
}

int ProgramSlotFromType(const std::string& type)
{
    static const char* const kTypes[] = {"vp", "fp", "gp", "hp", "dp"};
    for (int i = 0; i < 5; ++i)
    {
        // The comparison is case-sensitive: "fp" is found at index 1 and gives slot 2, while "FP"
        // gives 0.
        if (type == kTypes[i])
            return i + 1;
    }
    return 0;
}
} // namespace

void ResetGrammarScratch()
{
    // Assigning a fresh object frees every half-built node through its unique_ptr and empties the
    // lists in one step.
    Scratch() = GrammarScratch();
}

int TruncateToInt(float value)
{
    // Only NaN differs from itself. It has to be caught first, since both range tests below are
    // false for it and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // As a float this limit rounds up to 2147483648, so the test catches every value too large for
    // int; the next float below it, 2147483520, still converts.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    // The cast drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int>(value);
}

unsigned TruncateToUnsigned(float value)
{
    // Written as a negated comparison so that NaN ends here together with zero and the negative
    // numbers.
    if (!(value > 0.0f))
        return 0;
    // The limit rounds to 4294967296 as a float, so what passes this test fits in an unsigned.
    if (value >= 4294967295.0f)
        return UINT_MAX;
    return static_cast<unsigned>(value);
}

FloatVal PropertyValue(char* name)
{
    const std::string text = TakeText(name);
    return FloatVal::Property(GetFastPropertyIndexByName(text.c_str()));
}

ParserVectorVal PropertyVector(char* name)
{
    // The literal part stays at zero; the property index set below is what makes this a reference
    // to a property.
    ParserVectorVal vector = ParserVectorVal::Literal(0, 0, 0, 0);
    const std::string text = TakeText(name);
    vector.vectorName = GetFastPropertyIndexByName(text.c_str());
    return vector;
}

// ---- Shader items ----

void ActionShaderName(char* name)
{
    // The global name is set even when there is no current shader, so it is known apart from the
    // tree.
    g_LastParsedShaderName = TakeText(name);
    if (g_ParserCurrentShader != nullptr)
        g_ParserCurrentShader->name = g_LastParsedShaderName;
}

void ActionFallback(char* name)
{
    std::string text = TakeText(name);
    if (g_ParserCurrentShader != nullptr)
        g_ParserCurrentShader->fallbackName = std::move(text);
}

void ActionFallbackOff()
{
    if (g_ParserCurrentShader != nullptr)
        g_ParserCurrentShader->fallbackOff = true;
}

void ActionDependency(char* name, char* shader)
{
    // Both tokens are taken before the shader is tested, so they go back to the arena even when
    // there is nowhere to store them.
    std::string first = TakeText(name);
    std::string second = TakeText(shader);
    if (g_ParserCurrentShader != nullptr)
        g_ParserCurrentShader->dependencies.emplace_back(std::move(first), std::move(second));
}

void ActionCustomEditor(char* name)
{
    std::string text = TakeText(name);
    if (g_ParserCurrentShader != nullptr)
        g_ParserCurrentShader->customEditorName = std::move(text);
}

// ---- Properties ----

void ActionAttributesBegin()
{
    // Attributes pile up until this runs again, so without it a property would also receive those
    // of an earlier one.
    Scratch().attributes.clear();
}

void ActionAttribute(char* attribute)
{
    Scratch().attributes.push_back(TakeText(attribute));
}

void ActionPropertyHead(char* name, char* description)
{
    Scratch().propertyName = TakeText(name);
    Scratch().propertyDescription = TakeText(description);
}

namespace
{
ParserProperties* CurrentProperties()
{
    // Null when there is no current shader; the property actions then add nothing.
    return g_ParserCurrentShader != nullptr ? &g_ParserCurrentShader->properties : nullptr;
}
} // namespace

void ActionColorProperty(const float* color)
{
    if (ParserProperties* props = CurrentProperties())
        props->AddColorProperty(Scratch().propertyName, Scratch().propertyDescription, Scratch().attributes, color);
}

void ActionFloatProperty(float value)
{
    if (ParserProperties* props = CurrentProperties())
        props->AddFloatProperty(Scratch().propertyName, Scratch().propertyDescription, Scratch().attributes, value);
}

void ActionVectorProperty(const float* vector)
{
    if (ParserProperties* props = CurrentProperties())
        props->AddVectorProperty(Scratch().propertyName, Scratch().propertyDescription, Scratch().attributes, vector);
}

void ActionRangeProperty(float value, float min, float max)
{
    if (ParserProperties* props = CurrentProperties())
        props->AddRangeProperty(Scratch().propertyName, Scratch().propertyDescription, Scratch().attributes, value, min,
                                max);
}

void ActionTextureProperty(int dimension, char* defaultName)
{
    ParserTextureProperty texture;
    // Taken outside the test below, so that the token is given back in either case.
    texture.defaultTextureName = TakeText(defaultName);
    texture.textureDimension = dimension;
    if (ParserProperties* props = CurrentProperties())
        props->AddTextureProperty(Scratch().propertyName, Scratch().propertyDescription, Scratch().attributes, texture);
}

void ActionTexGenWarning()
{
    AddGrammarMessage("Fixed function TexGen used; it doesn't do anything now", true);
}

void ActionTextureMatrixWarning(char* name)
{
    const std::string text = TakeText(name);
    const std::string message = "Fixed function texture matrix '" + text + "' used; they don't do anything now";
    AddGrammarMessage(message.c_str(), true);
}

// ---- Sub-shaders and passes ----

bool ActionSubShaderBegin()
{
    // The sub-shader works on its own entry of the state stack, so what it sets is gone for the
    // next one once ActionSubShaderEnd pops it.
    if (!PushShaderState())
        return false;
    Scratch().subShader = std::make_unique<ParserSubShader>();
    return true;
}

bool ActionSubShaderEnd()
{
    // The budget is charged before the tags are copied. On failure the state stays pushed and the
    // sub-shader stays in the scratch, as the parse ends here and its clean-up drops them.
    if (!ChargeShaderStateCopy(TopShaderState()))
        return false;
    std::unique_ptr<ParserSubShader> subShader = std::move(Scratch().subShader);
    if (subShader != nullptr)
    {
        // Tags and LOD were written to the state on top of the stack while the body was read, so
        // they must be fetched before the pop below.
        subShader->tags = TopShaderState().tags;
        subShader->lod = TopShaderState().lod;
        if (g_ParserCurrentShader != nullptr)
            g_ParserCurrentShader->subShaders.push_back(std::move(subShader));
    }
    PopShaderState();
    return true;
}

bool ActionPassBegin()
{
    if (!PushShaderState())
        return false;
    // Programs or texture stages still lying around would otherwise be taken over by this pass
    // when it ends.
    for (std::unique_ptr<ParserProgram>& program : g_CurrentPrograms)
        program.reset();
    Scratch().setTextures.clear();
    return true;
}

bool ActionPassEnd()
{
    // Copying a whole render state for every pass is what the budget limits, so the charge comes
    // before the copy.
    if (!ChargeShaderStateCopy(TopShaderState()))
        return false;
    auto pass = std::make_unique<ParserPass>();
    // A full copy, including everything inherited from the enclosing levels, so the pass no longer
    // depends on the stack after the pop.
    pass->state = TopShaderState();
    // Moving leaves each slot null, and a slot that stays null in the pass means that no program
    // of that type was given.
    for (int i = 0; i < kParserProgramSlots; ++i)
        pass->programs[i] = std::move(g_CurrentPrograms[i]);
    pass->setTextures = std::move(Scratch().setTextures);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // pass adds stages.
    Scratch().setTextures.clear();
    AppendPass(std::move(pass));
    PopShaderState();
    return true;
}

void ActionUsePass(char* name)
{
    auto pass = std::make_unique<ParserUsePass>();
    pass->name = TakeText(name);
    AppendPass(std::move(pass));
}

void ActionGrabPassBegin()
{
    Scratch().grabPass = std::make_unique<ParserGrabPass>();
}

void ActionGrabPassEnd()
{
    // The move leaves the scratch pointer null, so grab pass actions that run before the next
    // begin have no effect.
    if (Scratch().grabPass != nullptr)
        AppendPass(std::move(Scratch().grabPass));
}

void ActionGrabPassTags()
{
    if (Scratch().grabPass != nullptr)
        Scratch().grabPass->AddTags(Scratch().tags);
}

void ActionGrabPassName(char* name)
{
    // Stored in capitals like the pass names in ActionStateName, so the two kinds of name compare
    // alike.
    std::string text = UpperCaseAscii(TakeText(name));
    if (Scratch().grabPass != nullptr)
        Scratch().grabPass->name = std::move(text);
}

void ActionGrabPassTexture(char* name)
{
    std::string text = TakeText(name);
    if (Scratch().grabPass != nullptr)
        Scratch().grabPass->textureName = std::move(text);
}

// ---- Render state ----

void ActionTagsBegin()
{
    Scratch().tags.clear();
}

void ActionTag(char* key, char* value)
{
    const std::string keyText = TakeText(key);
    const std::string valueText = TakeText(value);
    // The value's id first: ids are handed out in order of first use.
    const int valueId = shadertag::GetShaderTagID(valueText.c_str());
    const int keyId = shadertag::GetShaderTagID(keyText.c_str());
    // A key given twice keeps its last value.
    Scratch().tags[keyId] = valueId;
}

void ActionStateTags()
{
    // Adds to the tags the state already holds instead of replacing the whole map.
    TopShaderState().AddTags(Scratch().tags);
}

void ActionStateName(char* name)
{
    TopShaderState().name = UpperCaseAscii(TakeText(name));
}

void ActionBindChannelsBegin()
{
    // The block is collected apart and merged only in ActionBindChannelsEnd, so the bindings in
    // the state stay untouched until it is complete.
    Scratch().bindChannels = ParserBindChannels();
}

void ActionBindChannel(char* channelName, int component)
{
    const std::string text = TakeText(channelName);
    Scratch().bindChannels.Bind(GetShaderChannelFromName(text.c_str()), component, true, g_ParserCurrentErrors);
}

void ActionBindChannelsEnd()
{
    TopShaderState().bindChannels.MergeWith(Scratch().bindChannels);
}

void ActionMaterialEnd()
{
    // The block was read into a state copy of its own. Only the material fields are carried down
    // to the state below; anything else changed in the copy is lost with it. The fog and stencil
    // blocks work the same way.
    std::unique_ptr<ParserShaderState> block = PopCopiedState();
    if (block == nullptr)
        return;
    // Fetched after the pop, since before it the top would still be the block's own copy.
    ParserShaderState& state = TopShaderState();
    state.ambient = block->ambient;
    state.diffuse = block->diffuse;
    state.specular = block->specular;
    state.emission = block->emission;
    state.shininess = block->shininess;
}

void ActionFogEnd()
{
    std::unique_ptr<ParserShaderState> block = PopCopiedState();
    if (block == nullptr)
        return;
    ParserShaderState& state = TopShaderState();
    state.fogColor = block->fogColor;
    state.fogMode = block->fogMode;
    state.fogDensity = block->fogDensity;
    state.fogStart = block->fogStart;
    state.fogEnd = block->fogEnd;
}

void ActionStencilEnd()
{
    std::unique_ptr<ParserShaderState> block = PopCopiedState();
    if (block == nullptr)
        return;
    // The three operation sets are carried over whole, so fields the block did not mention keep
    // what its copy started with.
    ParserShaderState& state = TopShaderState();
    state.stencilRef = block->stencilRef;
    state.stencilReadMask = block->stencilReadMask;
    state.stencilWriteMask = block->stencilWriteMask;
    state.stencilOp = block->stencilOp;
    state.stencilOpFront = block->stencilOpFront;
    state.stencilOpBack = block->stencilOpBack;
}

void ActionAlphaTest(int func, FloatVal ref)
{
    TopShaderState().alphaTestFunc = func;
    TopShaderState().alphaTestRef = ref;
}

void ActionBlend(FloatVal src, FloatVal dst, FloatVal srcAlpha, FloatVal dstAlpha)
{
    ParserShaderState& state = TopShaderState();
    // The alpha pair has no default here: a caller that has only one pair of factors must pass it
    // twice.
    state.srcBlend = src;
    state.dstBlend = dst;
    state.srcBlendAlpha = srcAlpha;
    state.dstBlendAlpha = dstAlpha;
}

// ---- Fixed-function texture stages ----

void ActionSetTextureBegin(char* name)
{
    const std::string text = TakeText(name);
    // Appended at once, so the other SetTexture actions can fill the stage through back(). Stages
    // keep their order in the text.
    ParserSetTexture& stage = Scratch().setTextures.emplace_back();
    stage.name = GetFastPropertyIndexByName(text.c_str());
}

void ActionSetTextureConstantColor(const ParserVectorVal& color)
{
    // Calling back() on an empty vector is undefined, hence this test in each of the stage
    // actions.
    if (Scratch().setTextures.empty())
        return;
    Scratch().setTextures.back().constantColor = color;
    Scratch().setTextures.back().hasConstantColor = true;
}

void ActionSetTextureCombine(unsigned color, unsigned alpha)
{
    if (Scratch().setTextures.empty())
        return;
    Scratch().setTextures.back().colorCombiner = color;
    Scratch().setTextures.back().alphaCombiner = alpha;
}

void ActionSetTextureMatrix(char* name)
{
    const std::string text = TakeText(name);
    // The one matrix name still honoured. It is matched exactly, case included; every other name
    // only yields the warning below.
    if (text == "orvane_LightmapMatrix")
    {
        if (!Scratch().setTextures.empty())
            Scratch().setTextures.back().usesLightmapMatrix = true;
        return;
    }
    const std::string message = "Fixed function texture matrix '" + text + "' used; they don't do anything now";
    AddGrammarMessage(message.c_str(), true);
}

void CombinerRemovedWarning(const char* form)
{
    char message[96];
    // The fixed words take 49 of the 95 usable characters, so a form longer than 46 is cut short
    // rather than overrunning the buffer.
    std::snprintf(message, sizeof(message), "Support for SetTexture combiner %s has been removed", form);
    AddGrammarMessage(message, true);
}

// ---- Compiled programs ----

void ActionProgramBegin(char* type)
{
    Scratch().programType = TakeText(type);
    Scratch().programSlot = ProgramSlotFromType(Scratch().programType);
    Scratch().program = std::make_unique<ParserProgram>();
}

void ActionProgramEnd()
{
    // Moved out first, so the program is freed on the early return below and the scratch is empty
    // on either path.
    std::unique_ptr<ParserProgram> program = std::move(Scratch().program);
    const int slot = Scratch().programSlot;
    if (slot == 0)
    {
        AddGrammarMessage("Shader program had errors", false);
        return;
    }
    // A second program of the same type is reported as an error, yet it still takes the slot and
    // the earlier one is freed.
    if (g_CurrentPrograms[slot] != nullptr)
    {
        const std::string message = "Shader program of type '" + Scratch().programType + "' already exists";
        AddGrammarMessage(message.c_str(), false);
    }
    g_CurrentPrograms[slot] = std::move(program);
}

void ActionSubProgramBegin(char* platform)
{
    // Without a platform the flag keeps its value, which ActionSubProgramEnd has set back to false
    // after the previous sub-program.
    if (platform != nullptr)
    {
        const std::string text = TakeText(platform);
        s_IgnoreCurrentSubProgram = ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, text.c_str());
    }
    // With the pointer left null, every parameter action up to the end of this sub-program finds
    // nothing to fill.
    Scratch().subProgram.reset();
    if (!s_IgnoreCurrentSubProgram)
        Scratch().subProgram = std::make_unique<ParserSubProgram>();
}

void ActionSubProgramEnd()
{
    std::unique_ptr<ParserSubProgram> subProgram = std::move(Scratch().subProgram);
    if (subProgram != nullptr && Scratch().program != nullptr)
        Scratch().program->subPrograms.push_back(std::move(subProgram));
    // Cleared even for a dropped sub-program; otherwise a following one without a platform would
    // be dropped as well.
    s_IgnoreCurrentSubProgram = false;
}

namespace
{
// Null while the current sub-program is being dropped.
ParserSubProgram* CurrentSubProgram()
{
    return Scratch().subProgram.get();
}
} // namespace

void ActionProgramCode(char* code)
{
    if (ParserSubProgram* sub = CurrentSubProgram())
    {
        const size_t length = code != nullptr ? std::strlen(code) : 0;
        sub->programCode.assign(code, code + length);
        LexStringRange range;
        // The range is looked up by the address of the token, not by its text, so this must happen
        // before ParserStrFree below. If the token is no longer among those remembered, the
        // position fields are left as they were.
        if (FindLexStringRange(code, range))
        {
            sub->programCodeBegin = range.begin;
            sub->programCodeEnd = range.end;
            sub->programCodeLine = range.line;
        }
    }
    ParserStrFree(code);
}

void ActionGpuProgramIndex(float index)
{
    // Going through unsigned turns a negative index into 0.
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->gpuProgramIndex = static_cast<int>(TruncateToUnsigned(index));
}

void ActionSubProgramBind(char* channelName, int component)
{
    const std::string text = TakeText(channelName);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->bindChannels.Bind(GetShaderChannelFromName(text.c_str()), component, false, nullptr);
}

void ActionVectorParam(ShaderParamType type, float index, char* name, int dimension)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->AddVectorParam(type, TruncateToInt(index), dimension, text);
}

void ActionMatrixParam(ShaderParamType type, float index, char* name, int rowCount)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->AddMatrixParam(type, TruncateToInt(index), text, rowCount);
}

void ActionTextureParam(int index, char* name, int dimension, int samplerIndex)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->AddTextureParam(index, text, static_cast<TextureDimension>(dimension), samplerIndex);
}

void ActionTextureParamNext(char* name, int dimension)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
    {
        // The number of textures so far serves as both texture and sampler index: the third one
        // declared gets 2 for both.
        const int next = static_cast<int>(sub->textureParams.size());
        sub->AddTextureParam(next, text, static_cast<TextureDimension>(dimension), next);
    }
}

void ActionKeywordsBegin()
{
    Scratch().keywordNames.clear();
}

void ActionKeyword(char* keyword)
{
    Scratch().keywordNames.push_back(TakeText(keyword));
}

void ActionKeywordsEnd()
{
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->SetKeywords(Scratch().keywordNames);
    // Emptied even when the sub-program is dropped, so its keywords cannot reach the next one.
    Scratch().keywordNames.clear();
}

void ActionConstBuffer(char* name, float size)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->SetConstBuffer(text, TruncateToInt(size));
}

void ActionBindCB(char* name, float index)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->BindCB(text, TruncateToInt(index));
}

void ActionSetBuffer(float index, char* name)
{
    const std::string text = TakeText(name);
    if (ParserSubProgram* sub = CurrentSubProgram())
        sub->AddBufferParam(TruncateToInt(index), text);
}
} // namespace Prismel
