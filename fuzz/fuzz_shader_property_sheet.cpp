// Adopts outside bytes as a flat shader property sheet: a block that is refused must leave the
// sheet empty; a block that is adopted must be readable in every property without leaving the
// block, write back to the same bytes (but its padding), and stay untouched when the sheet is
// changed afterwards.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    Prismel::CommonPropertyNames::StaticInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of exactly the input's size: aligned, and reading past it is caught.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        std::memcpy(block, data, size);
    ShaderPropertySheet sheet;
    if (!sheet.SerializeFromExternal(block, size))
    {
        if (sheet.GetPropertyCount() != 0 || sheet.GetValueBufferSize() != 0)
            abort();
        std::free(block);
        return 0;
    }

    float sum = 0.0f;
    for (int k = 0; k < ShaderPropertySheet::kPropertyTypeCount; ++k)
    {
        const auto type = static_cast<ShaderPropertySheet::PropertyType>(k);
        for (int i = sheet.GetTypeBegin(type); i < sheet.GetTypeEnd(type); ++i)
        {
            const int32_t offset = sheet.GetPropertyOffset(i);
            switch (type)
            {
            case ShaderPropertySheet::kFloat:
                sum += sheet.GetFloatValueInsRGBSpace(i);
                break;
            case ShaderPropertySheet::kVector:
                sum += sheet.GetVectorValueInsRGBSpace(i).x;
                break;
            case ShaderPropertySheet::kMatrix:
                sum += sheet.GetMatrixValue(offset)[15];
                break;
            case ShaderPropertySheet::kTexture:
            {
                const ShaderPropertySheet::TextureProperty& record = sheet.GetTextureProperty(offset);
                sum += sheet.GetTextureScaleAndOffsetValue(record.scaleOffsetValue).x;
                if (record.texelSizeValue >= 0)
                    sum += sheet.GetVectorValue(record.texelSizeValue).x;
                if (record.hdrDecodeValue >= 0)
                    sum += sheet.GetVectorValue(record.hdrDecodeValue).x;
                break;
            }
            default:
                sum += static_cast<float>(sheet.GetComputeBufferValue(offset).m_ID);
                break;
            }
        }
    }
    (void)sum;

    if (sheet.GetSerializeSize() != size)
        abort();
    std::vector<uint8_t> written(size);
    sheet.SerializeTo(written.data());
    const size_t count = static_cast<size_t>(sheet.GetPropertyCount());
    const size_t flagsEnd = 24 + 9 * count;
    const size_t paddingEnd = 24 + 8 * count + ((count + 3) & ~size_t(3));
    for (size_t i = 0; i < size; ++i)
    {
        if ((i < flagsEnd || i >= paddingEnd) && written[i] != block[i])
            abort();
    }

    // Changes go to the sheet's own storage, never into the adopted block.
    const std::vector<uint8_t> before(block, block + size);
    Prismel::FastPropertyName name;
    name.index = Prismel::GetFastPropertyIndexByName("_FuzzTex");
    sheet.SetTextureScaleAndOffset(name, Vector2f(2.0f, 2.0f), Vector2f(0.0f, 0.0f));
    if (count != 0)
        sheet.SetFloat(sheet.GetPropertyName(0), 1.0f, true);
    sheet.ComputeHash();
    if (std::memcmp(before.data(), block, size) != 0)
        abort();
    std::free(block);
    return 0;
}
