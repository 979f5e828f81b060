/*
 * Checks how the scanner splits shader text into tokens, which values it attaches, and which line
 * and messages it leaves behind. Most tests turn the token stream into one string and compare it
 * with the expected text. The scanner works on global state: yylval, yylineno, the current error
 * list and a string arena. Each scan therefore sets the error list and arena up before SetupLexer,
 * reads results before tearing down, and checks that the arena ended empty.
 */
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderParser/Tests/ShaderParserTestFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Prismel
{
namespace
{

struct LexTokenName
{
    int token;
    const char* name;
};

// Names for the tokens the cases below meet; value tokens print their value after a colon.
const LexTokenName kLexTokenNames[] = {
    {KwSubShader, "SubShader"},
    {KwBlend, "Blend"},
    {KwColorMask, "ColorMask"},
    {KwBind, "Bind"},
    {KwZTest, "ZTest"},
    {KwPass, "Pass"},
    {KwSetTexture, "SetTexture"},
    {KwCombine, "combine"},
    {KwStencil, "Stencil"},
    {KwComp, "Comp"},
    {KwFog, "Fog"},
    {KwMode, "Mode"},
    {KwColorMaterial, "ColorMaterial"},
    {KwColor, "Color"},
    {KwDouble, "Double"},
    {TokOn, "On"},
    {TokOff, "Off"},
    {TokStencilPass, "StencilPass"},
    {TokCombinerOne, "One"},
    {TokBlendFactor, "BlendFactor"},
    {TokColorMaskBits, "Mask"},
    {TokVertexComponent, "Component"},
    {TokCompareFunc, "Compare"},
    {TokTextureDimension, "Dim"},
    {TokCombinerSource, "Source"},
    {TokStencilOp, "StencilOp"},
    {TokFogMode, "FogMode"},
    {TokColorMaterialMode, "ColorMaterialMode"},
};

// These tokens carry their meaning in yylval.i. One that is named in the table but left out here
// would print without its number, and a wrong value would go unseen.
bool IsIntValueToken(int token)
{
    return token == TokBlendFactor || token == TokColorMaskBits || token == TokVertexComponent ||
           token == TokCompareFunc || token == TokTextureDimension || token == TokCombinerSource ||
           token == TokStencilOp || token == TokFogMode || token == TokColorMaterialMode;
}

// Reads yylval, so it must run once after each yylex and before the next call overwrites the
// value.
std::string DescribeToken(int token)
{
    char buffer[64];
    if (token == TokIdentifier || token == TokString || token == TokBracketName)
    {
        const char* prefix = token == TokIdentifier ? "I:" : token == TokString ? "S:" : "B:";
        std::string text = prefix + std::string(yylval.s != nullptr ? yylval.s : "<null>");
        // The description holds its own copy by now. Freeing the string here is what lets the
        // arena check at the end of Scan succeed.
        ParserStrFree(yylval.s);
        return text;
    }
    if (token == TokNumber)
    {
        std::snprintf(buffer, sizeof(buffer), "N:%g", yylval.f);
        return buffer;
    }
    for (const LexTokenName& entry : kLexTokenNames)
    {
        if (entry.token != token)
            continue;
        if (!IsIntValueToken(token))
            return entry.name;
        std::snprintf(buffer, sizeof(buffer), "%s:%d", entry.name, yylval.i);
        return buffer;
    }
    // Codes below 256 are single characters returned as themselves, such as a brace or the byte
    // 0xff.
    if (token < 256)
    {
        std::snprintf(buffer, sizeof(buffer), "'%c'", static_cast<char>(token));
        return buffer;
    }
    // A token without a table entry prints its number, so a mismatch still shows what arrived.
    std::snprintf(buffer, sizeof(buffer), "T%d", token);
    return buffer;
}

struct LexCase
{
    const char* text;
    const char* tokens; // described tokens, separated by single spaces
    // The scanner's own line counter after the last token. It follows #LINE, so it can differ from
    // the number of breaks in the text.
    int lineAtEnd;
    const char* message; // an entry the scan must record, or null
    bool messageIsWarning;
};

const LexCase kLexCases[] = {
    {"subshader SUBSHADER SubShader SubShaders", "SubShader SubShader SubShader I:SubShaders", 1, nullptr, false},
    {"Blend SrcAlpha OneMinusSrcAlpha", "Blend BlendFactor:5 BlendFactor:10", 1, nullptr, false},
    {"Blend ConstantColor Zero", "Blend BlendFactor:1 BlendFactor:0", 1, nullptr, false},
    {"ColorMask RGB", "ColorMask Mask:14", 1, nullptr, false},
    {"ColorMask 0", "ColorMask Mask:0", 1, nullptr, false},
    {"ColorMask A", "ColorMask Mask:1", 1, nullptr, false},
    {"ColorMask Off RGB", "ColorMask Off Mask:14", 1, nullptr, false},
    {"Bind \"texcoord\", texcoord", "Bind S:texcoord ',' Component:3", 1, nullptr, false},
    {"Bind \"texcoord\", texcoord0", "Bind S:texcoord ',' Component:4", 1, nullptr, false},
    {"Bind \"color\", Color Color", "Bind S:color ',' Component:1 Color", 1, nullptr, false},
    {"ZTest LEqual LEqual", "ZTest Compare:4 I:LEqual", 1, nullptr, false},
    {"LEqual", "I:LEqual", 1, nullptr, false},
    {"2D", "Dim:2", 1, nullptr, false},
    {"2DX", "Dim:2 I:X", 1, nullptr, false},
    {"2 D", "N:2 I:D", 1, nullptr, false},
    {"-.5", "N:-0.5", 1, nullptr, false},
    {"- 1", "'-' N:1", 1, nullptr, false},
    {"1e5", "N:1 I:e5", 1, nullptr, false},
    {"1.", "N:1", 1, nullptr, false},
    {"Pass Passes #LINE5", "Pass I:Passes I:#LINE5", 1, nullptr, false},
    {"[_Color] [_Color (x,y).z]", "B:_Color B:_Color (x,y).z", 1, nullptr, false},
    {"[ _Color]", "'[' I:_Color ']'", 1, nullptr, false},
    {"[a-b]", "'[' I:a '-' I:b ']'", 1, nullptr, false},
    {"[_Open", "'[' I:_Open", 1, nullptr, false},
    {"\"ab\ncd\" x", "S:ab\ncd I:x", 2, nullptr, false},
    {"\"open", "'\"' I:open", 1, nullptr, false},
    {"a\r\nb\n\rc\rd\ne", "I:a I:b I:c I:d I:e", 5, nullptr, false},
    {"a // note\nb", "I:a I:b", 2, nullptr, false},
    {"/* a /* b */ c */ x", "I:x", 1, nullptr, false},
    {"/* a */ */", "'*' '/'", 1, nullptr, false},
    {"/* 1\n2\r\n3 */ x", "I:x", 3, nullptr, false},
    {"#LINE 120\nx", "I:x", 120, nullptr, false},
    {"#line 1 2\tx", "", 12, nullptr, false},
    {"#LINE 99999999999999999999\n", "", 2147483647, nullptr, false},
    {"#LINE 99999999999999999999\n\r\n/*\n*/\"a\nb\"", "S:a\nb", 2147483647, nullptr, false},
    {"#warning Deprecated\nx", "I:x", 1, "Deprecated", true},
    {"#error  Broken here\r\nx", "I:x", 2, "Broken here", false},
    {"ColorMaterial { foo\n bar AmbientAndDiffuse x", "ColorMaterial ColorMaterialMode:2 I:x", 1, nullptr, false},
    {"ColorMaterial Emission", "ColorMaterial ColorMaterialMode:1", 1, nullptr, false},
    {"SetTexture [_MainTex] { combine texture alpha * One - Primary Double } One",
     "SetTexture B:_MainTex '{' combine Source:5 '*' One '-' Source:3 Double '}' BlendFactor:1", 1, nullptr, false},
    {"Stencil { Pass Keep Comp Always Zero } Pass",
     "Stencil '{' StencilPass StencilOp:0 Comp Compare:8 StencilOp:1 '}' Pass", 1, nullptr, false},
    {"Fog { Mode Off Color } Off", "Fog '{' Mode FogMode:0 Color '}' Off", 1, nullptr, false},
    {"a\x01\xff", "I:a '\x01' '\xff'", 1, nullptr, false},
    {"x /* unclosed", "I:x", 1, "Parse error: Block comment not closed (EOF in comment)", false},
    {"x /* unclosed *", "I:x", 1, "Parse error: Block comment not closed (EOF in comment)", false},
    {"#error oops", "", 1, "Parse error: #error not terminated", false},
    {"#warning\nx", "", 1, "Parse error: #warning not terminated", false},
};

class ShaderLexerTest : public ShaderParserTest
{
protected:
    // Every token of the text, described; the arena must be empty again afterwards.
    std::string Scan(const char* text, size_t length, ShaderErrors& errors)
    {
        // Error list and arena must be in place before the first token, since scanning can record
        // messages and allocate strings.
        g_ParserCurrentErrors = &errors;
        CreateParserStringArena();
        SetupLexer(text, length);
        std::string described;
        // The limit ends the test if the scanner never returns 0, instead of letting it hang.
        for (int guard = 0; guard < 1000; ++guard)
        {
            const int token = yylex();
            if (token == 0)
                break;
            if (!described.empty())
                described += ' ';
            described += DescribeToken(token);
        }
        // Saved before the teardown, so callers can check it after Scan has returned.
        m_LineAtEnd = yylineno;
        TearDownLexer();
        EXPECT_TRUE(DestroyParserStringArena());
        g_ParserCurrentErrors = nullptr;
        return described;
    }
    int m_LineAtEnd = 0;
};
} // namespace

TEST_F(ShaderLexerTest, LiteralsBeyondFloatsNormalRangeUnderflowOrOverflow)
{
    // Numbers are spelled out with zeros because the scanner knows no exponents: 1e5 reads as the
    // number 1 and the identifier e5.
    const auto zeros = [](size_t n) { return std::string(n, '0'); };
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        std::string text;
        float expected;
    };
    // Half the least denormal is about 7e-46, so 1e-45 rounds up to it while 1e-46 becomes 0.
    // Values too large turn into infinity with their sign kept.
    const Case cases[] = {
        {"0." + zeros(45) + "1", 0.0f},                                     // 1e-46: below half the least denormal
        {"0." + zeros(39) + "1", 1e-40f},                                   // a denormal
        {"0." + zeros(44) + "1", std::numeric_limits<float>::denorm_min()}, // 1e-45
        {"-0." + zeros(39) + "1", -1e-40f},
        {"0." + zeros(400) + "1", 0.0f}, // beyond double as well
        {"-0." + zeros(400) + "1", -0.0f},
        {"340282346638528859811704183484516925440", std::numeric_limits<float>::max()},
        {"1" + zeros(39), inf}, // 1e39
        {"-1" + zeros(39), -inf},
        {"1" + zeros(400), inf},
        {"0." + zeros(37) + "11754943508222875", std::numeric_limits<float>::min()},
        {"0.5", 0.5f},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        g_ParserCurrentErrors = &errors;
        CreateParserStringArena();
        // Scanned directly and not through Scan, whose %g shows six digits and would hide a small
        // rounding error.
        SetupLexer(c.text.c_str(), c.text.size());
        const int token = yylex();
        // Copied at once, because the next yylex may change yylval.
        const float value = yylval.f;
        EXPECT_EQ(yylex(), 0) << c.text << ": one token";
        TearDownLexer();
        EXPECT_TRUE(DestroyParserStringArena());
        g_ParserCurrentErrors = nullptr;
        // The assert leaves the test on failure, so it comes after the cleanup of the global
        // state.
        ASSERT_EQ(token, TokNumber) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
        // -0.0f equals 0.0f, so the comparison above cannot tell a lost minus sign.
        EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.text;
    }
}

TEST_F(ShaderLexerTest, TextsGiveTheirTokensValuesAndLines)
{
    for (const LexCase& c : kLexCases)
    {
        SCOPED_TRACE(c.text);
        ShaderErrors errors;
        // Scan must run before the line check, as it is what fills m_LineAtEnd.
        EXPECT_EQ(Scan(c.text, std::strlen(c.text), errors), c.tokens);
        EXPECT_EQ(m_LineAtEnd, c.lineAtEnd);
        // A row without a message demands an empty list, so unexpected warnings fail it too.
        if (c.message != nullptr)
            EXPECT_TRUE(HasError(errors, c.message, c.messageIsWarning));
        else
            EXPECT_TRUE(errors.IsEmpty());
    }
}

TEST_F(ShaderLexerTest, WarningIsRecordedAtItsLineAndScanningGoesOn)
{
    ShaderErrors errors;
    const char text[] = "a\n#warning Deprecated\n b";
    // Subtracting 1 leaves out the literal's terminating zero. The b after the directive shows
    // that a warning does not stop the scan.
    EXPECT_EQ(Scan(text, sizeof(text) - 1, errors), "I:a I:b");
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    const ShaderErrors::ShaderError& entry = *errors.GetErrors().begin();
    EXPECT_EQ(entry.message, "Deprecated");
    EXPECT_EQ(entry.line, 2);
    EXPECT_TRUE(entry.warning);
    EXPECT_FALSE(entry.programError);
}

TEST_F(ShaderLexerTest, ErrorEndsTheTokenStreamForGood)
{
    ShaderErrors errors;
    g_ParserCurrentErrors = &errors;
    CreateParserStringArena();
    const char text[] = "/* open";
    SetupLexer(text, sizeof(text) - 1);
    EXPECT_EQ(yylex(), 0);
    // The second call matters: after the unclosed comment the scanner must keep returning 0 rather
    // than resume in the text.
    EXPECT_EQ(yylex(), 0);
    TearDownLexer();
    EXPECT_TRUE(DestroyParserStringArena());
    g_ParserCurrentErrors = nullptr;
}

TEST_F(ShaderLexerTest, NulByteEndsTheText)
{
    ShaderErrors errors;
    // The length comes from sizeof because strlen would stop at the embedded zero and hide the
    // bytes after it from the scanner.
    const char text[] = "a\0b \"x";
    EXPECT_EQ(Scan(text, sizeof(text) - 1, errors), "I:a");
    EXPECT_TRUE(errors.IsEmpty());
}
} // namespace Prismel
