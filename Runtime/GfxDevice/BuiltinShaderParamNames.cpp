/*
 * Translates between built-in shader parameter names and numbers, separately for instance
 * matrices, vectors, matrices and textures. The constant tables alone answer number to name, so
 * that direction works at any time. Name to number goes through four heap-built lookups, which
 * merge a table with its synonyms and live from InitializeBuiltinShaderParamNames to
 * CleanupBuiltinShaderParamNames; outside that span each text query returns false. The two
 * directions are not symmetric: a synonym resolves to a number, but that number gives back the
 * table's own spelling.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// Each table ends with an empty entry, so the number one past the last names "".
const char* const kBuiltinInstanceMatrixNames[] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "",
};
// Checks only the length: 6 names and the empty end make 7. Swapping two names still compiles but
// renumbers both, so the order needs care by hand.
static_assert(std::size(kBuiltinInstanceMatrixNames) == kShaderInstanceMatrixCount + 1,
              "one name per parameter and the empty end");

// kMatrixSynonymMapping repeats positions 5 to 8, the four _World2Shadow entries, as plain
// numbers, so an entry inserted before them must be matched there.
const char* const kBuiltinMatrixNames[] = {
    "orvane_MatrixV",
    "glstate_matrix_projection",
    "orvane_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "orvane_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    "orvane_CameraProjection",
    "orvane_CameraInvProjection",
    "",
};
static_assert(std::size(kBuiltinMatrixNames) == kShaderMatCount + 1, "one name per parameter and the empty end");

// Positions here are written as numbers elsewhere: in the header's kShaderVec constants, in
// kVectorSynonymMapping, and as the first light position, 8, in BuiltinShaderParams.cpp. The
// lights come in blocks of eight: colours from 0, positions from 8, spot directions from 16,
// attenuations from 24. A name added in the middle shifts the numbers after it, so those places
// must change with it.
const char* const kBuiltinVectorNames[] = {
    "orvane_LightColor0",
    "orvane_LightColor1",
    "orvane_LightColor2",
    "orvane_LightColor3",
    "orvane_LightColor4",
    "orvane_LightColor5",
    "orvane_LightColor6",
    "orvane_LightColor7",
    "orvane_LightPosition0",
    "orvane_LightPosition1",
    "orvane_LightPosition2",
    "orvane_LightPosition3",
    "orvane_LightPosition4",
    "orvane_LightPosition5",
    "orvane_LightPosition6",
    "orvane_LightPosition7",
    "orvane_SpotDirection0",
    "orvane_SpotDirection1",
    "orvane_SpotDirection2",
    "orvane_SpotDirection3",
    "orvane_SpotDirection4",
    "orvane_SpotDirection5",
    "orvane_SpotDirection6",
    "orvane_SpotDirection7",
    "orvane_LightAtten0",
    "orvane_LightAtten1",
    "orvane_LightAtten2",
    "orvane_LightAtten3",
    "orvane_LightAtten4",
    "orvane_LightAtten5",
    "orvane_LightAtten6",
    "orvane_LightAtten7",
    "orvane_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "orvane_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "orvane_OrthoParams",
    "_LightPositionRange",
    "orvane_Ambient",
    "orvane_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "orvane_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "orvane_ShadowSplitSpheres0",
    "orvane_ShadowSplitSpheres1",
    "orvane_ShadowSplitSpheres2",
    "orvane_ShadowSplitSpheres3",
    "orvane_ShadowSplitSqRadii",
    "orvane_ShadowCascadeScales",
    "orvane_ShadowFadeCenterAndType",
    "orvane_LODFade",
    "orvane_LightmapST",
    "orvane_DynamicLightmapST",
    "orvane_SHAr",
    "orvane_SHAg",
    "orvane_SHAb",
    "orvane_SHBr",
    "orvane_SHBg",
    "orvane_SHBb",
    "orvane_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "orvane_DeltaTime",
    "orvane_4LightPosX0",
    "orvane_4LightPosY0",
    "orvane_4LightPosZ0",
    "orvane_4LightAtten0",
    "orvane_FogStart",
    "orvane_FogEnd",
    "orvane_FogDensity",
    "orvane_FogColor",
    "orvane_FogParams",
    "orvane_ColorSpaceGrey",
    "orvane_ColorSpaceDouble",
    "orvane_ColorSpaceLuminance",
    "orvane_NPOTScale",
    "orvane_CameraWorldClipPlanes0",
    "orvane_CameraWorldClipPlanes1",
    "orvane_CameraWorldClipPlanes2",
    "orvane_CameraWorldClipPlanes3",
    "orvane_CameraWorldClipPlanes4",
    "orvane_CameraWorldClipPlanes5",
    "orvane_AmbientSky",
    "orvane_AmbientEquator",
    "orvane_AmbientGround",
    "orvane_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "orvane_SpecCube0_HDR",
    "orvane_SpecCube0_BoxMax",
    "orvane_SpecCube0_BoxMin",
    "orvane_SpecCube0_ProbePosition",
    "orvane_SpecCube1_HDR",
    "orvane_SpecCube1_BoxMax",
    "orvane_SpecCube1_BoxMin",
    "orvane_SpecCube1_ProbePosition",
    "orvane_BillboardNormal",
    "orvane_BillboardTangent",
    "orvane_BillboardCameraParams",
    "",
};
static_assert(std::size(kBuiltinVectorNames) == kShaderVecCount + 1, "one name per parameter and the empty end");

// The gray and grey spellings are entries of their own, not synonyms: "gray" is 3 and "grey" is 4.
// Each has its own texture slot in BuiltinShaderParamValues, and writing one slot leaves the other
// as it was.
const char* const kBuiltinTexEnvNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "orvane_Lightmap",
    "orvane_LightmapInd",
    "orvane_DynamicLightmap",
    "orvane_DynamicDirectionality",
    "orvane_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "orvane_RandomRotation16",
    "orvane_NHxRoughness",
    "orvane_SpecCube0",
    "orvane_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
    "",
};
static_assert(std::size(kBuiltinTexEnvNames) == kShaderTexEnvCount + 1, "one name per parameter and the empty end");

// The text is borrowed, not copied: entries point at the string literals of the tables, which
// outlive the lookups.
struct ParamNameIndex
{
    const char* name;
    int index;
};

// Only lights 0 to 3 have these spellings. "glstate_light2_position" gives 8 + 2 = 10, the place
// of "orvane_LightPosition2"; attenuation starts at 24 and spotDirection at 16, so the rows are
// not in number order.
const ParamNameIndex kVectorSynonymMapping[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};

// Two spellings share number 5, with and without the trailing 0; both resolve to the entry
// "_World2Shadow".
const ParamNameIndex kMatrixSynonymMapping[] = {
    {"orvane_World2Shadow", 5},  {"orvane_World2Shadow0", 5}, {"orvane_World2Shadow1", 6},
    {"orvane_World2Shadow2", 7}, {"orvane_World2Shadow3", 8},
};

using ParamNameLookup = dynamic_array<ParamNameIndex>;

ParamNameLookup* s_InstanceMatrixLookup = nullptr;
ParamNameLookup* s_VectorLookup = nullptr;
ParamNameLookup* s_MatrixLookup = nullptr;
ParamNameLookup* s_TexEnvLookup = nullptr;

// Copies the first count names with their positions, then the synonyms with the numbers they
// carry. count leaves out the empty end entry, so "" is never found by text. synonyms may be null
// when synonymCount is 0. The caller owns the result and gives it to DestroyParamNameLookup.
ParamNameLookup* CreateParamNameLookup(const char* const* names, int count, const ParamNameIndex* synonyms,
                                       int synonymCount)
{
    ParamNameLookup* lookup = ORVANE_NEW(ParamNameLookup, kMemShader)(kMemShader);
    lookup->reserve(static_cast<size_t>(count + synonymCount));
    for (int i = 0; i < count; ++i)
        lookup->push_back(ParamNameIndex{names[i], i});
    for (int i = 0; i < synonymCount; ++i)
        lookup->push_back(synonyms[i]);
    // std::sort does not keep the order of equal names, so a text that occurred twice in one kind,
    // synonyms included, could resolve to either number. Names must stay unique within a kind.
    std::sort(lookup->begin(), lookup->end(),
              [](const ParamNameIndex& a, const ParamNameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    return lookup;
}

// Taking the pointer by reference lets it be nulled, so a second cleanup does nothing and a later
// initialization builds again.
void DestroyParamNameLookup(ParamNameLookup*& lookup)
{
    if (lookup != nullptr)
        ORVANE_DELETE(lookup, kMemShader);
    lookup = nullptr;
}

// Compares whole names, case included, from the front until one matches. On failure *index keeps
// its old value, so callers must test the result.
bool FindInParamNameLookup(const ParamNameLookup* lookup, const char* name, int* index)
{
    if (lookup == nullptr || name == nullptr)
        return false;
    for (const ParamNameIndex& entry : *lookup)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            if (index != nullptr)
                *index = entry.index;
            return true;
        }
    }
    return false;
}

// count is the number of real names, so -1 and count both give "" and the result is never null.
const char* BuiltinParamNameAt(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : "";
}
} // namespace

void InitializeBuiltinShaderParamNames()
{
    // The vector lookup stands for all four, which is why they must be created and destroyed as a
    // group.
    if (s_VectorLookup != nullptr)
        return;
    s_InstanceMatrixLookup = CreateParamNameLookup(kBuiltinInstanceMatrixNames, kShaderInstanceMatrixCount, nullptr, 0);
    s_VectorLookup = CreateParamNameLookup(kBuiltinVectorNames, kShaderVecCount, kVectorSynonymMapping,
                                           static_cast<int>(std::size(kVectorSynonymMapping)));
    s_MatrixLookup = CreateParamNameLookup(kBuiltinMatrixNames, kShaderMatCount, kMatrixSynonymMapping,
                                           static_cast<int>(std::size(kMatrixSynonymMapping)));
    s_TexEnvLookup = CreateParamNameLookup(kBuiltinTexEnvNames, kShaderTexEnvCount, nullptr, 0);
}

void CleanupBuiltinShaderParamNames()
{
    DestroyParamNameLookup(s_InstanceMatrixLookup);
    DestroyParamNameLookup(s_VectorLookup);
    DestroyParamNameLookup(s_MatrixLookup);
    DestroyParamNameLookup(s_TexEnvLookup);
}

bool IsShaderInstanceMatrixParam(const char* name, int* index)
{
    return FindInParamNameLookup(s_InstanceMatrixLookup, name, index);
}

bool IsVectorBuiltinParam(const char* name, int* index)
{
    return FindInParamNameLookup(s_VectorLookup, name, index);
}

// Instance matrices are a separate kind: "_Object2World" fails here and gives 2 in
// IsShaderInstanceMatrixParam.
bool IsMatrixBuiltinParam(const char* name, int* index)
{
    return FindInParamNameLookup(s_MatrixLookup, name, index);
}

bool IsTexEnvBuiltinParam(const char* name, int* index)
{
    return FindInParamNameLookup(s_TexEnvLookup, name, index);
}

const char* GetShaderInstanceMatrixParamName(int index)
{
    return BuiltinParamNameAt(kBuiltinInstanceMatrixNames, kShaderInstanceMatrixCount, index);
}

// 39 gives "_ScreenParams"; the 0 found for "glstate_light0_diffuse" comes back as
// "orvane_LightColor0".
const char* GetBuiltinVectorParamName(int index)
{
    return BuiltinParamNameAt(kBuiltinVectorNames, kShaderVecCount, index);
}

const char* GetBuiltinMatrixParamName(int index)
{
    return BuiltinParamNameAt(kBuiltinMatrixNames, kShaderMatCount, index);
}

const char* GetBuiltinTexEnvParamName(int index)
{
    return BuiltinParamNameAt(kBuiltinTexEnvNames, kShaderTexEnvCount, index);
}
