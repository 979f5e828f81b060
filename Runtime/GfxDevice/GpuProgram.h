#pragma once
// A compiled sub-program as a device holds it. The shader runtime creates it from the
// program text and learns the parameter layout and channel bindings through the output.
#include <cstdint>

struct ChannelAssigns;
class GpuProgramParameters;

// Where a device program reports what its creation found.
struct CreateGpuProgramOutput
{
    ChannelAssigns* channelAssigns = nullptr;
    GpuProgramParameters* params = nullptr;
    const char* shaderName = "";
};

class GpuProgram
{
public:
    enum Kind
    {
        kGpuProgramNone = 0,
        kGpuProgramGLSL = 6,
    };

    virtual ~GpuProgram() = default;
    virtual void ApplyGpuProgram() = 0;

    bool IsSupported() const { return !m_NotSupported; }
    Kind GetKind() const { return m_Kind; }

protected:
    Kind m_Kind = kGpuProgramNone;
    bool m_NotSupported = false;
};
