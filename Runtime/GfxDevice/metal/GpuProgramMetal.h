#pragma once
// A Metal program compiled at run time from the shading-language text a shader asset carries,
// and the writing of its value parameters into its stage's part of the current constant block.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mtl
{
class Function;
class Library;
} // namespace mtl
class ConstantBuffersMetal;
class GpuProgramParameters;

class GpuProgramMetal : public GpuProgram
{
public:
    static constexpr Kind kKindMetal = static_cast<Kind>(2);
    GpuProgramMetal() { m_Kind = kKindMetal; }

    // Vertex for type 23, fragment for every other type; entry point "xlatMtlMain".
    bool CreateFromPrismelSource(int programType, const char* source, size_t length);
    bool CompileSource(const char* source, size_t length, const char* entry);
    bool LoadBinary(const mtl::Library& library, const char* entry);

    // The device applies programs through ApplyGpuProgram with parameters.
    void ApplyGpuProgram() override {}
    // Writes the value parameters, then hands the texture block to the device for this stage.
    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer, size_t bufferSize,
                         const ConstantBuffersMetal& constants);
    // Writes the packed values (index, then 16 bytes of a vector or 64 of a matrix; -1 ends) into
    // `destination`, the stage's part of the constant block, `destinationSize` bytes long. An
    // index past the parameter table ends the walk and a write past the part is skipped, each
    // with an error. Returns where the values end (the texture block), or null when the walk
    // did not reach its end marker.
    static const uint8_t* ApplyValueParams(const GpuProgramParameters& params, const uint8_t* buffer, size_t bufferSize,
                                           uint8_t* destination, size_t destinationSize);

    const std::shared_ptr<mtl::Function>& GetFunction() const { return m_Function; }
    int GetStage() const { return m_Stage; }
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const std::string& label) { m_Label = label; }

private:
    std::string m_Label;
    std::shared_ptr<mtl::Function> m_Function;
    int m_Stage = 2;
};

// The library compiled from the text; errors and warnings are logged with the source. Null when
// the device gave none.
std::shared_ptr<mtl::Library> CreateMTLLibraryFromSource(const char* source, size_t length);
// A program of the type from the blob; one that failed carries the "not supported" flag.
GpuProgramMetal* CreateMetalShaderPrismel(int programType, const uint8_t* blob, size_t size);
