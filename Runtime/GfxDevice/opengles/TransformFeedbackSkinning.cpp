/*
 * Skins meshes on the GPU by running a vertex shader over the source vertices and capturing its
 * outputs into the destination buffer, with rasterization off. A pose update rounds the bone
 * count, picks how the matrices reach the shader (plain uniforms, a uniform block or a float
 * texture) and writes them. A later skinning request finds or builds the matching shader and
 * queues the work; the request marked as last runs the whole queue. Shaders and queue are
 * file-wide state, and queued entries hold raw pointers, so requests must be cancelled before a
 * buffer or pose they name goes away.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// Three rows of four floats. The fourth matrix row is the constant 0, 0, 0, 1 written into the
// shader text, so it is never uploaded.
constexpr int kFloatsPerBone = 12;

// ---- Bone limits ----

bool UniformMethodSupports(int boneCount)
{
    // Components come four to a vec4 and a bone takes three vec4s, with ten vec4s held back. With
    // 1024 components: 256 - 10 = 246, 246 / 3 = 82, so the strict comparison accepts up to 81
    // bones, which is 80 after the pose buffer's rounding to multiples of eight.
    return boneCount < ((GetGraphicsCaps().gles.maxVertexUniformComponents / 4) - 10) / 3;
}

bool UniformBufferMethodSupports(int boneCount)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // 48 bytes is three vec4s of 16 bytes. A 16384-byte block therefore holds 341 bones, or 336
    // once counts are rounded to multiples of eight.
    return gles.hasUniformBufferSkinning && boneCount <= gles.maxUniformBlockSize / 48;
}

bool TextureMethodSupports(int boneCount)
{
    // The bone texture has one row per bone, so its height is what the size limit restricts; its
    // width is always 3.
    return boneCount <= GetGraphicsCaps().maxTextureSize;
}

// ---- Bone methods ----

class UniformTFMethod final : public TFBoneMethod
{
public:
    UniformTFMethod() : TFBoneMethod(kUniform) {}
    float* MapBoneBuffer(int floatCount) override
    {
        m_Bones.resize(static_cast<size_t>(std::max(floatCount, 0)));
        return m_Bones.empty() ? nullptr : m_Bones.data();
    }
    // Nothing is sent here. Uniform values belong to a program, so they can only go out in
    // BindForRendering, when the skinning program is current.
    void UnmapBoneBuffer() override {}
    void BindForRendering(int location) override
    {
        // The count is in vec4s, not floats: 8 bones give 96 floats and 24 vec4s, which is exactly
        // the bones[max_bone_count*3] array the shader declares for that bone count.
        if (!m_Bones.empty())
            gGL->glUniform4fv(location, static_cast<GLsizei>(m_Bones.size() / 4), m_Bones.data());
    }
    void DoneRendering() override {}
    bool IsBoneCountSupported(int boneCount) const override { return UniformMethodSupports(boneCount); }

private:
    std::vector<float> m_Bones;
};

class UniformBufferTFMethod final : public TFBoneMethod
{
public:
    UniformBufferTFMethod() : TFBoneMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override { ReleaseBuffer(); }
    float* MapBoneBuffer(int floatCount) override
    {
        // A buffer the GPU may still read is never written: every map takes a fresh one.
        ReleaseBuffer();
        if (floatCount <= 0)
            return nullptr;
        const size_t size = static_cast<size_t>(floatCount) * 4;
        m_Buffer = GetBufferManagerGLES().AcquireBuffer(size, DataBufferGLES::kUsageUniform, false);
        // Stays null when no buffer was acquired. The caller then writes no matrices, and
        // UnmapBoneBuffer returns early on the null pointer.
        m_Mapped = m_Buffer ? m_Buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT) : nullptr;
        return static_cast<float*>(m_Mapped);
    }
    void UnmapBoneBuffer() override
    {
        if (!m_Mapped)
            return;
        m_Buffer->Unmap();
        m_Buffer->RecordUpdate();
        m_Mapped = nullptr;
    }
    void BindForRendering(int) override
    {
        // Binding point 0 is the one FindOrBuildShader assigns to MtxBlock, so the location
        // argument is not needed.
        if (m_Buffer)
            gGL->BindUniformBuffer(0, m_Buffer->GetBuffer());
    }
    void DoneRendering() override
    {
        if (m_Buffer)
            m_Buffer->RecordRender();
    }
    bool IsBoneCountSupported(int boneCount) const override { return UniformBufferMethodSupports(boneCount); }

private:
    // Also reached while still mapped, if a map was never followed by an unmap or the object is
    // destroyed in between; the mapping is ended before the buffer is given up. Calling it with no
    // buffer does nothing.
    void ReleaseBuffer()
    {
        if (m_Mapped)
            m_Buffer->Unmap();
        m_Mapped = nullptr;
        if (m_Buffer)
            m_Buffer->Release();
        m_Buffer = nullptr;
    }

    DataBufferGLES* m_Buffer = nullptr;
    void* m_Mapped = nullptr;
};

// Keeps the matrices in a float texture of three texels by one row per bone. Floats are collected
// in a CPU staging array and copied on unmap. Three textures are used in rotation, and each
// remembers its own row count, because a change of bone count reaches them one at a time.
class TextureTFMethod final : public TFBoneMethod
{
public:
    TextureTFMethod() : TFBoneMethod(kTexture) {}
    ~TextureTFMethod() override
    {
        if (!gGL)
            return;
        for (uint32_t& texture : m_Textures)
            gGL->DeleteTexture(texture);
    }
    float* MapBoneBuffer(int floatCount) override
    {
        m_BoneCount = std::max(floatCount, 0) / kFloatsPerBone;
        // The staging array grows but never shrinks, so it can be larger than the current pose.
        // The upload size is therefore computed from m_BoneCount and not from the array's size.
        if (m_Staging.size() < static_cast<size_t>(std::max(floatCount, 0)))
            m_Staging.resize(static_cast<size_t>(floatCount));
        return m_BoneCount > 0 ? m_Staging.data() : nullptr;
    }
    void UnmapBoneBuffer() override
    {
        if (m_BoneCount <= 0)
            return;
        ApiGLES& api = *gGL;
        uint32_t& texture = m_Textures[m_Current];
        // The shader addresses rows by the bone count, so the texture has exactly that many
        // (a taller one left from a larger skeleton would be sampled at the wrong rows).
        if (!texture || texture == gl::kInvalidName || m_Rows[m_Current] != m_BoneCount)
        {
            api.DeleteTexture(texture);
            texture = api.CreateTexture(kTexDim2D, gl::kTexFormatRGBA32F, 1, 3, m_BoneCount, 1);
            // Float textures are not filterable everywhere; the shader samples texel centres.
            api.TextureSampler(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 0, 0.0f, false,
                               kShadowSamplingNone, gl::kTextureSrgbSkipDecode);
            m_Rows[m_Current] = m_BoneCount;
        }
        // The size is in bytes: 8 bones x 12 floats x 4 = 384, which is 8 rows of three 16-byte
        // texels.
        api.TextureSubImage(texture, kTexDim2D, 0, gl::kTexFormatRGBA32F, 0, 0, 0, 3, m_BoneCount,
                            static_cast<size_t>(m_BoneCount) * kFloatsPerBone * 4, m_Staging.data());
    }
    void BindForRendering(int) override
    {
        // Unit 0 matches the value FindOrBuildShader stores in the sampler uniform when the
        // program is built.
        if (g_DeviceStateGLES)
            gles::SetTexture(*g_DeviceStateGLES, 0, kTexDim2D, m_Textures[m_Current], kSamplerNone);
    }
    void DoneRendering() override
    {
        if (g_DeviceStateGLES)
            gles::SetTexture(*g_DeviceStateGLES, 0, kTexDim2D, 0, kSamplerNone);
        // The next upload goes to a texture the GPU is done with.
        m_Current = (m_Current + 1) % 3;
    }
    bool IsBoneCountSupported(int boneCount) const override { return TextureMethodSupports(boneCount); }

private:
    std::vector<float> m_Staging;
    uint32_t m_Textures[3] = {};
    int m_Current = 0;
    int m_BoneCount = 0;
    int m_Rows[3] = {};
};

// ---- Shaders ----

struct TFShader
{
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    int bonesLocation = -1;
};

// One queued skinning draw. Nothing in it is owned: the buffers and the pose belong to the caller,
// and the shader pointer refers to a value inside s_Shaders. It is read only when the queue runs,
// so every pointer must stay valid until then or the request must be cancelled.
struct DeferredSkinningOperation
{
    GfxBuffer* source;
    uint32_t sourceStride;
    const TFShader* shader;
    GfxBuffer* destination;
    TransformFeedbackSkinPoseBuffer* poseBuffer;
    GfxBuffer* skin;
    int vertexCount;
    int bonesPerVertex;
    uint32_t channelMask;
};

// Has to be a node-based container. Queued operations keep pointers to its values, and std::map
// leaves those in place when later shaders are inserted.
std::map<uint64_t, TFShader> s_Shaders;
uint32_t s_FragmentShader = 0;
// Keyed by program, so equal programs run one after the other.
std::multimap<uint32_t, DeferredSkinningOperation> s_Queue;

bool IsES()
{
    return IsGfxLevelES(GetGraphicsCaps().gles.level);
}

// OpenGL ES cannot link a program without a fragment shader, so a minimal one is supplied. Its
// colour is never seen, since the queue runs with rasterization discarded.
std::string FragmentShaderSource()
{
    std::string text = std::string("#version ") + (IsES() ? "300 es" : "150") + "\n" + "\n";
    if (IsES())
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return text;
}

// Builds the shader text for one combination of channels, influences, bone storage and bone count.
// Attribute locations are fixed here as 0 position, 2 normal, 3 tangent, 4 bone indices and 5
// weights, and BindStreams feeds the same numbers; change both together. The out_ names must
// likewise match the varyings listed in FindOrBuildShader.
std::string VertexShaderSource(uint32_t channelMask, int bonesPerVertex, TFBoneMethod::Kind kind, int boneCount)
{
    const bool es = IsES();
    const bool normal = (channelMask & TransformFeedbackSkinning::kChannelNormal) != 0;
    const bool tangent = (channelMask & TransformFeedbackSkinning::kChannelTangent) != 0;
    const char* precision = es ? " highp " : " ";
    std::string s = std::string("#version ") + (es ? "300 es\n" : "150\n") + "\n";
    if (!es)
        s += "#extension GL_ARB_explicit_attrib_location : enable\n";
    // The bone count becomes a compile-time constant because it sizes the arrays and scales the
    // texture rows. That is why it is also part of the shader key.
    s += "const int max_bone_count = " + std::to_string(boneCount) + ";\nconst" + precision +
         "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst" + precision +
         "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=" + std::to_string(0) +
         ") in vec3 in_vertex;\n";
    if (normal)
        s += "layout(location=" + std::to_string(2) + ") in vec3 in_normal;\n";
    if (tangent)
        s += "layout(location=" + std::to_string(3) + ") in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
    {
        s += "layout(location=" + std::to_string(4) + ") in ivec2 in_boneIndices;\n";
        s += "layout(location=" + std::to_string(5) + ") in vec2  in_boneWeights;\n";
    }
    else if (bonesPerVertex == 4)
    {
        s += "layout(location=" + std::to_string(4) + ") in ivec4 in_boneIndices;\n";
        s += "layout(location=" + std::to_string(5) + ") in vec4  in_boneWeights;\n";
    }
    else
    {
        s += "layout(location=" + std::to_string(4) + ") in int in_boneIndices;\n";
    }
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    // Each variant defines GET_MATRIX(idx) and leaves the mat4 open after three vec4s; the text
    // added after the switch closes it with the constant last row. The rest of the shader is then
    // the same for all three storages.
    switch (kind)
    {
    case TFBoneMethod::kUniform:
        s += "uniform vec4 bones[max_bone_count*3];\n";
        s += "#define GET_MATRIX(idx) ";
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
        break;
    case TFBoneMethod::kUniformBuffer:
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
        s += "#define GET_MATRIX(idx) ";
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
        break;
    case TFBoneMethod::kTexture:
        s += "uniform sampler2D bones;\n";
        s += "#define GET_MATRIX(idx) ";
        s += "mat4(";
        // Coordinates point at texel centres: 0.166, 0.5 and 0.833 are the middles of three
        // columns. For bone 2 of 8, the row is 2 x 0.125 + 0.0625 = 0.3125, the middle of the
        // third row.
        s += "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        s += "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        s += "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
        break;
    }
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        // The first influence is applied unconditionally; the later ones are fetched only when
        // their weight is above zero, so indices paired with a zero weight are never looked up.
        s += "\tif(in_boneWeights[1] > 0.0)\n";
        s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            s += "\tif(in_boneWeights[2] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            s += "\tif(in_boneWeights[3] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // The vector stands on the left on purpose. GET_MATRIX puts matrix rows into mat4 columns, so
    // the matrix is transposed, and vector times matrix gives the usual product. Swapping the
    // operands would lose the translation.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w = 0 the translation drops out of directions. The tangent gets the same treatment but
    // keeps its own w unchanged.
    if (normal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangent)
        s +=
            "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

// Through the device state where there is one, so its built-in matrices are sent again.
void UseProgram(uint32_t program)
{
    if (g_DeviceStateGLES)
        gles::UseGLSLProgram(*g_DeviceStateGLES, program, false, 0);
    else
        gGL->BindProgram(program, false);
}

// The shader of a key, built on first use; null (nothing entered) when it cannot be built.
const TFShader* FindOrBuildShader(uint32_t channelMask, int bonesPerVertex, TFBoneMethod::Kind kind, int boneCount)
{
    const uint64_t key = TransformFeedbackSkinning::ShaderKey(channelMask, bonesPerVertex, kind, boneCount);
    if (auto found = s_Shaders.find(key); found != s_Shaders.end())
        return &found->second;
    ApiGLES& api = *gGL;
    if (!s_FragmentShader || s_FragmentShader == gl::kInvalidName)
    {
        s_FragmentShader = api.CreateShader(gl::kFragmentShaderStage, FragmentShaderSource().c_str());
        if (!api.CheckShader(s_FragmentShader))
        {
            printf_console("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            s_FragmentShader = 0;
            return nullptr;
        }
    }
    TFShader shader;
    const std::string source = VertexShaderSource(channelMask, bonesPerVertex, kind, boneCount);
    shader.vertexShader = api.CreateShader(gl::kVertexShaderStage, source.c_str());
    if (!api.CheckShader(shader.vertexShader))
    {
        printf_console("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    shader.program = api.CreateGraphicsProgram(shader.vertexShader, 0, 0, 0, s_FragmentShader);
    // The order here is the memory layout of the output vertex, since the outputs are interleaved:
    // position, then normal, then tangent. With all three that is 12 + 12 + 16 = 40 bytes a
    // vertex.
    const char* varyings[3];
    GLsizei varyingCount = 0;
    if (channelMask & TransformFeedbackSkinning::kChannelPosition)
        varyings[varyingCount++] = "out_pos";
    if (channelMask & TransformFeedbackSkinning::kChannelNormal)
        varyings[varyingCount++] = "out_normal";
    if (channelMask & TransformFeedbackSkinning::kChannelTangent)
        varyings[varyingCount++] = "out_tangent";
    // Must come before the link: the list of captured outputs takes effect only when the program
    // is linked.
    api.glTransformFeedbackVaryings(shader.program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    api.LinkProgram(shader.program);
    if (!api.CheckProgram(shader.program))
    {
        printf_console("ERROR: Unable to link Transform Feedback shader!\n");
        api.DeleteShader(shader.vertexShader);
        return nullptr;
    }
    switch (kind)
    {
    case TFBoneMethod::kUniformBuffer:
        shader.bonesLocation = static_cast<int>(api.glGetUniformBlockIndex(shader.program, "MtxBlock"));
        api.glUniformBlockBinding(shader.program, static_cast<GLuint>(shader.bonesLocation), 0);
        break;
    case TFBoneMethod::kTexture:
    {
        // The sampler is set with the program current; the device's program is put back.
        const uint32_t previous = api.currentProgram;
        shader.bonesLocation = api.glGetUniformLocation(shader.program, "bones");
        UseProgram(shader.program);
        api.glUniform1i(shader.bonesLocation, 0);
        UseProgram(previous);
        break;
    }
    case TFBoneMethod::kUniform:
        shader.bonesLocation = api.glGetUniformLocation(shader.program, "bones");
        break;
    }
    return &s_Shaders.emplace(key, shader).first->second;
}

// ---- Executing the queue ----

DataBufferGLES* DataOf(GfxBuffer* buffer)
{
    // Gives null for a null buffer as well as for one of another class, so callers need a single
    // check.
    auto* own = dynamic_cast<DrawBufferBaseGLES*>(buffer);
    return own ? own->GetDataBuffer() : nullptr;
}

// Points the vertex attributes at one operation's buffers. The source vertex is read as tightly
// ordered floats: position at byte 0, normal at 12, and tangent at 24, or at 12 when there is no
// normal. sourceStride may be larger than that.
void BindStreams(const DeferredSkinningOperation& op)
{
    ApiGLES& api = *gGL;
    const uint32_t source = DataOf(op.source) ? DataOf(op.source)->GetBuffer() : 0;
    const uint32_t skin = DataOf(op.skin) ? DataOf(op.skin)->GetBuffer() : 0;
    const int stride = static_cast<int>(op.sourceStride);
    const bool normal = (op.channelMask & TransformFeedbackSkinning::kChannelNormal) != 0;
    const bool tangent = (op.channelMask & TransformFeedbackSkinning::kChannelTangent) != 0;
    auto offset = [](uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); };
    uint32_t used = 1u << 0 | 1u << 4;
    api.EnableVertexArrayAttrib(0, source, gl::kVertexArrayAttribFloat, 3, kVertexFormatGLESFloat, stride, offset(0));
    if (normal)
    {
        api.EnableVertexArrayAttrib(2, source, gl::kVertexArrayAttribFloat, 3, kVertexFormatGLESFloat, stride,
                                    offset(12));
        used |= 1u << 2;
    }
    if (tangent)
    {
        api.EnableVertexArrayAttrib(3, source, gl::kVertexArrayAttribFloat, 4, kVertexFormatGLESFloat, stride,
                                    offset(normal ? 24 : 12));
        used |= 1u << 3;
    }
    // Weights come first in the skin stream, then indices. Two influences take 8 + 8 = 16 bytes,
    // four take 16 + 16 = 32. Otherwise the stream is one 4-byte index with no weight, and
    // location 5 stays unused.
    switch (op.bonesPerVertex)
    {
    case 2:
        api.EnableVertexArrayAttrib(5, skin, gl::kVertexArrayAttribFloat, 2, kVertexFormatGLESFloat, 16, offset(0));
        api.EnableVertexArrayAttrib(4, skin, gl::kVertexArrayAttribInteger, 2, kVertexFormatGLESUInt32, 16, offset(8));
        used |= 1u << 5;
        break;
    case 4:
        api.EnableVertexArrayAttrib(5, skin, gl::kVertexArrayAttribFloat, 4, kVertexFormatGLESFloat, 32, offset(0));
        api.EnableVertexArrayAttrib(4, skin, gl::kVertexArrayAttribInteger, 4, kVertexFormatGLESUInt32, 32, offset(16));
        used |= 1u << 5;
        break;
    default:
        api.EnableVertexArrayAttrib(4, skin, gl::kVertexArrayAttribInteger, 1, kVertexFormatGLESUInt32, 4, offset(0));
        break;
    }
    // Attributes left on by earlier draws would read past these buffers.
    const int maxAttributes = std::min(GetGraphicsCaps().gles.maxVertexAttributes, 32);
    // Location 0 is skipped because every operation enables it. The limit of 32 keeps the shift
    // within the 32-bit mask.
    for (int location = 1; location < maxAttributes; ++location)
    {
        const uint32_t bit = 1u << location;
        if (!(used & bit) && (api.enabledAttributeMask & bit))
            api.DisableVertexArrayAttrib(static_cast<uint32_t>(location));
    }
}

void ExecuteQueue()
{
    ApiGLES& api = *gGL;
    const uint32_t previousProgram = api.currentProgram;
    api.Enable(gl::kRasterizerDiscard);
    for (auto& entry : s_Queue)
    {
        const DeferredSkinningOperation& op = entry.second;
        auto* destination = dynamic_cast<DrawBufferBaseGLES*>(op.destination);
        if (!destination || !DataOf(op.source) || !DataOf(op.skin))
            continue;
        destination->EnsureBuffer(destination->GetBufferSize());
        DataBufferGLES* output = destination->GetDataBuffer();
        if (!output)
            continue;
        output->EnsureStorage(destination->GetBufferSize());
        api.BindTransformFeedbackBuffer(0, output->GetBuffer());
        // The program has to be current before BindForRendering, because the plain uniform method
        // writes straight into the current program.
        UseProgram(op.shader->program);
        TFBoneMethod* method = op.poseBuffer->GetMethod();
        method->BindForRendering(op.shader->bonesLocation);
        BindStreams(op);
        // Drawn as points so that each vertex is processed and captured once, in order. Output
        // vertex i is then the skinned source vertex i.
        api.DrawCapture(kPrimitivePoints, static_cast<uint32_t>(op.vertexCount));
        method->DoneRendering();
        output->RecordUpdate();
        // The GPU reads these until the capture is done: the pool must not hand them out.
        DataOf(op.source)->RecordRender();
        DataOf(op.skin)->RecordRender();
    }
    s_Queue.clear();
    api.Disable(gl::kRasterizerDiscard);
    if (GetGraphicsCaps().gles.hasUniformBuffer)
        api.BindUniformBuffer(0, 0);
    api.BindTransformFeedbackBuffer(0, 0);
    // The device's program is current again for its next draw.
    if (previousProgram != api.currentProgram)
        UseProgram(previousProgram);
}
} // namespace

// ---- Pose buffer ----

void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* matrices, int count)
{
    count = matrices ? std::max(count, 0) : 0;
    // Rounds up to a multiple of eight: 0 stays 0, 1 gives 8, 8 stays 8 and 9 gives 16. Skeletons
    // of 9 to 16 bones therefore share shaders instead of each count building its own.
    const int rounded = (count + 7) & ~7;
    // The method is replaced only when it cannot hold the new count. A pose that shrinks keeps the
    // method it has, even if an earlier choice in the list below would now fit.
    if (rounded != m_BoneCount && m_Method && !m_Method->IsBoneCountSupported(rounded))
        m_Method.reset();
    m_BoneCount = rounded;
    if (!m_Method)
    {
        // Tried in a fixed order: plain uniforms, then the uniform block, then the texture, which
        // is taken without checking its limit.
        if (UniformMethodSupports(rounded))
            m_Method = std::make_unique<UniformTFMethod>();
        else if (UniformBufferMethodSupports(rounded))
            m_Method = std::make_unique<UniformBufferTFMethod>();
        else
            m_Method = std::make_unique<TextureTFMethod>();
    }
    float* out = m_Method->MapBoneBuffer(kFloatsPerBone * rounded);
    if (!out)
        return;
    const int written = std::min(rounded, count);
    for (int bone = 0; bone < written; ++bone)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                *out++ = matrices[bone].Get(row, column);
    m_Method->UnmapBoneBuffer();
}

// ---- Requests ----

uint64_t TransformFeedbackSkinning::ShaderKey(uint32_t channelMask, int bonesPerVertex, TFBoneMethod::Kind kind,
                                              int boneCount)
{
    // Each part has its own bit range: channels below bit 16, influences from 16, kind from 19 and
    // bone count from 25. Influences must stay below 8 and the channel mask below 65536, or parts
    // would run into each other and different shaders could share a key.
    return static_cast<uint64_t>(channelMask) + (static_cast<uint64_t>(bonesPerVertex) << 16) +
           (static_cast<uint64_t>(kind) << 19) + (static_cast<uint64_t>(boneCount) << 25);
}

void TransformFeedbackSkinning::SkinMesh(const VertexStreamSource& source, GfxBuffer* skin,
                                         TransformFeedbackSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
                                         int vertexCount, int bonesPerVertex, uint32_t channelMask, bool last)
{
    // The pose must have been updated at least once, since that is what creates its method; the
    // method's kind and the bone count select the shader. A request failing these checks is
    // dropped silently.
    if (gGL && poseBuffer && poseBuffer->GetMethod() && source.buffer && skin && destination && vertexCount > 0)
    {
        if (const TFShader* shader = FindOrBuildShader(channelMask, bonesPerVertex, poseBuffer->GetMethod()->GetKind(),
                                                       poseBuffer->GetBoneCount()))
        {
            const DeferredSkinningOperation op = {source.buffer, source.stride, shader,         destination, poseBuffer,
                                                  skin,          vertexCount,   bonesPerVertex, channelMask};
            // Requests with the same program run in the order they were made, but different
            // programs run in order of their GL names. A request must not rely on the output of
            // another one in the same queue.
            s_Queue.emplace(shader->program, op);
        }
    }
    // Outside the check above, so a last request that was itself dropped still runs what earlier
    // ones queued.
    if (last && gGL && !s_Queue.empty())
        ExecuteQueue();
}

void TransformFeedbackSkinning::CancelRequestsUsing(const GPUSkinPoseBuffer* poseBuffer)
{
    std::erase_if(s_Queue, [&](const auto& entry) { return entry.second.poseBuffer == poseBuffer; });
}

void TransformFeedbackSkinning::CancelRequestsUsing(const GfxBuffer* buffer)
{
    // A buffer can serve in any of three roles, so all are compared; a match in one removes the
    // whole operation.
    std::erase_if(s_Queue,
                  [&](const auto& entry)
                  {
                      const DeferredSkinningOperation& op = entry.second;
                      return op.source == buffer || op.skin == buffer || op.destination == buffer;
                  });
}

void TransformFeedbackSkinning::CleanupTransformFeedbackShaders()
{
    // The queue goes first because its operations point into s_Shaders. Pending requests are
    // discarded, not run. Without a GL API object the names are just forgotten, and later requests
    // build their shaders anew.
    s_Queue.clear();
    if (gGL)
    {
        gGL->DeleteShader(s_FragmentShader);
        for (auto& entry : s_Shaders)
        {
            gGL->DeleteProgram(entry.second.program);
            gGL->DeleteShader(entry.second.vertexShader);
        }
    }
    s_FragmentShader = 0;
    s_Shaders.clear();
}

size_t TransformFeedbackSkinning::GetShaderCountForTests()
{
    return s_Shaders.size();
}

size_t TransformFeedbackSkinning::GetQueuedCountForTests()
{
    return s_Queue.size();
}
