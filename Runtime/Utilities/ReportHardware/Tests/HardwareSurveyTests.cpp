/*
 * Pins the survey and session bodies, and the helpers that build them, to exact expected text and
 * bit masks. One sample profile feeds the survey body and the hash tests, so a change to it moves
 * both expectations together. The remaining tests are tables of inputs and results for escaping,
 * version clean-up and capability bits, and none of them needs a device or a server.
 */
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/ReportHardware/HardwareSurvey.h"

#include <gtest/gtest.h>

namespace
{
// Goes into the digest, so the expected hash below holds only for this exact text.
constexpr const char* kSalt = "SALT-0123456789-0123456789-X";

// The values are picked to exercise the formatting: blanks, brackets, fractions, and a version
// that contains the driver text. The project id stays empty, so its pair is left out unless a test
// sets it.
HardwareSurveyFacts Profile()
{
    HardwareSurveyFacts facts;
    facts.os = "Linux 6.1";
    facts.cpu = "x86_64";
    facts.gfxName = "llvmpipe (LLVM 15)";
    facts.gfxVendor = "Mesa";
    facts.gfxVersion = "OpenGL ES 3.2 Mesa 22.3.6";
    facts.gfxDriver = "Mesa 22.3.6";
    facts.gfxShaderLevel = 35;
    facts.hasGfxDevice = true;
    facts.gfxApi = 11;
    facts.gfxTex = 7;
    facts.gfxRT = 3;
    facts.gfxFlags = 8193;
    facts.cpuCount = 4;
    facts.cpuFrequencyMHz = 0;
    facts.ramMB = 7982;
    // The fraction is cut, not rounded: 255.9 is sent as 255, and the 326.7 dpi below as 326.
    facts.vramMB = 255.9f;
    facts.screenWidth = 750;
    facts.screenHeight = 1334;
    facts.dpi = 326.7f;
    // 2114 + 16777216 gives the 16779330 expected in the body.
    facts.flags = 2114 | (1u << 24);
    facts.appId = "com.example.game";
    // A value that tries to add a pair of its own.
    facts.uuid = "dev-1&x=1";
    facts.model = "PC Linux";
    facts.engineVersion = "5.3.0f1";
    facts.build = "1.2 (7)";
    return facts;
}

TEST(HardwareSurvey, TheSurveyBodyIsExact)
{
    // The order of the pairs is part of the expectation. The uuid shows why values are escaped:
    // "dev-1&x=1" arrives as "dev-1%26x%3d1" and cannot open a pair of its own.
    EXPECT_EQ(BuildSurveyBody(Profile(), kSalt),
              "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe+(LLVM+15)&gfxvendor=Mesa&gfxversion=OpenGL+ES+3.2"
              "&gfxdriver=Mesa+22.3.6&gfxshader=35&gfxapi=11&gfxtex=7&gfxrt=3&gfxflags=8193&cpucount=4"
              "&cpufreq=0&ram=7982&vram=255&screen=750+x+1334&dpi=326&platform=8&flags=16779330"
              "&hash=1ec7bcb0adb2e49c81c7e74dd97c103b&appId=com.example.game&uuid=dev-1%26x%3d1"
              "&model=PC+Linux&orvane=5.3.0f1&build=1.2+(7)");

    // Without a device there is no api pair; a project id comes last.
    HardwareSurveyFacts facts = Profile();
    facts.hasGfxDevice = false;
    facts.projectId = "p/1";
    const std::string body = BuildSurveyBody(facts, kSalt);
    EXPECT_EQ(body.find("&gfxapi="), std::string::npos);
    // "&projectId=p%2f1" is 16 characters, so the comparison covers the very end of the body.
    EXPECT_EQ(body.substr(body.size() - 16), "&projectId=p%2f1");
}

TEST(HardwareSurvey, TheSessionBodyIsExact)
{
    SessionReportFacts facts;
    facts.lang = "en";
    facts.engineVersion = "5.3.0f1";
    facts.os = "Linux 6.1";
    facts.appId = "com.example.game";
    facts.uuid = "dev-1&x=1";
    // The project id and the advertising pair are absent while their facts are empty; platform 8
    // is the struct's default.
    EXPECT_EQ(BuildSessionBody(facts),
              "&lang=en&orvane=5.3.0f1&os=Linux+6.1&appId=com.example.game&uuid=dev-1%26x%3d1&platform=8");

    facts.projectId = "proj";
    facts.adId = "ad-9";
    // The sent flag is the inverse of this one: tracking enabled gives limitAdTracking=0.
    facts.trackingEnabled = true;
    EXPECT_EQ(BuildSessionBody(facts), "&projectId=proj&adId=ad-9&limitAdTracking=0&lang=en&orvane=5.3.0f1"
                                       "&os=Linux+6.1&appId=com.example.game&uuid=dev-1%26x%3d1&platform=8");
}

TEST(HardwareSurvey, EscapeTable)
{
    // Escaping works byte by byte, so the two-byte UTF-8 character in the third row becomes two
    // escapes. The fourth row lists punctuation that must pass through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"a b", "a+b"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {std::string("\x01\x1f\x7f\xc3\xa9", 5), "%01%1f%7f%c3%a9"},
        {"AZaz09-_.~()*,$[]{}|^`", "AZaz09-_.~()*,$[]{}|^`"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeFieldString(text), escaped) << text;
}

TEST(HardwareSurvey, VersionCleanUp)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* cleaned;
    };
    // In the first row the driver text starts at index 14, so the cut begins at the blank at index
    // 13. Text after the match survives, as the trailing blank of the second row shows. An empty
    // driver text changes nothing.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2 Mesa 22.3.6 ", "Mesa 22.3.6", "OpenGL ES 3.2 "},
        {"3.2 (Mesa) x", "Mesa", "3.2 ) x"},          // the character before goes with it
        {"Mesa 22 OpenGL", "Mesa", "Mesa 22 OpenGL"}, // at index 0: kept
        {"xMesa", "Mesa", "xMesa"},                   // at index 1: kept
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},
        {"ES", "OpenGL ES", "ES"},
        {"OpenGL ES 3.2", "Vulkan", "OpenGL ES 3.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanGraphicsVersion(c.version, c.driver), c.cleaned) << c.version;
}

TEST(HardwareSurvey, TheHashIsTheDigestOfTheRawFacts)
{
    EXPECT_EQ(SurveyHash(kSalt, Profile()), "1ec7bcb0adb2e49c81c7e74dd97c103b");
    HardwareSurveyFacts other = Profile();
    // The driver is not hashed itself, but without it the clean-up removes nothing, so the version
    // enters the digest at full length and the result changes.
    other.gfxDriver = "";
    EXPECT_NE(SurveyHash(kSalt, other), "1ec7bcb0adb2e49c81c7e74dd97c103b");
}

TEST(HardwareSurvey, CapabilityBits)
{
    GraphicsCaps caps;
    // Everything that could add a bit is set explicitly, so the four values checked first are the
    // base that is present without any capability.
    std::fill(std::begin(caps.supportsTextureFormat), std::end(caps.supportsTextureFormat), false);
    std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), false);
    caps.npotTexture = 1;
    caps.hasComputeShaders = caps.hasInstancing = caps.hasRenderToCubemap = false;
    caps.hasNativeShadow = caps.hasHalfVertexFormat = caps.hasRenderToTexture = caps.hasStencil = false;
    caps.hasMultiSample = caps.hasBlendMinMax = caps.hasTimerQuery = caps.has3DTexture = false;
    caps.hasNativeDepthTexture = false;
    caps.sparseTextures = 0;
    EXPECT_EQ(SurveyTextureFormatBits(caps), 1u);
    EXPECT_EQ(SurveyRenderTextureFormatBits(caps), 1u);
    EXPECT_EQ(SurveyGraphicsFlags(caps), 1u);
    EXPECT_EQ(SurveyGeneralFlags(caps), 2114u);

    // The bit position is not the format's index: format 12 sets bit 1, and format 36 sets bit 4.
    // Each sum below keeps the base bit 1u.
    caps.supportsTextureFormat[12] = true;       // bit 1
    caps.supportsTextureFormat[36] = true;       // bit 4
    caps.supportsTextureFormat[18] = true;       // bit 9
    caps.supportsRenderTextureFormat[1] = true;  // bit 1
    caps.supportsRenderTextureFormat[13] = true; // bit 7
    caps.npotTexture = 2;
    caps.hasNativeShadow = true;
    caps.has3DTexture = true;
    caps.hasNativeDepthTexture = true;
    EXPECT_EQ(SurveyTextureFormatBits(caps), 1u | 2u | 16u | 512u);
    EXPECT_EQ(SurveyRenderTextureFormatBits(caps), 1u | 2u | 128u);
    EXPECT_EQ(SurveyGraphicsFlags(caps), 1u | 2u | 32u | 8192u);
    EXPECT_EQ(SurveyGeneralFlags(caps), 2114u | (1u << 24) | (1u << 25));
}
} // namespace
