/*
 * Checks the tree that shader text parses into, from properties and tags to pass state, programs
 * and texture stages. Each test hands a short shader to the fixture's Parse, requires a non-null
 * result unless it tests a syntax error, and then compares fields of the tree. Messages gather in
 * the fixture's m_Errors, so a test can expect an error or warning even where a tree came back.
 * Tables drive the state and combiner tests, with one small shader parsed per row. Tags and
 * property references are compared as ids, obtained by registering the same text through the same
 * lookup functions.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/Tests/ShaderParserTestFixture.h"

#include <cstring>
#include <memory>

namespace Prismel
{
namespace
{

// Adds shorthand on top of the shared fixture, which supplies Parse and m_Errors. Bodies passed to
// ParsePass must fit inside a Pass block; anything at shader or sub-shader level needs Parse with
// the full text.
class ShaderGrammarTest : public ShaderParserTest
{
protected:
    // A shader of one sub-shader with one pass holding body.
    std::unique_ptr<ParserShader> ParsePass(const std::string& body)
    {
        // The wrapper adds no line breaks, so line numbers in messages count from the first line
        // of the body.
        return Parse("Shader \"t\" { SubShader { Pass { " + body + " } } }");
    }
    static const ParserPass& OnlyPass(const ParserShader& shader)
    {
        // The at calls throw when a sub-shader or pass is absent, which fails the test instead of
        // reading past the end. The cast checks nothing, so the first pass must be a plain Pass
        // and not a UsePass or GrabPass.
        return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
    }
    // The tree stores tags as integer pairs, so expected texts have to go through the same
    // registry before they can be compared.
    static int Tag(const char* text) { return shadertag::GetShaderTagID(text); }
    static int Property(const char* name) { return GetFastPropertyIndexByName(name); }
};

// One expectation about one field. A command that sets several fields takes several rows with the
// same body, and each row parses it afresh.
struct StateValueCase
{
    const char* passBody;
    // A pointer to member lets a single loop check whichever FloatVal of the state the row names.
    FloatVal ParserShaderState::*field;
    float val;
    // Rows with a property still have val compared, and they expect 0 there.
    const char* property; // the value is this property instead of a literal
};

// Without a comma, Blend sets the colour and alpha factors alike; with one, the second pair goes
// to alpha alone. Blend Off after SrcAlpha One puts all four factors back to 1 and 0, the values
// of One and Zero. ColorMask RGB gives 14, which is 8 + 4 + 2 and leaves the lowest bit clear.
const StateValueCase kStateValueCases[] = {
    {"Blend SrcAlpha OneMinusSrcAlpha", &ParserShaderState::srcBlend, 5, nullptr},
    {"Blend SrcAlpha OneMinusSrcAlpha", &ParserShaderState::dstBlend, 10, nullptr},
    {"Blend SrcAlpha OneMinusSrcAlpha", &ParserShaderState::srcBlendAlpha, 5, nullptr},
    {"Blend SrcAlpha OneMinusSrcAlpha", &ParserShaderState::dstBlendAlpha, 10, nullptr},
    {"Blend One Zero, SrcAlpha [_Dst]", &ParserShaderState::srcBlendAlpha, 5, nullptr},
    {"Blend One Zero, SrcAlpha [_Dst]", &ParserShaderState::dstBlendAlpha, 0, "_Dst"},
    {"Blend SrcAlpha One Blend Off", &ParserShaderState::srcBlend, 1, nullptr},
    {"Blend SrcAlpha One Blend Off", &ParserShaderState::dstBlend, 0, nullptr},
    {"Blend SrcAlpha One Blend Off", &ParserShaderState::srcBlendAlpha, 1, nullptr},
    {"Blend SrcAlpha One Blend Off", &ParserShaderState::dstBlendAlpha, 0, nullptr},
    {"BlendOp RevSub, Max", &ParserShaderState::blendOpAlpha, 4, nullptr},
    {"ZTest On", &ParserShaderState::zTest, 4, nullptr},
    {"ZTest Off", &ParserShaderState::zTest, 0, nullptr},
    {"ZTest Greater", &ParserShaderState::zTest, 5, nullptr},
    {"ZTest [_ZTest]", &ParserShaderState::zTest, 0, "_ZTest"},
    {"ZWrite Off", &ParserShaderState::zWrite, 0, nullptr},
    {"Cull Off", &ParserShaderState::cull, 0, nullptr},
    {"Cull Front", &ParserShaderState::cull, 1, nullptr},
    {"ColorMask Off", &ParserShaderState::colorMask, 0, nullptr},
    {"ColorMask RGB", &ParserShaderState::colorMask, 14, nullptr},
    {"Offset -1, [_Units]", &ParserShaderState::offsetFactor, -1, nullptr},
    {"Offset -1, [_Units]", &ParserShaderState::offsetUnits, 0, "_Units"},
    {"AlphaTest Greater 0.5", &ParserShaderState::alphaTestRef, 0.5f, nullptr},
    {"Material { Shininess 0.7 }", &ParserShaderState::shininess, 0.7f, nullptr},
    {"Fog { Density 0.25 }", &ParserShaderState::fogDensity, 0.25f, nullptr},
    {"Stencil { Ref 3 ReadMask [_Read] }", &ParserShaderState::stencilRef, 3, nullptr},
    {"Stencil { Ref 3 ReadMask [_Read] }", &ParserShaderState::stencilReadMask, 0, "_Read"},
};
} // namespace

TEST_F(ShaderGrammarTest, StateCommandsSetThePassState)
{
    for (const StateValueCase& c : kStateValueCases)
    {
        // Many rows share a field type and a value, so the trace is what tells which body failed.
        SCOPED_TRACE(c.passBody);
        std::unique_ptr<ParserShader> shader = ParsePass(c.passBody);
        ASSERT_NE(shader, nullptr);
        // Member access binds tighter than the pointer-to-member operator, so this reads
        // state.*(c.field) without parentheses.
        const FloatVal value = OnlyPass(*shader).state.*c.field;
        EXPECT_EQ(value.val, c.val);
        // A literal value carries the name -1, while a bracketed one carries the id of its
        // property. Checking both halves catches a reference that was stored as a plain number.
        EXPECT_EQ(value.name, c.property != nullptr ? Property(c.property) : -1);
    }
}

TEST_F(ShaderGrammarTest, PassTagsDoNotOverrideSubShaderTagsAndTheLastRepeatedKeyWins)
{
    // Queue is given at both levels with different values to show which wins, and A is repeated
    // within one block to show which of two equals is kept.
    std::unique_ptr<ParserShader> shader =
        Parse("Shader \"t\" { SubShader { Tags { \"Queue\" = \"Geometry\" } "
              "Pass { Tags { \"Queue\" = \"Transparent\" \"A\" = \"1\" \"A\" = \"2\" } } } }");
    ASSERT_NE(shader, nullptr);
    const ShaderTagMap& passTags = OnlyPass(*shader).state.tags;
    // The sub-shader's value stands: the pass asked for Transparent but ends with Geometry. Keys
    // that the sub-shader lacks, such as A, are still added to the pass.
    EXPECT_EQ(passTags.at(Tag("Queue")), Tag("Geometry"));
    EXPECT_EQ(passTags.at(Tag("A")), Tag("2"));
    // Within a pair the value is registered before the key.
    EXPECT_LT(Tag("1"), Tag("A"));
    // Merging must work on the pass's own map. A size of 1 shows that A did not leak upwards into
    // the sub-shader, whose tags other passes would inherit.
    const ShaderTagMap& subShaderTags = shader->subShaders[0]->tags;
    EXPECT_EQ(subShaderTags.size(), 1u);
    EXPECT_EQ(subShaderTags.at(Tag("Queue")), Tag("Geometry"));
}

TEST_F(ShaderGrammarTest, PropertiesKeepTheirKindDefaultsFlagsAndAttributes)
{
    // Each property bends one rule: a Float with a bracketed default, a flag beside a free
    // attribute, flags in lower case, and a texture with an option in its block.
    std::unique_ptr<ParserShader> shader = Parse("Shader \"t\" { Properties {"
                                                 " _Value (\"Value\", Float) = (1, 2, 3)"
                                                 " [HideInInspector] [Toggle] _On (\"On\", Float) = 0"
                                                 " [srgb] [hdr] _Tint (\"Tint\", Vector) = (1, 2, 3, 4)"
                                                 " _Cube (\"Cube\", Cube) = \"\" { TexGen CubeReflect }"
                                                 " } SubShader { Pass { } } }");
    ASSERT_NE(shader, nullptr);
    const std::vector<ParserProperty>& props = shader->properties.props;
    ASSERT_EQ(props.size(), 4u);
    // The form of the default decides the kind here: _Value is declared Float, but its
    // parenthesised list makes it a vector. The list has three numbers, so the fourth component is
    // filled with 1.
    EXPECT_EQ(props[0].type, ParserProperty::kVector);
    EXPECT_EQ(std::vector<float>(props[0].defaultValue, props[0].defaultValue + 4), (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(props[1].type, ParserProperty::kFloat);
    // HideInInspector turns into a flag bit and is left out of the attribute list, while Toggle
    // stays in the list and sets no bit.
    EXPECT_EQ(props[1].flags, 1);
    EXPECT_EQ(props[1].attributes, std::vector<std::string>{"Toggle"});
    // Both names are matched without regard to case and combine into one mask, leaving no
    // attribute strings behind.
    EXPECT_EQ(props[2].flags, ParserProperty::kGamma | ParserProperty::kHDR);
    EXPECT_TRUE(props[2].attributes.empty());
    EXPECT_EQ(props[3].type, ParserProperty::kTexture);
    EXPECT_EQ(props[3].textureDimension, 4);
    // The final true asks for a warning rather than an error; the property itself is still kept.
    EXPECT_TRUE(HasError(m_Errors, "Fixed function TexGen used; it doesn't do anything now", true));
}

TEST_F(ShaderGrammarTest, SecondProgramOfATypeReplacesTheFirstWithAnError)
{
    // Two vp programs collide on one slot, and xp is not a known type. The different code strings
    // show which program survived.
    std::unique_ptr<ParserShader> shader = ParsePass("Program \"vp\" { SubProgram { \"first\" } }"
                                                     " Program \"vp\" { SubProgram { \"second\" } }"
                                                     " Program \"xp\" { SubProgram { \"other\" } }");
    // These errors do not abort the parse, unlike a syntax error, so the tree can still be
    // inspected.
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(HasError(m_Errors, "Shader program of type 'vp' already exists"));
    EXPECT_TRUE(HasError(m_Errors, "Shader program had errors"));
    const ParserPass& pass = OnlyPass(*shader);
    ASSERT_NE(pass.programs[1], nullptr);
    // A size of 1 rules out merging: the second program takes the place of the first and does not
    // append its sub-program to it.
    ASSERT_EQ(pass.programs[1]->subPrograms.size(), 1u);
    // Program code is held as bytes, so it is copied into a string to compare it with the text.
    const std::vector<uint8_t>& code = pass.programs[1]->subPrograms[0]->programCode;
    EXPECT_EQ(std::string(code.begin(), code.end()), "second");
    // The slots other than vp's slot 1 must be empty, which also shows that xp was not stored
    // under some other type.
    for (int slot : {0, 2, 3, 4, 5})
        EXPECT_EQ(pass.programs[slot], nullptr);
}

// Position matters in a sub-program: a parameter written before ConstBuffer belongs to the
// sub-program, and those following it belong to that buffer.
TEST_F(ShaderGrammarTest, SubProgramParametersGoWhereTheyAreDeclared)
{
    // Optional trailing numbers are present on some commands and left out on others, so both
    // explicit and default sizes are covered.
    std::unique_ptr<ParserShader> shader = ParsePass("Program \"fp\" { SubProgram {"
                                                     " Vector 0 [_Outside] 3"
                                                     " ConstBuffer \"$Globals\" 64"
                                                     " Vector 16 [_Color] Float 32 [_Cut] Matrix 0 [_M] 3"
                                                     " BindCB \"$Globals\" 0 SetBuffer 2 [_Buf]"
                                                     " GpuProgramIndex 7"
                                                     " SetTexture [_MainTex] 2D SetTexture [_Second] 2D"
                                                     " SetTexture 5 [_Third] Cube 2 } }");
    ASSERT_NE(shader, nullptr);
    // The fp program sits in slot 2, next to vp in slot 1.
    const ParserProgram* program = OnlyPass(*shader).programs[2].get();
    ASSERT_NE(program, nullptr);
    const ParserSubProgram& sub = *program->subPrograms.at(0);
    ASSERT_EQ(sub.vectorParams.size(), 1u);
    EXPECT_EQ(sub.vectorParams[0].name, "_Outside");
    EXPECT_EQ(sub.vectorParams[0].dimension, 3);
    ASSERT_EQ(sub.constantBuffers.size(), 1u);
    const ParserSubProgram::ConstantBuffer& cb = sub.constantBuffers[0];
    EXPECT_EQ(cb.name, "$Globals");
    EXPECT_EQ(cb.size, 64);
    ASSERT_EQ(cb.vectorParams.size(), 2u);
    EXPECT_EQ(cb.vectorParams[0].index, 16);
    // A Vector without a count has dimension 4, and Float is stored in the same list with
    // dimension 1. The _Outside vector shows an explicit count of 3.
    EXPECT_EQ(cb.vectorParams[0].dimension, 4);
    EXPECT_EQ(cb.vectorParams[1].dimension, 1);
    ASSERT_EQ(cb.matrixParams.size(), 1u);
    EXPECT_EQ(cb.matrixParams[0].rowCount, 3);
    // The matrix must appear in the buffer and nowhere else; a copy at sub-program level would
    // declare it twice.
    EXPECT_TRUE(sub.matrixParams.empty());
    ASSERT_EQ(sub.constantBufferBindings.size(), 1u);
    ASSERT_EQ(sub.bufferParams.size(), 1u);
    EXPECT_EQ(sub.bufferParams[0].index, 2);
    EXPECT_EQ(sub.gpuProgramIndex, 7);
    ASSERT_EQ(sub.textureParams.size(), 3u);
    // SetTexture without an index numbers itself in order, giving 0 and then 1, and the second
    // one's sampler follows its index. Explicit numbers are taken as written: the third has index
    // 5 and sampler 2.
    EXPECT_EQ(sub.textureParams[0].index, 0);
    EXPECT_EQ(sub.textureParams[1].index, 1);
    EXPECT_EQ(sub.textureParams[1].samplerIndex, 1);
    EXPECT_EQ(sub.textureParams[2].index, 5);
    EXPECT_EQ(sub.textureParams[2].samplerIndex, 2);
    EXPECT_EQ(sub.textureParams[2].dimension, kTexDimCUBE);
}

// Colour and alpha are held apart because a comma in the combine text gives alpha its own
// expression; without a comma both codes are equal.
struct CombinerCase
{
    const char* combine;
    uint32_t color;
    uint32_t alpha;
    // Null means the row must leave no message at all; otherwise this warning has to be present.
    const char* warning;
};

// Each code packs four bytes: scale, first source, operation, last source. So texture * primary
// double is 02, 01, 01, 03. With three sources the middle one joins the operation byte: constant,
// 2, gives 82 in the lerp row, and primary, 3, gives A3. One - adds 8 to its source, turning
// texture's 01 into 09. The removed operators +- and dot3 fall back to the code of +, 02, and *-
// to that of a multiply and add.
const CombinerCase kCombinerCases[] = {
    {"combine texture * primary double", 0x02010103u, 0x02010103u, nullptr},
    {"combine texture", 0x01010000u, 0x01010000u, nullptr},
    {"combine previous + texture quad", 0x04000201u, 0x04000201u, nullptr},
    {"combine texture lerp(constant) previous", 0x01018200u, 0x01018200u, nullptr},
    {"combine One - texture * primary + constant", 0x0109A302u, 0x0109A302u, nullptr},
    {"combine texture, primary alpha", 0x01010000u, 0x01070004u, nullptr},
    {"combine texture +- primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner +- has been removed"},
    {"combine texture dot3 primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner dot3 has been removed"},
    {"combine texture * primary - constant", 0x0101A302u, 0x0101A302u,
     "Support for SetTexture combiner *- has been removed"},
};

TEST_F(ShaderGrammarTest, TextureCombinersEncodeSourcesOperationAndScale)
{
    for (const CombinerCase& c : kCombinerCases)
    {
        SCOPED_TRACE(c.combine);
        // The rows share the fixture's error list. Without this, a warning from an earlier row
        // could satisfy or break the checks of a later one.
        m_Errors.Clear();
        std::unique_ptr<ParserShader> shader = ParsePass(std::string("SetTexture [_MainTex] { ") + c.combine + " }");
        ASSERT_NE(shader, nullptr);
        const ParserSetTexture& stage = OnlyPass(*shader).setTextures.at(0);
        EXPECT_EQ(stage.name, Property("_MainTex"));
        EXPECT_EQ(stage.colorCombiner, c.color);
        EXPECT_EQ(stage.alphaCombiner, c.alpha);
        // A removed operator is reported as a warning only, so the stage still exists and its
        // codes are checked above in either case.
        if (c.warning != nullptr)
            EXPECT_TRUE(HasError(m_Errors, c.warning, true));
        else
            EXPECT_TRUE(m_Errors.IsEmpty());
    }
}

TEST_F(ShaderGrammarTest, TextureStagesRecordConstantColorAndLightmapMatrix)
{
    // The stages cover a block with a colour and the lightmap matrix, a block with another matrix,
    // and no block at all.
    std::unique_ptr<ParserShader> shader =
        ParsePass("SetTexture [_A] { ConstantColor (1, 0, 0, 1) Matrix [orvane_LightmapMatrix] }"
                  " SetTexture [_B] { Matrix [_Other] } SetTexture [_C]");
    ASSERT_NE(shader, nullptr);
    const std::vector<ParserSetTexture>& stages = OnlyPass(*shader).setTextures;
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_TRUE(stages[0].hasConstantColor);
    EXPECT_EQ(stages[0].constantColor.x.val, 1);
    // The flag depends on the matrix name. _Other leaves it unset and produces the warning checked
    // at the end.
    EXPECT_TRUE(stages[0].usesLightmapMatrix);
    EXPECT_FALSE(stages[1].usesLightmapMatrix);
    // A stage with no block gets the colour code of a plain combine texture. Its alpha code
    // differs from that row: the source byte is 05, texture with the alpha bit 4 added, instead of
    // 01.
    EXPECT_EQ(stages[2].colorCombiner, 0x01010000u);
    EXPECT_EQ(stages[2].alphaCombiner, 0x01050004u);
    EXPECT_TRUE(HasError(m_Errors, "Fixed function texture matrix '_Other' used; they don't do anything now", true));
}

TEST_F(ShaderGrammarTest, ChannelBindingsAreCheckedInBindChannelsOnly)
{
    // BindChannels holds two good and two bad pairs. The sub-program repeats an unknown name to
    // show that it is handled there without the channel check.
    std::unique_ptr<ParserShader> shader =
        ParsePass("BindChannels { Bind \"vertex\", vertex Bind \"NORMAL\", color Bind \"unknown\", texcoord"
                  " Bind \"texcoord1\", texcoord1 }"
                  " Program \"vp\" { SubProgram { Bind \"unknown\" Vertex Bind \"normal\" Normal } }");
    ASSERT_NE(shader, nullptr);
    // The message gives channel, then component. NORMAL to color is channel 1 to component 1, and
    // an unknown name counts as channel -1.
    EXPECT_TRUE(HasError(m_Errors, "Invalid channel binding (1 to 1)"));
    EXPECT_TRUE(HasError(m_Errors, "Invalid channel binding (-1 to 3)"));
    const ParserBindChannels& bound = OnlyPass(*shader).state.bindChannels;
    EXPECT_EQ(bound.source[0], 0);
    EXPECT_EQ(bound.source[1], -1);
    EXPECT_EQ(bound.source[3], -1);
    // The array is indexed by component and holds the channel: texcoord1 is component 5 fed by
    // channel 4. The two masks therefore differ, with bits 0 and 5 for components but bits 0 and 4
    // for channels.
    EXPECT_EQ(bound.source[5], 4);
    EXPECT_EQ(bound.componentMask, (1u << 0) | (1u << 5));
    EXPECT_EQ(bound.channelMask, (1u << 0) | (1u << 4));
    const ParserBindChannels& inputs = OnlyPass(*shader).programs[1]->subPrograms.at(0)->bindChannels;
    // The unknown name leaves component 0 at -1 and its mask bit clear, so the mask holds just bit
    // 2 for the normal.
    EXPECT_EQ(inputs.source[0], -1);
    EXPECT_EQ(inputs.source[2], 1);
    EXPECT_EQ(inputs.componentMask, 1u << 2);
}

TEST_F(ShaderGrammarTest, SyntaxErrorEndsTheParseWithItsLine)
{
    std::unique_ptr<ParserShader> shader = Parse("Shader \"t\" {\n SubShader {\n Pass { Blend Off Off } } }");
    EXPECT_EQ(shader, nullptr);
    // Exactly one entry is expected, so the failed parse must not add follow-up errors. The assert
    // also guards the begin() calls below.
    ASSERT_EQ(m_Errors.GetErrors().size(), 1u);
    EXPECT_EQ(m_Errors.GetErrors().begin()->message, "Parse error: syntax error");
    EXPECT_EQ(m_Errors.GetErrors().begin()->line, 3);
}

TEST_F(ShaderGrammarTest, GoldenTreeOfATwoPassShader)
{
    // The caps are changed through a reference and must be set before Parse, since the keyword
    // listed here decides which sub-programs are kept.
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    gles.compilerKeywords[0] = "gles ";
    // The count has to match the entries filled in above.
    gles.compilerKeywordCount = 1;
    // One shader combines most features in ordinary use: state set on the sub-shader, a first pass
    // with programs, and a second with state alone. The gles3 sub-program is there to be dropped.
    const char* text = "Shader \"Test/Golden\" {\n"
                       "Properties {\n"
                       "  _Color (\"Main Color\", Color) = (1, 0.5, 0.25, 1)\n"
                       "  [NoScaleOffset] _MainTex (\"Base\", 2D) = \"white\" {}\n"
                       "  _Cutoff (\"Cutoff\", Range(0, 1)) = 0.5\n"
                       "}\n"
                       "SubShader {\n"
                       "  Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n"
                       "  LOD 200\n"
                       "  Blend SrcAlpha OneMinusSrcAlpha\n"
                       "  Pass {\n"
                       "    Name \"Base\"\n"
                       "    ZWrite Off\n"
                       "    Cull Back\n"
                       "    Program \"vp\" {\n"
                       "      SubProgram \"gles \" {\n"
                       "        Keywords { \"FOG_ON\" }\n"
                       "        Bind \"vertex\" Vertex\n"
                       "        Bind \"texcoord\" TexCoord0\n"
                       "        Vector 0 [_Color]\n"
                       "        Matrix 4 [_Object2World]\n"
                       "        \"vertex code\"\n"
                       "      }\n"
                       "      SubProgram \"gles3 \" { \"es3 code\" }\n"
                       "    }\n"
                       "    Program \"fp\" {\n"
                       "      SubProgram \"gles \" {\n"
                       "        SetTexture 0 [_MainTex] 2D 0\n"
                       "        \"fragment code\"\n"
                       "      }\n"
                       "    }\n"
                       "  }\n"
                       "  Pass {\n"
                       "    Tags { \"LightMode\" = \"ShadowCaster\" }\n"
                       "    Stencil { Ref [_Ref] Comp Equal Pass Replace }\n"
                       "    ColorMask RGB\n"
                       "  }\n"
                       "}\n"
                       "Fallback \"Diffuse\"\n"
                       "}\n";
    std::unique_ptr<ParserShader> shader = Parse(text, kGfxRendererOpenGLES20);
    ASSERT_NE(shader, nullptr);
    // Empty means no warnings either, so the skipped gles3 sub-program and the empty texture block
    // must pass silently.
    EXPECT_TRUE(m_Errors.IsEmpty());
    EXPECT_EQ(shader->name, "Test/Golden");
    EXPECT_EQ(shader->fallbackName, "Diffuse");
    EXPECT_FALSE(shader->fallbackOff);

    const std::vector<ParserProperty>& props = shader->properties.props;
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0].name, "_Color");
    EXPECT_EQ(props[0].description, "Main Color");
    EXPECT_EQ(props[0].type, ParserProperty::kColor);
    EXPECT_EQ(std::vector<float>(props[0].defaultValue, props[0].defaultValue + 4),
              (std::vector<float>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(props[1].type, ParserProperty::kTexture);
    EXPECT_EQ(props[1].flags, ParserProperty::kNoScaleOffset);
    EXPECT_EQ(props[1].defaultTextureName, "white");
    EXPECT_EQ(props[1].textureDimension, kTexDim2D);
    EXPECT_EQ(props[2].type, ParserProperty::kRange);
    // A range keeps its default first and its limits after it, so Range(0, 1) = 0.5 is stored as
    // 0.5, 0, 1.
    EXPECT_EQ(std::vector<float>(props[2].defaultValue, props[2].defaultValue + 3), (std::vector<float>{0.5f, 0, 1}));

    ASSERT_EQ(shader->subShaders.size(), 1u);
    const ParserSubShader& sub = *shader->subShaders[0];
    EXPECT_EQ(sub.lod, 200);
    EXPECT_EQ(sub.tags, (ShaderTagMap{{Tag("Queue"), Tag("Transparent")}, {Tag("RenderType"), Tag("Transparent")}}));
    ASSERT_EQ(sub.passes.size(), 2u);
    // The kinds are asserted before the casts below, because static_cast would accept a pass of
    // another kind.
    ASSERT_EQ(sub.passes[0]->kind, ParserBasePass::kPass);
    ASSERT_EQ(sub.passes[1]->kind, ParserBasePass::kPass);

    const ParserPass& first = static_cast<const ParserPass&>(*sub.passes[0]);
    // Pass names are stored in upper case: Base in the text becomes BASE.
    EXPECT_EQ(first.state.name, "BASE");
    EXPECT_EQ(first.state.zWrite.val, 0);
    EXPECT_EQ(first.state.zTest.val, 4);
    EXPECT_EQ(first.state.cull.val, 2);
    // Blend, LOD and the tags are written on the sub-shader, and the pass inherits them because it
    // sets none of its own.
    EXPECT_EQ(first.state.srcBlend.val, 5);
    EXPECT_EQ(first.state.dstBlend.val, 10);
    EXPECT_EQ(first.state.lod, 200);
    EXPECT_EQ(first.state.tags, sub.tags);
    EXPECT_TRUE(first.setTextures.empty());
    ASSERT_NE(first.programs[1], nullptr);
    // Only the sub-program marked with the configured gles keyword remains of the two written.
    ASSERT_EQ(first.programs[1]->subPrograms.size(), 1u);
    const ParserSubProgram& vertex = *first.programs[1]->subPrograms[0];
    EXPECT_EQ(std::string(vertex.programCode.begin(), vertex.programCode.end()), "vertex code");
    // No GpuProgramIndex is given, so the index stays at -1, which keeps it distinct from a real
    // index 0.
    EXPECT_EQ(vertex.gpuProgramIndex, -1);
    EXPECT_EQ(vertex.gpuProgramType, 0);
    EXPECT_TRUE(vertex.keywords.IsEnabled(keywords::Create("FOG_ON")));
    // The count rules out extra keywords that the check for FOG_ON alone would miss.
    EXPECT_EQ(vertex.keywords.CountEnabled(), 1);
    EXPECT_EQ(vertex.bindChannels.source[0], 0);
    EXPECT_EQ(vertex.bindChannels.source[4], 3);
    ASSERT_EQ(vertex.vectorParams.size(), 1u);
    EXPECT_EQ(vertex.vectorParams[0].name, "_Color");
    EXPECT_EQ(vertex.vectorParams[0].type, kShaderParamFloat);
    EXPECT_EQ(vertex.vectorParams[0].index, 0);
    EXPECT_EQ(vertex.vectorParams[0].dimension, 4);
    ASSERT_EQ(vertex.matrixParams.size(), 1u);
    EXPECT_EQ(vertex.matrixParams[0].name, "_Object2World");
    EXPECT_EQ(vertex.matrixParams[0].index, 4);
    EXPECT_EQ(vertex.matrixParams[0].rowCount, 4);
    ASSERT_NE(first.programs[2], nullptr);
    ASSERT_EQ(first.programs[2]->subPrograms.size(), 1u);
    const ParserSubProgram& fragment = *first.programs[2]->subPrograms[0];
    EXPECT_EQ(std::string(fragment.programCode.begin(), fragment.programCode.end()), "fragment code");
    ASSERT_EQ(fragment.textureParams.size(), 1u);
    EXPECT_EQ(fragment.textureParams[0].name, "_MainTex");
    EXPECT_EQ(fragment.textureParams[0].dimension, kTexDim2D);
    for (int slot : {0, 3, 4, 5})
        EXPECT_EQ(first.programs[slot], nullptr);

    const ParserPass& second = static_cast<const ParserPass&>(*sub.passes[1]);
    EXPECT_EQ(second.state.name, "");
    EXPECT_EQ(second.state.tags.at(Tag("LightMode")), Tag("ShadowCaster"));
    // The pass's LightMode joins the inherited tags rather than replacing the whole map.
    EXPECT_EQ(second.state.tags.at(Tag("Queue")), Tag("Transparent"));
    EXPECT_EQ(second.state.stencilRef.name, Property("_Ref"));
    EXPECT_EQ(second.state.stencilOp.comp.val, 3);
    EXPECT_EQ(second.state.stencilOp.pass.val, 2);
    // Comp and Pass without a side change the general operation. The front one keeps its default
    // of 8, the value of Always, even though the general comparison is now Equal, 3.
    EXPECT_EQ(second.state.stencilOpFront.comp.val, 8);
    EXPECT_EQ(second.state.colorMask.val, 14);
    // The sub-shader's Blend reaches this pass too, but ZWrite Off from the first pass does not:
    // sibling passes must not share state.
    EXPECT_EQ(second.state.srcBlend.val, 5);
    EXPECT_EQ(second.state.zWrite.val, 1);
    for (const std::unique_ptr<ParserProgram>& program : second.programs)
        EXPECT_EQ(program, nullptr);
}

TEST_F(ShaderGrammarTest, CategoriesUsePassAndGrabPassFlattenIntoTheShader)
{
    // Categories group sub-shaders but leave no node of their own, so sub-shaders at three nesting
    // depths must land in one list in text order.
    std::unique_ptr<ParserShader> shader =
        Parse("Shader \"t\" { Category { ZWrite Off SubShader { Pass { } } Category { Cull Off"
              " SubShader { UsePass \"Other/BASE\" GrabPass { Name \"grab\" \"_Grab\" Tags { \"A\" = \"B\" } } } } }"
              " SubShader { Pass { } } Dependency \"Base\" = \"Other\" CustomEditor \"Ed\" Fallback Off }");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->subShaders.size(), 3u);
    // ZWrite Off is written on the category and still reaches the pass two levels down.
    EXPECT_EQ(OnlyPass(*shader).state.zWrite.val, 0);
    const ParserSubShader& nested = *shader->subShaders[1];
    ASSERT_EQ(nested.passes.size(), 2u);
    ASSERT_EQ(nested.passes[0]->kind, ParserBasePass::kUsePass);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*nested.passes[0]).name, "Other/BASE");
    ASSERT_EQ(nested.passes[1]->kind, ParserBasePass::kGrabPass);
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*nested.passes[1]);
    // A GrabPass name is raised to upper case as a Pass name is, while its texture name keeps its
    // case.
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Grab");
    EXPECT_EQ(grab.tags.at(Tag("A")), Tag("B"));
    // The category's state ends with it.
    const ParserPass& last = static_cast<const ParserPass&>(*shader->subShaders[2]->passes.at(0));
    // Write 1 and cull 2 are the defaults, so neither the outer ZWrite Off nor the inner Cull Off
    // survives the closing brace.
    EXPECT_EQ(last.state.zWrite.val, 1);
    EXPECT_EQ(last.state.cull.val, 2);
    EXPECT_EQ(shader->dependencies, (std::vector<std::pair<std::string, std::string>>{{"Base", "Other"}}));
    EXPECT_EQ(shader->customEditorName, "Ed");
    // Off is a setting of its own here, not the name of a fallback shader.
    EXPECT_TRUE(shader->fallbackOff);
}
} // namespace Prismel
