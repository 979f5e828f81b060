#pragma once
// A GLSL program built from one text that holds every stage in "#ifdef VERTEX" /
// "#ifdef FRAGMENT" / ... blocks: split, patched for the device, compiled, linked, its
// attributes bound to fixed locations and its uniforms reflected into the parameter layout.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include <cstdint>
#include <string>
#include <vector>

class GpuProgramParameters;

// The per-stage arrays are indexed by the device's ShaderType.
using ShaderTypeGLES = ShaderType;

class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(int programType, const std::vector<unsigned char>& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;
    GlslGpuProgramGLES(const GlslGpuProgramGLES&) = delete;
    GlslGpuProgramGLES& operator=(const GlslGpuProgramGLES&) = delete;

    // The device applies through ApplyGpuProgramGLES.
    void ApplyGpuProgram() override {}

    bool Create(int programType, const std::string& source, ChannelAssigns& channels);
    bool CompileProgram(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                        const std::string& hull, const std::string& domain, ChannelAssigns& channels);
    // Makes the program current (sampler units are fixed while reflecting), then reflects.
    void FillParams(uint32_t program, GpuProgramParameters& params);
    // Uploads the packed values (see GpuProgramParameters) that changed.
    void ApplyGpuProgramGLES(const GpuProgramParameters& params, const unsigned char* buffer);

    // Whether the program already holds this value of per-instance built-in matrix `which`
    // (0-5); when it does not, the value is remembered and the caller uploads it.
    bool BuiltinMatrixUnchanged(int which, const float* values);

    bool HasStage(ShaderTypeGLES type) const { return hasStage[type] != 0; }
    uint32_t GetProgram() const { return program; }

    UniformCacheGLES uniformCache;
    uint32_t shader[kShaderTypeCount] = {};
    uint8_t hasStage[kShaderTypeCount] = {};
    uint32_t program = 0;
    GfxPrimitiveType geometryInputTopology = kPrimitiveTriangles;
    int32_t patchVertices = 0;

private:
    enum
    {
        kBuiltinMatrices = 6
    };
    float m_BuiltinMatrices[kBuiltinMatrices][16] = {};
    uint32_t m_BuiltinMatricesHeld = 0; // bit per matrix the program holds
    uint32_t CompileFragmentShader(const std::string& source);
};

// Reflects the current program's uniform blocks, uniforms, samplers and images.
void FillParamsBaseGLES(uint32_t program, GpuProgramParameters& params);
// The engine property a built-in GLSL uniform is reflected under, or null.
const char* GetGLSLPropertyNameRemapGLES(const char* name);
// Splits `text` into its leading whitespace and "#" lines (the head) and the rest.
void FindProgramStart(const std::string& text, std::string* head, std::string* body);
// Always false: linked programs are never cached on disk here, so no cache path is set.
bool ClearShaderCacheGLES();
// The folder linked programs would be cached in: empty, as none is set.
const char* GetShaderCachePathGLES();
