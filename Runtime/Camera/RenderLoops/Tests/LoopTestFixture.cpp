/*
 * Draws quads and builds shader texts for the render loop tests, and journals what the loops ask
 * for. A quad keeps its vertices in memory and marks itself dirty when they change; the first draw
 * after that uploads them to the current device, so quads can be set up before a device exists.
 * Each draw adds a line to one shared journal, which tests clear and then compare with the order
 * they expect. The shader functions wrap GLSL bodies in the shader text format, with both stages
 * in one source that is split by the VERTEX and FRAGMENT defines.
 */
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"

#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <sstream>

namespace LoopTesting
{
// Created at the first call and shared by everything in the process, so entries stay from one test
// to the next until somebody clears them.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

QuadRenderer::QuadRenderer(const std::string& n, uint8_t type) : BaseRenderer(type), name(n) {}

QuadRenderer::~QuadRenderer()
{
    // A quad that was never drawn has no buffer, and a quad may outlive the device. The unchecked
    // getter lets the destructor ask whether there still is one; without it the buffer is left
    // alone.
    if (m_VertexBuffer != nullptr && GetUncheckedGfxDevice() != nullptr)
        GetGfxDevice().DeleteBuffer(m_VertexBuffer);
}

void QuadRenderer::UpdateTransformInfo()
{
    // The world bounds are derived from the local ones and the matrix, so a change to either needs
    // SetTransformDirty before this runs again.
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
}

void QuadRenderer::SetQuad(float x0, float y0, float x1, float y1, float depth, const ColorRGBAf& color)
{
    // In triangle strip order: the first three corners form one triangle and the last three the
    // other, sharing the edge from (x1, y0) to (x0, y1). Listed around the outline, the strip
    // would not cover the quad.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i)
    {
        // Seven floats for each vertex, three for the position and four for the colour. Render
        // describes the same layout to the device, so the two must change together.
        const float v[7] = {corners[i][0], corners[i][1], depth, color.r, color.g, color.b, color.a};
        std::copy(v, v + 7, m_Vertices[i]);
    }
    // Centre and half size: corners (-1, -1) and (1, 1) give centre 0 and half size 1. The
    // absolute values allow swapped corners, and 0.01 in z keeps the box from being flat.
    localBounds = AABB(Vector3f((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, depth),
                       Vector3f(std::abs(x1 - x0) * 0.5f, std::abs(y1 - y0) * 0.5f, 0.01f));
    m_Dirty = true;
    SetTransformDirty();
}

void QuadRenderer::EnsureBuffers()
{
    GfxDevice& device = GetGfxDevice();
    if (m_VertexBuffer == nullptr)
    {
        m_VertexBuffer = device.CreateVertexBuffer();
        // A new buffer holds nothing yet, so the vertices have to be uploaded even if SetQuad
        // wasn't called since the last upload.
        m_Dirty = true;
    }
    if (m_Dirty)
    {
        device.UpdateBuffer(m_VertexBuffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(m_Vertices),
                            m_Vertices, 0);
        m_Dirty = false;
    }
}

void QuadRenderer::Render(int subset, const ChannelAssigns& channels)
{
    // Counted and journalled before anything reaches the device. The world matrix isn't set here;
    // the caller must have done that.
    ++draws;
    Journal().push_back("draw " + name + " " + std::to_string(subset));
    EnsureBuffers();
    GfxDevice& device = GetGfxDevice();
    VertexChannelsInfo layout;
    // Both channels come from stream 0. The colour starts at byte 12, after three floats of 4
    // bytes, and the stride of a whole vertex is 28.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatFloat, 4};
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = sizeof(m_Vertices[0]);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), channels);
}

void QuadRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    // Leaves one line for the call and then one from Render for each instance: two instances give
    // "multiple 2 ..." followed by two "draw" lines, and draws goes up as well.
    Journal().push_back("multiple " + std::to_string(data.instanceCount) + " " +
                        (data.dynamicBatchingAllowed ? "batching" : "unbatched"));
    // Without merged geometry every instance draws with its own matrix.
    for (uint32_t i = 0; i < data.instanceCount; ++i)
    {
        const BatchInstanceData& instance = data.instances[i];
        GetGfxDevice().SetWorldMatrixAndType(instance.matrix, instance.transformType);
        // The cast is unchecked, so a batch that reaches this method may contain nothing but
        // QuadRenderers.
        static_cast<QuadRenderer*>(instance.renderer)->Render(instance.subMeshIndex, channels);
    }
}

VisibleNode MakeVisibleNode(QuadRenderer& renderer, float lodFade)
{
    VisibleNode node;
    // A plain pointer: the renderer must stay alive for as long as the node is used.
    node.renderer = &renderer;
    node.transformInfo = renderer.GetTransformInfo();
    node.lodFade = lodFade;
    return node;
}

namespace
{
std::string Program(const std::string& vertexBody, const std::string& fragmentBody, const std::string& declarations,
                    const std::string& binds)
{
    std::ostringstream text;
    // GLSL ES wants #version to come before anything else in the source, so it directly follows
    // the opening quote and the binds stay outside the string. The "fp" program is a stub, as the
    // "vp" source already holds both stages.
    text << "Program \"vp\" { SubProgram \"gles3 \" { " << binds << "\n\"#version 300 es\n"
         << "uniform highp mat4 glstate_matrix_mvp;\n"
         << declarations << "\n#ifdef VERTEX\n"
         << vertexBody << "\n#endif\n#ifdef FRAGMENT\nout highp vec4 fragColor;\n"
         << fragmentBody << "\n#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles3 \" { \"#version 300 es\" } }\n";
    return text.str();
}
} // namespace

std::string UnlitColorShader(const std::string& name, const std::string& tags, const std::string& state)
{
    // _Color is declared for both stages but read by the fragment stage alone; vertex colours are
    // ignored. The render loop tests cut the programs out of this text, from Program "vp" to the
    // closing braces of pass, subshader and shader, so its ending matters to them.
    return "Shader \"" + name + "\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\nSubShader { " + tags +
           "\nPass { " + state + "\n" +
           Program("in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
                   "void main() { fragColor = _Color; }", "uniform lowp vec4 _Color;", "Bind \"vertex\" Vertex") +
           "} } }";
}

std::string VertexColorShader(const std::string& name, const std::string& tags, const std::string& state)
{
    // Takes the colour from the vertices through v_Color and declares no properties, so a
    // material's _Color has no effect on the result.
    return "Shader \"" + name + "\" { SubShader { " + tags + "\nPass { " + state + "\n" +
           Program("in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nout lowp vec4 v_Color;\n"
                   "void main() { v_Color = _glesColor; gl_Position = glstate_matrix_mvp * _glesVertex; }",
                   "in lowp vec4 v_Color;\nvoid main() { fragColor = v_Color; }", "",
                   "Bind \"vertex\" Vertex Bind \"color\" Color") +
           "} } }";
}

std::string DepthAsColorShader(const std::string& name)
{
    // Tests and writes depth, so where objects overlap the grey that remains is that of the
    // nearest one.
    return "Shader \"" + name + "\" { SubShader { Pass { ZTest LEqual ZWrite On\n" +
           Program("in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
                   "void main() { fragColor = vec4(vec3(gl_FragCoord.z), 1.0); }", "", "Bind \"vertex\" Vertex") +
           "} } }";
}

std::string ProgramText(const std::string& vertexBody, const std::string& fragmentBody, const std::string& declarations,
                        const std::string& binds)
{
    // Program is local to this file; this makes it available to tests that write their own passes.
    return Program(vertexBody, fragmentBody, declarations, binds);
}

std::string WorldPositionSubProgram(const std::string& keywords, const std::string& declarations,
                                    const std::string& fragmentBody)
{
    // The version line again opens the quoted source. The keywords and the bind stay in front of
    // it, because they belong to the shader text format and not to GLSL.
    return R"(SubProgram "gles3 " { )" + keywords + R"( Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
)" + declarations +
           R"(
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec3 wpos;
void main() { wpos = (_Object2World * _glesVertex).xyz; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
in highp vec3 wpos;
out highp vec4 color;
void main() { )" +
           fragmentBody + R"( }
#endif
" }
)";
}

std::string WorldPositionPass(const std::string& tagsAndState, const std::string& declarations,
                              const std::string& fragmentBody)
{
    // The single variant of a pass, hence the empty keywords block.
    return "Pass { " + tagsAndState + "\n    Program \"vp\" { " +
           WorldPositionSubProgram("", declarations, fragmentBody) + R"( }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
)";
}
} // namespace LoopTesting
