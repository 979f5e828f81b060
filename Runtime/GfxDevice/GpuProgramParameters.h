#pragma once
// The parameter layout of one compiled program: where each uniform value, texture, image
// and buffer goes. The device's program reflection (or a stored blob) fills it; PrepareValues
// packs the values for it before a draw.
//
// Packed values: for every value parameter, its position in the value list (vectors first,
// then matrices: one index space) as a 32-bit int, then 16 bytes (a float as (v, 0, 0, 0), or
// a 4-float vector) or 64 bytes (a 4x4 matrix, also for arrays); -1 ends the list. Then a
// 32-bit texture count and that many GfxTextureParam records; then per buffer parameter its
// position and the 32-bit buffer id; -1 ends. Members of constant buffers stay in the value
// list, marked by their buffer index, so one list serves every device program.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderProps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class GfxDevice;
class ShaderPropertySheet;
struct PropertyNamesSet;

// One value a recorded display list must re-read when it is replayed.
struct GfxPatch
{
    int sourceOffset = -1; // where the value was found (-1: found nowhere)
    Prismel::FastPropertyName name;
    int bufferOffset = 0; // of the value in the packed bytes, plus the caller's base
    int textureIndex = 0;
    int samplerIndex = 0;
};

struct GfxPatchInfo
{
    enum Kind
    {
        kFloat = 0,
        kVector,
        kMatrix,
        kTexture,
        kBuffer,
        kKindCount
    };
    std::vector<GfxPatch> patches[kKindCount];

    void Reset()
    {
        for (std::vector<GfxPatch>& list : patches)
            list.clear();
    }
};

// Where each parameter of a layout was found in the last few pairs of sheets, keyed by the
// sheets' structure stamps: while neither sheet gains or loses a property, a name keeps its
// offset, so PrepareValues reads values without looking names up. Values themselves, texture
// usability and built-ins are read afresh every time. Only one thread ever uses it, the first
// that packs with the layout (so the per-draw path takes no lock); other threads pack without
// it, to the same bytes. A copy starts empty and unowned.
class SheetOffsetsCache
{
public:
    SheetOffsetsCache() = default;
    SheetOffsetsCache(const SheetOffsetsCache&) {}
    SheetOffsetsCache& operator=(const SheetOffsetsCache&)
    {
        Invalidate();
        return *this;
    }

    // True when the calling thread may use the cache (claiming it when no thread has).
    bool ClaimForThisThread(uint64_t thread)
    {
        uint64_t owner = m_Owner.load(std::memory_order_relaxed);
        if (owner == thread)
            return true;
        return owner == 0 && m_Owner.compare_exchange_strong(owner, thread, std::memory_order_relaxed);
    }
    // Claimed: the offsets of `count` parameters for the two stamps, or null.
    const Prismel::shaderprops::SheetOffsets* Find(uint64_t localStamp, uint64_t globalStamp, size_t count) const;
    // Claimed: room for `count` parameters under the two stamps, evicting the oldest.
    Prismel::shaderprops::SheetOffsets* Add(uint64_t localStamp, uint64_t globalStamp, size_t count);
    void Invalidate();

private:
    struct Entry
    {
        bool valid = false;
        uint64_t localStamp = 0;
        uint64_t globalStamp = 0;
        std::vector<Prismel::shaderprops::SheetOffsets> offsets;
    };
    // A program is drawn with a few materials in turn; more would only lengthen the search.
    static constexpr int kEntryCount = 4;
    Entry m_Entries[kEntryCount];
    int m_Next = 0;
    std::atomic<uint64_t> m_Owner{0}; // the claiming thread's token, 0 while unclaimed
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        std::string name;
        Prismel::FastPropertyName nameId;
        int index = -1; // location (or offset inside its constant buffer)
        int arraySize = 1;
        Prismel::ShaderParamType type = Prismel::kShaderParamFloat;
        int rowCount = 1;
        int colCount = 0; // 0: the base entry of an array, never uploaded
        bool isMatrix = false;
        int cbIndex = -1; // constant buffer, -1 for a loose uniform
    };
    struct TextureParameter
    {
        std::string name;
        int index = 0; // texture unit
        int samplerIndex = -1;
        TextureDimension dimension = kTexDim2D;
        Prismel::FastPropertyName nameId;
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
    // Property name to value position: the low 16 bits hold the constant buffer (0xFFFF for
    // the loose list), the high 16 bits the position.
    struct NameToValueIndex
    {
        int name;
        uint32_t location;
    };
    enum Status
    {
        kStatusEmpty = 0,
        kStatusDirty = 1,
        kStatusReady = 2,
    };

    // The names set, when given, gathers the ordinary (not built-in) names the program reads.
    void AddVectorParam(int index, Prismel::ShaderParamType type, int dimension, const std::string& name, int cbIndex,
                        PropertyNamesSet* names = nullptr);
    // A per-instance matrix only fills the built-in matrix indices.
    void AddMatrixParam(int index, Prismel::ShaderParamType type, const std::string& name, int rowCount, int colCount,
                        int cbIndex, PropertyNamesSet* names = nullptr);
    void AddMatrixParam(int index, const std::string& name, int rowCount, int cbIndex)
    {
        AddMatrixParam(index, Prismel::kShaderParamFloat, name, rowCount, rowCount, cbIndex);
    }
    void AddTextureParam(int index, int samplerIndex, const std::string& name, TextureDimension dimension,
                         PropertyNamesSet* names = nullptr);
    void AddImageParam(int index, const std::string& name);
    // As the device reflection lists them: appended in order.
    void AddBufferParam(int index, const std::string& name, int counterIndex, int counterOffset);
    // From a stored program: on the OpenGL family the list is indexed by binding (gaps filled
    // with unnamed entries); a binding at or past the device's buffer limit is refused.
    void AddBufferParam(int index, const std::string& name, PropertyNamesSet* names, int counterIndex,
                        int counterOffset);
    void AddConstantBuffer(const std::string& name, int size, int bindIndex);
    void ClearConstantBuffers() { m_ConstantBuffers.clear(); }
    std::vector<ConstantBuffer>& GetWritableConstantBuffers() { return m_ConstantBuffers; }
    // Sorts the name lookup; run once after the parameters are added (and again after more).
    void MakeReady();
    bool IsReady() const { return m_Status == kStatusReady; }
    int GetStatus() const { return m_Status; }

    // Matrices share the index space of the value list: matrices come after vectors.
    const std::vector<ValueParameter>& GetVectorParams() const { return m_VectorParams; }
    const std::vector<ValueParameter>& GetMatrixParams() const { return m_MatrixParams; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<ImageParameter>& GetImageParams() const { return m_ImageParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const std::vector<NameToValueIndex>& GetNameToValueIndex() const { return m_NameToValueIndex; }
    const ValueParameter* FindVectorParam(const std::string& name) const;
    // The value parameter of a property name (vector or matrix), after MakeReady; null when none.
    const ValueParameter* FindValueParam(Prismel::FastPropertyName name) const;

    // Appends the packed values, read from the local sheet, then the global one, then the
    // device's built-ins, then defaults. With patches, what was not found in the local sheet
    // is recorded (offsets plus baseOffset); missingTexture reports a texture found nowhere.
    void PrepareValues(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                       std::vector<unsigned char>& buffer, int baseOffset = 0, GfxPatchInfo* patches = nullptr,
                       bool* missingTexture = nullptr);
    // Appends, in the packed value format, only what the sheet overrides: values the sheet
    // holds under the parameter's name and kind, and textures it holds set with a fitting
    // dimension. No buffer records follow the textures.
    void PrepareOverridingValues(const ShaderPropertySheet& properties, std::vector<unsigned char>& buffer) const;
    // The bytes PrepareValues appends for this layout.
    size_t GetPackedValuesSize() const;
    // Where the program takes the per-instance matrices the device uploads before each draw.
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }

private:
    std::vector<ValueParameter> m_VectorParams;
    std::vector<ValueParameter> m_MatrixParams;
    std::vector<NameToValueIndex> m_NameToValueIndex;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<ImageParameter> m_ImageParams;
    std::vector<BufferParameter> m_BufferParams;
    std::vector<Prismel::FastPropertyName> m_BufferNameIds; // beside m_BufferParams, same order
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    // How PrepareValues packs this layout, made whenever the parameters change: the fixed bytes
    // of the block, and one step per value, texture and buffer.
    struct PackStep
    {
        uint32_t at = 0; // of the value in the block
        GfxPatchInfo::Kind kind = GfxPatchInfo::kFloat;
        uint32_t parameter = 0; // textures and buffers: their entry
        Prismel::FastPropertyName nameId;
    };
    void UpdatePackPlan();

    int m_Status = kStatusEmpty;
    size_t m_PackedSize = 0;
    std::vector<unsigned char> m_PackTemplate;
    std::vector<PackStep> m_PackSteps; // grouped by kind, each kind in packing order
    uint32_t m_PackKindEnd[GfxPatchInfo::kKindCount] = {};
    SheetOffsetsCache m_OffsetsCache;
};

// Hands the texture block of a packed buffer (a 32-bit count, then that many GfxTextureParam
// records) to the device's SetTextures for the stage, when the count is not 0 and a device is
// given; returns the position after the block.
const unsigned char* SetTextureParametersOnGfxDevice(const unsigned char* buffer, GfxDevice* device, ShaderType stage,
                                                     const GpuProgramParameters& params);
