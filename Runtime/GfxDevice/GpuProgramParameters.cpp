#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

void GpuProgramParameters::AddVectorParam(int index, Prismel::ShaderParamType type, int dimension,
                                          const std::string& name, int cbIndex)
{
    ValueParameter parameter;
    parameter.name = name;
    parameter.index = index;
    parameter.type = type;
    parameter.colCount = dimension;
    parameter.cbIndex = cbIndex;
    m_VectorParams.push_back(parameter);
}

void GpuProgramParameters::AddMatrixParam(int index, const std::string& name, int rowCount, int cbIndex)
{
    ValueParameter parameter;
    parameter.name = name;
    parameter.index = index;
    parameter.rowCount = rowCount;
    parameter.colCount = rowCount;
    parameter.cbIndex = cbIndex;
    m_MatrixParams.push_back(parameter);
    // A per-instance matrix inside a constant buffer is found by the buffer's name and size.
    int cbKey = 0;
    if (cbIndex >= 0 && static_cast<size_t>(cbIndex) < m_ConstantBuffers.size())
    {
        const ConstantBuffer& buffer = m_ConstantBuffers[static_cast<size_t>(cbIndex)];
        cbKey = (Prismel::GetFastPropertyIndexByName(buffer.name.c_str()) & 0xFFFF) | (buffer.size << 16);
    }
    if (rowCount == 4)
        m_BuiltinParams.CheckMatrixParam(name.c_str(), index, rowCount, rowCount, cbKey);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const std::string& name,
                                           TextureDimension dimension)
{
    m_TextureParams.push_back(TextureParameter{name, index, samplerIndex, dimension});
}

void GpuProgramParameters::AddImageParam(int index, const std::string& name)
{
    m_ImageParams.push_back(ImageParameter{name, index});
}

void GpuProgramParameters::AddBufferParam(int index, const std::string& name, int counterIndex, int counterOffset)
{
    m_BufferParams.push_back(BufferParameter{name, index, counterIndex, counterOffset});
}

void GpuProgramParameters::AddConstantBuffer(const std::string& name, int size, int bindIndex)
{
    m_ConstantBuffers.push_back(ConstantBuffer{name, size, bindIndex});
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindVectorParam(const std::string& name) const
{
    for (const ValueParameter& parameter : m_VectorParams)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

const unsigned char* SetTextureParametersOnGfxDevice(const unsigned char* buffer, GfxDevice* device, ShaderType stage,
                                                     const GpuProgramParameters& params)
{
    int32_t count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    buffer += sizeof(count);
    if (count <= 0)
        return buffer;
    const size_t bytes = static_cast<size_t>(count) * sizeof(GfxTextureParam);
    if (device)
    {
        // The records may sit unaligned in the packed bytes; every program fits the local copy.
        GfxTextureParam local[64];
        std::vector<GfxTextureParam> large;
        GfxTextureParam* textures = local;
        if (count > 64)
        {
            large.resize(static_cast<size_t>(count));
            textures = large.data();
        }
        std::memcpy(textures, buffer, bytes);
        device->SetTextures(stage, count, textures);
    }
    return buffer + bytes;
}

// ---- Overriding values ----

namespace
{
void AppendBytes(std::vector<unsigned char>& buffer, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
}

void AppendInt(std::vector<unsigned char>& buffer, int32_t value)
{
    AppendBytes(buffer, &value, sizeof(value));
}
} // namespace

void GpuProgramParameters::PrepareOverridingValues(const ShaderPropertySheet& properties,
                                                   std::vector<unsigned char>& buffer) const
{
    using Sheet = ShaderPropertySheet;
    int32_t position = 0;
    for (const ValueParameter& parameter : m_VectorParams)
    {
        const int32_t index = position++;
        // An array's base entry is never uploaded: its elements are parameters of their own.
        if (parameter.colCount == 0)
            continue;
        const Prismel::FastPropertyName name(parameter.name.c_str());
        // Sheets keep one-component values (integer ones too) as floats.
        const bool isFloat = parameter.colCount == 1;
        const int32_t offset = properties.FindPropertyOffset(name, isFloat ? Sheet::kFloat : Sheet::kVector);
        if (offset < 0)
            continue;
        const Vector4f value =
            isFloat ? Vector4f(properties.GetFloatValue(offset), 0.0f, 0.0f, 0.0f) : properties.GetVectorValue(offset);
        AppendInt(buffer, index);
        AppendBytes(buffer, &value, sizeof(float) * 4);
    }
    for (const ValueParameter& parameter : m_MatrixParams)
    {
        const int32_t index = position++;
        const int32_t offset =
            properties.FindPropertyOffset(Prismel::FastPropertyName(parameter.name.c_str()), Sheet::kMatrix);
        if (offset < 0)
            continue;
        const Matrix4x4f value = properties.GetMatrixValue(offset);
        AppendInt(buffer, index);
        AppendBytes(buffer, value.GetPtr(), sizeof(float) * 16);
    }
    AppendInt(buffer, -1);

    // The count is known only once the records are chosen.
    const size_t countAt = buffer.size();
    AppendInt(buffer, 0);
    int32_t count = 0;
    for (const TextureParameter& parameter : m_TextureParams)
    {
        const int32_t offset =
            properties.FindPropertyOffset(Prismel::FastPropertyName(parameter.name.c_str()), Sheet::kTexture);
        if (offset < 0)
            continue;
        const Prismel::TexEnv& texEnv = properties.GetTextureProperty(offset).texEnv;
        if (texEnv.m_TextureID.m_ID == 0)
            continue;
        if (parameter.dimension != kTexDimAny && texEnv.m_TexDim != parameter.dimension)
            continue;
        GfxTextureParam record;
        record.textureIndex = parameter.index;
        record.samplerIndex = parameter.samplerIndex;
        record.texture = texEnv.m_TextureID;
        AppendBytes(buffer, &record, sizeof(record));
        ++count;
    }
    std::memcpy(buffer.data() + countAt, &count, sizeof(count));
    AppendInt(buffer, -1);
}
