/*
 * Builds a linked GL program from one combined shader text, reflects its active resources into
 * GpuProgramParameters, and later replays a packed stream of values onto it. The constructor
 * drives the build: the text is split into stages, the stages are compiled, attribute locations
 * are bound, the program is linked, and then FillParams reflects it. Uniform blocks are tied to
 * binding points by their own index, and ApplyGpuProgramGLES relies on that same order to find a
 * block again. A parameter's index has two meanings: a GL location for plain uniforms, a byte
 * offset for block members, with cbIndex telling them apart. Reflection assigns sampler units
 * through glUniform1i, so the program has to be current before FillParamsBaseGLES runs.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESInternal.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlslDefineBlock.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>

using gles_internal::CapsGLES;
using Prismel::ShaderParamType;

// ---- Vertex attribute names ----
namespace
{
enum
{
    kAttributeCount = 12,
    // Longer uniform arrays are cut to this many elements during reflection, so elements 0 to 98
    // get parameters.
    kMaxArraySize = 99,
    kMaxBoundBlocks = 64, // the call layer's uniform-buffer binding points
    // Size of the name buffer that reflection reuses for blocks, uniforms and storage buffers; a
    // name keeps at most 1023 characters plus its terminator.
    kNameLength = 1024,
};

// First names, then second names, of vertex components 0-11.
const char* const g_GLSLESAttributes[kAttributeCount * 2] = {
    "_glesVertex",         "_glesColor",          "_glesNormal",         "_gles_unused__",      "_glesMultiTexCoord0",
    "_glesMultiTexCoord1", "_glesMultiTexCoord2", "_glesMultiTexCoord3", "_glesMultiTexCoord4", "_glesMultiTexCoord5",
    "_glesMultiTexCoord6", "_glesMultiTexCoord7", "in_POSITION0",        "in_COLOR0",           "in_NORMAL0",
    "_gles_unused__",      "in_TEXCOORD0",        "in_TEXCOORD1",        "in_TEXCOORD2",        "in_TEXCOORD3",
    "in_TEXCOORD4",        "in_TEXCOORD5",        "in_TEXCOORD6",        "in_TEXCOORD7"};
const int s_OrvaneVertexComponents[kAttributeCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// GL locations per vertex component. Slot 3 has none, so each later slot moves down by one:
// component 4 (the first texture coordinate) sits at location 3 and component 11 at location 10.
// The tangent binding in BindVProgAttrbutes uses the same shift when it subtracts one.
const int g_GLESVertexComponents[kAttributeCount] = {0, 1, 2, -1, 3, 4, 5, 6, 7, 8, 9, 10};
// Engine channel names in component order. This table, the two component tables and each half of
// g_GLSLESAttributes are read with the same index, so a change to one has to be made in all of
// them.
const char* const s_OrvaneAttributes[kAttributeCount] = {"Vertex",    "Color",     "Normal",    "",
                                                         "TexCoord",  "TexCoord1", "TexCoord2", "TexCoord3",
                                                         "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7"};

// A plain substring test: a name inside a comment or a longer identifier counts as present too.
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The search resumes one character after each hit, so overlapping matches are counted as well.
int CountOf(const std::string& text, const char* part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Text made up solely of spaces, newlines and tabs becomes empty, which CompileProgram takes to
// mean that the stage is absent.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \n\t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \n\t");
    return text.substr(first, last - first + 1);
}

// Decides which attributes a vertex shader uses by searching its text, fixes their GL locations
// and records in channels which mesh channel feeds each component. It has to run before the link,
// because glBindAttribLocation takes effect only when the program is next linked. A false result
// leaves the bindings made so far in place and skips the tessellation and tangent steps.
bool BindVProgAttrbutes(const std::string& source, ChannelAssigns& channels, uint32_t program)
{
    const int maxAttributes = CapsGLES().maxVertexAttributes;
    for (int i = 0; i < kAttributeCount; ++i)
    {
        for (int form = 0; form < 2; ++form)
        {
            // The name table holds two spellings of 12 names each, so form 1 starts at entry 12:
            // component 4 is "_glesMultiTexCoord0" at entry 4 and "in_TEXCOORD0" at entry 16.
            const char* name = g_GLSLESAttributes[form * kAttributeCount + i];
            if (!Contains(source, name))
                continue;
            const int location = g_GLESVertexComponents[i];
            if (location < 0)
                continue; // the unused slot has no location to bind
            // Locations run from 0 to maxAttributes - 1. With a limit of 8, component 9
            // ("_glesMultiTexCoord5") maps to location 8 and is the first to be refused.
            if (location >= maxAttributes)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return false;
            }
            gGL->glBindAttribLocation(program, static_cast<GLuint>(location), name);
            const int channel = Prismel::GetShaderChannelFromName(s_OrvaneAttributes[i]);
            if (channel >= 0)
                channels.Bind(channel, s_OrvaneVertexComponents[i]);
        }
    }
    // Exactly two occurrences are required, as with one declaration and one use. The control point
    // position then takes location 0 and is fed by the vertex channel, like an ordinary vertex
    // position.
    if (CountOf(source, "INTERNALTESSPOS") == 2)
    {
        channels.Bind(kShaderChannelVertex, 0);
        gGL->glBindAttribLocation(
            program, 0, Contains(source, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    if (CountOf(source, "TANGENT") == 2)
    {
        // The tangent has no fixed slot, so it takes the first component from 6 upward that no
        // channel feeds yet. This is why it comes after the main loop, which has by then claimed
        // the texture coordinates in use. If components 6 and 7 are taken, it gets component 8 and
        // therefore location 7.
        for (int component = 6; component < ChannelAssigns::kVertexCompCount - 1; ++component)
        {
            if (channels.GetSourceForTarget(component) >= 0)
                continue;
            channels.Bind(kShaderChannelTangent, component);
            gGL->glBindAttribLocation(program, static_cast<GLuint>(component - 1),
                                      Contains(source, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
            // One slot is enough; without this break the tangent would be bound to each remaining
            // free component.
            break;
        }
    }
    return true;
}

// Returns false and leaves out untouched unless the device is an Adreno running at the ES3 level.
// The define goes after the leading directives because #version has to stay ahead of everything
// else in the shader.
bool PatchShaderSourceForAdrenoES3Workaround(const std::string& source, std::string& out)
{
    if (!CapsGLES().isAdreno || GetGraphicsCaps().gles.level != kGfxLevelES3)
        return false;
    std::string head, body;
    FindProgramStart(source, &head, &body);
    out = head + "#define ORVANE_ADRENO_ES3 1\n" + body;
    return true;
}

std::string PatchedForDevice(const std::string& source)
{
    std::string patched;
    return PatchShaderSourceForAdrenoES3Workaround(source, patched) ? patched : source;
}
} // namespace

// Splits the text after its leading run of blank space and lines starting with '#'. "#version 300
// es\nin vec4 a;" gives the head "#version 300 es\n" and the body "in vec4 a;". The two parts
// joined equal the input, and a text with nothing but directives has an empty body. Either output
// may be null, but neither may be the input string itself, since head is written before body is
// read.
void FindProgramStart(const std::string& text, std::string* head, std::string* body)
{
    size_t at = 0;
    const size_t size = text.size();
    for (;;)
    {
        while (at < size && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // The first token that is not a directive ends the head; a comment counts as such a token,
        // so directives below it belong to the body.
        if (at >= size || text[at] != '#')
            break;
        while (at < size && text[at] != '\n' && text[at] != '\r')
            ++at;
    }
    if (head)
        *head = text.substr(0, at);
    if (body)
        *body = text.substr(at);
}

bool ClearShaderCacheGLES()
{
    // Only a set cache path would be cleared.
    return GetShaderCachePathGLES()[0] != '\0';
}

const char* GetShaderCachePathGLES()
{
    return "";
}

// ---- Built-in name remapping ----
const char* GetGLSLPropertyNameRemapGLES(const char* name)
{
    struct Remap
    {
        std::string glsl;
        std::string engine;
    };
    // Built once on first use and never changed afterwards, so the returned engine names stay
    // valid for the life of the process.
    static const std::vector<Remap> s_Table = []
    {
        std::vector<Remap> table = {
            {"gl_ProjectionMatrix", "glstate_matrix_projection"},
            {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
            {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
            {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
            {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
            {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        };
        const char* const fields[4][2] = {{"diffuse", "orvane_LightColor"},
                                          {"position", "orvane_LightPosition"},
                                          {"spotDirection", "orvane_SpotDirection"},
                                          {"atten", "orvane_LightAtten"}};
        // Adds 16 entries, four fields for each of four lights: "_glesLightSource[2].diffuse" maps
        // to "orvane_LightColor2".
        for (const auto& field : fields)
            for (int light = 0; light < 4; ++light)
                table.push_back(
                    {"_glesLightSource[" + std::to_string(light) + "]." + field[0], field[1] + std::to_string(light)});
        return table;
    }();
    for (const Remap& remap : s_Table)
        if (remap.glsl == name)
            return remap.engine.c_str();
    // The prefix is 11 characters long, so "hlslcc_zcmpShadow" yields "Shadow". This result points
    // into the caller's own string and lives only as long as that string does, unlike the table
    // results.
    if (std::strncmp(name, "hlslcc_zcmp", 11) == 0)
        return name + 11;
    return nullptr;
}

// ---- Construction ----
GlslGpuProgramGLES::GlslGpuProgramGLES(int programType, const std::vector<unsigned char>& source,
                                       CreateGpuProgramOutput& output)
{
    m_Kind = kGpuProgramGLSL;
    // An empty source returns before the unsupported flag is raised and before any GL object is
    // created.
    if (source.empty())
        return;
    // Raised before the work starts, so that each early return below leaves the program marked
    // unsupported; it is cleared only once all the steps have succeeded.
    m_NotSupported = true;
    ChannelAssigns scratch;
    ChannelAssigns& channels = output.channelAssigns ? *output.channelAssigns : scratch;
    const std::string text(source.begin(), source.end());
    if (!Create(programType, text, channels))
    {
        printf_console("Note: Creation of internal variant of shader '%s' failed.\n", output.shaderName);
        return;
    }
    GpuProgramParameters scratchParams;
    GpuProgramParameters& params = output.params ? *output.params : scratchParams;
    FillParams(program, params);
    uniformCache.Create(&params);
    // The number of textures is known only after reflection, so this limit is checked on a program
    // that has already linked.
    if (static_cast<int>(params.GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
    {
        printf_console("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                       output.shaderName);
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    if (!gGL)
        return;
    // Stages stay in the shader array after linking and after a failed compile, so this is where
    // they are released. A zero entry means the stage was never created.
    for (uint32_t& stage : shader)
        if (stage)
            gGL->DeleteShader(stage);
    if (program)
        gGL->DeleteProgram(program);
    uniformCache.Destroy();
}

bool GlslGpuProgramGLES::Create(int /*programType*/, const std::string& source, ChannelAssigns& channels)
{
    std::string rest, next;
    // Each call works on what the previous one left over, with rest and next swapping roles so
    // that input and output are different strings. After the HULL step, rest holds the text that
    // belongs to no stage, and that shared text is put in front of each stage.
    const std::string vertex = glsl::ExtractDefineBlock("VERTEX", source, &rest);
    const std::string fragment = glsl::ExtractDefineBlock("FRAGMENT", rest, &next);
    const std::string geometry = glsl::ExtractDefineBlock("GEOMETRY", next, &rest);
    const std::string domain = glsl::ExtractDefineBlock("DOMAIN", rest, &next);
    const std::string hull = glsl::ExtractDefineBlock("HULL", next, &rest);
    const std::string& common = rest;
    // A block of two characters or fewer counts as absent. Without this test the shared text alone
    // would be compiled as a geometry, hull or domain stage. Vertex and fragment have no such test
    // and are skipped only if the joined text is blank.
    auto optional = [&](const std::string& block) { return block.size() > 2 ? Trim(common + block) : std::string(); };
    return CompileProgram(Trim(common + vertex), Trim(common + fragment), optional(geometry), optional(hull),
                          optional(domain), channels);
}

// GLSL ES gives floats no default precision in fragment shaders, so one is added when the source
// names neither highp nor mediump. Levels outside ES get the source unchanged.
uint32_t GlslGpuProgramGLES::CompileFragmentShader(const std::string& source)
{
    if (!IsGfxLevelES(CapsGLES().level))
        return gGL->CreateShader(gl::kFragmentShaderStage, source.c_str());
    std::string head, body;
    FindProgramStart(source, &head, &body);
    std::string precision;
    if (!Contains(source, "precision highp float") && !Contains(source, "precision mediump float"))
        precision = CapsGLES().hasHighpFragment ? "precision highp float;\n" : "precision mediump float;\n";
    // The precision line follows the directives, since #version and #extension have to precede
    // ordinary code. PatchedForDevice splits the text again and stops at "precision", so on Adreno
    // ES3 its define lands between the directives and the precision line.
    const std::string patched = PatchedForDevice(head + precision + body);
    return gGL->CreateShader(gl::kFragmentShaderStage, patched.c_str());
}

bool GlslGpuProgramGLES::CompileProgram(const std::string& vertex, const std::string& fragment,
                                        const std::string& geometry, const std::string& hull, const std::string& domain,
                                        ChannelAssigns& channels)
{
    const GraphicsCapsGLES& caps = CapsGLES();
    if (!vertex.empty())
    {
        // When vertex textures are unsupported the vertex entry stays zero and the build carries
        // on; the check loop skips zero entries, which leaves the outcome to the link.
        if (!caps.hasVertexTextureUnits && (Contains(vertex, "texture2D") || Contains(vertex, "tex2D")))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
            shader[kShaderVertex] = gGL->CreateShader(gl::kVertexShaderStage, PatchedForDevice(vertex).c_str());
    }
    if (!fragment.empty())
        shader[kShaderFragment] = CompileFragmentShader(fragment);
    if (!geometry.empty() && caps.hasGeometryShader)
        shader[kShaderGeometry] = gGL->CreateShader(gl::kGeometryShaderStage, geometry.c_str());
    if (!hull.empty() && caps.hasTessellationShader)
        shader[kShaderHull] = gGL->CreateShader(gl::kControlShaderStage, hull.c_str());
    if (!domain.empty() && caps.hasTessellationShader)
        shader[kShaderDomain] = gGL->CreateShader(gl::kEvalShaderStage, domain.c_str());

    // Compile results are looked at only after all the stages have been created. On failure the
    // stage names remain in the shader array for the destructor.
    for (uint32_t& stage : shader)
        if (stage && !gGL->CheckShader(stage))
            return false;

    program = gGL->CreateGraphicsProgram(shader[kShaderVertex], shader[kShaderHull], shader[kShaderDomain],
                                         shader[kShaderGeometry], shader[kShaderFragment]);
    // Too many attributes is reported; the link decides whether the program is usable.
    BindVProgAttrbutes(vertex, channels, program);
    gGL->LinkProgram(program);
    if (!gGL->CheckProgram(program))
        return false;

    // Stage flags are set only after a successful link. The optional ones follow the created
    // shader object rather than the source text, so a geometry block on a device without geometry
    // support leaves its flag at zero.
    hasStage[kShaderVertex] = 1;
    hasStage[kShaderFragment] = 1;
    hasStage[kShaderGeometry] = shader[kShaderGeometry] != 0;
    hasStage[kShaderHull] = shader[kShaderHull] != 0;
    hasStage[kShaderDomain] = shader[kShaderDomain] != 0;
    // The patch size is declared in the hull shader itself, so it is read from the linked program;
    // ApplyGpuProgramGLES hands it on when the program is made current.
    if (hasStage[kShaderHull])
        gGL->glGetProgramiv(program, GL_TESS_CONTROL_OUTPUT_VERTICES, &patchVertices);
    if (hasStage[kShaderGeometry])
    {
        GLint input = 0;
        gGL->glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &input);
        // Translates GL's input primitive into the engine's topology. Adjacency inputs have no
        // case here, so they take the default branch and creation fails.
        switch (input)
        {
        case GL_POINTS:
            geometryInputTopology = kPrimitivePoints;
            break;
        case GL_LINES:
            geometryInputTopology = kPrimitiveLines;
            break;
        case GL_LINE_STRIP:
            geometryInputTopology = kPrimitiveLineStrip;
            break;
        case GL_TRIANGLES:
            geometryInputTopology = kPrimitiveTriangles;
            break;
        case GL_TRIANGLE_STRIP:
            geometryInputTopology = kPrimitiveTriangleStrip;
            break;
        default:
            ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
            gGL->DeleteProgram(program);
            return false;
        }
    }
    return true;
}

// ---- Reflection ----
namespace
{
// A single value gives one entry. An array gives a base entry with zero components, under which
// the whole array can be found, and then one entry per element named with its number appended:
// "_Colors" of size 3 gives "_Colors", "_Colors0", "_Colors1" and "_Colors2".
void AddSizedVectorParamGLES(GpuProgramParameters& params, uint32_t program, ShaderParamType type, int location,
                             int components, int arraySize, const std::string& name, const std::string& baseName,
                             int cbIndex)
{
    if (arraySize <= 1)
    {
        params.AddVectorParam(location, type, components, name, cbIndex);
        return;
    }
    // Members of uniform blocks have no location, so this lookup returns -1 and the caller's byte
    // offset is used instead. With offset 32 and three elements the entries get 32, 48 and 64. For
    // plain uniforms each element's location is asked for by name.
    const GLint baseLocation = gGL->glGetUniformLocation(program, baseName.c_str());
    params.AddVectorParam(baseLocation >= 0 ? baseLocation : location, type, 0, baseName, cbIndex);
    for (int i = 0; i < arraySize; ++i)
    {
        const std::string element = baseName + "[" + std::to_string(i) + "]";
        // Uniform-block members have no location; their elements are 16 bytes apart.
        const int elementLocation =
            baseLocation >= 0 ? gGL->glGetUniformLocation(program, element.c_str()) : location + 16 * i;
        params.AddVectorParam(elementLocation, type, components, baseName + std::to_string(i), cbIndex);
    }
}

// Names array elements the same way as the vector version but adds no base entry. Rows is 3 or 4
// and later selects how the 16 incoming floats are uploaded.
void AddSizedMatrixParamGLES(GpuProgramParameters& params, uint32_t program, int location, int rows, int arraySize,
                             const std::string& name, const std::string& baseName, int cbIndex)
{
    if (arraySize <= 1)
    {
        params.AddMatrixParam(location, name, rows, cbIndex);
        return;
    }
    for (int i = 0; i < arraySize; ++i)
    {
        const std::string element = baseName + "[" + std::to_string(i) + "]";
        params.AddMatrixParam(gGL->glGetUniformLocation(program, element.c_str()), baseName + std::to_string(i), rows,
                              cbIndex);
    }
}

// Type and components are written only on a match, so the caller's starting values survive a false
// result.
bool VectorTypeOf(GLenum glType, ShaderParamType& type, int& components)
{
    static const struct
    {
        GLenum glType;
        ShaderParamType type;
        int components;
    } s_Types[] = {
        {GL_FLOAT, Prismel::kShaderParamFloat, 1},
        {GL_FLOAT_VEC2, Prismel::kShaderParamFloat, 2},
        {GL_FLOAT_VEC3, Prismel::kShaderParamFloat, 3},
        {GL_FLOAT_VEC4, Prismel::kShaderParamFloat, 4},
        {GL_INT, Prismel::kShaderParamInt, 1},
        {GL_INT_VEC2, Prismel::kShaderParamInt, 2},
        {GL_INT_VEC3, Prismel::kShaderParamInt, 3},
        {GL_INT_VEC4, Prismel::kShaderParamInt, 4},
        {GL_BOOL, Prismel::kShaderParamBool, 1},
        {GL_BOOL_VEC2, Prismel::kShaderParamBool, 2},
        {GL_BOOL_VEC3, Prismel::kShaderParamBool, 3},
        {GL_BOOL_VEC4, Prismel::kShaderParamBool, 4},
        {GL_UNSIGNED_INT, Prismel::kShaderParamUInt, 1},
        {GL_UNSIGNED_INT_VEC2, Prismel::kShaderParamUInt, 2},
        {GL_UNSIGNED_INT_VEC3, Prismel::kShaderParamUInt, 3},
        {GL_UNSIGNED_INT_VEC4, Prismel::kShaderParamUInt, 4},
    };
    for (const auto& entry : s_Types)
        if (entry.glType == glType)
        {
            type = entry.type;
            components = entry.components;
            return true;
        }
    return false;
}

// Shadow and integer samplers share the dimension of the plain sampler. Dimension is left alone
// when the type is not listed.
bool TextureTypeOf(GLenum glType, TextureDimension& dimension)
{
    switch (glType)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
        dimension = kTexDim2D;
        return true;
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
        dimension = kTexDim3D;
        return true;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
        dimension = kTexDimCUBE;
        return true;
    default:
        return false;
    }
}

bool IsImageType(GLenum glType)
{
    switch (glType)
    {
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        return true;
    default:
        return false;
    }
}
} // namespace

// Reads the linked program's blocks, uniforms, atomic counters and storage buffers into params.
// Besides reading, it writes state into the program: block bindings and sampler units, which the
// program then keeps.
void FillParamsBaseGLES(uint32_t program, GpuProgramParameters& params)
{
    const GraphicsCapsGLES& caps = CapsGLES();
    char name[kNameLength];
    if (caps.hasUniformBuffer)
    {
        // Constant buffers have to be listed in GL block order starting from zero, because the
        // cbIndex stored with a member is the GL block index and is later used as a position in
        // this list.
        params.ClearConstantBuffers();
        GLint blocks = 0;
        gGL->glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            gGL->glGetActiveUniformBlockName(program, static_cast<GLuint>(i), kNameLength, &length, name);
            // GL reports the length without the terminator. Since length starts at zero, a query
            // that writes nothing yields an empty name instead of the one left in the buffer by
            // the previous pass.
            name[std::clamp<GLsizei>(length, 0, kNameLength - 1)] = '\0';
            GLint size = 0;
            gGL->glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            params.AddConstantBuffer(name, size, i);
            // Block i gets binding point i, the same number recorded as its bind index above, so
            // that the buffer bound at apply time is the one this block reads.
            gGL->glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
    }

    const bool compute = GetGraphicsCaps().hasComputeShaders;
    std::vector<GLint> atomicBindings;
    if (compute)
    {
        GLint count = 0;
        gGL->glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        const GLenum property = GL_BUFFER_BINDING;
        for (GLint i = 0; i < count; ++i)
        {
            GLint binding = -1;
            gGL->glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1,
                                        nullptr, &binding);
            // Pushed even when the binding is still -1, so that positions in this list keep
            // matching GL's atomic buffer indices.
            atomicBindings.push_back(binding);
        }
    }
    std::vector<GpuProgramParameters::BufferParameter> counters;

    GLint uniforms = 0;
    gGL->glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    int textureUnit = 0;
    for (GLint i = 0; i < uniforms; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum glType = 0;
        gGL->glGetActiveUniform(program, static_cast<GLuint>(i), kNameLength, &length, &size, &glType, name);
        name[std::clamp<GLsizei>(length, 0, kNameLength - 1)] = '\0';
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;

        GLint location = gGL->glGetUniformLocation(program, name);
        int cbIndex = -1;
        // No location means the uniform may sit in a block, so location is replaced by its byte
        // offset and cbIndex by its block. A uniform outside any block keeps a cbIndex of -1.
        if (location == -1 && caps.hasUniformBuffer)
        {
            const GLuint index = static_cast<GLuint>(i);
            gGL->glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            gGL->glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &cbIndex);
        }

        std::string reflected = name;
        std::string baseName = reflected;
        const bool bracketed = reflected.size() > 3 && reflected.compare(reflected.size() - 3, 3, "[0]") == 0;
        // Either sign marks an array. "_Colors[0]" of size 4 gives the base name "_Colors" and the
        // reflected name "_Colors0". An array of size 1 reported with "[0]" is also renamed, and
        // ends up as the single entry "_Colors0".
        if (bracketed || size > 1)
        {
            if (size > kMaxArraySize)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                size = kMaxArraySize;
            }
            if (bracketed)
            {
                baseName = reflected.substr(0, reflected.size() - 3);
                reflected = baseName + "0";
            }
        }
        if (const char* remapped = GetGLSLPropertyNameRemapGLES(reflected.c_str()))
            reflected = remapped;

        ShaderParamType type = Prismel::kShaderParamFloat;
        int components = 0;
        TextureDimension dimension = kTexDim2D;
        if (VectorTypeOf(glType, type, components))
            AddSizedVectorParamGLES(params, program, type, location, components, size, reflected, baseName, cbIndex);
        else if (glType == GL_FLOAT_MAT3 || glType == GL_FLOAT_MAT4)
            AddSizedMatrixParamGLES(params, program, location, glType == GL_FLOAT_MAT3 ? 3 : 4, size, reflected,
                                    baseName, cbIndex);
        else if (TextureTypeOf(glType, dimension))
        {
            // Units are handed out from 0 in the order samplers are met. The value is stored in
            // the program that is current, so it needs to be set only once, but only while this
            // program is the current one.
            gGL->glUniform1i(location, textureUnit);
            params.AddTextureParam(textureUnit, -1, reflected, dimension);
            ++textureUnit;
        }
        else if (glType == GL_UNSIGNED_INT_ATOMIC_COUNTER && compute)
        {
            // Counters pair with the storage buffer named like them without the suffix.
            const std::string suffix = "_counter";
            // At least one character has to precede the suffix: "Particles_counter" belongs to the
            // buffer "Particles", while "_counter" alone is passed over.
            if (reflected.size() < suffix.size() + 1 ||
                reflected.compare(reflected.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const GLuint index = static_cast<GLuint>(i);
            GLint buffer = -1, offset = 0;
            const GLenum bufferIndex = GL_ATOMIC_COUNTER_BUFFER_INDEX;
            gGL->glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &bufferIndex, 1, nullptr, &buffer);
            gGL->glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            const int binding =
                buffer >= 0 && static_cast<size_t>(buffer) < atomicBindings.size() ? atomicBindings[buffer] : -1;
            // Held back until the storage buffers are read. The first -1 says that no storage
            // binding is known yet; binding and offset locate the counter itself.
            counters.push_back({reflected.substr(0, reflected.size() - suffix.size()), -1, binding, offset});
        }
        else if (IsImageType(glType))
        {
            GLint unit = 0;
            // Unlike samplers, images are not assigned a unit here; the unit the program already
            // holds is read back and recorded.
            gGL->glGetUniformiv(program, location, &unit);
            params.AddImageParam(unit, reflected);
        }
    }

    if (!compute)
        return;
    // Storage buffers, ordered by binding with unnamed gaps, each with its counter when one exists.
    std::vector<GpuProgramParameters::BufferParameter> buffers;
    GLint blocks = 0;
    gGL->glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    const GLenum property = GL_BUFFER_BINDING;
    for (GLint i = 0; i < blocks; ++i)
    {
        GLsizei length = 0;
        gGL->glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kNameLength, &length,
                                      name);
        name[std::clamp<GLsizei>(length, 0, kNameLength - 1)] = '\0';
        GLint binding = -1;
        gGL->glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1, nullptr,
                                    &binding);
        if (binding < 0 || binding >= ApiGLES::kMaxShaderStorageBufferBindings)
            continue;
        GpuProgramParameters::BufferParameter buffer{name, binding, -1, 0};
        for (auto counter = counters.begin(); counter != counters.end(); ++counter)
            if (counter->name == buffer.name)
            {
                buffer.counterIndex = counter->counterIndex;
                buffer.counterOffset = counter->counterOffset;
                // Matched counters are removed so that the last loop adds only those without a
                // buffer. The erase invalidates the iterator, so the loop has to end right after
                // it.
                counters.erase(counter);
                break;
            }
        // The list position equals the binding. Buffers at bindings 0 and 3 give four entries,
        // where 1 and 2 have an empty name and index -1.
        if (buffers.size() <= static_cast<size_t>(binding))
            buffers.resize(static_cast<size_t>(binding) + 1, GpuProgramParameters::BufferParameter{"", -1, -1, 0});
        buffers[static_cast<size_t>(binding)] = buffer;
    }
    for (const GpuProgramParameters::BufferParameter& buffer : buffers)
        params.AddBufferParam(buffer.index, buffer.name, buffer.counterIndex, buffer.counterOffset);
    for (const GpuProgramParameters::BufferParameter& counter : counters)
        params.AddBufferParam(-1, counter.name, counter.counterIndex, counter.counterOffset);
}

void GlslGpuProgramGLES::FillParams(uint32_t programName, GpuProgramParameters& params)
{
    // Made current first because the sampler units assigned during reflection go to whichever
    // program is in use.
    if (g_DeviceStateGLES)
        gles::UseGLSLProgram(*g_DeviceStateGLES, programName, false, 0);
    FillParamsBaseGLES(programName, params);
    // The device keeps the values of every constant buffer a program reads.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
            device->SetConstantBufferInfo(Prismel::GetFastPropertyIndexByName(buffer.name.c_str()), buffer.size);
    params.MakeReady();
}

// ---- Applying values ----

bool GlslGpuProgramGLES::BuiltinMatrixUnchanged(int which, const float* values)
{
    // An index out of range is reported as changed, so the caller does not skip an upload for a
    // matrix that is not tracked.
    if (which < 0 || which >= kBuiltinMatrices)
        return false;
    const uint32_t bit = 1u << which;
    float* held = m_BuiltinMatrices[which];
    // The held bit tells a stored matrix from one never set, whose contents mean nothing. The
    // comparison is bytewise, so 0.0 and -0.0 count as different.
    if ((m_BuiltinMatricesHeld & bit) && std::memcmp(held, values, sizeof(m_BuiltinMatrices[which])) == 0)
        return true;
    // The new values are recorded as held before anything is sent to GL, so a caller that gets
    // false has to upload them; otherwise the next identical call would wrongly report no change.
    std::memcpy(held, values, sizeof(m_BuiltinMatrices[which]));
    m_BuiltinMatricesHeld |= bit;
    return false;
}

namespace
{
// The buffer records after the textures: parameter index (-1 ends), then the buffer id.
void ApplyBufferRecords(const unsigned char* at, GfxDevice* device, const GpuProgramParameters& params)
{
    const std::vector<GpuProgramParameters::BufferParameter>& buffers = params.GetBufferParams();
    for (;;)
    {
        int32_t index = 0;
        std::memcpy(&index, at, sizeof(index));
        at += sizeof(index);
        if (index < 0)
            return;
        ComputeBufferID id;
        std::memcpy(&id, at, sizeof(id));
        at += sizeof(id);
        // The test comes after both fields have been consumed, so a skipped record still leaves
        // the read position at the start of the next one.
        if (id.m_ID == 0 || !device || static_cast<size_t>(index) >= buffers.size())
            continue;
        const GpuProgramParameters::BufferParameter& parameter = buffers[static_cast<size_t>(index)];
        device->SetComputeBuffer(id, parameter.index, parameter.counterIndex, parameter.counterOffset);
    }
}
} // namespace

// The stream holds value records, then texture records, then buffer records. A value record is a
// 32-bit index followed by 4 floats for a vector or 16 for a matrix, and a negative index ends
// that section. Fields are copied out with memcpy because nothing guarantees their alignment.
void GlslGpuProgramGLES::ApplyGpuProgramGLES(const GpuProgramParameters& params, const unsigned char* buffer)
{
    const bool patches = hasStage[kShaderHull] || hasStage[kShaderDomain];
    if (g_DeviceStateGLES)
        gles::UseGLSLProgram(*g_DeviceStateGLES, program, patches, patchVertices);
    // A null buffer still switches to the program and its patch size; it merely carries no values.
    if (!buffer)
        return;
    const std::vector<GpuProgramParameters::ValueParameter>& vectors = params.GetVectorParams();
    const std::vector<GpuProgramParameters::ValueParameter>& matrices = params.GetMatrixParams();
    // Block members are written into the device's copy of their block, which is bound at its
    // binding point and uploaded before the next draw.
    ConstantBuffersGLES* blocks = g_DeviceStateGLES ? g_DeviceStateGLES->constantBuffers : nullptr;
    const std::vector<GpuProgramParameters::ConstantBuffer>& blockInfo = params.GetConstantBuffers();
    // Holds what FindAndBindCB returned for each block, or -1 without a constant buffer manager.
    // Each block is bound even if no member of it appears in the stream, since the draw reads it
    // regardless. Blocks past the 64th are left out, and writeBlockMember drops writes to them.
    int boundBlocks[kMaxBoundBlocks];
    const int blockCount = std::min(static_cast<int>(blockInfo.size()), static_cast<int>(kMaxBoundBlocks));
    for (int b = 0; b < blockCount; ++b)
    {
        const GpuProgramParameters::ConstantBuffer& info = blockInfo[static_cast<size_t>(b)];
        boundBlocks[b] = blocks ? blocks->FindAndBindCB(Prismel::GetFastPropertyIndexByName(info.name.c_str()),
                                                        info.bindIndex, info.size)
                                : -1;
    }
    auto writeBlockMember = [&](int cbIndex, int offset, const float* values, int bytes)
    {
        if (blocks && cbIndex >= 0 && cbIndex < blockCount)
            blocks->SetCBConstant(boundBlocks[cbIndex], offset, values, bytes);
    };
    const unsigned char* at = buffer;
    for (;;)
    {
        int32_t index = 0;
        std::memcpy(&index, at, sizeof(index));
        at += sizeof(index);
        if (index < 0)
            break;
        float values[16];
        // Vectors come first in the index range and matrices follow. With 5 vectors and 2
        // matrices, index 6 is matrix 1, while index 7 matches nothing, but its 16 floats are
        // still read past so that the stream stays in step.
        if (static_cast<size_t>(index) >= vectors.size())
        {
            const size_t matrix = static_cast<size_t>(index) - vectors.size();
            std::memcpy(values, at, sizeof(float) * 16);
            at += sizeof(float) * 16;
            if (matrix >= matrices.size())
                continue;
            const GpuProgramParameters::ValueParameter& parameter = matrices[matrix];
            if (parameter.cbIndex >= 0)
            {
                // Block layout: a 3x3 matrix takes three padded columns, the first 12 floats.
                writeBlockMember(parameter.cbIndex, parameter.index, values, parameter.rowCount == 3 ? 48 : 64);
                continue;
            }
            if (parameter.rowCount == 3)
            {
                // Takes the upper-left 3x3 out of a 4x4 laid out in columns of four: elements 3, 7
                // and 11 and the last column are dropped, because glUniformMatrix3fv expects nine
                // tightly packed floats.
                const float m3[9] = {values[0], values[1], values[2], values[4], values[5],
                                     values[6], values[8], values[9], values[10]};
                gGL->glUniformMatrix3fv(parameter.index, 1, GL_FALSE, m3);
            }
            else
                gGL->glUniformMatrix4fv(parameter.index, 1, GL_FALSE, values);
            continue;
        }
        // Four floats are stored whatever the component count, so the read position always moves
        // by 16 bytes.
        std::memcpy(values, at, sizeof(float) * 4);
        at += sizeof(float) * 4;
        const GpuProgramParameters::ValueParameter& parameter = vectors[static_cast<size_t>(index)];
        // Members of uniform blocks live in their buffer; their index is an offset, not a location.
        if (parameter.cbIndex >= 0)
        {
            // Only the components in use are written: a three-component vector writes 12 bytes,
            // because the block layout may place another member in the following 4. Base entries
            // of arrays have zero components and write nothing.
            if (parameter.colCount > 0)
                writeBlockMember(parameter.cbIndex, parameter.index, values, parameter.colCount * 4);
            continue;
        }
        switch (parameter.colCount)
        {
        case 1:
            CachedUniform1(&uniformCache, parameter.type, parameter.index, values);
            break;
        case 2:
            CachedUniform2(&uniformCache, parameter.type, parameter.index, values);
            break;
        case 3:
            CachedUniform3(&uniformCache, parameter.type, parameter.index, values);
            break;
        case 4:
            CachedUniform4(&uniformCache, parameter.type, parameter.index, values);
            break;
        default:
            break; // an array's base entry carries no value of its own
        }
    }
    GfxDevice* device = GetUncheckedRealGfxDevice();
    // Returns the position just past the texture records, which is where the buffer records begin,
    // so these two calls cannot change places.
    at = SetTextureParametersOnGfxDevice(at, device, kShaderFragment, params);
    ApplyBufferRecords(at, device, params);
}
