// Script command buffers record what the engine buffer records for the same request: each
// script call is compared, byte for byte, with the engine calls it stands for.
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Tests/RenderingScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace commandbufferscripttests
{
using OrvaneEngine::Color;
using OrvaneEngine::Rendering::BuiltinRenderTextureType;
using OrvaneEngine::Rendering::CommandBuffer;
using OrvaneEngine::Rendering::RenderTargetIdentifier;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Holds the engine buffer that serves as the reference for a script buffer. The fixture owns it
// through m_Engine, which is null whenever no comparison is under way.
class CommandBufferScriptTest : public RenderingScriptTesting::RenderingScriptTest
{
protected:
    void TearDown() override
    {
        // A case that raises before its own release leaves m_Engine set, and the buffer is
        // released here instead.
        if (m_Engine)
            m_Engine->Release(RenderingCommandBuffer::kMemLabel);
        RenderingScriptTest::TearDown();
    }
    // Copies the recorded stream into a vector, so that two buffers compare by length and content
    // in a single check.
    static std::vector<uint8_t> Bytes(const RenderingCommandBuffer& buffer)
    {
        const GrowableBuffer& stream = buffer.GetBuffer();
        const uint8_t* data = stream.GetData();
        return std::vector<uint8_t>(data, data + stream.GetSize());
    }
    // Builds the engine's form of a render target from its three parts. In the cases below, -1 as
    // the name means that no name is given and 0 as the instance means no texture.
    RenderTextureParam Param(int type, int name, int instance)
    {
        RenderTextureParam p;
        p.builtinType = type;
        p.nameID = name;
        p.instanceID = instance;
        return p;
    }
    RenderingCommandBuffer* m_Engine = nullptr;
};

TEST_F(CommandBufferScriptTest, EachRecordingMemberWritesTheEngineCommandItStandsFor)
{
    // The script calls pass the text "x" and the engine calls this ID, so the bytes match only if
    // the script side looks up the same property.
    const int x = OrvaneEngine::Shader::PropertyToID("x");
    struct Case
    {
        const char* what;
        std::function<void(const CommandBuffer&)> script;
        std::function<void(RenderingCommandBuffer&)> engine;
    };
    const Color red(1, 0, 0, 1);
    // Each row pairs a script call with the engine call it must equal, defaults included.
    // GetTemporaryRT(9, 256, 256) must record no depth, the default format, nearest filtering, 0
    // and 1. Depth is given in bits, so 16 and 24 become the matching depth formats. A depth clear
    // records the mask 6 and a colour clear the mask 1.
    const Case cases[] = {
        {"temporary, defaults", [](const CommandBuffer& b) { b.GetTemporaryRT(9, 256, 256); },
         [](RenderingCommandBuffer& e)
         { e.AddGetTempRT(9, 256, 256, kDepthFormatNone, kRTFormatDefault, kTexFilterNearest, 0, 1); }},
        {"temporary, 16 bits", [](const CommandBuffer& b) { b.GetTemporaryRT(9, 64, 32, 16, 1, 2, 1, 4); },
         [](RenderingCommandBuffer& e)
         { e.AddGetTempRT(9, 64, 32, kDepthFormat16, static_cast<RenderTextureFormat>(2), kTexFilterBilinear, 1, 4); }},
        {"temporary, 24 bits", [](const CommandBuffer& b) { b.GetTemporaryRT(9, 8, 8, 24); },
         [](RenderingCommandBuffer& e)
         { e.AddGetTempRT(9, 8, 8, kDepthFormat24, kRTFormatDefault, kTexFilterNearest, 0, 1); }},
        {"clear depth", [&](const CommandBuffer& b) { b.ClearRenderTarget(true, false, red); },
         [&](RenderingCommandBuffer& e) { e.AddClearRenderTarget(6, ColorRGBAf(1, 0, 0, 1), 1.0f, 0); }},
        {"clear colour", [&](const CommandBuffer& b) { b.ClearRenderTarget(false, true, red, 0.25f); },
         [&](RenderingCommandBuffer& e) { e.AddClearRenderTarget(1, ColorRGBAf(1, 0, 0, 1), 0.25f, 0); }},
        {"target by name", [](const CommandBuffer& b) { b.SetRenderTarget("x"); },
         [&](RenderingCommandBuffer& e) { e.AddSetRenderTarget(Param(0, x, 0), 0, -1); }},
        {"target built in, colour and depth",
         [](const CommandBuffer& b)
         { b.SetRenderTarget(BuiltinRenderTextureType::CameraTarget, RenderTargetIdentifier(5), 2, 3); },
         [&](RenderingCommandBuffer& e)
         {
             // CameraTarget becomes type 2 with no name, while the plain 5 given for depth is
             // taken as a property ID: type 0, name 5.
             const RenderTextureParam colors[1] = {Param(2, -1, 0)};
             e.AddSetRenderTarget(1, colors, Param(0, 5, 0), 2, 3);
         }},
        {"two targets",
         [](const CommandBuffer& b) {
             // The integers 1 and 2 convert to identifiers as property IDs, and the depth target
             // converts from a built-in type.
             b.SetRenderTarget(std::vector<RenderTargetIdentifier>{1, 2}, BuiltinRenderTextureType::CurrentActive);
         },
         [&](RenderingCommandBuffer& e)
         {
             // All eight slots are set to 15, -1, 0 before the first two are replaced, so the six
             // past the count hold a known value when the streams are compared byte for byte.
             RenderTextureParam colors[8];
             for (RenderTextureParam& c : colors)
                 c = Param(15, -1, 0);
             colors[0] = Param(0, 1, 0);
             colors[1] = Param(0, 2, 0);
             e.AddSetRenderTarget(2, colors, Param(1, -1, 0), 0, -1);
         }},
        {"blit of a null texture",
         [](const CommandBuffer& b) { b.Blit(nullptr, BuiltinRenderTextureType::CameraTarget); },
         [&](RenderingCommandBuffer& e) { e.AddBlitRenderTarget(Param(15, -1, 0), Param(2, -1, 0), nullptr, -1); }},
        {"global colour", [&](const CommandBuffer& b) { b.SetGlobalColor("x", red); },
         [&](RenderingCommandBuffer& e) { e.AddSetGlobalVector(x, Vector4f(1, 0, 0, 1)); }},
        {"global texture", [](const CommandBuffer& b) { b.SetGlobalTexture("x", 7); },
         [&](RenderingCommandBuffer& e) { e.AddSetGlobalTexture(x, Param(0, 7, 0)); }},
        {"release", [](const CommandBuffer& b) { b.ReleaseTemporaryRT(9); },
         [](RenderingCommandBuffer& e) { e.AddReleaseTempRT(9); }},
    };
    for (const Case& c : cases)
    {
        // Both buffers are new for each case, so the streams hold one request and a mismatch
        // cannot spill into the next row.
        ScriptRef<CommandBuffer> script = Scripting::New<CommandBuffer>();
        // The buffer is kept in the member rather than a local so that TearDown can still find it
        // if a call below raises.
        m_Engine = RenderingCommandBuffer::Create();
        c.script(*script);
        c.engine(*m_Engine);
        EXPECT_EQ(Bytes(script->Native()), Bytes(*m_Engine)) << c.what;
        EXPECT_EQ(script->get_sizeInBytes(), int(m_Engine->GetBuffer().GetSize())) << c.what;
        m_Engine->Release(RenderingCommandBuffer::kMemLabel);
        // Cleared after the release, or TearDown would release the same buffer again.
        m_Engine = nullptr;
    }
}

TEST_F(CommandBufferScriptTest, IdentifiersNameTheirSourceAndNothingElse)
{
    ScriptRef<OrvaneEngine::RenderTexture> texture = Scripting::New<OrvaneEngine::RenderTexture>(8, 8, 0);
    struct Case
    {
        const char* what;
        RenderTargetIdentifier id;
        int type, nameID, instanceID;
    };
    const int x = OrvaneEngine::Shader::PropertyToID("x");
    // Only one part carries the source: the instance ID for a texture, the name ID for a name or
    // property, the type for a built-in target. A null render texture gives 0, -1, 0, not the type
    // 15 that the null blit source above is recorded with.
    const Case cases[] = {
        {"null texture", RenderTargetIdentifier(static_cast<const OrvaneEngine::RenderTexture*>(nullptr)), 0, -1, 0},
        {"texture", RenderTargetIdentifier(texture.Get()), 0, -1, texture->NativeRT().GetInstanceID()},
        {"name", RenderTargetIdentifier("x"), 0, x, 0},
        {"property id", RenderTargetIdentifier(x), 0, x, 0},
        {"built in", RenderTargetIdentifier(BuiltinRenderTextureType::GBuffer2), 12, -1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.id.m_Type, c.type) << c.what;
        EXPECT_EQ(c.id.m_NameID, c.nameID) << c.what;
        EXPECT_EQ(c.id.m_InstanceID, c.instanceID) << c.what;
    }
    // Read while the engine texture still exists; it serves only to label a failure after the
    // texture is destroyed.
    const int instance = texture->NativeRT().GetInstanceID();
    DestroySingleObject(&texture->NativeRT());
    // The script object outlives its engine texture here. An identifier made from it now must
    // carry instance 0, not the ID it had before.
    EXPECT_EQ(RenderTargetIdentifier(texture.Get()).m_InstanceID, 0) << instance;
}

TEST_F(CommandBufferScriptTest, RefusedRequestsRecordNothing)
{
    ScriptRef<CommandBuffer> buffer = Scripting::New<CommandBuffer>();
    // The counts 0 and 9 lie just outside the one to eight colour targets. Both are logged instead
    // of raised, and the stream must stay empty.
    for (size_t count : {0u, 9u})
    {
        CapturedLog log;
        buffer->SetRenderTarget(std::vector<RenderTargetIdentifier>(count, 1), 2);
        EXPECT_NE(log.Text().find("Invalid color buffer count for SetRenderTarget"), std::string::npos) << count;
        EXPECT_EQ(buffer->get_sizeInBytes(), 0) << count;
    }
    // Unlike a bad target count, a null callback raises an exception, and again nothing may be
    // recorded.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { buffer->IssuePluginEvent(0, 3); }),
              std::string("ArgumentException: ") + CommandBuffer::kNullCallbackMessage);
    EXPECT_EQ(buffer->get_sizeInBytes(), 0);
}

// A plug-in event's callback that releases the script's buffer while it runs at once.
CommandBuffer* s_BufferToRelease = nullptr;
void ReleaseTheRunningBuffer(int eventID);
// The callback receives only the event ID, so the buffer has to reach it through the static
// pointer, which the test sets before the run and clears after it.
void ReleaseTheRunningBuffer(int)
{
    s_BufferToRelease->Release();
}

// The engine buffer outlives a release made by what it runs: the commands after the callback
// still run and the temporaries it took go back to the pool.
TEST_F(CommandBufferScriptTest, ABufferReleasedByWhatItRunsFinishesTheRun)
{
    ScriptRef<CommandBuffer> buffer = Scripting::New<CommandBuffer>();
    s_BufferToRelease = buffer.Get();
    buffer->GetTemporaryRT(OrvaneEngine::Shader::PropertyToID("_Held"), 8, 8);
    // The callback travels as an integer holding the function's address, just as a script would
    // pass it.
    buffer->IssuePluginEvent(reinterpret_cast<intptr_t>(&ReleaseTheRunningBuffer), 1);
    // Recorded after the event, so it is only taken if the run goes on past the release.
    buffer->GetTemporaryRT(OrvaneEngine::Shader::PropertyToID("_After"), 4, 4);
    OrvaneEngine::Graphics::ExecuteCommandBuffer(buffer.Get());
    // The buffer records no release for either temporary, so a count of 0 means that the end of
    // the run gave them back. The first is still held when the second is taken, hence two separate
    // free entries.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 2u) << "both temporaries were taken and given back";
    // The script object lost its engine buffer to the callback, so using it after the run raises.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { buffer->Clear(); }), "NullReferenceException: GetRef");
    s_BufferToRelease = nullptr;
}

TEST_F(CommandBufferScriptTest, AReleasedBufferRaisesGetRefFromEveryMember)
{
    ScriptRef<CommandBuffer> buffer = Scripting::New<CommandBuffer>();
    buffer->set_name("Glow");
    EXPECT_EQ(buffer->get_name(), "Glow");
    buffer->GetTemporaryRT(1, 4, 4);
    // Clear empties the stream but keeps the engine buffer; only Release ends the use of the
    // object.
    buffer->Clear();
    EXPECT_EQ(buffer->get_sizeInBytes(), 0);
    buffer->Release();
    buffer->Dispose(); // a second release does nothing
    // Reading, recording and executing must all raise the same exception, and executing a null
    // buffer is treated like executing a released one.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { buffer->Clear(); }, [&] { buffer->get_name(); },
                                            [&] { buffer->GetTemporaryRT(1, 4, 4); },
                                            [&] { buffer->SetGlobalFloat(3, 1.0f); },
                                            [&] { OrvaneEngine::Graphics::ExecuteCommandBuffer(buffer.Get()); },
                                            [&] { OrvaneEngine::Graphics::ExecuteCommandBuffer(nullptr); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(call), "NullReferenceException: GetRef");
}
} // namespace commandbufferscripttests
