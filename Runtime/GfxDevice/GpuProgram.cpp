/*
 * Decides whether a compiled shader program can run on the current real device and creates the
 * matching program object. CheckGpuProgramUsable and CreateGpuProgram both read the device's
 * renderer and, for GLSL, share one test of the API level in the graphics capabilities. Creation
 * also fills a CreateGpuProgramOutput with parameter and channel tables, made on demand.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

CreateGpuProgramOutput::CreateGpuProgramOutput() = default;
CreateGpuProgramOutput::~CreateGpuProgramOutput() = default;

GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    // A table already set is kept, so repeated calls return the same object; only one made here is
    // owned by the output and dies with it.
    if (!params)
    {
        m_OwnedParams = std::make_unique<GpuProgramParameters>();
        params = m_OwnedParams.get();
    }
    return *params;
}

ChannelAssigns& CreateGpuProgramOutput::CreateChannelAssigns()
{
    if (!channelAssigns)
    {
        m_OwnedChannels = std::make_unique<ChannelAssigns>();
        channelAssigns = m_OwnedChannels.get();
    }
    return *channelAssigns;
}

namespace
{
bool IsOpenGLFamily(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

int CurrentRenderer()
{
    // With no device yet this reports the null renderer, so callers need no separate check.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device ? device->GetRenderer() : kGfxRendererNull;
}

// Whether a GLSL type fits the device's API level, or a compatibility flag lets it run.
bool IsGLSLTypeUsable(int programType, const GraphicsCapsGLES& caps)
{
    // The range tests rely on level values ascending within a family: at kGfxLevelCore41 the
    // GLCore32 and GLCore41 types pass, while GLCore43 fails.
    const int level = caps.level;
    switch (programType)
    {
    case kShaderGpuProgramGLES31AEP:
        return level == kGfxLevelES31AEP || caps.hasES31Compatibility;
    case kShaderGpuProgramGLES31:
        return (level >= kGfxLevelES31 && level <= kGfxLevelES31AEP) || caps.hasES31Compatibility;
    case kShaderGpuProgramGLES3:
        return (level >= kGfxLevelES3 && level <= kGfxLevelES31AEP) || caps.hasES3Compatibility;
    case kShaderGpuProgramGLES:
        return (level >= kGfxLevelES2 && level <= kGfxLevelES31AEP) ||
               (caps.isDesktopGL && !caps.desktopWithoutES2Compatibility);
    case kShaderGpuProgramGLCore32:
        return level >= kGfxLevelCore32 && level <= kGfxLevelCore45;
    case kShaderGpuProgramGLCore41:
        return level >= kGfxLevelCore41 && level <= kGfxLevelCore45;
    case kShaderGpuProgramGLCore43:
        return level >= kGfxLevelCore43 && level <= kGfxLevelCore45;
    default:
        return false;
    }
}
} // namespace

// Returns 1 for a type the device cannot run, otherwise 0. Zero does not promise a program: an
// out-of-range type or the null renderer also gives 0, yet CreateGpuProgram returns null for both.
int CheckGpuProgramUsable(int programType)
{
    if (programType < 1 || programType >= kShaderGpuProgramCount)
        return 0;
    const int renderer = CurrentRenderer();
    if (renderer == kGfxRendererNull)
        return 0;
    if (programType >= kShaderGpuProgramGLES31AEP && programType <= kShaderGpuProgramGLCore43)
        return IsOpenGLFamily(renderer) && IsGLSLTypeUsable(programType, GetGraphicsCaps().gles) ? 0 : 1;
    if (programType == kShaderGpuProgramMetalVS || programType == kShaderGpuProgramMetalFS)
        return renderer == kGfxRendererMetal ? 0 : 1;
    return 1;
}

GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data, CreateGpuProgramOutput& output)
{
    if (programType < 1 || programType >= kShaderGpuProgramCount)
    {
        WarningString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                      "shader asset from an old Orvane version.");
        return nullptr;
    }
    const int renderer = CurrentRenderer();
    if (programType >= kShaderGpuProgramGLES31AEP && programType <= kShaderGpuProgramGLCore43 &&
        IsOpenGLFamily(renderer) && IsGLSLTypeUsable(programType, GetGraphicsCaps().gles))
    {
        // Both tables must exist before the constructor runs, since it receives the output.
        output.CreateParams();
        output.CreateChannelAssigns();
        return new GlslGpuProgramGLES(programType, data, output);
    }
    if ((programType == kShaderGpuProgramMetalVS || programType == kShaderGpuProgramMetalFS) &&
        renderer == kGfxRendererMetal)
    {
        output.CreateParams();
        output.CreateChannelAssigns();
        return CreateMetalShaderPrismel(programType, data.data(), data.size());
    }
    // A known type that does not suit the device ends here without a warning, so callers must
    // handle null.
    return nullptr;
}

bool IsShaderParameterArray(const char* name, int nameLength, int arraySize, bool* hadArraySuffix)
{
    // Four characters are the minimum because a name must precede the suffix: "_A[0]" has length 5
    // and is compared from index 2, while a bare "[0]" does not count.
    const bool suffix = name && nameLength >= 4 && std::memcmp(name + nameLength - 3, "[0]", 3) == 0;
    if (hadArraySuffix)
        *hadArraySuffix = suffix;
    // The suffix alone is enough, so "_A[0]" with arraySize 1 is still an array.
    return arraySize > 1 || suffix;
}
