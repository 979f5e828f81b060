#pragma once
// The names of the shader parameters the graphics device keeps itself: per-instance matrices,
// vectors, matrices and textures. A parameter's number is its position in its kind's table;
// synonyms (older spellings) resolve to the same number, and asking for a number's name
// always gives the primary one.
enum
{
    kShaderInstanceMatrixCount = 6,
    kShaderVecCount = 118,
    kShaderMatCount = 17,
    kShaderTexEnvCount = 24,
};

// Vectors the engine writes by number: fixed, so they need no lookup, which exists only while
// the shader property names are up.
enum
{
    kShaderVecScreenParams = 39,            // "_ScreenParams"
    kShaderVecDynamicLightmapST = 62,       // "orvane_DynamicLightmapST"
    kShaderVecTime = 70,                    // "_Time"
    kShaderVecSinTime = 71,                 // "_SinTime"
    kShaderVecCosTime = 72,                 // "_CosTime"
    kShaderVecPiTime = 73,                  // "_PiTime"
    kShaderVecDeltaTime = 74,               // "orvane_DeltaTime"
    kShaderVecColorSpaceGrey = 84,          // "orvane_ColorSpaceGrey"
    kShaderVecColorSpaceDouble = 85,        // "orvane_ColorSpaceDouble"
    kShaderVecColorSpaceLuminance = 86,     // "orvane_ColorSpaceLuminance"
    kShaderVecColorSpaceDielectricSpec = 97 // "orvane_ColorSpaceDielectricSpec"
};

// Creates the four lookups; nothing when they exist. Lookups by text fail until then.
void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// Whether the text names a parameter of that kind (primary or synonym); the number goes
// through index when it is not null.
bool IsShaderInstanceMatrixParam(const char* name, int* index = nullptr);
bool IsVectorBuiltinParam(const char* name, int* index = nullptr);
bool IsMatrixBuiltinParam(const char* name, int* index = nullptr);
bool IsTexEnvBuiltinParam(const char* name, int* index = nullptr);

// The primary text of a number; "" for a number outside the table.
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
