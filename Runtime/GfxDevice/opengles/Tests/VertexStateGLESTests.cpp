/*
 * Checks how vertex channels become GL vertex attributes, which data stands in for channels a mesh
 * lacks, and how declarations are shared. The attribute tests build a small mesh on a fake driver,
 * bind channels to numbers and call SetVertexStateGLES. They then read the outcome from the
 * attribute state held by the api object, its mask of enabled locations, the recorded driver calls
 * and the log. The remaining tests need no driver: one captures what the device writes into its
 * default buffers, the other compares the pointers a declaration cache returns.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/BufferDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/GfxDevice/opengles/VertexStateGLES.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class VertexStateFakeGLES : public FakeDeviceGLES
{
protected:
    ~VertexStateFakeGLES() override
    {
        // Released by hand in the reverse of the order StartWithMesh creates them. Left to the
        // members' own destructors, the mesh and device would outlive the buffer manager released
        // below. The base fixture is still whole here, since its destructor runs after this one.
        mesh.reset();
        device.reset();
        ReleaseBufferManagerGLES();
    }
    void StartWithMesh(GfxDeviceLevelGL level)
    {
        Start(level);
        device = std::make_unique<BufferDeviceGLES>();
        mesh = std::make_unique<VertexBufferGLES>();
        // Eight vertices of 16 bytes: 12 for the position and 4 for the colour.
        const std::vector<unsigned char> bytes(16 * 8, 0);
        mesh->Update(kGfxBufferModeImmutable, kGfxBufferLabelDefault, bytes.size(), bytes.data());
        // The stream only borrows the buffer, so mesh must stay alive as long as stream is used.
        stream.buffer = mesh.get();
        stream.stride = 16;
    }
    // Position (3 floats) and colour in stream 0; the normal in stream 1, which the mesh lacks.
    static VertexChannelsInfo Layout()
    {
        VertexChannelsInfo info;
        info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // Declared with dimension 1, as one packed 4-byte value; the attribute made from it has
        // four normalized components.
        info.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
        info.channels[kShaderChannelNormal] = ChannelInfo{1, 0, kChannelFormatFloat, 3};
        // Overlaps the colour on purpose of the layout's size: one float at offset 12 still ends
        // within the 16-byte vertex.
        info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 1};
        return info;
    }
    std::unique_ptr<BufferDeviceGLES> device;
    std::unique_ptr<VertexBufferGLES> mesh;
    VertexStreamSource stream;
};

TEST_F(VertexStateFakeGLES, ChannelsReachTheirLocationsWithTheirStreamsAndDefaults)
{
    StartWithMesh(kGfxLevelES3);
    const VertexDeclarationGLES declaration(Layout());
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    channels.Bind(kShaderChannelNormal, 2);
    // Binding numbers are not locations throughout: 4 arrives at location 3 here, and 11 at
    // location 10 in the limit test.
    channels.Bind(kShaderChannelTexCoord0, 4);
    // Starts at vertex 2 with one stream and asks for default data for 5 vertices.
    SetVertexStateGLES(channels, &declaration, &stream, 2, 1, 5);

    const uint32_t meshName = mesh->GetDataBuffer()->GetBuffer();
    const ApiGLES::VertexArray& position = api->vertexAttribute[0];
    EXPECT_EQ(position.buffer, meshName);
    EXPECT_EQ(position.stride, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(position.pointer), 32u) << "first vertex 2 of stride 16";
    EXPECT_EQ(position.format, TranslateGLES::VertexArrayKindBitfield(gl::kVertexArrayAttribFloat) |
                                   TranslateGLES::VertexArraySizeBitfield(3) |
                                   TranslateGLES::VertexArrayTypeBitfield(kVertexFormatGLESFloat));
    const ApiGLES::VertexArray& color = api->vertexAttribute[1];
    // Two vertices of 16 bytes plus the colour's offset of 12 give 44.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(color.pointer), 44u);
    EXPECT_EQ(color.format, TranslateGLES::VertexArrayKindBitfield(gl::kVertexArrayAttribNormalized) |
                                TranslateGLES::VertexArraySizeBitfield(4) |
                                TranslateGLES::VertexArrayTypeBitfield(kVertexFormatGLESColor));
    // The normal comes from the device's default data, 8 bytes per vertex, 8 vertices.
    GfxBuffer* defaults = device->GetDefaultVertexBuffer(1, 5);
    // Asking again for the same kind and vertex count returns the buffer the attribute already
    // uses, which lets the test compare buffer names.
    ASSERT_NE(defaults, nullptr);
    // The 5 vertices are rounded up to the next power of two, 8, and 8 times 8 bytes is 64.
    EXPECT_EQ(defaults->GetBufferSize(), 64u);
    EXPECT_EQ(api->vertexAttribute[2].buffer, static_cast<DrawBufferBaseGLES*>(defaults)->GetDataBuffer()->GetBuffer());
    EXPECT_EQ(api->vertexAttribute[2].stride, 8);
    EXPECT_EQ(api->vertexAttribute[3].buffer, meshName) << "texcoord 0 at location 3";
    EXPECT_EQ(api->enabledAttributeMask, 0xFu);
}

TEST_F(VertexStateFakeGLES, MissingChannelsAreSkippedWithoutDefaultsAndUnusedLocationsDisabled)
{
    StartWithMesh(kGfxLevelES3);
    const VertexDeclarationGLES declaration(Layout());
    ChannelAssigns full;
    full.Bind(kShaderChannelVertex, 0);
    full.Bind(kShaderChannelColor, 1);
    full.Bind(kShaderChannelNormal, 2);
    SetVertexStateGLES(full, &declaration, &stream, 0, 1, 4);
    // Three locations have to be on first, otherwise the disable calls expected below could not
    // occur.
    ASSERT_EQ(api->enabledAttributeMask, 0x7u);

    driver.ClearCalls();
    ChannelAssigns positionOnly;
    positionOnly.Bind(kShaderChannelVertex, 0);
    positionOnly.Bind(kShaderChannelNormal, 2);
    // The last argument is 0, so no default data is supplied. The normal is still bound but has no
    // stream, and its location ends up disabled just like that of the colour, which is no longer
    // bound.
    SetVertexStateGLES(positionOnly, &declaration, &stream, 0, 1, 0);
    EXPECT_EQ(api->enabledAttributeMask, 0x1u);
    EXPECT_EQ(driver.CallsOf({"glDisableVertexAttribArray"}),
              (std::vector<std::string>{"glDisableVertexAttribArray(1)", "glDisableVertexAttribArray(2)"}));
}

TEST_F(VertexStateFakeGLES, UnspecifiedTexcoordsAndLocationsBeyondTheLimitAreRefused)
{
    // Set before Start, so that the device comes up with this limit. Locations 0 to 3 remain valid
    // and location 10 is beyond them.
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 4;
    StartWithMesh(kGfxLevelES3);
    const VertexDeclarationGLES declaration(Layout());
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelTexCoord0, 3);  // the unused component
    channels.Bind(kShaderChannelTexCoord0, 11); // location 10
    LogRecorderGLES log;
    SetVertexStateGLES(channels, &declaration, &stream, 0, 1, 0);
    EXPECT_EQ(log.Count("Warning: unspecified texcoord bound"), 1);
    EXPECT_EQ(log.Count("Warning: Exceeds maximum vertex attributes."), 1);
    // A refused channel costs only its own attribute; the position bound in the same call is still
    // set.
    EXPECT_EQ(api->enabledAttributeMask, 0x1u);
}

TEST(DefaultVertexBuffer, HoldsItsKindsPatternForAPowerOfTwoOfVertices)
{
    // Overrides the upload only to look at the data, so the buffer logic under test is the one
    // from the base class.
    class Device : public GfxDeviceNull
    {
    public:
        void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                          uint32_t flags) override
        {
            GfxDeviceNull::UpdateBuffer(buffer, mode, label, size, data, flags);
            // Copies the words because the data pointer belongs to the caller. Each upload
            // replaces the previous one, so words shows the latest upload only.
            words.assign(static_cast<const uint32_t*>(data), static_cast<const uint32_t*>(data) + size / 4);
        }
        std::vector<uint32_t> words;
    } device;
    GfxBuffer* normals = device.GetDefaultVertexBuffer(1, 3);
    ASSERT_NE(normals, nullptr);
    // Three vertices round up to four, at 8 bytes each.
    EXPECT_EQ(normals->GetBufferSize(), 32u);
    EXPECT_EQ(device.words,
              (std::vector<uint32_t>{0x00FF0000u, 0xFFu, 0x00FF0000u, 0xFFu, 0x00FF0000u, 0xFFu, 0x00FF0000u, 0xFFu}));
    // The first request already made room for four vertices, so no new buffer is needed and the
    // pointer stays the same.
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 4), normals) << "big enough already";
    GfxBuffer* others = device.GetDefaultVertexBuffer(0, 1);
    EXPECT_EQ(device.words, (std::vector<uint32_t>{0xFFFFFFFFu, 0u}));
    EXPECT_NE(others, normals);
    // Kinds 0 and 1 have a pattern; for kind 2 callers must be ready for null.
    EXPECT_EQ(device.GetDefaultVertexBuffer(2, 1), nullptr);
}
} // namespace

namespace
{
TEST(VertexDeclarationCacheGLES, EqualLayoutsShareOneDeclaration)
{
    VertexDeclarationCacheGLES cache;
    VertexChannelsInfo a;
    a.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexChannelsInfo b = a;
    b.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    VertexDeclaration* first = cache.GetVertexDecl(a);
    // Passes a copy, so the lookup can succeed only by comparing the contents and not the address.
    EXPECT_EQ(cache.GetVertexDecl(VertexChannelsInfo(a)), first);
    VertexDeclaration* second = cache.GetVertexDecl(b);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(static_cast<VertexDeclarationGLES*>(second)->channels[kShaderChannelColor].offset, 12);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    // Checked for non-null only: after Clear the old pointers must not be used, and a new
    // declaration could land at the same address.
    EXPECT_NE(cache.GetVertexDecl(a), nullptr);
}
} // namespace
