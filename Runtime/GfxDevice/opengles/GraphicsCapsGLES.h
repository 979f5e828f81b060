#pragma once
// The OpenGL ES part of the graphics capabilities, inside the general record. The OpenGL ES
// device fills it when it starts; until then every field is zero.

// The feature level of an OpenGL device: 1-4 OpenGL ES (2-4 the ES 3 levels), 6-13 desktop
// core profiles; 5 belongs to neither group.
enum GfxDeviceLevelGL : int
{
    kGfxLevelUninitialized = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelCore32 = 6,
    kGfxLevelCore33 = 7,
    kGfxLevelCore40 = 8,
    kGfxLevelCore41 = 9,
    kGfxLevelCore42 = 10,
    kGfxLevelCore43 = 11,
    kGfxLevelCore44 = 12,
    kGfxLevelCore45 = 13,
};

struct GraphicsCapsGLES
{
    enum
    {
        kMaxCompilerKeywords = 10
    };

    GfxDeviceLevelGL level = kGfxLevelUninitialized;
    // Shader-variant tags this device accepts ("gles ", "gles3 ", "glcore ", blank included).
    const char* compilerKeywords[kMaxCompilerKeywords] = {};
    int compilerKeywordCount = 0;
    // The OpenGL version the driver reports.
    int versionMajor = 0;
    int versionMinor = 0;
};
