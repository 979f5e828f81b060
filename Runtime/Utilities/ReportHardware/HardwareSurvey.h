#pragma once
// The two form bodies the statistics service takes, built from plain facts so that what is
// sent can be checked byte for byte: the once-per-installation hardware survey and the
// session report.
#include <cstdint>
#include <string>

struct GraphicsCaps;

// The facts the survey describes, gathered from the device, the graphics capability record,
// the screen manager and the player settings.
struct HardwareSurveyFacts
{
    std::string os;
    std::string cpu;
    std::string gfxName;
    std::string gfxVendor;
    std::string gfxVersion; // before the clean-up
    std::string gfxDriver;
    int gfxShaderLevel = 0;
    bool hasGfxDevice = false;
    int gfxApi = 0; // the device's renderer type
    uint32_t gfxTex = 1;
    uint32_t gfxRT = 1;
    uint32_t gfxFlags = 1;
    int cpuCount = 0;
    int cpuFrequencyMHz = 0;
    int ramMB = 0;
    float vramMB = 0.0f;
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    float dpi = 0.0f;
    int platform = 8;
    uint32_t flags = 2114;
    std::string appId;
    std::string uuid;
    std::string model;
    std::string engineVersion;
    std::string build;
    std::string projectId;
};

// The session report's facts; the advertising pair only with a non-empty identifier.
struct SessionReportFacts
{
    std::string projectId;
    std::string adId;
    bool trackingEnabled = false;
    std::string lang;
    std::string engineVersion;
    std::string os;
    std::string appId;
    std::string uuid;
    int platform = 8;
};

// Form escape of one value: a blank becomes "+", control bytes, bytes above 0x7E and the
// characters that delimit or quote form values become "%xx" (lowercase hexadecimal).
std::string EscapeFieldString(const std::string& text);
// The version text without the driver text and the one character before it, when the driver
// text occurs in it at index 2 or later; otherwise unchanged.
std::string CleanGraphicsVersion(const std::string& version, const std::string& driver);
// MD5 of salt, identifier, os, cpu, device name, vendor and cleaned version, as hexadecimal.
std::string SurveyHash(const std::string& salt, const HardwareSurveyFacts& facts);

uint32_t SurveyTextureFormatBits(const GraphicsCaps& caps);
uint32_t SurveyRenderTextureFormatBits(const GraphicsCaps& caps);
uint32_t SurveyGraphicsFlags(const GraphicsCaps& caps);
uint32_t SurveyGeneralFlags(const GraphicsCaps& caps);

std::string BuildSurveyBody(const HardwareSurveyFacts& facts, const std::string& salt);
std::string BuildSessionBody(const SessionReportFacts& facts);
