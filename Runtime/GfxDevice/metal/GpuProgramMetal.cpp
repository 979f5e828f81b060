/*
 * Turns shader text into a Metal function and, at draw time, decodes a packed parameter buffer for
 * it. Creation runs from CreateMetalShaderPrismel through CompileSource to LoadBinary, which
 * leaves the function in m_Function; a failure on the way marks the program as not supported.
 * Applying walks the buffer in two parts: value records up to a negative index, then the texture
 * block, whose start is known only once the first walk has ended. m_Stage, set at creation,
 * selects both the constant block part written to and the stage the textures go to.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <limits>

std::shared_ptr<mtl::Library> CreateMTLLibraryFromSource(const char* source, size_t length)
{
    // Without a device nothing is logged here; the null makes CompileSource return false.
    if (metal::g_Device == nullptr)
        return nullptr;
    // The text is taken as ASCII: bytes pass unchanged.
    const std::string text(source != nullptr ? source : "", source != nullptr ? length : 0);
    std::optional<mtl::Error> error;
    std::shared_ptr<mtl::Library> library = metal::g_Device->NewLibraryWithSource(text, error);
    // An error object does not decide the result: a compile that only warned can deliver a library
    // along with it, so the text is logged and the library is still returned.
    if (error)
    {
        const char* description =
            error->localizedDescription.empty() ? "<unknown>" : error->localizedDescription.c_str();
        metal::LogError("%s\n%s\n\n", description, error->localizedFailureReason.c_str());
        DebugTextLineByLine(text.c_str());
    }
    return library;
}

bool GpuProgramMetal::LoadBinary(const mtl::Library& library, const char* entry)
{
    // The member is overwritten before the check, so a failed lookup also drops a function loaded
    // earlier.
    m_Function = library.NewFunctionWithName(entry);
    if (!m_Function)
        metal::LogError("Metal: Failed to get shader entry point '%s'\n", entry);
    return m_Function != nullptr;
}

bool GpuProgramMetal::CompileSource(const char* source, size_t length, const char* entry)
{
    std::shared_ptr<mtl::Library> library = CreateMTLLibraryFromSource(source, length);
    // Only the function is kept; this reference to the library ends with the call.
    return library && LoadBinary(*library, entry);
}

bool GpuProgramMetal::CreateFromPrismelSource(int programType, const char* source, size_t length)
{
    if (metal::g_MetalDumpShaders)
    {
        metal::LogMessage("CreateFromPrismelSource %p\n", static_cast<void*>(this));
        DebugTextLineByLine(std::string(source, length).c_str());
    }
    // The stage is set before compiling, so a program that fails still reports the stage it was
    // made for.
    m_Stage = programType == kShaderGpuProgramMetalVS ? kShaderVertex : kShaderFragment;
    if (!CompileSource(source, length, "xlatMtlMain"))
    {
        MarkNotSupported();
        return false;
    }
    return true;
}

GpuProgramMetal* CreateMetalShaderPrismel(int programType, const uint8_t* blob, size_t size)
{
    auto* program = new GpuProgramMetal();
    // The result is not checked because the caller gets the object either way and has to look at
    // its supported state, not for null.
    program->CreateFromPrismelSource(programType, reinterpret_cast<const char*>(blob), size);
    return program;
}

// ---- Value parameters ----
namespace
{
int32_t TruncateToInt(float v)
{
    // Out-of-range values (and NaN) have no integer: clamp instead of undefined behaviour.
    if (std::isnan(v))
        return 0;
    // As a float this limit rounds up to 2147483648. The next float below it is 2147483520, so
    // whatever passes both comparisons fits the cast.
    if (v >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Goes through the 32-bit clamp first, then limits to 16 bits: 40000.7 becomes 40000 and then
// 32767, where a bare cast would wrap to -25536.
int16_t TruncateToShort(float v)
{
    const int32_t i = TruncateToInt(v);
    return static_cast<int16_t>(i > 32767 ? 32767 : i < -32768 ? -32768 : i);
}

// Bytes one value of the type takes in the block.
size_t StoredValueBytes(int type)
{
    switch (type)
    {
    case Prismel::kShaderParamFloat:
        return 4;
    case Prismel::kShaderParamBool:
        return 1;
    case Prismel::kShaderParamHalf:
    case Prismel::kShaderParamShort:
        return 2;
    default:
        return 4; // integers, and any other type written as one
    }
}

// Writes the values tightly packed with no padding between them. It does no bounds check of its
// own, so the caller must have checked the range. The copies use memcpy because a parameter's byte
// offset need not be aligned for its type.
void StoreValues(int type, const float* values, int count, uint8_t* out)
{
    for (int i = 0; i < count; ++i)
    {
        const float v = values[i];
        switch (type)
        {
        case Prismel::kShaderParamFloat:
            std::memcpy(out + 4 * i, &v, 4);
            break;
        case Prismel::kShaderParamBool:
            // Any nonzero value is true, so 0.5 stores 1, and so does NaN because it compares
            // unequal to zero.
            out[i] = v != 0.0f ? 1 : 0;
            break;
        case Prismel::kShaderParamHalf:
        {
            uint16_t h;
            g_FloatToHalf.Convert(v, h);
            std::memcpy(out + 2 * i, &h, 2);
            break;
        }
        case Prismel::kShaderParamShort:
        {
            const int16_t s = TruncateToShort(v);
            std::memcpy(out + 2 * i, &s, 2);
            break;
        }
        default:
        {
            const int32_t n = TruncateToInt(v);
            std::memcpy(out + 4 * i, &n, 4);
            break;
        }
        }
    }
}
} // namespace

const uint8_t* GpuProgramMetal::ApplyValueParams(const GpuProgramParameters& params, const uint8_t* buffer,
                                                 size_t bufferSize, uint8_t* destination, size_t destinationSize)
{
    if (buffer == nullptr)
        return nullptr;
    const std::vector<GpuProgramParameters::ValueParameter>& vectors = params.GetVectorParams();
    const std::vector<GpuProgramParameters::ValueParameter>& matrices = params.GetMatrixParams();
    const uint8_t* at = buffer;
    const uint8_t* const end = buffer + bufferSize;
    for (;;)
    {
        // An empty buffer ends here too: the end marker is required even when there are no values.
        if (end - at < 4)
        {
            ErrorString("Metal: value parameters end without their end marker");
            return nullptr;
        }
        int32_t index;
        std::memcpy(&index, at, 4);
        at += 4;
        if (index < 0)
            return at;
        // One index space covers both tables, vectors first. With 10 vectors and 3 matrices, index
        // 11 is matrices[1] and 13 is the first one refused.
        const size_t total = vectors.size() + matrices.size();
        // The record's size depends on which table the index falls in, so after an unknown index
        // the next record cannot be found and the walk has to stop.
        if (static_cast<size_t>(index) >= total)
        {
            metal::LogError("Metal: value parameter %d is past the program's %zu parameters", index, total);
            return nullptr;
        }
        const bool matrixRecord = static_cast<size_t>(index) >= vectors.size();
        const size_t recordBytes = matrixRecord ? 64 : 16;
        if (static_cast<size_t>(end - at) < recordBytes)
        {
            ErrorString("Metal: value parameter record is cut short");
            return nullptr;
        }
        float values[16];
        std::memcpy(values, at, recordBytes);
        // The cursor moves past the record before the parameter is examined, so skipping a write
        // below still leaves it at the next index.
        at += recordBytes;
        const GpuProgramParameters::ValueParameter& p =
            matrixRecord ? matrices[static_cast<size_t>(index) - vectors.size()] : vectors[static_cast<size_t>(index)];
        const bool vector = p.rowCount == 1;
        // A one-row parameter stores at most as many floats as its record carried: a colCount of 6
        // in a 16-byte record is cut to 4.
        const int count = vector ? std::clamp(p.colCount, 0, matrixRecord ? 16 : 4) : 16;
        const size_t bytes = StoredValueBytes(p.type) * static_cast<size_t>(count);
        // The offset is compared with the block size first, so the unsigned subtraction cannot
        // wrap. In a 64-byte block, four floats at offset 56 need 16 bytes where 8 remain and are
        // refused.
        if (p.index < 0 || destination == nullptr || static_cast<size_t>(p.index) > destinationSize ||
            bytes > destinationSize - static_cast<size_t>(p.index))
        {
            metal::LogError("Metal: value parameter '%s' at %d (%zu bytes) lies outside its %zu-byte block",
                            p.name.c_str(), p.index, bytes, destinationSize);
            // Only this write is dropped. The walk goes on, so later values and the texture block
            // are still reached, even when the stage has no destination at all.
            continue;
        }
        StoreValues(p.type, values, count, destination + p.index);
    }
}

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer, size_t bufferSize,
                                      const ConstantBuffersMetal& constants)
{
    if (buffer == nullptr)
        return;
    uint8_t* destination = constants.StageData(m_Stage);
    const size_t destinationSize = constants.StageSize(m_Stage);
    const uint8_t* textures = ApplyValueParams(params, buffer, bufferSize, destination, destinationSize);
    // Textures are set only if the value walk reached its end marker and at least 4 bytes follow
    // it.
    if (textures != nullptr && static_cast<size_t>(buffer + bufferSize - textures) >= 4)
        SetTextureParametersOnGfxDevice(textures, GetUncheckedRealGfxDevice(), static_cast<ShaderType>(m_Stage),
                                        params);
}
