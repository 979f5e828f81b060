#pragma once
// A compiled sub-program as a device holds it. The shader runtime creates it from the
// program text and learns the parameter layout and channel bindings through the output.
#include <cstdint>
#include <memory>
#include <vector>

struct ChannelAssigns;
class GpuProgramParameters;
struct PropertyNamesSet;

// The kind of compiled program a blob holds; the numbers are stored in shader assets.
enum ShaderGpuProgramType : int
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramGLES31AEP = 2, // "#version 320 es"
    kShaderGpuProgramGLES31 = 3,    // "#version 310 es"
    kShaderGpuProgramGLES3 = 4,     // "#version 300 es"
    kShaderGpuProgramGLES = 5,      // GLSL ES 1.00
    kShaderGpuProgramGLCore32 = 6,
    kShaderGpuProgramGLCore41 = 7,
    kShaderGpuProgramGLCore43 = 8,
    kShaderGpuProgramMetalVS = 23,
    kShaderGpuProgramMetalFS = 24,
    kShaderGpuProgramCount = 25,
};

// Where a device program reports what its creation found. A caller may point the two records
// at its own; otherwise CreateParams and CreateChannelAssigns make owned ones on demand.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    GpuProgramParameters& CreateParams();
    ChannelAssigns& CreateChannelAssigns();

    ChannelAssigns* channelAssigns = nullptr;
    GpuProgramParameters* params = nullptr;
    PropertyNamesSet* propertyNames = nullptr;
    const char* shaderName = "";

private:
    std::unique_ptr<GpuProgramParameters> m_OwnedParams;
    std::unique_ptr<ChannelAssigns> m_OwnedChannels;
};

class GpuProgram
{
public:
    enum Kind
    {
        kGpuProgramNone = -1,
        kGpuProgramGLSL = 6,
    };

    virtual ~GpuProgram() = default;
    virtual void ApplyGpuProgram() = 0;

    bool IsSupported() const { return !m_NotSupported; }
    void MarkNotSupported() { m_NotSupported = true; }
    Kind GetKind() const { return m_Kind; }

protected:
    Kind m_Kind = kGpuProgramNone;
    bool m_NotSupported = false;
};

// 0 when a program of the type can run on the current device, 1 when not. Every type is
// usable on the null renderer; types outside 1-24 give 0 (their creation reports them).
int CheckGpuProgramUsable(int programType);
// The device program for the type on the current device, or null; a type outside 1-24 logs
// a warning.
GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data, CreateGpuProgramOutput& output);
// An array parameter: size above 1, or a name of at least 4 characters ending in "[0]"
// (reported through hadArraySuffix).
bool IsShaderParameterArray(const char* name, int nameLength, int arraySize, bool* hadArraySuffix = nullptr);
