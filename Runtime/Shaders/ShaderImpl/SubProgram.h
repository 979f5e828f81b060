#pragma once
// One compiled variant of a shader stage: its stored program, the keywords it was compiled
// for, and once created on the device, its GPU program with the parameter layout and vertex
// bindings the device reported.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GpuProgram;
class GpuProgramParameters;
class Shader;
struct PropertyNamesSet;

namespace Prismel
{
struct ParserSubProgram;

class SubProgram
{
public:
    SubProgram(int programType, const std::vector<uint8_t>& programData, PropertyNamesSet* propertyNames);
    // Destroys the GPU program through the device.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Null when the program type cannot run on this device.
    static SubProgram* CreateFromParsedSubProgram(const ParserSubProgram& parsed, PropertyNamesSet* propertyNames,
                                                  const Shader* shader);

    // Creates the GPU program on first use; the stored program is freed once it exists.
    void EnsureCompiled();
    void DestroyGpuProgram();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParameters& GetParams() { return *m_Params; }
    const GpuProgramParameters& GetParams() const { return *m_Params; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    ShaderKeywordSet& GetKeywords() { return m_Keywords; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int GetProgramType() const { return m_ProgramType; }
    const std::vector<uint8_t>& GetProgramData() const { return m_ProgramData; }
    const std::string& GetDebugName() const { return m_DebugName; }
    // The GPU program exists and is supported (any program counts on the null renderer).
    bool IsUsableOnDevice() const;

private:
    std::unique_ptr<GpuProgramParameters> m_Params;
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
    [[maybe_unused]] int m_Reserved = 0;
    ShaderKeywordSet m_Keywords;
    int m_ProgramType = 0;
    std::vector<uint8_t> m_ProgramData;
    std::string m_DebugName;
    PropertyNamesSet* m_PropertyNames = nullptr;
};
} // namespace Prismel
