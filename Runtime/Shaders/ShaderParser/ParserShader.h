#pragma once
// The parse tree of one shader text: plain records that the shader builder turns into runtime
// shaders. Strings are owned copies; pointer lists own what they point to.
#include "Runtime/Shaders/ParserTextureProperty.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ShaderErrors;

namespace Prismel
{
// A render-state value: a literal, or a property (name != -1, val 0) read when the pass is set.
struct FloatVal
{
    float val;
    int name;

    static FloatVal Literal(float v) { return FloatVal{v, -1}; }
    static FloatVal Property(int propertyName) { return FloatVal{0.0f, propertyName}; }
};

struct ParserVectorVal
{
    FloatVal x, y, z, w;
    int vectorName; // the whole vector is this property, or -1

    static ParserVectorVal Literal(float x, float y, float z, float w);
};

struct ParsedStencilOp
{
    FloatVal pass, fail, zFail, comp;
};

enum
{
    kVertexComponentCount = 28,
    kShaderChannelCount = 8,
};

// Which shader channel feeds each vertex component.
struct ParserBindChannels
{
    int source[kVertexComponentCount];
    uint32_t componentMask = 0;
    uint32_t channelMask = 0;

    ParserBindChannels();
    // check: refuse (and report) a pair CheckChannelBinding rejects. A channel or component
    // outside the known ranges binds nothing.
    void Bind(int channel, int component, bool check, ShaderErrors* errors);
    void MergeWith(const ParserBindChannels& other);
};

// VERTEX 0 ... TANGENT 7, compared upper-cased; -1 for an unknown name.
int GetShaderChannelFromName(const char* name);
bool CheckChannelBinding(int channel, int component, ShaderErrors* errors);

// Compare values of zTest, alphaTestFunc and stencil comp.
enum ParserCompareFunction
{
    kParserCompareDisabled = 0,
    kParserCompareNever = 1,
    kParserCompareLess = 2,
    kParserCompareEqual = 3,
    kParserCompareLEqual = 4,
    kParserCompareGreater = 5,
    kParserCompareNotEqual = 6,
    kParserCompareGEqual = 7,
    kParserCompareAlways = 8,
};

struct ParserShaderState
{
    std::string name;
    FloatVal zTest, zWrite;
    int alphaTestFunc;
    FloatVal alphaTestRef;
    FloatVal shininess;
    FloatVal cull;
    FloatVal offsetFactor, offsetUnits;
    bool lighting;
    FloatVal alphaToMask;
    FloatVal srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    FloatVal blendOp, blendOpAlpha;
    FloatVal colorMask;
    ParserVectorVal color;
    ParserVectorVal diffuse, ambient, specular, emission;
    bool separateSpecular;
    ParsedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    FloatVal stencilReadMask, stencilWriteMask, stencilRef;
    FloatVal fogStart, fogEnd, fogDensity;
    ParserVectorVal fogColor;
    int fogMode;
    int gpuProgramID;
    int colorMaterial;
    ParserBindChannels bindChannels;
    ShaderTagMap tags;
    int lod;

    // Literal zeros, vector names -1, nothing bound, no tags.
    ParserShaderState();
    // Inserts the keys not yet present; present keys keep their value.
    void AddTags(const ShaderTagMap& more);
};

struct ParserProperty
{
    enum Type
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4,
    };
    enum Flags
    {
        kHideInInspector = 1 << 0,
        kPerRendererData = 1 << 1,
        kNoScaleOffset = 1 << 2,
        kNormal = 1 << 3,
        kHDR = 1 << 4,
        kGamma = 1 << 5,
    };

    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    Type type;
    int flags = 0;
    float defaultValue[4] = {};
    std::string defaultTextureName;
    int textureDimension = kTexDimAny;

    // Attributes naming a flag set it; the others are kept in order.
    ParserProperty(const std::string& name, const std::string& description, const std::vector<std::string>& attributes,
                   Type type);
};

struct ParserProperties
{
    std::vector<ParserProperty> props;

    void AddFloatProperty(const std::string& name, const std::string& description,
                          const std::vector<std::string>& attributes, float value);
    void AddVectorProperty(const std::string& name, const std::string& description,
                           const std::vector<std::string>& attributes, const float vector[4]);
    void AddColorProperty(const std::string& name, const std::string& description,
                          const std::vector<std::string>& attributes, const float color[4]);
    void AddRangeProperty(const std::string& name, const std::string& description,
                          const std::vector<std::string>& attributes, float value, float min, float max);
    void AddTextureProperty(const std::string& name, const std::string& description,
                            const std::vector<std::string>& attributes, const ParserTextureProperty& texture);
};

struct ParserBasePass
{
    enum Kind
    {
        kPass = 0,
        kUsePass = 1,
        kGrabPass = 2,
    };
    explicit ParserBasePass(int k) : kind(k) {}
    virtual ~ParserBasePass() = default;
    int kind;
};

// A fixed-function texture stage, recorded only. Combiner word: source B in bits 0-7, the
// operation in 8-15, source A in 16-23, the scale in 24-31.
struct ParserSetTexture
{
    int name = -1;
    uint32_t colorCombiner = 0x01010000u;
    uint32_t alphaCombiner = 0x01050004u;
    ParserVectorVal constantColor = ParserVectorVal::Literal(0, 0, 0, 0);
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4,
    kShaderParamUInt = 5,
};

struct ParserSubProgram
{
    struct VectorParameter
    {
        std::string name;
        ShaderParamType type;
        int index;
        int dimension;
    };
    struct MatrixParameter
    {
        std::string name;
        ShaderParamType type;
        int index;
        int rowCount;
    };
    struct TextureParameter
    {
        std::string name;
        int index;
        int samplerIndex;
        TextureDimension dimension;
    };
    struct BufferBinding
    {
        std::string name;
        int index;
    };
    struct ConstantBuffer
    {
        std::string name;
        std::vector<MatrixParameter> matrixParams;
        std::vector<VectorParameter> vectorParams;
        int size = 0;
    };

    int gpuProgramType = 0;
    std::vector<uint8_t> programCode;
    int gpuProgramIndex = -1;
    // Where the inline program text lay in the shader text (its quotes included) and its line;
    // begin == end when the program came without one.
    size_t programCodeBegin = 0;
    size_t programCodeEnd = 0;
    int programCodeLine = 0;
    ParserBindChannels bindChannels;
    ShaderKeywordSet keywords;
    std::vector<VectorParameter> vectorParams;
    std::vector<MatrixParameter> matrixParams;
    std::vector<TextureParameter> textureParams;
    std::vector<BufferBinding> bufferParams;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<BufferBinding> constantBufferBindings;

    ParserSubProgram();
    void SetKeywords(const std::vector<std::string>& names);
    void SetConstBuffer(const std::string& name, int size);
    void BindCB(const std::string& name, int index);
    void AddBufferParam(int index, const std::string& name);
    // Into the last constant buffer declared, or the sub-program's own lists before any.
    void AddVectorParam(ShaderParamType type, int index, int dimension, const std::string& name);
    void AddMatrixParam(ShaderParamType type, int index, const std::string& name, int rowCount);
    void AddTextureParam(int index, const std::string& name, TextureDimension dimension, int samplerIndex);
};

struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

enum
{
    kParserProgramSlots = 6, // by shader type: 1 vertex ... 5 domain; 0 unused
};

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kPass) {}
    ParserShaderState state;
    std::vector<ParserSetTexture> setTextures;
    std::unique_ptr<ParserProgram> programs[kParserProgramSlots];
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kUsePass) {}
    std::string name; // "shader/pass"
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kGrabPass) {}
    std::string name; // upper-cased
    std::string textureName;
    ShaderTagMap tags;
    void AddTags(const ShaderTagMap& more);
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int lod = 0;
};

struct ParserShader
{
    ParserProperties properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};
} // namespace Prismel
