// Compute from scripts over a recording device: buffer sizes refused, data moved in whole
// elements within the buffer and the array, values clamped to their parameter, kernel errors,
// and the draws, materials and command buffers that bind a buffer by its engine ID. On Mesa, a
// kernel doubles a buffer that is read back through GetData.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingComputeDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/ComputeBuffer.h"
#include "scripting-api/ComputeShader.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/Vector4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace computescripttests
{
using OrvaneEngine::ComputeBuffer;
using OrvaneEngine::Vector4;
using Prismel::FastPropertyName;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// The smallest shader a material can be made from. The test that loads it checks stored IDs and
// recorded calls, not pixels.
const char* const kFlatShader = R"(Shader "Tests/ComputeFlat" {
SubShader { Pass {
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

// Records the random-write buffers the device is given.
class WriteTargetDevice : public ComputeRecordingDevice
{
public:
    // Writes each call as "index:ID", so a test can compare the whole list and see that refused
    // buffers never got here.
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override
    {
        writeTargets.push_back(std::to_string(index) + ":" + std::to_string(buffer.m_ID));
    }
    std::vector<std::string> writeTargets;
};

// Runs the script compute API against a recording device, so tests can check which device calls
// were made and with what sizes. m_Native is the engine shader behind the script one and is owned
// by the fixture.
class ComputeScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // The common names are static and may still be set up from an earlier test, so they are
        // initialised only once.
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        // Compute and instancing support are switched on by hand; TearDown resets the capabilities
        // so that they do not leak into other tests.
        GetGraphicsCaps().hasComputeShaders = true;
        GetGraphicsCaps().hasInstancing = true;
        m_Device.compute = &m_Compute;
        // Must be the renderer that LoadShader gives its variant, as a variant is meant for one
        // renderer.
        m_Device.SetRendererForTests(kGfxRendererMetal);
        SetRealGfxDevice(&m_Device);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The engine shader goes first, while the recording devices are still installed. A test
        // that destroys it itself must set m_Native to null.
        if (m_Native != nullptr)
        {
            m_Native->MainThreadCleanup();
            DestroySingleObject(m_Native);
        }
        ResetSharedPassContextForTests();
        ::Shader::ResetForTests();
        ScriptingApiTest::TearDown();
        // The devices are removed only after the base teardown, so anything released there still
        // finds a device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
    }
    // A compute shader of one kernel "Main" with a 32-byte constant buffer holding a float4
    // "v" at 0 and a float4 "w" at 16, and a float2 "pair" in a second 8-byte buffer.
    OrvaneEngine::ComputeShader& LoadShader()
    {
        // Fills in by hand what a loaded asset would hold. Call it once per test, since m_Native
        // keeps only the latest shader and TearDown destroys only that one.
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererMetal;
        ComputeShaderKernel kernel;
        kernel.name = FastPropertyName("Main");
        // One byte of code is enough here, because the recording device notes the calls and no
        // kernel is run.
        kernel.code = {'k'};
        ComputeShaderResource data;
        data.name = FastPropertyName("Data");
        // Gives the kernel an input called "Data", the slot that SetBuffer fills in the binding
        // test.
        kernel.inBuffers.push_back(data);
        // Offsets are in bytes and columns count four-byte values, so four columns make a 16-byte
        // parameter and two make 8 bytes.
        auto param = [](const char* name, int offset, int columns)
        {
            ComputeShaderParam p;
            p.name = FastPropertyName(name);
            p.offset = offset;
            p.colCount = columns;
            return p;
        };
        ComputeShaderCB values;
        values.name = FastPropertyName("Values");
        values.byteSize = 32;
        values.params = {param("v", 0, 4), param("w", 16, 4)};
        ComputeShaderCB pairs;
        pairs.name = FastPropertyName("Pairs");
        pairs.byteSize = 8;
        pairs.params = {param("pair", 0, 2)};
        // The order fixes the layout of the constant data: Values takes bytes 0 to 31 and Pairs
        // bytes 32 to 39. The tests read at those offsets.
        variant.constantBuffers = {values, pairs};
        variant.kernels.push_back(kernel);
        m_Native = static_cast<::ComputeShader*>(
            ::Object::Produce(::ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The variants must be in place before AwakeFromLoad, which prepares the shader from them.
        m_Native->GetVariants() = {variant};
        m_Native->AwakeFromLoad(kDefaultAwakeFromLoad);
        OrvaneEngine::ComputeShader* script = OrvaneEngine::ComputeShader::Of(m_Native);
        EXPECT_NE(script, nullptr);
        return *script;
    }
    // Reads floats back from the constant data. The offset is in bytes but the count is in floats,
    // and together they must stay within the 40 bytes that LoadShader lays out.
    std::vector<float> Values(size_t offset, size_t count) const
    {
        std::vector<float> out(count);
        std::memcpy(out.data(), m_Native->GetConstantBufferData() + offset, count * sizeof(float));
        return out;
    }

    WriteTargetDevice m_Device;
    RecordingComputeDevice m_Compute;
    ::ComputeShader* m_Native = nullptr;
};

TEST_F(ComputeScriptTest, ABufferRefusesCountsAndStridesOutsideItsLimitsIn64BitArithmetic)
{
    struct Case
    {
        int count, stride;
        bool raises;
    };
    // The limit is 2^31 bytes: 2^27 elements of 16 bytes reach it exactly and are accepted, and
    // one element more is refused. The last row comes close to 2^62, which still fits in 64 bits.
    const Case cases[] = {
        {10, 16, false},
        {0, 16, true},
        {-1, 4, true},
        {10, 0, true},
        {10, -4, true},
        {1 << 27, 16, false},
        {(1 << 27) + 1, 16, true},
        {65536, 65536, true}, // 4 GiB: 0 in 32-bit arithmetic
        {0x7fffffff, 0x7fffffff, true},
    };
    // Without a compute device nothing is allocated, so the largest accepted size costs nothing.
    m_Device.compute = nullptr;
    for (const Case& c : cases)
    {
        // Declared outside the lambda, so the buffer can be examined after the call, or stay empty
        // if the constructor raised.
        ScriptRef<ComputeBuffer> buffer;
        const std::string raised =
            ScriptExceptionRaisedBy([&] { buffer = Scripting::New<ComputeBuffer>(c.count, c.stride); });
        if (c.raises)
        {
            // Finding the prefix at position 0 checks the kind of exception and leaves its message
            // open.
            EXPECT_EQ(raised.rfind("ArgumentException: ", 0), 0u) << c.count << " x " << c.stride << ": " << raised;
            continue;
        }
        EXPECT_EQ(raised, "") << c.count << " x " << c.stride;
        // Stops here on an empty reference, which the next two lines would otherwise dereference.
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->get_count(), c.count);
        EXPECT_EQ(buffer->get_stride(), c.stride);
    }
}

TEST_F(ComputeScriptTest, DataMovesInWholeElementsWithinTheBufferAndTheArrayAndADisposedBufferRaises)
{
    ScriptRef<ComputeBuffer> buffer = Scripting::New<ComputeBuffer>(10, 16);
    // The constructor creates the engine buffer at once, with its count and stride.
    EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"CreateComputeBuffer 10x16"}));
    EXPECT_NE(ComputeBuffer::IDOf(buffer.Get()).m_ID, 0u);
    m_Compute.calls.clear();

    // The buffer holds 10 x 16 = 160 bytes, so only half of the array is sent.
    buffer->SetData(std::vector<Vector4>(20, Vector4(1, 2, 3, 4))); // 320 bytes given
    std::vector<Vector4> few(5);
    // Here the array is the shorter side: five vectors of 16 bytes limit the read to 80.
    buffer->GetData(few); // 80 bytes asked
    buffer->SetData(std::vector<float>{});
    std::vector<float> none;
    buffer->GetData(none);
    buffer->SetData(std::vector<float>(7)); // 28 bytes: one whole element
    // Three calls for five requests: the two empty arrays never reach the device. The seven floats
    // are cut from 28 bytes to 16, since a second element would be incomplete.
    EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"SetComputeBufferData 160", "GetComputeBufferData 80",
                                                         "SetComputeBufferData 16"}));

    m_Compute.calls.clear();
    // Release and Dispose do the same job, and the second of them must not destroy the engine
    // buffer again.
    buffer->Release();
    buffer->Dispose();
    EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"DestroyComputeBuffer"}));
    // Asking for the ID of a disposed buffer gives 0 without raising, unlike the members checked
    // below.
    EXPECT_EQ(ComputeBuffer::IDOf(buffer.Get()).m_ID, 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { buffer->get_count(); }), "NullReferenceException: GetRef");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { buffer->SetData(few); }), "NullReferenceException: GetRef");
}

TEST_F(ComputeScriptTest, OnlyASourceWithACounterCopiesItAndNullOrDisposedBuffersCopyNothing)
{
    using OrvaneEngine::ComputeBufferType;
    // Append and Counter buffers carry a counter; the default and Raw kinds do not. The
    // destination's kind plays no part, so a plain one is used.
    ScriptRef<ComputeBuffer> append = Scripting::New<ComputeBuffer>(4, 4, ComputeBufferType::Append);
    ScriptRef<ComputeBuffer> counter = Scripting::New<ComputeBuffer>(4, 4, ComputeBufferType::Counter);
    ScriptRef<ComputeBuffer> plain = Scripting::New<ComputeBuffer>(4, 4);
    ScriptRef<ComputeBuffer> raw = Scripting::New<ComputeBuffer>(4, 4, ComputeBufferType::Raw);
    ScriptRef<ComputeBuffer> destination = Scripting::New<ComputeBuffer>(4, 4);
    ScriptRef<ComputeBuffer> disposed = Scripting::New<ComputeBuffer>(4, 4, ComputeBufferType::Append);
    disposed->Dispose();
    struct Case
    {
        const char* what;
        ComputeBuffer* source;
        ComputeBuffer* destination;
        bool copies;
    };
    const Case cases[] = {
        {"append", append.Get(), destination.Get(), true},
        {"counter", counter.Get(), destination.Get(), true},
        {"plain", plain.Get(), destination.Get(), false},
        {"raw", raw.Get(), destination.Get(), false},
        {"null source", nullptr, destination.Get(), false},
        {"null destination", append.Get(), nullptr, false},
        {"disposed source", disposed.Get(), destination.Get(), false},
        {"disposed destination", append.Get(), disposed.Get(), false},
    };
    for (const Case& c : cases)
    {
        // Clears the creation calls and those of the previous row, so the list shows this copy
        // alone.
        m_Compute.calls.clear();
        // Null and disposed buffers are passed over quietly here, with no exception to catch. The
        // 8 must reach the device unchanged.
        ComputeBuffer::CopyCount(c.source, c.destination, 8);
        EXPECT_EQ(m_Compute.calls,
                  c.copies ? std::vector<std::string>{"CopyComputeBufferCount 8"} : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F(ComputeScriptTest, ArraysOfValuesWriteAtMostTheirParameterAndKernelErrorsAreLogged)
{
    OrvaneEngine::ComputeShader& shader = LoadShader();
    EXPECT_EQ(shader.FindKernel("Main"), 0);
    EXPECT_EQ(shader.FindKernel("Other"), -1);

    // Known values are put into both vectors first, so that a write which is too short or too long
    // shows up in the neighbouring floats.
    shader.SetVector("v", Vector4(9, 9, 9, 9));
    shader.SetVector("w", Vector4(8, 8, 8, 8));
    // Three floats fill 12 of the 16 bytes, so the fourth component keeps its 9.
    shader.SetFloats("v", {1, 2, 3}); // 12 bytes
    EXPECT_EQ(Values(0, 8), (std::vector<float>{1, 2, 3, 9, 8, 8, 8, 8}));
    // Only 16 of the 24 bytes fit. The 5 and 6 would land in "w" if the write were not cut.
    shader.SetFloats("v", {1, 2, 3, 4, 5, 6}); // 24 bytes for a 16-byte parameter
    EXPECT_EQ(Values(0, 8), (std::vector<float>{1, 2, 3, 4, 8, 8, 8, 8}));
    // "pair" ends the constant data at byte 40, so a third integer would be written past its end.
    shader.SetInts("pair", {7, 8, 9}); // 12 bytes for 8, at the end of its buffer
    int pair[2] = {};
    // Byte 32 is where the second constant buffer starts, straight after the 32 bytes of Values.
    std::memcpy(pair, m_Native->GetConstantBufferData() + 32, sizeof(pair));
    EXPECT_EQ(pair[0], 7);
    EXPECT_EQ(pair[1], 8);
    // Bits 0 and 1 are set because both constant buffers have been written to.
    EXPECT_EQ(m_Native->GetDirtyMask(), 3u);

    struct Case
    {
        int kernel;
        const char* logged;
    };
    // The shader has one kernel, so 1 is the first index past the end. -1 is what FindKernel
    // returns for an unknown name, and passing it on must be logged, not run.
    const Case cases[] = {{1, "Kernel index (1) out of range"}, {-1, "Kernel index (-1) out of range"}};
    for (const Case& c : cases)
    {
        m_Compute.calls.clear();
        CapturedLog log;
        shader.Dispatch(c.kernel, 1, 1, 1);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(m_Compute.calls.empty()) << c.kernel;
    }
    m_Compute.calls.clear();
    shader.Dispatch(0, 4, 2, 1);
    // Only the last call is compared, which leaves room for other device calls before the dispatch
    // itself.
    EXPECT_EQ(m_Compute.calls.back(), "Dispatch 4 2 1");
}

TEST_F(ComputeScriptTest, KernelsBindLiveBuffersAndTexturesAndRefuseNullOnesAsTheirKindsRaise)
{
    OrvaneEngine::ComputeShader& shader = LoadShader();
    ScriptRef<ComputeBuffer> buffer = Scripting::New<ComputeBuffer>(4, 4);
    shader.SetBuffer(0, "Data", buffer.Get());
    // Binding stores the buffer's engine ID in the kernel's own slot, where a later dispatch can
    // use it.
    EXPECT_EQ(m_Native->GetKernels()[0].inBuffers[0].m_ID, ComputeBuffer::IDOf(buffer.Get()).m_ID);

    ScriptRef<ComputeBuffer> disposed = Scripting::New<ComputeBuffer>(4, 4);
    disposed->Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { shader.SetBuffer(0, "Data", nullptr); }), "NullReferenceException: GetRef");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { shader.SetBuffer(0, "Data", disposed.Get()); }),
              "NullReferenceException: GetRef");
    // The two refused calls must leave the earlier binding in place.
    EXPECT_EQ(m_Native->GetKernels()[0].inBuffers[0].m_ID, ComputeBuffer::IDOf(buffer.Get()).m_ID);
    // Only the exception's kind is compared for a texture, not its message.
    EXPECT_EQ(
        ScriptExceptionRaisedBy([&] { shader.SetTexture(0, "Image", nullptr); }).rfind("NullReferenceException", 0),
        0u);

    // A destroyed shader: the null-reference exception with an empty message.
    m_Native->MainThreadCleanup();
    DestroySingleObject(m_Native);
    // Without this, TearDown would clean up and destroy the same shader a second time.
    m_Native = nullptr;
    // The script object is still there after its engine shader is gone, so the call raises instead
    // of returning -1.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { shader.FindKernel("Main"); }), "NullReferenceException: ");
}

TEST_F(ComputeScriptTest, MaterialsGlobalsDrawsAndCommandBuffersTakeTheBuffersEngineID)
{
    std::string error;
    ::Shader* flat = ContentShadersForTests::LoadShaderText(kFlatShader, &error);
    ASSERT_NE(flat, nullptr) << error;
    ScriptRef<OrvaneEngine::Material> material = Scripting::New<OrvaneEngine::Material>(OrvaneEngine::Shader::Of(flat));
    ScriptRef<ComputeBuffer> buffer =
        Scripting::New<ComputeBuffer>(4, 16, OrvaneEngine::ComputeBufferType::DrawIndirect);
    ScriptRef<ComputeBuffer> disposed = Scripting::New<ComputeBuffer>(4, 16);
    disposed->Dispose();
    const uint32_t id = ComputeBuffer::IDOf(buffer.Get()).m_ID;
    // Absent buffers are stored as 0, so the checks below only mean something if the live buffer's
    // ID is another value.
    ASSERT_NE(id, 0u);

    // Materials and globals: the ID, and 0 for null or disposed.
    const auto stored = [](const ShaderPropertySheet& sheet, const char* name)
    {
        const int32_t offset = sheet.FindPropertyOffset(FastPropertyName(name), ShaderPropertySheet::kComputeBuffer);
        return offset >= 0 ? sheet.GetComputeBufferValue(offset).m_ID : ~0u;
    };
    // Null and disposed buffers are accepted here and write 0, so a name can be unbound without an
    // exception.
    material->SetBuffer("_Points", buffer.Get());
    material->SetBuffer("_None", nullptr);
    material->SetBuffer("_Gone", disposed.Get());
    const ShaderPropertySheet& sheet = material->NativeRef().GetSharedMaterialData().properties;
    EXPECT_EQ(stored(sheet, "_Points"), id);
    EXPECT_EQ(stored(sheet, "_None"), 0u);
    EXPECT_EQ(stored(sheet, "_Gone"), 0u);
    OrvaneEngine::Shader::SetGlobalBuffer("_GlobalPoints", buffer.Get());
    EXPECT_EQ(stored(GetDefaultPassContext().properties, "_GlobalPoints"), id);

    // Random-write targets raise for a buffer without its engine buffer.
    OrvaneEngine::Graphics::SetRandomWriteTarget(2, buffer.Get());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneEngine::Graphics::SetRandomWriteTarget(1, disposed.Get()); }),
              "NullReferenceException: GetRef");
    EXPECT_EQ(ScriptExceptionRaisedBy(
                  [&] { OrvaneEngine::Graphics::SetRandomWriteTarget(1, static_cast<ComputeBuffer*>(nullptr)); }),
              "NullReferenceException: GetRef");
    // Only the live buffer's call got through; the two that raised left no entry.
    EXPECT_EQ(m_Device.writeTargets, (std::vector<std::string>{"2:" + std::to_string(id)}));

    // Indirect draws: null and disposed buffers are logged and draw or record nothing.
    const auto topology = OrvaneEngine::MeshTopology::Lines;
    // Drops the calls recorded so far, so the indirect draw can be compared with the whole list.
    m_Device.ClearCalls();
    // The cast gives both list entries the same type; a bare nullptr would not let the loop's list
    // type be deduced.
    for (ComputeBuffer* refused : {static_cast<ComputeBuffer*>(nullptr), disposed.Get()})
    {
        CapturedLog log;
        OrvaneEngine::Graphics::DrawProceduralIndirect(topology, refused);
        // A count of exactly 1 also catches a message logged twice for one draw.
        EXPECT_EQ(log.Count("Graphics.DrawProceduralIndirect with null buffer"), 1u) << log.Text();
    }
    OrvaneEngine::Graphics::DrawProceduralIndirect(topology, buffer.Get(), 16);
    EXPECT_EQ(m_Device.Calls(),
              (std::vector<std::string>{"DrawNullGeometryIndirect " + std::to_string(int(kPrimitiveLines)) + " " +
                                        std::to_string(id) + " 16"}));

    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> commands =
        Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    const OrvaneEngine::Matrix4x4 identity = OrvaneEngine::Matrix4x4::get_identity();
    for (ComputeBuffer* refused : {static_cast<ComputeBuffer*>(nullptr), disposed.Get()})
    {
        CapturedLog log;
        commands->DrawProceduralIndirect(identity, material.Get(), 0, topology, refused);
        EXPECT_EQ(log.Count("CommandBuffer.DrawProceduralIndirect with null buffer"), 1u) << log.Text();
    }
    // Neither refused draw may leave a command behind, or the comparison with the reference below
    // would fail.
    EXPECT_EQ(commands->get_sizeInBytes(), 0);
    commands->DrawProceduralIndirect(identity, material.Get(), 0, topology, buffer.Get(), 4);
    // The same draw recorded straight into an engine buffer gives the bytes that the script call
    // should produce.
    RenderingCommandBuffer reference;
    reference.AddDrawProceduralIndirect(Matrix4x4f::identity, material->Native(), 0, kPrimitiveLines,
                                        ComputeBuffer::IDOf(buffer.Get()), 4, nullptr);
    // The sizes must match before memcmp runs, since it reads the reference's length from both
    // buffers.
    ASSERT_EQ(commands->get_sizeInBytes(), static_cast<int>(reference.GetBuffer().GetSize()));
    EXPECT_EQ(std::memcmp(commands->Native().GetBuffer().GetData(), reference.GetBuffer().GetData(),
                          reference.GetBuffer().GetSize()),
              0);
    // The Material class keeps state between tests, which is reset here because the fixture does
    // not do it.
    OrvaneEngine::Material::ResetForTests();
}

// ---- On Mesa ----

class ComputeMesaTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // Needs a real OpenGL ES 3.1 context with compute and skips the test otherwise. A skip here
    // leaves out the test body, but TearDown still runs, so it has to cope with no shader loaded.
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        if (!gpu.Start(kGfxLevelES31))
            GTEST_SKIP() << "no OpenGL ES 3.1 context";
        if (!GetGraphicsCaps().hasComputeShaders)
            GTEST_SKIP() << "no compute at OpenGL ES 3.1";
    }
    void TearDown() override
    {
        // The shader is destroyed, and the base teardown run, before the device stops, so that
        // their GPU objects are released while the context exists.
        if (m_Native != nullptr)
        {
            m_Native->MainThreadCleanup();
            DestroySingleObject(m_Native);
        }
        ScriptingApiTest::TearDown();
        gpu.Stop();
    }
    // Wraps GLSL text in a one-kernel shader. No constant buffers are described here: the device
    // finds them in the compiled program. The kernel is called "Double" whatever the code does.
    // Call it once per test, as m_Native holds one shader.
    OrvaneEngine::ComputeShader& Load(const std::string& code)
    {
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        // Renderer and level both match the context that SetUp starts.
        variant.targetLevel = kGfxLevelES31;
        ComputeShaderKernel kernel;
        kernel.name = FastPropertyName("Double");
        kernel.code.assign(code.begin(), code.end());
        variant.kernels.push_back(kernel);
        m_Native = static_cast<::ComputeShader*>(
            ::Object::Produce(::ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // As in the other fixture, the variants are set before AwakeFromLoad uses them.
        m_Native->GetVariants() = {variant};
        m_Native->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *OrvaneEngine::ComputeShader::Of(m_Native);
    }

    RealGfxDeviceGLES gpu;
    ::ComputeShader* m_Native = nullptr;
};

TEST_F(ComputeMesaTest, AKernelDoublesABufferAndTheScriptReadsItBack)
{
    // Each invocation doubles its value and adds the sum of the block's "offsets" array.
    OrvaneEngine::ComputeShader& shader = Load("#version 310 es\n"
                                               "layout(local_size_x = 8) in;\n"
                                               "layout(std430, binding = 0) buffer Data { float values[]; };\n"
                                               "layout(std140, binding = 1) uniform Params { vec4 add; vec4 keep; };\n"
                                               "void main() {\n"
                                               "  uint i = gl_GlobalInvocationID.x;\n"
                                               "  values[i] = values[i] * 2.0 + add.x + add.y + add.z + add.w\n"
                                               "              + keep.x * 1000.0;\n"
                                               "}\n");
    const int kernel = shader.FindKernel("Double");
    ASSERT_EQ(kernel, 0);
    // Sixteen floats match the dispatch below: two groups of eight invocations, one for each
    // element.
    ScriptRef<ComputeBuffer> buffer = Scripting::New<ComputeBuffer>(16, 4);
    std::vector<float> values(16);
    for (int i = 0; i < 16; ++i)
        values[i] = float(i + 1);
    buffer->SetData(values);
    // The device found both values of the block, four floats each.
    EXPECT_EQ(m_Native->GetValueParamByteSize(FastPropertyName("add")), 16);
    EXPECT_EQ(m_Native->GetValueParamByteSize(FastPropertyName("keep")), 16);
    // Two vec4 values take 16 bytes each, so "keep" starts right where "add" ends.
    EXPECT_EQ(m_Native->GetConstantBufferDataSize(), 32u);
    // Eight floats for a four-float parameter: what does not fit must not reach "keep".
    shader.SetFloats("add", {0.25f, 0.25f, 0, 0, 1, 1, 1, 1});
    shader.SetBuffer(kernel, "Data", buffer.Get());
    // Captures from just before the dispatch, so a message logged while binding or running the
    // kernel fails the check at the end.
    CapturedLog log;
    shader.Dispatch(kernel, 2, 1, 1);

    std::vector<float> back(20, -1.0f); // longer than the buffer: the tail stays
    // Copies at most the buffer's 64 bytes, so the last four floats keep their -1.
    buffer->GetData(back);
    // The part of "add" that fits sums to 0.25 + 0.25 = 0.5, so the first value 1 becomes 2.5. Had
    // the surplus ones reached "keep", each result would be 1000 higher.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(back[i], 2.0f * float(i + 1) + 0.5f) << i;
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(back[i], -1.0f) << i;
    EXPECT_EQ(log.Text(), "");
    // GL reports errors through its own queue, so an empty log alone does not show that the calls
    // succeeded.
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// A kernel writes a triangle's corners and the draw's arguments; a material reads the corners
// from its buffer and the draw takes its vertex count from the arguments. The kernel leaves the
// arguments at the binding the material reads from, so only the material's own buffer draws.
const char* const kPointsShader = R"(Shader "Tests/BufferPoints" {
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " {
"#version 310 es
#ifdef VERTEX
layout(std430, binding = 0) readonly buffer Points { highp vec4 points[]; };
void main() { gl_Position = points[gl_VertexID]; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 310 es" } }
} } })";

TEST_F(ComputeMesaTest, AMaterialsBufferAndIndirectArgumentsAKernelWroteDrawATriangle)
{
    OrvaneEngine::ComputeShader& shader = Load("#version 310 es\n"
                                               "layout(local_size_x = 1) in;\n"
                                               "layout(std430, binding = 0) buffer Args { uint args[]; };\n"
                                               "layout(std430, binding = 2) buffer Corners { vec4 corners[]; };\n"
                                               "void main() {\n"
                                               "  corners[0] = vec4(-1.0, -1.0, 0.0, 1.0);\n"
                                               "  corners[1] = vec4(0.0, -1.0, 0.0, 1.0);\n"
                                               "  corners[2] = vec4(-1.0, 0.0, 0.0, 1.0);\n"
                                               "  args[0] = 3u; args[1] = 1u; args[2] = 0u; args[3] = 0u;\n"
                                               "}\n");
    // Three corners of one vec4 each, 16 bytes apiece.
    ScriptRef<ComputeBuffer> corners = Scripting::New<ComputeBuffer>(3, 16);
    // Four unsigned integers hold the draw's arguments. The kernel writes 3 vertices and 1
    // instance and leaves the other two at 0.
    ScriptRef<ComputeBuffer> args = Scripting::New<ComputeBuffer>(4, 4, OrvaneEngine::ComputeBufferType::DrawIndirect);
    // Buffers are matched by block name, and the block's binding number comes from the shader
    // text.
    shader.SetBuffer(0, "Corners", corners.Get());
    shader.SetBuffer(0, "Args", args.Get());
    CapturedLog log;
    // A single invocation writes all the corners and arguments. It must run before the draw, which
    // reads both buffers.
    shader.Dispatch(0, 1, 1, 1);

    std::string error;
    ::Shader* points = ContentShadersForTests::LoadShaderText(kPointsShader, &error);
    ASSERT_NE(points, nullptr) << error;
    ScriptRef<OrvaneEngine::Material> material =
        Scripting::New<OrvaneEngine::Material>(OrvaneEngine::Shader::Of(points));
    // "Points" is the block's name in the vertex shader. Its binding is 0, the number the kernel
    // used for "Args", so this buffer has to replace that one.
    material->SetBuffer("Points", corners.Get());
    gpu.DisableDepthAndCulling();
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The immediate draw uses whichever pass is current, so nothing below means much if this
    // fails.
    ASSERT_TRUE(material->SetPass(0));
    // No vertex count is passed here: the GPU takes it from the buffer that the kernel filled.
    OrvaneEngine::Graphics::DrawProceduralIndirect(OrvaneEngine::MeshTopology::Triangles, args.Get());

    const RealGfxDeviceGLES::Pixel green{0, 255, 0, 255}, black{0, 0, 0, 255};
    // Checks one point inside and two outside. The point past the long side tells the triangle
    // from a rectangle drawn over the same area.
    const auto expectTriangle = [&](const char* how)
    {
        const std::vector<RealGfxDeviceGLES::Pixel> pixels = gpu.Read();
        EXPECT_EQ(RealGfxDeviceGLES::At(pixels, 4, 4), green) << how << ": inside the triangle";
        EXPECT_EQ(RealGfxDeviceGLES::At(pixels, 28, 28), black) << how << ": past its long side";
        EXPECT_EQ(RealGfxDeviceGLES::At(pixels, 48, 48), black) << how;
    };
    expectTriangle("drawn at once");

    // The same draw recorded into a command buffer and run.
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> commands =
        Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    // Here the material and pass travel with the command, so no SetPass call comes before the run.
    commands->DrawProceduralIndirect(OrvaneEngine::Matrix4x4::get_identity(), material.Get(), 0,
                                     OrvaneEngine::MeshTopology::Triangles, args.Get());
    OrvaneEngine::Graphics::ExecuteCommandBuffer(commands.Get());
    // The target was cleared to black in between, so the green must come from the recorded draw.
    expectTriangle("from a command buffer");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    // Static material and shader state is reset here while the device is still running, as
    // TearDown does not reset it.
    OrvaneEngine::Material::ResetForTests();
    ::Shader::ResetForTests();
}
} // namespace computescripttests
