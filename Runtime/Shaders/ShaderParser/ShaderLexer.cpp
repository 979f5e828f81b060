/*
 * Splits a shader text into tokens for the bison parser. SetupLexer copies the text into a buffer
 * of its own, each yylex call skips blanks, line ends and comments and returns the longest match
 * at the current position, and TearDownLexer frees the buffer. Which words are known depends on a
 * mode: some words switch it, and a closing brace or a finished argument switches it back. Token
 * values travel through yylval, with texts duplicated by ParserStrDup, while the places of recent
 * strings are kept aside for FindLexStringRange. All state is static, so one text can be read at a
 * time.
 */
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Prismel
{
// Counts from 1, may be changed by a line directive, and keeps its last value after TearDownLexer,
// so later messages can still use it.
int yylineno = 1;
// Points into the lexer's buffer and is not terminated at the end of the token: it must be read
// together with yyleng, and only until TearDownLexer.
const char* yytext = nullptr;
size_t yyleng = 0;

namespace
{
// The values index kModeRules, so both lists must keep the same order.
enum LexMode
{
    LexInitial,
    LexTexture,
    LexFog,
    LexColorMaterial,
    LexStencil,
    LexTexGen,
    LexBind,
    LexCompare,
    LexColorMask,
};

enum
{
    // Negative, so it cannot be mistaken for a LexMode, whose values start at 0.
    kNoModeChange = -1
};

// One word the lexer recognises: its token, the value it carries, and the mode it switches to.
struct LexWord
{
    // Compared without regard to case and against a whole identifier, so "Color" does not match
    // the start of "ColorMask".
    const char* text;
    int token;
    int value;
    // Words such as Blend and Pass name LexInitial here, which also ends a mode that is still
    // open, for example the compare mode when a bracketed name stood in place of a compare word.
    int nextMode;
};

// clang-format off
const LexWord kGeneralWords[] = {
    {"Properties", KwProperties, 0, kNoModeChange}, {"Range", KwRange, 0, kNoModeChange},
    {"Bind", KwBind, 0, LexBind}, {"BindChannels", KwBindChannels, 0, kNoModeChange},
    {"Tags", KwTags, 0, kNoModeChange}, {"LOD", KwLOD, 0, kNoModeChange},
    {"Shader", KwShader, 0, kNoModeChange}, {"SubShader", KwSubShader, 0, kNoModeChange},
    {"Category", KwCategory, 0, kNoModeChange}, {"Fallback", KwFallback, 0, kNoModeChange},
    {"Dependency", KwDependency, 0, kNoModeChange}, {"CustomEditor", KwCustomEditor, 0, kNoModeChange},
    {"On", TokOn, 0, kNoModeChange}, {"True", TokOn, 0, kNoModeChange},
    {"Off", TokOff, 0, kNoModeChange}, {"False", TokOff, 0, kNoModeChange},
    {"SeparateSpecular", KwSeparateSpecular, 0, kNoModeChange}, {"Offset", KwOffset, 0, kNoModeChange},
    {"Name", KwName, 0, kNoModeChange}, {"ZWrite", KwZWrite, 0, kNoModeChange},
    {"ZTest", KwZTest, 0, LexCompare}, {"AlphaTest", KwAlphaTest, 0, LexCompare},
    {"Fog", KwFog, 0, LexFog}, {"Stencil", KwStencil, 0, LexStencil},
    {"ColorMask", KwColorMask, 0, LexColorMask}, {"AlphaToMask", KwAlphaToMask, 0, kNoModeChange},
    {"Cull", KwCull, 0, kNoModeChange}, {"Front", TokCullFace, 1, kNoModeChange},
    {"Back", TokCullFace, 2, kNoModeChange}, {"Material", KwMaterial, 0, kNoModeChange},
    {"Ambient", KwAmbient, 0, kNoModeChange}, {"Diffuse", KwDiffuse, 0, kNoModeChange},
    {"Specular", KwSpecular, 0, kNoModeChange}, {"Emission", KwEmission, 0, kNoModeChange},
    {"Shininess", KwShininess, 0, kNoModeChange}, {"Blend", KwBlend, 0, LexInitial},
    {"Zero", TokBlendFactor, 0, kNoModeChange}, {"One", TokBlendFactor, 1, kNoModeChange},
    {"DstColor", TokBlendFactor, 2, kNoModeChange}, {"SrcColor", TokBlendFactor, 3, kNoModeChange},
    {"OneMinusDstColor", TokBlendFactor, 4, kNoModeChange}, {"SrcAlpha", TokBlendFactor, 5, kNoModeChange},
    {"OneMinusSrcColor", TokBlendFactor, 6, kNoModeChange}, {"DstAlpha", TokBlendFactor, 7, kNoModeChange},
    {"OneMinusDstAlpha", TokBlendFactor, 8, kNoModeChange}, {"SrcAlphaSaturate", TokBlendFactor, 9, kNoModeChange},
    {"OneMinusSrcAlpha", TokBlendFactor, 10, kNoModeChange},
    {"ConstantColor", TokBlendFactor, 1, kNoModeChange}, {"ConstantAlpha", TokBlendFactor, 1, kNoModeChange},
    {"OneMinusConstantColor", TokBlendFactor, 0, kNoModeChange},
    {"OneMinusConstantAlpha", TokBlendFactor, 0, kNoModeChange},
    {"BlendOp", KwBlendOp, 0, LexInitial},
    {"Add", TokBlendOp, 0, kNoModeChange}, {"Sub", TokBlendOp, 1, kNoModeChange},
    {"RevSub", TokBlendOp, 2, kNoModeChange}, {"Min", TokBlendOp, 3, kNoModeChange},
    {"Max", TokBlendOp, 4, kNoModeChange}, {"LogicalClear", TokBlendOp, 5, kNoModeChange},
    {"LogicalSet", TokBlendOp, 6, kNoModeChange}, {"LogicalCopy", TokBlendOp, 7, kNoModeChange},
    {"LogicalCopyInverted", TokBlendOp, 8, kNoModeChange}, {"LogicalNoop", TokBlendOp, 9, kNoModeChange},
    {"LogicalInvert", TokBlendOp, 10, kNoModeChange}, {"LogicalAnd", TokBlendOp, 11, kNoModeChange},
    {"LogicalNand", TokBlendOp, 12, kNoModeChange}, {"LogicalOr", TokBlendOp, 13, kNoModeChange},
    {"LogicalNor", TokBlendOp, 14, kNoModeChange}, {"LogicalXor", TokBlendOp, 15, kNoModeChange},
    {"LogicalEquiv", TokBlendOp, 16, kNoModeChange}, {"LogicalAndReverse", TokBlendOp, 17, kNoModeChange},
    {"LogicalAndInverted", TokBlendOp, 18, kNoModeChange}, {"LogicalOrReverse", TokBlendOp, 19, kNoModeChange},
    {"LogicalOrInverted", TokBlendOp, 20, kNoModeChange}, {"Multiply", TokBlendOp, 21, kNoModeChange},
    {"Screen", TokBlendOp, 22, kNoModeChange}, {"Overlay", TokBlendOp, 23, kNoModeChange},
    {"Darken", TokBlendOp, 24, kNoModeChange}, {"Lighten", TokBlendOp, 25, kNoModeChange},
    {"ColorDodge", TokBlendOp, 26, kNoModeChange}, {"ColorBurn", TokBlendOp, 27, kNoModeChange},
    {"HardLight", TokBlendOp, 28, kNoModeChange}, {"SoftLight", TokBlendOp, 29, kNoModeChange},
    {"Difference", TokBlendOp, 30, kNoModeChange}, {"Exclusion", TokBlendOp, 31, kNoModeChange},
    {"HSLHue", TokBlendOp, 32, kNoModeChange}, {"HSLSaturation", TokBlendOp, 33, kNoModeChange},
    {"HSLColor", TokBlendOp, 34, kNoModeChange}, {"HSLLuminosity", TokBlendOp, 35, kNoModeChange},
    {"ColorMaterial", KwColorMaterial, 0, LexColorMaterial}, {"Color", KwColor, 0, kNoModeChange},
    {"Lighting", KwLighting, 0, kNoModeChange}, {"Pass", KwPass, 0, LexInitial},
    {"GrabPass", KwGrabPass, 0, LexInitial}, {"UsePass", KwUsePass, 0, LexInitial},
    {"Program", KwProgram, 0, LexInitial}, {"SubProgram", KwSubProgram, 0, LexInitial},
    {"GpuProgramID", KwGpuProgramID, 0, kNoModeChange},
};

// 2D and 3D start with a digit and are matched apart (ScanTextureDimensionDigits).
const LexWord kTextureWords[] = {
    {"SetTexture", KwSetTexture, 0, LexTexture}, {"Cube", TokTextureDimension, 4, LexTexture},
    {"Rect", TokTextureDimension, 2, LexTexture}, {"Any", TokTextureDimension, 5, LexTexture},
};

// Active in the texture mode as well as the initial one, because a texture dimension switches to
// the texture mode and the parameter lines after it must still be understood. Int shares the token
// of Float.
const LexWord kProgramWords[] = {
    {"Float", KwFloat, 0, kNoModeChange}, {"Int", KwFloat, 0, kNoModeChange},
    {"Vector", KwVector, 0, kNoModeChange}, {"Matrix", KwMatrix, 0, kNoModeChange},
    {"MatrixHalf", KwMatrixHalf, 0, kNoModeChange}, {"Keywords", KwKeywords, 0, kNoModeChange},
    {"ConstBuffer", KwConstBuffer, 0, kNoModeChange}, {"BindCB", KwBindCB, 0, kNoModeChange},
    {"SetBuffer", KwSetBuffer, 0, kNoModeChange}, {"GpuProgramIndex", KwGpuProgramIndex, 0, kNoModeChange},
    {"ScalarInt", KwScalarInt, 0, kNoModeChange}, {"VectorInt", KwVectorInt, 0, kNoModeChange},
    {"ScalarBool", KwScalarBool, 0, kNoModeChange}, {"VectorBool", KwVectorBool, 0, kNoModeChange},
    {"ScalarHalf", KwScalarHalf, 0, kNoModeChange}, {"VectorHalf", KwVectorHalf, 0, kNoModeChange},
    {"ScalarShort", KwScalarShort, 0, kNoModeChange}, {"VectorShort", KwVectorShort, 0, kNoModeChange},
};

// The combiner sources followed by " Alpha" are matched apart (ScanCombinerSourceAlpha).
const LexWord kTextureBlockWords[] = {
    {"Bind", KwBind, 0, kNoModeChange}, {"ConstantColor", KwConstantColor, 0, kNoModeChange},
    {"combine", KwCombine, 0, kNoModeChange},
    {"Previous", TokCombinerSource, 0, kNoModeChange}, {"Texture", TokCombinerSource, 1, kNoModeChange},
    {"Constant", TokCombinerSource, 2, kNoModeChange}, {"Primary", TokCombinerSource, 3, kNoModeChange},
    {"One", TokCombinerOne, 0, kNoModeChange}, {"Quad", KwQuad, 0, kNoModeChange},
    {"Double", KwDouble, 0, kNoModeChange}, {"lerp", KwLerp, 0, kNoModeChange},
    {"Dot3", KwDot3, 0, kNoModeChange}, {"Dot3rgba", KwDot3rgba, 0, kNoModeChange},
    {"LightmapMode", KwLightmapMode, 0, kNoModeChange}, {"TexGen", KwTexGen, 0, LexTexGen},
};

// The general words are not active in this mode, so Color and Range are repeated here, and Off
// gives fog mode 0 instead of the plain TokOff.
const LexWord kFogWords[] = {
    {"Color", KwColor, 0, kNoModeChange}, {"Mode", KwMode, 0, kNoModeChange},
    {"Density", KwDensity, 0, kNoModeChange}, {"Range", KwRange, 0, kNoModeChange},
    {"Off", TokFogMode, 0, kNoModeChange}, {"Linear", TokFogMode, 1, kNoModeChange},
    {"Exp", TokFogMode, 2, kNoModeChange}, {"Exp2", TokFogMode, 3, kNoModeChange},
    {"Global", TokFogMode, -1, kNoModeChange},
};

// Pass has a token of its own here and leaves the mode alone, whereas the general word Pass starts
// a pass and returns to the initial mode.
const LexWord kStencilWords[] = {
    {"Ref", KwRef, 0, kNoModeChange}, {"ReadMask", KwReadMask, 0, kNoModeChange},
    {"WriteMask", KwWriteMask, 0, kNoModeChange}, {"Comp", KwComp, 0, kNoModeChange},
    {"CompFront", KwCompFront, 0, kNoModeChange}, {"CompBack", KwCompBack, 0, kNoModeChange},
    {"Pass", TokStencilPass, 0, kNoModeChange}, {"Fail", KwFail, 0, kNoModeChange},
    {"ZFail", KwZFail, 0, kNoModeChange}, {"PassFront", KwPassFront, 0, kNoModeChange},
    {"FailFront", KwFailFront, 0, kNoModeChange}, {"ZFailFront", KwZFailFront, 0, kNoModeChange},
    {"PassBack", KwPassBack, 0, kNoModeChange}, {"FailBack", KwFailBack, 0, kNoModeChange},
    {"ZFailBack", KwZFailBack, 0, kNoModeChange},
};

// A compare word leaves the compare mode (see yylex); in the stencil mode it changes nothing.
const LexWord kCompareWords[] = {
    {"Never", TokCompareFunc, 1, kNoModeChange}, {"Less", TokCompareFunc, 2, kNoModeChange},
    {"Equal", TokCompareFunc, 3, kNoModeChange}, {"LEqual", TokCompareFunc, 4, kNoModeChange},
    {"Greater", TokCompareFunc, 5, kNoModeChange}, {"NotEqual", TokCompareFunc, 6, kNoModeChange},
    {"GEqual", TokCompareFunc, 7, kNoModeChange}, {"Always", TokCompareFunc, 8, kNoModeChange},
};

// Zero is operation 1 here but blend factor 0 among the general words; the two tables are never
// active in the same mode.
const LexWord kStencilOpWords[] = {
    {"Keep", TokStencilOp, 0, kNoModeChange}, {"Zero", TokStencilOp, 1, kNoModeChange},
    {"Replace", TokStencilOp, 2, kNoModeChange}, {"IncrSat", TokStencilOp, 3, kNoModeChange},
    {"DecrSat", TokStencilOp, 4, kNoModeChange}, {"Invert", TokStencilOp, 5, kNoModeChange},
    {"IncrWrap", TokStencilOp, 6, kNoModeChange}, {"DecrWrap", TokStencilOp, 7, kNoModeChange},
};

// All modes carry the value 0, so the grammar cannot tell them apart. Each returns to the texture
// mode, as TexGen is a word of the texture block.
const LexWord kTexGenWords[] = {
    {"SphereMap", TokTexGenMode, 0, LexTexture}, {"EyeLinear", TokTexGenMode, 0, LexTexture},
    {"CubeReflect", TokTexGenMode, 0, LexTexture}, {"CubeNormal", TokTexGenMode, 0, LexTexture},
    {"ObjectLinear", TokTexGenMode, 0, LexTexture},
};

// Listed before the general words in the bind mode, so Color means vertex colour there. TexCoord
// followed by n gives 4 + n and Attr followed by n gives 12 + n, so TexCoord2 is 6 and Attr3 is
// 15; TexCoord without a number is a value apart, 3. Each word ends the bind mode.
const LexWord kVertexComponentWords[] = {
    {"Vertex", TokVertexComponent, 0, LexInitial}, {"Color", TokVertexComponent, 1, LexInitial},
    {"Color0", TokVertexComponent, 1, LexInitial}, {"Normal", TokVertexComponent, 2, LexInitial},
    {"TexCoord", TokVertexComponent, 3, LexInitial}, {"TexCoord0", TokVertexComponent, 4, LexInitial},
    {"TexCoord1", TokVertexComponent, 5, LexInitial}, {"TexCoord2", TokVertexComponent, 6, LexInitial},
    {"TexCoord3", TokVertexComponent, 7, LexInitial}, {"TexCoord4", TokVertexComponent, 8, LexInitial},
    {"TexCoord5", TokVertexComponent, 9, LexInitial}, {"TexCoord6", TokVertexComponent, 10, LexInitial},
    {"TexCoord7", TokVertexComponent, 11, LexInitial}, {"Attr0", TokVertexComponent, 12, LexInitial},
    {"Attr1", TokVertexComponent, 13, LexInitial}, {"Attr2", TokVertexComponent, 14, LexInitial},
    {"Attr3", TokVertexComponent, 15, LexInitial}, {"Attr4", TokVertexComponent, 16, LexInitial},
    {"Attr5", TokVertexComponent, 17, LexInitial}, {"Attr6", TokVertexComponent, 18, LexInitial},
    {"Attr7", TokVertexComponent, 19, LexInitial}, {"Attr8", TokVertexComponent, 20, LexInitial},
    {"Attr9", TokVertexComponent, 21, LexInitial}, {"Attr10", TokVertexComponent, 22, LexInitial},
    {"Attr11", TokVertexComponent, 23, LexInitial}, {"Attr12", TokVertexComponent, 24, LexInitial},
    {"Attr13", TokVertexComponent, 25, LexInitial}, {"Attr14", TokVertexComponent, 26, LexInitial},
    {"Attr15", TokVertexComponent, 27, LexInitial},
};

// ScanColorMaterial tests these as plain prefixes, in this order, so a word that begins with
// another one would have to come first.
const LexWord kColorMaterialWords[] = {
    {"Emission", TokColorMaterialMode, 1, LexInitial}, {"AmbientAndDiffuse", TokColorMaterialMode, 2, LexInitial},
};
// clang-format on

struct LexWordTable
{
    const LexWord* words;
    size_t count;
};

// Takes the length from the array type, so a table can grow without a count to keep in step.
template<size_t N>
constexpr LexWordTable LexTable(const LexWord (&words)[N])
{
    return LexWordTable{words, N};
}

// The word tables active in a mode, first listed first matched.
struct LexModeRules
{
    // Only the first tableCount entries are read. The order matters when two tables hold the same
    // word: the earlier table decides its token.
    LexWordTable tables[4];
    int tableCount;
    bool textureDimensionDigits; // 2D and 3D
    bool combinerSourceAlpha;
    bool colorMaskBits;
    bool closingBraceReturns; // a } returns to the initial mode
};

// Indexed by LexMode. In the texture mode the brace rule matters even for a property: in a text
// like 2D) = "white" {} the 2D switches to the texture mode, and the } brings back the initial one
// with its general words.
const LexModeRules kModeRules[] = {
    /* LexInitial */
    {{LexTable(kGeneralWords), LexTable(kTextureWords), LexTable(kProgramWords)}, 3, true, false, false, false},
    /* LexTexture */
    {{LexTable(kTextureWords), LexTable(kProgramWords), LexTable(kTextureBlockWords)}, 3, true, true, false, true},
    /* LexFog */
    {{LexTable(kFogWords)}, 1, false, false, false, true},
    /* LexColorMaterial: scanned apart */
    {{LexTable(kColorMaterialWords)}, 1, false, false, false, false},
    /* LexStencil */
    {{LexTable(kStencilWords), LexTable(kCompareWords), LexTable(kStencilOpWords)}, 3, false, false, false, true},
    /* LexTexGen */
    {{LexTable(kTexGenWords), LexTable(kGeneralWords)}, 2, false, false, false, false},
    /* LexBind */
    {{LexTable(kVertexComponentWords), LexTable(kGeneralWords)}, 2, false, false, false, false},
    /* LexCompare */
    {{LexTable(kCompareWords), LexTable(kGeneralWords)}, 2, false, false, false, false},
    /* LexColorMask: the mask bits come before the general words */
    {{LexTable(kGeneralWords)}, 1, false, false, true, false},
};

struct LexerState
{
    // An owned copy of the text, allocated in SetupLexer. Null means no text is loaded, and yylex
    // then reports the end.
    char* buffer = nullptr;
    // No NUL lies before this, so a 0 from LexPeek or LexGet can only mean the end of the text.
    size_t length = 0; // up to the first NUL
    size_t pos = 0;
    LexMode mode = LexInitial;
    // Set by a fatal lexing error; from then on yylex reports the end without looking at the rest.
    bool ended = false;
};

LexerState s_Lexer;

// The last few string tokens' places: the grammar may read a token ahead before it takes one.
constexpr size_t kStringRangeCount = 4;
LexStringRange s_StringRanges[kStringRangeCount];
// The entry to be written next, which is also the oldest one.
size_t s_NextStringRange = 0;

inline bool LexIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool LexIsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool LexIsIdentifierStart(char c)
{
    // The # counts as a letter so that #LINE, #WARNING and #ERROR are scanned as ordinary
    // identifiers and recognised afterwards.
    return LexIsLetter(c) || c == '_' || c == '#';
}
inline bool LexIsIdentifierChar(char c)
{
    return LexIsIdentifierStart(c) || LexIsDigit(c);
}
inline char LexLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A text may set its line to the largest int with #LINE and go on.
inline void CountLexLine()
{
    if (yylineno < INT_MAX)
        ++yylineno;
}

// The character k places ahead; 0 at the end of the text.
inline char LexPeek(size_t k = 0)
{
    const size_t at = s_Lexer.pos + k;
    return at < s_Lexer.length ? s_Lexer.buffer[at] : '\0';
}

// Reads one character; 0, without moving, at the end.
inline char LexGet()
{
    if (s_Lexer.pos >= s_Lexer.length)
        return '\0';
    return s_Lexer.buffer[s_Lexer.pos++];
}

bool LexEqualsIgnoreCase(const char* text, size_t length, const char* word)
{
    for (size_t i = 0; i < length; ++i)
    {
        // The end of the word is tested first, so a text longer than the word stops the loop
        // instead of reading past it.
        if (word[i] == '\0' || LexLower(text[i]) != LexLower(word[i]))
            return false;
    }
    // Both must end together: the text "Color" agrees with the first five letters of "ColorMask",
    // but the word goes on with M and the match fails.
    return word[length] == '\0';
}

bool LexStartsWithIgnoreCase(const char* text, size_t available, const char* word)
{
    size_t i = 0;
    for (; word[i] != '\0'; ++i)
    {
        // Unlike LexEqualsIgnoreCase this accepts a longer text; the bound on available keeps the
        // comparison inside the buffer.
        if (i >= available || LexLower(text[i]) != LexLower(word[i]))
            return false;
    }
    return true;
}

const LexWord* FindWord(const LexModeRules& rules, const char* text, size_t length)
{
    // A linear search through the tables in their listed order; the first hit is returned, and
    // null means the text is no keyword in this mode.
    for (int t = 0; t < rules.tableCount; ++t)
    {
        const LexWordTable& table = rules.tables[t];
        for (size_t i = 0; i < table.count; ++i)
        {
            if (LexEqualsIgnoreCase(text, length, table.words[i].text))
                return &table.words[i];
        }
    }
    return nullptr;
}

size_t ScanIdentifierLength()
{
    if (!LexIsIdentifierStart(LexPeek()))
        return 0;
    size_t n = 1;
    while (LexIsIdentifierChar(LexPeek(n)))
        ++n;
    return n;
}

// -?[0-9]+(\.[0-9]*)? or -?\.[0-9]+
size_t ScanNumberLength()
{
    // A minus sign belongs to the number only when digits follow; alone it gives length 0 and
    // comes out as a single character. Exponents are not part of a number: 1e5 is read as the
    // number 1 and the identifier e5.
    size_t n = LexPeek() == '-' ? 1 : 0;
    if (LexIsDigit(LexPeek(n)))
    {
        while (LexIsDigit(LexPeek(n)))
            ++n;
        if (LexPeek(n) == '.')
        {
            ++n;
            while (LexIsDigit(LexPeek(n)))
                ++n;
        }
        return n;
    }
    if (LexPeek(n) == '.' && LexIsDigit(LexPeek(n + 1)))
    {
        n += 1;
        while (LexIsDigit(LexPeek(n)))
            ++n;
        return n;
    }
    return 0;
}

// [ then a name start, then name characters, blanks, ( ) , . up to ]; 0 when unclosed.
size_t ScanBracketNameLength()
{
    // The second character must start a name, so a bracket followed by a digit or a blank is
    // returned as a plain [ character.
    if (LexPeek() != '[' || !LexIsIdentifierStart(LexPeek(1)))
        return 0;
    size_t n = 2;
    for (;;)
    {
        const char c = LexPeek(n);
        if (c == ']')
            return n + 1;
        // Arguments such as those in [Range(0, 1)] pass, but any other character, a line end or
        // the end of the text included, rejects the whole match.
        if (!(LexIsIdentifierChar(c) || c == ' ' || c == '(' || c == ')' || c == ',' || c == '.'))
            return 0;
        ++n;
    }
}

size_t ScanStringLength()
{
    if (LexPeek() != '"')
        return 0;
    const char* start = s_Lexer.buffer + s_Lexer.pos + 1;
    const size_t available = s_Lexer.length - s_Lexer.pos - 1;
    // The first following quote closes the string: there are no escapes, and a string may run over
    // several lines. The + 2 counts both quotes. An unclosed string gives 0, and its quote is then
    // returned as a single character.
    const void* close = std::memchr(start, '"', available);
    return close != nullptr ? static_cast<size_t>(static_cast<const char*>(close) - start) + 2 : 0;
}

size_t ScanColorMaskLength()
{
    size_t n = 0;
    for (;;)
    {
        const char c = LexLower(LexPeek(n));
        // 0 is accepted so that a mask of no channels can be written; ColorMaskValue adds no bit
        // for it.
        if (c != 'r' && c != 'g' && c != 'b' && c != 'a' && c != '0')
            return n;
        ++n;
    }
}

int ColorMaskValue(const char* text, size_t length)
{
    // Order, case and repeated letters make no difference: RGB gives 8 + 4 + 2 = 14, RGBA gives 15
    // and 0 gives 0.
    int mask = 0;
    for (size_t i = 0; i < length; ++i)
    {
        switch (LexLower(text[i]))
        {
        case 'r':
            mask |= 8;
            break;
        case 'g':
            mask |= 4;
            break;
        case 'b':
            mask |= 2;
            break;
        case 'a':
            mask |= 1;
            break;
        default:
            break;
        }
    }
    return mask;
}

// Previous, Texture, Constant or Primary, one blank, Alpha: the sources 4 to 7.
size_t ScanCombinerSourceAlpha(int& value)
{
    static const char* const kSources[] = {"previous alpha", "texture alpha", "constant alpha", "primary alpha"};
    const char* text = s_Lexer.buffer + s_Lexer.pos;
    const size_t available = s_Lexer.length - s_Lexer.pos;
    for (int i = 0; i < 4; ++i)
    {
        if (LexStartsWithIgnoreCase(text, available, kSources[i]))
        {
            // "Texture Alpha" is found at index 1 and gives 5, which is the value of Texture in
            // kTextureBlockWords plus 4.
            value = 4 + i;
            return std::strlen(kSources[i]);
        }
    }
    return 0;
}

float ConvertNumber(const char* text, size_t length)
{
    // from_chars ignores the locale; it refuses a leading '+' only, which the scanner never
    // passes. It also refuses what lies outside float's normal range: those literals are
    // read again in double, so a tiny one gives the denormal or zero, a huge one infinity.
    float value = 0.0f;
    const char* end = text + length;
    // When the result is out of range, from_chars leaves value as it was, so the literal has to be
    // read again below.
    if (std::from_chars(text, end, value, std::chars_format::fixed).ec != std::errc::result_out_of_range)
        return value;
    const bool negative = text[0] == '-';
    double wide = 0.0;
    if (std::from_chars(text, end, wide, std::chars_format::fixed).ec == std::errc::result_out_of_range)
    {
        // Beyond double too: a non-zero digit before the point means huge, otherwise tiny.
        bool huge = false;
        // Only digits before the point are examined: a long run of zeros after it, as in
        // 0.000...1, must count as tiny and not as huge.
        for (const char* c = text; c != end && *c != '.'; ++c)
            huge = huge || (*c >= '1' && *c <= '9');
        if (!huge)
            return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // Tested before the cast, because the language does not define converting a double outside
    // float's range.
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(wide);
}

// A line end starting here (CR LF, LF CR, CR or LF) counts one line.
void SkipLineEnd()
{
    const char first = LexGet();
    const char second = LexPeek();
    // Two different line-end characters in a row form one line end, two equal ones are two: CR LF
    // counts one line, LF LF counts two.
    if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r'))
        ++s_Lexer.pos;
    CountLexLine();
}

// After "/*"; false when the text ends inside.
bool SkipBlockComment()
{
    size_t depth = 1;
    for (;;)
    {
        char c = LexGet();
        if (c == '\0')
            return false;
        if (c == '\n')
        {
            CountLexLine();
            continue;
        }
        if (c == '\r')
        {
            CountLexLine();
            if (LexGet() == '\r')
                CountLexLine();
            continue;
        }
        if (c == '/')
        {
            c = LexGet();
            if (c == '\0')
                return false;
            if (c == '*')
                ++depth;
            continue;
        }
        if (c == '*')
        {
            do
                c = LexGet();
            while (c == '*');
            if (c == '\0')
                return false;
            if (c != '/')
                continue;
            if (--depth == 0)
                return true;
            c = LexGet();
            if (c == '\0')
                return false;
            if (c == '*')
                ++depth;
        }
    }
}

// After "#LINE": blanks anywhere, up to 255 digits, then one character consumed unseen.
void ReadLineDirective()
{
    long long value = 0;
    int digits = 0;
    for (;;)
    {
        const char c = LexPeek();
        if (c == '\0')
            break;
        ++s_Lexer.pos;
        if (c == ' ' || c == '\t')
            continue;
        if (!LexIsDigit(c))
            break;
        if (digits < 255)
        {
            ++digits;
            // Once the value has passed INT_MAX it stops growing, so a long row of digits cannot
            // overflow the long long; the excess digits are still consumed.
            if (value <= INT_MAX)
                value = value * 10 + (c - '0');
        }
    }
    yylineno = value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// After "#WARNING" or "#ERROR"; false when the message has no line end after it.
bool ReadMessageDirective(bool warning)
{
    while (LexPeek() == ' ' || LexPeek() == '\t')
        ++s_Lexer.pos;
    const size_t start = s_Lexer.pos;
    char c = LexPeek();
    // A directive without a message is refused just like one without a line end; yylex then stops
    // the token stream.
    if (c == '\0' || c == '\n' || c == '\r')
        return false;
    while (c != '\n' && c != '\r')
    {
        if (c == '\0')
            return false;
        ++s_Lexer.pos;
        c = LexPeek();
    }
    // Taken before the line end is stepped over, so the message does not include it. It is
    // reported at the line of the directive itself.
    const std::string message(s_Lexer.buffer + start, s_Lexer.pos - start);
    ++s_Lexer.pos; // the line end, not counted
    if (g_ParserCurrentErrors != nullptr)
        g_ParserCurrentErrors->AddShaderError(message, yylineno, warning);
    return true;
}

int EndTokenStream(const char* message)
{
    // The flag set below makes the end permanent. The returned 0 is bison's end-of-input token, so
    // a caller can pass it straight on from yylex.
    yyerror(message);
    s_Lexer.ended = true;
    return 0;
}

int ScanColorMaterial()
{
    for (;;)
    {
        const char* text = s_Lexer.buffer + s_Lexer.pos;
        const size_t available = s_Lexer.length - s_Lexer.pos;
        if (available == 0)
            return 0;
        // Tries both words at the current position and moves on by one character when neither
        // starts there, so whatever stands between is skipped. Only a word found returns to the
        // initial mode.
        for (const LexWord& word : kColorMaterialWords)
        {
            if (LexStartsWithIgnoreCase(text, available, word.text))
            {
                yytext = text;
                yyleng = std::strlen(word.text);
                s_Lexer.pos += yyleng;
                s_Lexer.mode = LexInitial;
                yylval.i = word.value;
                return word.token;
            }
        }
        ++s_Lexer.pos;
    }
}

// The value only tells yylex which case to run. On equal lengths the order of the calls to
// consider decides, not the order of these names.
enum MatchKind
{
    kMatchNone,
    kMatchMaskBits,
    kMatchTextureDigits,
    kMatchCombinerAlpha,
    kMatchWord,
    kMatchBracketName,
    kMatchNumber,
    kMatchDirective,
    kMatchIdentifier,
    kMatchString,
};
} // namespace

bool FindLexStringRange(const char* value, LexStringRange& out)
{
    // Newest first: a freed token's address may be handed out again for a later one.
    for (size_t back = 1; back <= kStringRangeCount; ++back)
    {
        // Steps back through the ring: with s_NextStringRange at 1, back 1 reads entry 0, the
        // latest written, and back 2 reads entry 3. Adding the count first keeps the unsigned
        // index from going below zero.
        const LexStringRange& range =
            s_StringRanges[(s_NextStringRange + kStringRangeCount - back) % kStringRangeCount];
        // The address identifies the token, so this only works while the caller still holds it,
        // and only for the last four strings read.
        if (value != nullptr && range.value == value)
        {
            out = range;
            return true;
        }
    }
    return false;
}

void SetupLexer(const char* text, size_t length)
{
    // Frees the buffer of an earlier text and resets position, mode and the ended flag, so a new
    // text starts in the initial mode.
    TearDownLexer();
    for (LexStringRange& range : s_StringRanges)
        range = LexStringRange();
    // A NUL byte ends the text.
    const void* nul = length != 0 ? std::memchr(text, '\0', length) : nullptr;
    if (nul != nullptr)
        length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    // The extra two bytes hold the NULs written after the text, so even an empty text has a valid
    // buffer.
    s_Lexer.buffer = static_cast<char*>(ORVANE_MALLOC_NULL(kMemShader, length + 2));
    if (s_Lexer.buffer == nullptr)
    {
        EndTokenStream("out of memory for the shader text");
        return;
    }
    if (length != 0)
        std::memcpy(s_Lexer.buffer, text, length);
    s_Lexer.buffer[length] = '\0';
    s_Lexer.buffer[length + 1] = '\0';
    s_Lexer.length = length;
    yylineno = 1;
}

void TearDownLexer()
{
    if (s_Lexer.buffer != nullptr)
        ORVANE_FREE(kMemShader, s_Lexer.buffer);
    // Resetting the whole state leaves the buffer pointer null, so a second call frees nothing and
    // yylex returns 0.
    s_Lexer = LexerState();
    yytext = nullptr;
    yyleng = 0;
}

int yylex()
{
    for (;;)
    {
        // Either condition gives the end token on every further call, so the parser cannot run on
        // after a failure.
        if (s_Lexer.ended || s_Lexer.buffer == nullptr)
            return 0;
        // Checked before blanks and comments are handled, since in this mode the scanner looks at
        // raw characters for its two words.
        if (s_Lexer.mode == LexColorMaterial)
            return ScanColorMaterial();

        const char c = LexPeek();
        if (c == '\0')
            return 0;
        if (c == ' ' || c == '\t')
        {
            ++s_Lexer.pos;
            continue;
        }
        if (c == '\n' || c == '\r')
        {
            SkipLineEnd();
            continue;
        }
        if (c == '/' && LexPeek(1) == '/')
        {
            while (LexPeek() != '\0' && LexPeek() != '\n' && LexPeek() != '\r')
                ++s_Lexer.pos;
            // The line end is left in place, so that the next round counts it in SkipLineEnd.
            continue;
        }
        if (c == '/' && LexPeek(1) == '*')
        {
            s_Lexer.pos += 2;
            if (!SkipBlockComment())
                return EndTokenStream("Block comment not closed (EOF in comment)");
            continue;
        }

        // Longest match; on equal lengths the earlier kind wins.
        const LexModeRules& rules = kModeRules[s_Lexer.mode];
        const char* text = s_Lexer.buffer + s_Lexer.pos;
        MatchKind kind = kMatchNone;
        size_t best = 0;
        const LexWord* word = nullptr;
        auto consider = [&](MatchKind k, size_t length)
        {
            // Strictly longer, so a length of 0 never wins and an equal length keeps the kind
            // offered first; the calls below are therefore in order of priority.
            if (length > best)
            {
                best = length;
                kind = k;
            }
        };

        // Offered first so that it wins ties: after ColorMask, RGB is a mask and not an
        // identifier, and 0 is a mask and not a number. A longer keyword such as Back still beats
        // the two letters ba.
        if (rules.colorMaskBits)
            consider(kMatchMaskBits, ScanColorMaskLength());
        // Needed because an identifier cannot start with a digit: without it 2D would be split
        // into the number 2 and the identifier D.
        if (rules.textureDimensionDigits && (c == '2' || c == '3') && LexLower(LexPeek(1)) == 'd')
            consider(kMatchTextureDigits, 2);
        int alphaSource = 0;
        // Has to look beyond the first word: "Texture Alpha" is 13 characters long and so beats
        // the keyword Texture with its 7.
        if (rules.combinerSourceAlpha)
            consider(kMatchCombinerAlpha, ScanCombinerSourceAlpha(alphaSource));
        const size_t identifierLength = ScanIdentifierLength();
        if (identifierLength != 0)
        {
            word = FindWord(rules, text, identifierLength);
            if (word != nullptr)
                consider(kMatchWord, identifierLength);
        }
        consider(kMatchBracketName, ScanBracketNameLength());
        consider(kMatchNumber, ScanNumberLength());
        // Offered before the plain identifier of the same length, so the directive wins. The whole
        // identifier must match: #line2 remains an ordinary identifier.
        if (identifierLength != 0 && (LexEqualsIgnoreCase(text, identifierLength, "#line") ||
                                      LexEqualsIgnoreCase(text, identifierLength, "#warning") ||
                                      LexEqualsIgnoreCase(text, identifierLength, "#error")))
            consider(kMatchDirective, identifierLength);
        consider(kMatchIdentifier, identifierLength);
        consider(kMatchString, ScanStringLength());

        yytext = text;
        // With no match the token is one character, so the position always advances.
        yyleng = best != 0 ? best : 1;
        // Moved before the switch, because the directive readers continue from the position just
        // after the directive word.
        s_Lexer.pos += yyleng;
        switch (kind)
        {
        case kMatchMaskBits:
            yylval.i = ColorMaskValue(text, best);
            s_Lexer.mode = LexInitial;
            return TokColorMaskBits;
        case kMatchTextureDigits:
            yylval.i = c == '2' ? 2 : 3;
            s_Lexer.mode = LexTexture;
            return TokTextureDimension;
        case kMatchCombinerAlpha:
            yylval.i = alphaSource;
            return TokCombinerSource;
        case kMatchWord:
            yylval.i = word->value;
            if (word->nextMode != kNoModeChange)
                s_Lexer.mode = static_cast<LexMode>(word->nextMode);
            else if (word->token == TokCompareFunc && s_Lexer.mode == LexCompare)
                s_Lexer.mode = LexInitial;
            return word->token;
        case kMatchBracketName:
            // The brackets are left out: [_Tint] has length 7 and yields the 5 characters _Tint.
            // The duplicate has to be given back by whoever takes the token.
            yylval.s = ParserStrDup(text + 1, best - 2);
            return TokBracketName;
        case kMatchNumber:
            yylval.f = ConvertNumber(text, best);
            return TokNumber;
        case kMatchDirective:
            // The character after the # tells the three directives apart, as only these three
            // names can reach this case.
            if (LexLower(text[1]) == 'l')
            {
                ReadLineDirective();
                continue;
            }
            if (LexLower(text[1]) == 'w')
            {
                if (!ReadMessageDirective(true))
                    return EndTokenStream("#warning not terminated");
                continue;
            }
            if (!ReadMessageDirective(false))
                return EndTokenStream("#error not terminated");
            continue;
        case kMatchIdentifier:
            yylval.s = ParserStrDup(text, best);
            return TokIdentifier;
        case kMatchString:
        {
            // Saved before the lines inside the string are counted, so the recorded range carries
            // the line on which the string opens.
            const int firstLine = yylineno;
            for (size_t i = 1; i + 1 < best; ++i)
            {
                if (text[i] == '\n')
                    CountLexLine();
            }
            yylval.s = ParserStrDup(text + 1, best - 2);
            const size_t begin = static_cast<size_t>(text - s_Lexer.buffer);
            // The range covers both quotes, whereas the token text does not: a string at offset 10
            // with three characters inside gives 10 to 15.
            s_StringRanges[s_NextStringRange] = LexStringRange{yylval.s, begin, begin + best, firstLine};
            s_NextStringRange = (s_NextStringRange + 1) % kStringRangeCount;
            return TokString;
        }
        case kMatchNone:
            break;
        }
        // The brace itself is still returned as a token; only the words known after it change.
        // Nesting is not tracked, so the first closing brace ends the mode.
        if (c == '}' && rules.closingBraceReturns)
            s_Lexer.mode = LexInitial;
        // Through unsigned char, since a byte above 127 could otherwise become negative, which
        // bison takes for the end of the input.
        return static_cast<unsigned char>(c);
    }
}
} // namespace Prismel
