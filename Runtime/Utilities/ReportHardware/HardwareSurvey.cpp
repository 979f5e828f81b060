/*
 * Turns gathered facts into the form-encoded bodies of the survey and session posts, working only
 * on its arguments. Text values pass through EscapeFieldString, numbers are written in decimal,
 * and AppendPair joins them to their keys. Capabilities are packed into bit masks whose bit
 * positions follow the order of the tables here, so reordering a table changes what a receiver
 * reads. The survey also carries a salted MD5 over its raw identifying facts.
 */
#include "Runtime/Utilities/ReportHardware/HardwareSurvey.h"

#include "PlatformDependent/CommonApple/MD5Hash.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <cstdio>
#include <cstring>

namespace
{
const char kSurveyHexDigits[] = "0123456789abcdef";

// The range check comes before the table access, so a format number outside the table counts as
// unsupported.
bool Supports(const bool* table, int count, int format)
{
    return format >= 0 && format < count && table[format];
}

// The key is written as given, with its own '&' and '=', and so is the value: callers escape text
// first.
void AppendPair(std::string& body, const char* key, const std::string& value)
{
    body.append(key).append(value);
}

void AppendPair(std::string& body, const char* key, long long value)
{
    body.append(key).append(std::to_string(value));
}
} // namespace

// Space becomes '+', so a literal '+' has to be escaped as %2b to stay distinct. "A b/c" gives
// "A+b%2fc", and a two-byte UTF-8 letter gives two %xx groups.
std::string EscapeFieldString(const std::string& text)
{
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        // Unsigned, because a negative char would break the range tests and the shift into the
        // digit table. A zero byte is caught by the < 0x20 test before strchr, which would
        // otherwise match its terminator.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            escaped.push_back('+');
        else if (byte < 0x20 || byte > 0x7E || strchr(kReserved, byte) != nullptr)
        {
            escaped.push_back('%');
            escaped.push_back(kSurveyHexDigits[byte >> 4]);
            escaped.push_back(kSurveyHexDigits[byte & 0xf]);
        }
        else
            escaped.push_back(c);
    }
    return escaped;
}

std::string CleanGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    const size_t at = version.find(driver);
    // A match at 0 has no character before it, and at - 1 would wrap round; a match at 1 is left
    // alone too.
    if (at == std::string::npos || at < 2)
        return version;
    std::string cleaned = version;
    cleaned.erase(at - 1, driver.size() + 1);
    return cleaned;
}

// The fields are joined unescaped and without separators, so their order and exact text decide the
// result. The 16 digest bytes become 32 lower-case hex digits.
std::string SurveyHash(const std::string& salt, const HardwareSurveyFacts& facts)
{
    const std::string input = salt + facts.uuid + facts.os + facts.cpu + facts.gfxName + facts.gfxVendor +
                              CleanGraphicsVersion(facts.gfxVersion, facts.gfxDriver);
    uint8_t digest[16] = {};
    ComputeMD5Hash(input.data(), input.size(), digest);
    std::string hex;
    for (const uint8_t byte : digest)
    {
        hex.push_back(kSurveyHexDigits[byte >> 4]);
        hex.push_back(kSurveyHexDigits[byte & 0xf]);
    }
    return hex;
}

// Bit 0 is always set, and entry i of the table sets bit i + 1. With only formats 12 and 34
// supported, entries 0 and 2 give 1 + 2 + 8 = 11.
uint32_t SurveyTextureFormatBits(const GraphicsCaps& caps)
{
    static const int kFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    uint32_t bits = 1;
    for (size_t i = 0; i < sizeof(kFormats) / sizeof(kFormats[0]); ++i)
        if (Supports(caps.supportsTextureFormat, GraphicsCaps::kTextureFormatCount, kFormats[i]))
            bits |= 1u << (i + 1);
    return bits;
}

// Same scheme as for textures: seven entries fill bits 1 to 7, so full support gives 255.
uint32_t SurveyRenderTextureFormatBits(const GraphicsCaps& caps)
{
    static const int kFormats[] = {1, 3, 2, 11, 8, 14, 13};
    uint32_t bits = 1;
    for (size_t i = 0; i < sizeof(kFormats) / sizeof(kFormats[0]); ++i)
        if (Supports(caps.supportsRenderTextureFormat, GraphicsCaps::kRenderTextureFormatCount, kFormats[i]))
            bits |= 1u << (i + 1);
    return bits;
}

uint32_t SurveyGraphicsFlags(const GraphicsCaps& caps)
{
    // The index is the bit number, so a new flag belongs at the end. With only npotTexture equal
    // to 2 and compute shaders present, the result is 1 + 2 + 4 = 7.
    const bool flags[] = {
        true,
        caps.npotTexture == 2,
        caps.hasComputeShaders,
        caps.hasInstancing,
        caps.hasRenderToCubemap,
        caps.hasNativeShadow, // native shadow maps are the comparison samplers here
        caps.sparseTextures != 0,
        caps.hasHalfVertexFormat,
        // Four more of the record's flags, for the service's own breakdowns.
        caps.hasRenderToTexture,
        caps.hasStencil,
        caps.hasMultiSample,
        caps.hasBlendMinMax,
        caps.hasTimerQuery,
        caps.has3DTexture,
    };
    uint32_t bits = 0;
    for (size_t i = 0; i < sizeof(flags) / sizeof(flags[0]); ++i)
        if (flags[i])
            bits |= 1u << i;
    return bits;
}

uint32_t SurveyGeneralFlags(const GraphicsCaps& caps)
{
    // Bits 1, 6 and 11 always; the processor's vector extensions are never reported here.
    uint32_t bits = 2114;
    // These bits lie clear of the fixed ones, so with both set the value is 2114 + 16777216 +
    // 33554432 = 50333762.
    if (caps.hasNativeDepthTexture)
        bits |= 1u << 24;
    if (caps.hasNativeShadow)
        bits |= 1u << 25;
    return bits;
}

std::string BuildSurveyBody(const HardwareSurveyFacts& facts, const std::string& salt)
{
    // Cleaned the same way as inside SurveyHash, so the version sent is the one that was hashed.
    const std::string version = CleanGraphicsVersion(facts.gfxVersion, facts.gfxDriver);
    char screen[64];
    // Two 32-bit numbers need at most 23 characters with the " x ", well within the buffer.
    // Escaping later turns "1920 x 1080" into "1920+x+1080".
    snprintf(screen, sizeof(screen), "%u x %u", facts.screenWidth, facts.screenHeight);
    std::string body;
    AppendPair(body, "os=", EscapeFieldString(facts.os));
    AppendPair(body, "&cpu=", EscapeFieldString(facts.cpu));
    AppendPair(body, "&gfxname=", EscapeFieldString(facts.gfxName));
    AppendPair(body, "&gfxvendor=", EscapeFieldString(facts.gfxVendor));
    AppendPair(body, "&gfxversion=", EscapeFieldString(version));
    AppendPair(body, "&gfxdriver=", EscapeFieldString(facts.gfxDriver));
    AppendPair(body, "&gfxshader=", facts.gfxShaderLevel);
    if (facts.hasGfxDevice)
        AppendPair(body, "&gfxapi=", facts.gfxApi);
    AppendPair(body, "&gfxtex=", facts.gfxTex);
    AppendPair(body, "&gfxrt=", facts.gfxRT);
    AppendPair(body, "&gfxflags=", facts.gfxFlags);
    AppendPair(body, "&cpucount=", facts.cpuCount);
    AppendPair(body, "&cpufreq=", facts.cpuFrequencyMHz);
    AppendPair(body, "&ram=", facts.ramMB);
    AppendPair(body, "&vram=", static_cast<long long>(facts.vramMB));
    AppendPair(body, "&screen=", EscapeFieldString(screen));
    // The cast drops any fraction.
    AppendPair(body, "&dpi=", static_cast<long long>(facts.dpi));
    AppendPair(body, "&platform=", facts.platform);
    AppendPair(body, "&flags=", facts.flags);
    // Computed from the raw facts, not their escaped forms; hex digits need no escaping.
    AppendPair(body, "&hash=", SurveyHash(salt, facts));
    AppendPair(body, "&appId=", EscapeFieldString(facts.appId));
    // These were sent raw once; escaped, a value can never add a pair of its own.
    AppendPair(body, "&uuid=", EscapeFieldString(facts.uuid));
    AppendPair(body, "&model=", EscapeFieldString(facts.model));
    AppendPair(body, "&orvane=", EscapeFieldString(facts.engineVersion));
    AppendPair(body, "&build=", EscapeFieldString(facts.build));
    if (!facts.projectId.empty())
        AppendPair(body, "&projectId=", EscapeFieldString(facts.projectId));
    return body;
}

// Each key brings its own '&', so the body starts with one whichever optional pairs are left out.
std::string BuildSessionBody(const SessionReportFacts& facts)
{
    std::string body;
    if (!facts.projectId.empty())
        AppendPair(body, "&projectId=", EscapeFieldString(facts.projectId));
    // Without an advertising id the tracking choice is left out as well. The sent value is the
    // inverse of the fact: tracking enabled gives limitAdTracking=0.
    if (!facts.adId.empty())
    {
        AppendPair(body, "&adId=", EscapeFieldString(facts.adId));
        AppendPair(body, "&limitAdTracking=", facts.trackingEnabled ? 0 : 1);
    }
    AppendPair(body, "&lang=", EscapeFieldString(facts.lang));
    AppendPair(body, "&orvane=", EscapeFieldString(facts.engineVersion));
    AppendPair(body, "&os=", EscapeFieldString(facts.os));
    AppendPair(body, "&appId=", EscapeFieldString(facts.appId));
    AppendPair(body, "&uuid=", EscapeFieldString(facts.uuid));
    AppendPair(body, "&platform=", facts.platform);
    return body;
}
