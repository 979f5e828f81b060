#pragma once
// The parameter layout of one compiled program: where each uniform value, texture, image
// and buffer goes. The device's program reflection fills it; the shader runtime packs values
// for it (per value: the parameter index, then 4 floats for a vector or 16 for a matrix; -1
// ends the list).
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <string>
#include <vector>

class GfxDevice;
class ShaderPropertySheet;

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        std::string name;
        int index = -1; // location (or offset inside its constant buffer)
        Prismel::ShaderParamType type = Prismel::kShaderParamFloat;
        int rowCount = 1;
        int colCount = 0; // 0: the base entry of an array, never uploaded
        int cbIndex = -1; // constant buffer, -1 for a loose uniform
    };
    struct TextureParameter
    {
        std::string name;
        int index = 0; // texture unit
        int samplerIndex = -1;
        TextureDimension dimension = kTexDim2D;
    };
    struct ImageParameter
    {
        std::string name;
        int index = 0;
    };
    struct BufferParameter
    {
        std::string name;
        int index = -1; // binding, -1 when the program gave none
        int counterIndex = -1;
        int counterOffset = 0;
    };
    struct ConstantBuffer
    {
        std::string name;
        int size = 0;
        int bindIndex = 0;
    };

    void AddVectorParam(int index, Prismel::ShaderParamType type, int dimension, const std::string& name, int cbIndex);
    void AddMatrixParam(int index, const std::string& name, int rowCount, int cbIndex);
    void AddTextureParam(int index, int samplerIndex, const std::string& name, TextureDimension dimension);
    void AddImageParam(int index, const std::string& name);
    void AddBufferParam(int index, const std::string& name, int counterIndex, int counterOffset);
    void AddConstantBuffer(const std::string& name, int size, int bindIndex);
    void ClearConstantBuffers() { m_ConstantBuffers.clear(); }
    // After every parameter is added; the layout is then read-only.
    void MakeReady() { m_Ready = true; }

    // Matrices share the index space of the value list: matrices come after vectors.
    const std::vector<ValueParameter>& GetVectorParams() const { return m_VectorParams; }
    const std::vector<ValueParameter>& GetMatrixParams() const { return m_MatrixParams; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<ImageParameter>& GetImageParams() const { return m_ImageParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const ValueParameter* FindVectorParam(const std::string& name) const;
    bool IsReady() const { return m_Ready; }
    // Appends, in the packed value format, only what the sheet overrides: values the sheet
    // holds under the parameter's name and kind, and textures it holds set with a fitting
    // dimension. No buffer records follow the textures.
    void PrepareOverridingValues(const ShaderPropertySheet& properties, std::vector<unsigned char>& buffer) const;
    // Where the program takes the per-instance matrices the device uploads before each draw.
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }

private:
    std::vector<ValueParameter> m_VectorParams;
    std::vector<ValueParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<ImageParameter> m_ImageParams;
    std::vector<BufferParameter> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    bool m_Ready = false;
};

// Hands the texture block of a packed buffer (a 32-bit count, then that many GfxTextureParam
// records) to the device's SetTextures for the stage, when the count is not 0 and a device is
// given; returns the position after the block.
const unsigned char* SetTextureParametersOnGfxDevice(const unsigned char* buffer, GfxDevice* device, ShaderType stage,
                                                     const GpuProgramParameters& params);
