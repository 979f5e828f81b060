#pragma once
// The render state of one pass: blend, depth, rasteriser and stencil descriptions whose
// values are literals or property names, the stencil reference and the pass's programs per
// stage. Device state objects are built once per material key (or at every application when a
// value names a property the shader does not declare), and ApplyShaderState hands programs,
// values and states to the device in a fixed order.
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Shader;
class ShaderPropertySheet;
struct ChannelAssigns;
struct PropertyNamesSet;
struct ShaderPassContext;

namespace Prismel
{
class Pass;
class Program;
class SubProgram;

constexpr FloatVal kFloatValZero{0.0f, -1};

struct ShaderBlendStateDesc
{
    FloatVal srcBlend = kFloatValZero;
    FloatVal dstBlend = kFloatValZero;
    FloatVal srcBlendAlpha = kFloatValZero;
    FloatVal dstBlendAlpha = kFloatValZero;
    FloatVal blendOp = kFloatValZero;
    FloatVal blendOpAlpha = kFloatValZero;
    FloatVal colorMask = kFloatValZero;
    FloatVal alphaToMask = kFloatValZero;
};

struct ShaderDepthStateDesc
{
    FloatVal depthWrite = kFloatValZero;
    FloatVal depthFunc = kFloatValZero;
};

struct ShaderRasterStateDesc
{
    FloatVal cullMode = kFloatValZero;
    FloatVal depthBias = kFloatValZero;
    FloatVal slopeScaledDepthBias = kFloatValZero;
};

struct ShaderStencilStateDesc
{
    struct OpDesc
    {
        FloatVal comp{8.0f, -1};
        FloatVal pass = kFloatValZero;
        FloatVal fail = kFloatValZero;
        FloatVal zFail = kFloatValZero;

        // (8, 0, 0, 0) with no property named.
        bool IsDefault() const;
    };
    FloatVal readMask{255.0f, -1};
    FloatVal writeMask{255.0f, -1};
    OpDesc stencilOp, stencilOpFront, stencilOpBack;
};

class ShaderState
{
public:
    struct DeviceStates
    {
        uint32_t key = 0;
        const DeviceBlendState* blend = nullptr;
        const DeviceDepthState* depth = nullptr;
        const DeviceRasterState* raster = nullptr;
        const DeviceStencilState* stencil = nullptr;
    };

    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Fills the state from the parse tree (ordinary stencil-reference names go to the set),
    // then builds the key-0 device states from the shared pass context's properties.
    void FromParsedShaderState(const ParserShaderState& parsed, PropertyNamesSet* propertyNames);

    void SetProgram(ShaderType stage, Program* program, const Shader* shader);
    void RemoveUnsupportedPrograms(const Shader* shader);
    bool IsShaderStateSupported() const;
    bool GetSupportsFullForwardShadows() const;
    // Which ordinary properties the descriptions read; needs-per-apply when one of them is not
    // a float of the shader's default properties. The names are added to the shader-wide list.
    void FindPropsAffectingStateBlocks(const ShaderPropertySheet& defaultProperties, std::vector<int>& shaderWide);
    // Keys whose values convert to the same device states share one record. A pass keeps at
    // most kMaxDeviceStateRecords records and kMaxDeviceStateKeys keys, so values a script sets
    // one after another cannot make the records grow without bound: past a bound, all but the
    // key-0 record are let go and built again as they are used.
    static constexpr size_t kMaxDeviceStateRecords = 64;
    static constexpr size_t kMaxDeviceStateKeys = 1024;
    void BuildDeviceStates(uint32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global);
    // The record of the key, or null.
    const DeviceStates* FindDeviceStates(uint32_t key) const;
    // Drops every record and key.
    void ClearDeviceStates();
    void FindSubProgramsToUse(const Shader* shader, const Pass* pass, SubProgram* outPrograms[kShaderTypeCount],
                              const ShaderPassContext& context);
    // Sets programs, values, blend, depth, raster and stencil on the current device; the
    // vertex program's channel bindings, or null.
    const ChannelAssigns* ApplyShaderState(uint32_t key, const ShaderPropertySheet* local,
                                           const ShaderPassContext& context, const Shader* shader, const Pass* pass);

    // Keeps only the first record (the key-0 states) and its key.
    void TrimDeviceStates();

    // ---- Fields (the builders and the tests reach them) ----
    std::vector<DeviceStates> m_DeviceStates;
    std::unordered_map<uint32_t, uint32_t> m_DeviceStateIndex; // key -> record
    FloatVal m_StencilRef = kFloatValZero;
    Program* m_Programs[kShaderTypeCount] = {};
    std::vector<ShaderKeywordSet> m_UnsupportedVariants;
    bool m_Unsupported = false;
    std::vector<int> m_StateProperties;
    bool m_NeedsPerApplyState = false;
    ShaderBlendStateDesc m_Blend;
    ShaderDepthStateDesc m_Depth;
    ShaderRasterStateDesc m_Raster;
    ShaderStencilStateDesc m_Stencil;
    int m_LightMode = 0;
    int m_ParsedId = -1;
};

// MurmurHash2A (seed 0x9747B28C) of the names' float values, local then global; 0 for none.
uint32_t ComputeStateBlockValuesHash(const std::vector<int>& names, const ShaderPropertySheet* local,
                                     const ShaderPropertySheet* global);

// The conversions of one description over device defaults, exposed for the tests.
GfxBlendState ConvertBlendState(const ShaderBlendStateDesc& desc, const ShaderPropertySheet* local,
                                const ShaderPropertySheet* global);
GfxDepthState ConvertDepthState(const ShaderDepthStateDesc& desc, const ShaderPropertySheet* local,
                                const ShaderPropertySheet* global);
GfxRasterState ConvertRasterState(const ShaderRasterStateDesc& desc, const ShaderPropertySheet* local,
                                  const ShaderPropertySheet* global);
// `cullMode` is the converted rasteriser's: the both-faces operation fills the drawn faces.
GfxStencilState ConvertStencilState(const ShaderStencilStateDesc& desc, int cullMode, const ShaderPropertySheet* local,
                                    const ShaderPropertySheet* global);
} // namespace Prismel
