/*
 * Fills the records of a shader parse tree and applies the rules they carry. Properties split
 * their attributes into flag bits and leftover texts, and channel bindings are checked and then
 * kept as a source array with two masks that must change together. Sub-programs collect their
 * parameters in call order, which matters: a constant buffer has to be declared before the vectors
 * and matrices that belong in it. Keyword names go through the shared keyword registry, so setting
 * them can register new ones.
 */
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdio>
#include <strings.h>

namespace Prismel
{
namespace
{
// The position in this table is the flag's bit number, so the order must match
// ParserProperty::Flags: "NoScaleOffset" at index 2 gives 1 << 2 = 4, which is kNoScaleOffset.
const char* const kShaderPropertyFlagNames[] = {
    "HideInInspector", "PerRendererData", "NoScaleOffset", "Normal", "HDR", "Gamma"};
struct ShaderPropertyFlagSynonym
{
    const char* name;
    int flag;
};
const ShaderPropertyFlagSynonym kShaderPropertyFlagSynonyms[] = {{"sRGB", ParserProperty::kGamma}};

// Compares whole names without regard to case, the main table first and then the synonyms, so
// "srgb" gives kGamma. Zero means the attribute is no flag, which tells the ParserProperty
// constructor to keep its text.
int ShaderPropertyFlagFromAttribute(const std::string& attribute)
{
    for (size_t i = 0; i < sizeof(kShaderPropertyFlagNames) / sizeof(kShaderPropertyFlagNames[0]); ++i)
    {
        if (strcasecmp(attribute.c_str(), kShaderPropertyFlagNames[i]) == 0)
            return 1 << i;
    }
    for (const ShaderPropertyFlagSynonym& synonym : kShaderPropertyFlagSynonyms)
    {
        if (strcasecmp(attribute.c_str(), synonym.name) == 0)
            return synonym.flag;
    }
    return 0;
}

// The index is the channel number that CheckChannelBinding tests and the masks shift by, so
// reordering the names would change the meaning of bindings.
const char* const kShaderChannelNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                              "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
} // namespace

ParserVectorVal ParserVectorVal::Literal(float x, float y, float z, float w)
{
    // The last -1 says that no single property supplies the whole vector, so the four components
    // count.
    return ParserVectorVal{FloatVal::Literal(x), FloatVal::Literal(y), FloatVal::Literal(z), FloatVal::Literal(w), -1};
}

// ---- Channel bindings ----

ParserBindChannels::ParserBindChannels()
{
    // Channel 0 is a real channel, so an unbound component needs -1; a zero would read as bound to
    // VERTEX.
    for (int& s : source)
        s = -1;
}

// Records one pair. Binding channel 3 to component 4 sets source[4] = 3, bit 4 of componentMask
// (0x10) and bit 3 of channelMask (0x08). With check false the pairing rules are skipped and only
// the range test below applies.
void ParserBindChannels::Bind(int channel, int component, bool check, ShaderErrors* errors)
{
    if (check && !CheckChannelBinding(channel, component, errors))
        return;
    // An unknown channel (-1) or an index past the masks would shift by a negative or
    // oversized amount: such a pair binds nothing.
    if (channel < 0 || channel >= kShaderChannelCount || component < -1 || component >= kVertexComponentCount)
        return;
    // A component of -1 names no target: the channel is marked as used, but no source is recorded.
    if (component != -1)
    {
        source[component] = channel;
        componentMask |= 1u << component;
    }
    channelMask |= 1u << channel;
}

// Where both sides bind a component, the one from other wins; components that other leaves unbound
// keep their source here.
void ParserBindChannels::MergeWith(const ParserBindChannels& other)
{
    for (int component = 0; component < kVertexComponentCount; ++component)
    {
        const int channel = other.source[component];
        if (channel < 0)
            continue;
        source[component] = channel;
        componentMask |= 1u << component;
        channelMask |= 1u << channel;
    }
}

int GetShaderChannelFromName(const char* name)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // The whole name must match, so "texcoord1" gives 4 and is not taken for TEXCOORD, which
        // is 3.
        if (strcasecmp(name, kShaderChannelNames[i]) == 0)
            return i;
    }
    return -1;
}

bool CheckChannelBinding(int channel, int component, ShaderErrors* errors)
{
    // Channels 0, 1 and 2 have one fixed component each (0, 2 and 1), and channels 3 to 7 may feed
    // components 3 to 11. Components 12 to 27 and -1 accept whatever channel comes, even an
    // unknown one, which is why Bind tests the channel's range itself. So (3, 5) passes and (1, 1)
    // is refused.
    const bool valid = (channel == 0 && component == 0) || component == -1 || (component >= 12 && component <= 27) ||
                       (channel == 1 && component == 2) || (channel == 2 && component == 1) ||
                       (channel >= 3 && channel <= 7 && component >= 3 && component <= 11);
    // The error list is optional; with a null one the refusal shows only in the return value.
    if (!valid && errors != nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", channel, component);
        errors->AddShaderError(message, 0, false);
    }
    return valid;
}

// ---- Render state ----

ParserShaderState::ParserShaderState()
    : zTest(FloatVal::Literal(0)), zWrite(FloatVal::Literal(0)), alphaTestFunc(0), alphaTestRef(FloatVal::Literal(0)),
      shininess(FloatVal::Literal(0)), cull(FloatVal::Literal(0)), offsetFactor(FloatVal::Literal(0)),
      offsetUnits(FloatVal::Literal(0)), lighting(false), alphaToMask(FloatVal::Literal(0)),
      srcBlend(FloatVal::Literal(0)), dstBlend(FloatVal::Literal(0)), srcBlendAlpha(FloatVal::Literal(0)),
      dstBlendAlpha(FloatVal::Literal(0)), blendOp(FloatVal::Literal(0)), blendOpAlpha(FloatVal::Literal(0)),
      colorMask(FloatVal::Literal(0)), color(ParserVectorVal::Literal(0, 0, 0, 0)),
      diffuse(ParserVectorVal::Literal(0, 0, 0, 0)), ambient(ParserVectorVal::Literal(0, 0, 0, 0)),
      specular(ParserVectorVal::Literal(0, 0, 0, 0)), emission(ParserVectorVal::Literal(0, 0, 0, 0)),
      separateSpecular(false), stencilReadMask(FloatVal::Literal(0)), stencilWriteMask(FloatVal::Literal(0)),
      stencilRef(FloatVal::Literal(0)), fogStart(FloatVal::Literal(0)), fogEnd(FloatVal::Literal(0)),
      fogDensity(FloatVal::Literal(0)), fogColor(ParserVectorVal::Literal(0, 0, 0, 0)), fogMode(0), gpuProgramID(0),
      colorMaterial(0), lod(0)
{
    // Here comp is 0, which is kParserCompareDisabled; CreateDefaultShaderState puts
    // kParserCompareAlways in its place for the state a parse starts from.
    const ParsedStencilOp zeroOp{FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(0),
                                 FloatVal::Literal(0)};
    stencilOp = stencilOpFront = stencilOpBack = zeroOp;
}

void ParserShaderState::AddTags(const ShaderTagMap& more)
{
    tags.insert(more.begin(), more.end());
}

void ParserGrabPass::AddTags(const ShaderTagMap& more)
{
    // As in the shader state, a key already present keeps its value, so the first tag wins.
    tags.insert(more.begin(), more.end());
}

// ---- Properties ----

ParserProperty::ParserProperty(const std::string& n, const std::string& d, const std::vector<std::string>& attrs,
                               Type t)
    : name(n), description(d), type(t)
{
    // With the attributes "hdr" and "Foo", flags becomes 16 (kHDR) and only "Foo" stays in the
    // attribute list.
    for (const std::string& attribute : attrs)
    {
        const int flag = ShaderPropertyFlagFromAttribute(attribute);
        if (flag != 0)
            flags |= flag;
        else
            attributes.push_back(attribute);
    }
}

void ParserProperties::AddFloatProperty(const std::string& name, const std::string& description,
                                        const std::vector<std::string>& attributes, float value)
{
    // The reference points into props and holds only until the next property is added, since
    // growth may move the elements.
    ParserProperty& p = props.emplace_back(name, description, attributes, ParserProperty::kFloat);
    p.defaultValue[0] = value;
}

void ParserProperties::AddVectorProperty(const std::string& name, const std::string& description,
                                         const std::vector<std::string>& attributes, const float vector[4])
{
    ParserProperty& p = props.emplace_back(name, description, attributes, ParserProperty::kVector);
    for (int i = 0; i < 4; ++i)
        p.defaultValue[i] = vector[i];
}

void ParserProperties::AddColorProperty(const std::string& name, const std::string& description,
                                        const std::vector<std::string>& attributes, const float color[4])
{
    ParserProperty& p = props.emplace_back(name, description, attributes, ParserProperty::kColor);
    for (int i = 0; i < 4; ++i)
        p.defaultValue[i] = color[i];
}

// The four default slots are shared out as value, minimum and maximum, with the last left at 0: a
// default of 0.5 in the range 0 to 1 is stored as {0.5, 0, 1, 0}. The value is stored as given,
// not clamped.
void ParserProperties::AddRangeProperty(const std::string& name, const std::string& description,
                                        const std::vector<std::string>& attributes, float value, float min, float max)
{
    ParserProperty& p = props.emplace_back(name, description, attributes, ParserProperty::kRange);
    p.defaultValue[0] = value;
    p.defaultValue[1] = min;
    p.defaultValue[2] = max;
}

void ParserProperties::AddTextureProperty(const std::string& name, const std::string& description,
                                          const std::vector<std::string>& attributes,
                                          const ParserTextureProperty& texture)
{
    // Texture properties leave the numeric defaults at zero; the default is carried by the texture
    // name and dimension.
    ParserProperty& p = props.emplace_back(name, description, attributes, ParserProperty::kTexture);
    p.defaultTextureName = texture.defaultTextureName;
    p.textureDimension = texture.textureDimension;
}

// ---- Sub-programs ----

ParserSubProgram::ParserSubProgram()
{
    // These only spare early regrowth; longer lists still grow.
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names)
{
    // Each call replaces the earlier keywords. Create returns at most 127 even when the registry
    // is full, so Enable stays within the set's words.
    keywords.Reset();
    for (const std::string& name : names)
        keywords.Enable(keywords::Create(name.c_str()));
}

void ParserSubProgram::SetConstBuffer(const std::string& name, int size)
{
    // From here on, new vectors and matrices go into this buffer until another is declared.
    ConstantBuffer& cb = constantBuffers.emplace_back();
    cb.name = name;
    cb.size = size;
}

void ParserSubProgram::BindCB(const std::string& name, int index)
{
    // Kept by name, apart from the declared buffers; no match between the two is looked for here.
    constantBufferBindings.push_back(BufferBinding{name, index});
}

void ParserSubProgram::AddBufferParam(int index, const std::string& name)
{
    bufferParams.push_back(BufferBinding{name, index});
}

void ParserSubProgram::AddVectorParam(ShaderParamType type, int index, int dimension, const std::string& name)
{
    // The choice depends on call order: a vector added before the first SetConstBuffer goes to the
    // sub-program's own list, one added after it to the newest buffer. There is no way back to the
    // own list once a buffer exists.
    std::vector<VectorParameter>& list = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    list.push_back(VectorParameter{name, type, index, dimension});
}

void ParserSubProgram::AddMatrixParam(ShaderParamType type, int index, const std::string& name, int rowCount)
{
    std::vector<MatrixParameter>& list = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back(MatrixParameter{name, type, index, rowCount});
}

void ParserSubProgram::AddTextureParam(int index, const std::string& name, TextureDimension dimension, int samplerIndex)
{
    // Textures stay in the sub-program's own list, even while a constant buffer is open.
    textureParams.push_back(TextureParameter{name, index, samplerIndex, dimension});
}
} // namespace Prismel
