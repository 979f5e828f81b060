// Display lists recorded through the client: what a call writes, which values a replay takes
// from the sheet of each call, what cannot be replayed, and that a replay in the worker's
// stream and one on the calling thread reach the real device alike.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ThreadedDisplayListTests
{
using Journal = std::vector<std::string>;
// Every test but the nesting-refusal one and the final comparison loops over both: with the flag,
// commands go through the worker's stream; with 0, the client replays on the calling thread.
const uint32_t kModes[] = {kGfxCreateThreaded, 0u};

const char* ModeName(uint32_t flags)
{
    return flags != 0 ? "threaded" : "not threaded";
}

// A client over a recording device, with one vertex program whose values the material does
// not hold itself, so every one of them is found in the sheet of the call (or nowhere).
class Rig
{
    // Remembers whether the name table was up before this rig, so the destructor tears down only
    // what this rig started. It is read in the initializer list, ahead of the StaticInitialize
    // call in the body that would change the answer.
    const bool m_NamesWereReady;

public:
    // With only a float and a matrix when `small`, so the packed values have a known layout.
    explicit Rig(uint32_t flags, bool small = false) : m_NamesWereReady(Prismel::CommonPropertyNames::IsInitialized())
    {
        // Property names, built-in ones included, resolve only through the name table.
        if (!m_NamesWereReady)
            Prismel::CommonPropertyNames::StaticInitialize();
        // The factory has to be in place before the client is created, because creating the client
        // is what asks for the real device. The lambda holds `this`, so the rig must stay where it
        // is and take the factory out again in its destructor.
        SetRealGfxDeviceFactoryForTests(
            [this](GfxDeviceRenderer, bool)
            {
                // The device logs into the rig's journal by address. The rig keeps a bare pointer
                // for inspection and does not delete it.
                real = new RecordingGfxDevice(&journal);
                return real;
            });
        device.reset(CreateClientGfxDevice(kGfxRendererNull, flags));
        // The same object as `device` under its concrete type, needed for the recording calls; it
        // owns nothing.
        client = static_cast<GfxDeviceClient*>(device.get());
        SetGfxDevice(device.get());
        const char kText[] = "vertex program";
        // The program text is copied without its closing zero, since the end of the range comes
        // from strlen.
        sub = std::make_unique<Prismel::SubProgram>(kShaderGpuProgramGLES3,
                                                    std::vector<uint8_t>(kText, kText + std::strlen(kText)), nullptr);
        sub->EnsureCompiled();
        GpuProgramParameters& params = sub->GetParams();
        // The first argument is the position that the packed values carry ahead of each value. The
        // small layout therefore has positions 0 and 3 with nothing between them.
        params.AddVectorParam(0, Prismel::kShaderParamFloat, 1, "_Alpha", -1);
        if (!small)
        {
            params.AddVectorParam(1, Prismel::kShaderParamFloat, 4, "_Tint", -1);
            // MakeSheet does not set this one. It is a built-in, so its value comes from the
            // device and not from the sheet of a call.
            params.AddVectorParam(2, Prismel::kShaderParamFloat, 4, "_ScreenParams", -1);
            params.AddTextureParam(0, 0, "_MainTex", kTexDim2D);
        }
        params.AddMatrixParam(3, "_Basis", 4, -1);
        params.MakeReady();
        // Drops whatever creating the device and the program logged, so that tests count just
        // their own lines.
        journal.clear();
    }
    ~Rig()
    {
        // Drains the client first, so that no queued command still needs the program when it is
        // released below.
        client->FinishRendering();
        sub.reset();
        device.reset();
        SetGfxDevice(nullptr);
        SetRealGfxDeviceFactoryForTests(nullptr);
        // The threading mode and the factory outlive the rig, so both are put back; otherwise the
        // next rig would start from what this one left behind.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        if (!m_NamesWereReady)
            Prismel::CommonPropertyNames::StaticCleanup();
    }

    void SetShaders(const ShaderPropertySheet& global)
    {
        // Slot 1 is the vertex stage, the one ReplayedValues reads. The slots that are not listed
        // are null, as an array with fewer initializers than elements is zero-filled.
        Prismel::SubProgram* programs[kShaderTypeCount] = {nullptr, sub.get()};
        client->SetShadersMainThread(programs, &local, &global);
    }
    // What a direct SetShaders with this sheet as the global one packs.
    std::vector<uint8_t> DirectValues(const ShaderPropertySheet& global)
    {
        std::vector<unsigned char> values;
        // Packs on the calling thread with no list involved, which makes the result the expected
        // value for a replay. Built-ins are taken as they are now, so a test that changes them
        // must call this before the next change.
        sub->GetParams().PrepareValues(&local, &global, values);
        return values;
    }
    // The packed vertex values of every SetShaders the real device saw, in order.
    std::vector<std::vector<uint8_t>> ReplayedValues()
    {
        // Waits for the worker, so that each replay asked for so far is in the list and nothing
        // appends to it while it is read.
        client->FinishRendering();
        std::vector<std::vector<uint8_t>> out;
        for (const RecordingGfxDevice::RecordedShaders& shaders : real->Shaders())
            out.push_back(shaders.values[kShaderVertex]);
        return out;
    }
    size_t Count(const std::string& line)
    {
        // Drained for the same reason as in ReplayedValues. The match is on the whole line, so
        // "SetStereoTarget 1" does not count "SetStereoTarget 10".
        client->FinishRendering();
        return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
    }

    Journal journal;
    RecordingGfxDevice* real = nullptr;
    std::unique_ptr<GfxDevice> device;
    GfxDeviceClient* client = nullptr;
    std::unique_ptr<Prismel::SubProgram> sub;
    // Stands for the material's own sheet and stays empty, which forces each lookup on to the
    // sheet passed with the call.
    ShaderPropertySheet local;
};

// Each argument ends up in a different property, so a replay that mixes up two sheets shows in the
// packed bytes. A tint of 0.25 becomes (0.25, 0.5, 0.75, 1).
std::unique_ptr<ShaderPropertySheet> MakeSheet(float alpha, float tint, float basis, int texture)
{
    auto made = std::make_unique<ShaderPropertySheet>();
    ShaderPropertySheet& sheet = *made;
    sheet.SetFloat(Prismel::FastPropertyName("_Alpha"), alpha);
    sheet.SetVector(Prismel::FastPropertyName("_Tint"), Vector4f(tint, tint * 2, tint * 3, 1.0f));
    Matrix4x4f matrix = Matrix4x4f::identity;
    // One element off the identity is enough to tell this matrix from the one a missing property
    // falls back to.
    matrix.Get(0, 3) = basis;
    sheet.SetMatrix(Prismel::FastPropertyName("_Basis"), matrix);
    sheet.SetTextureWithNoAuxiliaryProperties(Prismel::FastPropertyName("_MainTex"), TextureID(texture), kTexDim2D);
    return made;
}

// Records the program set with the sheet and ends the recording; the list, or null.
GfxDisplayList* RecordShaders(Rig& rig, const ShaderPropertySheet& sheet)
{
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one. Callers check the list for null themselves.
    EXPECT_TRUE(rig.client->BeginRecording());
    rig.SetShaders(sheet);
    GfxDisplayList* list = nullptr;
    // Ending a recording also runs it once with this sheet. Tests therefore see one replay more
    // than the number of times they use Call.
    EXPECT_TRUE(rig.client->EndRecording(&list, sheet));
    EXPECT_NE(list, nullptr);
    return list;
}

TEST(ThreadedDisplayList, ACallWritesItsAddressAndOneValueSlotPerPatchOnly)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags);
        const auto sheetHolder = MakeSheet(0.5f, 0.25f, 2.0f, 7);
        const ShaderPropertySheet& sheet = *sheetHolder;
        // A list of one plain command, and one whose shader values are all patches.
        ASSERT_TRUE(rig.client->BeginRecording());
        // This command takes nothing from a sheet, so the list has no patches and a call to it
        // carries no values.
        rig.client->SetStereoTarget(3);
        GfxDisplayList* plain = nullptr;
        ASSERT_TRUE(rig.client->EndRecording(&plain, sheet));
        GfxDisplayList* patched = RecordShaders(rig, sheet);
        ASSERT_NE(patched, nullptr);
        const GfxPatchInfo& patches = static_cast<ThreadedDisplayList*>(patched)->GetPatchInfo();
        // float, vector (tint and the built-in), matrix, texture
        ASSERT_EQ(patches.patches[GfxPatchInfo::kFloat].size(), 1u);
        ASSERT_EQ(patches.patches[GfxPatchInfo::kVector].size(), 2u);
        ASSERT_EQ(patches.patches[GfxPatchInfo::kMatrix].size(), 1u);
        ASSERT_EQ(patches.patches[GfxPatchInfo::kTexture].size(), 1u);

        // Calls recorded into a third list show what a call writes.
        for (GfxDisplayList* callee : {plain, patched})
        {
            ASSERT_TRUE(rig.client->BeginRecording());
            // While a recording is open, Call becomes a command of the outer list, and the bytes
            // checked below are that command.
            callee->Call(sheet);
            GfxDisplayList* outer = nullptr;
            ASSERT_TRUE(rig.client->EndRecording(&outer, sheet));
            const auto* bytes = static_cast<ThreadedDisplayList*>(outer);
            // One float is 4 bytes, two vectors are 32 and the matrix is 64, so the patched list
            // needs 100 bytes plus one texture slot. The plain list needs none.
            const uint32_t values = callee == plain ? 0u : 4u + 2u * 16u + 64u + sizeof(GfxTextureParam);
            // A command id, the callee's address, the values and the id of the end command. With
            // 8-byte pointers the plain call takes 4 + 8 + 0 + 4 = 16 bytes.
            ASSERT_EQ(bytes->GetSize(), 4u + sizeof(void*) + values + 4u);
            int32_t id = 0;
            std::memcpy(&id, bytes->GetBytes(), 4);
            EXPECT_EQ(id, kGfxCmd_DisplayList_Call);
            void* address = nullptr;
            // Copied out byte by byte because the address starts at offset 4, which need not be
            // aligned for a pointer.
            std::memcpy(&address, bytes->GetBytes() + 4, sizeof(address));
            EXPECT_EQ(address, callee);
            std::memcpy(&id, bytes->GetBytes() + bytes->GetSize() - 4, 4);
            EXPECT_EQ(id, kGfxCmd_DisplayList_End);
            outer->Release();
        }
        // The outer list that calls `plain` ran when its own recording ended, which accounts for
        // the second line.
        EXPECT_EQ(rig.Count("SetStereoTarget 3"), 2u) << "run at its end, and once inside the outer list";
        plain->Release();
        patched->Release();
    }
}

TEST(ThreadedDisplayList, EachCallReplaysTheValuesOfItsOwnSheet)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags);
        const auto recordedHolder = MakeSheet(0.5f, 0.25f, 2.0f, 7);
        const ShaderPropertySheet& recorded = *recordedHolder;
        GfxDisplayList* list = RecordShaders(rig, recorded);
        ASSERT_NE(list, nullptr);
        const auto firstHolder = MakeSheet(0.125f, 4.0f, -3.0f, 9);
        const ShaderPropertySheet& first = *firstHolder;
        // Another sheet, whose properties lie at other places than in the recorded one.
        ShaderPropertySheet second;
        // An extra property, and a different order of insertion, move the others. A replay that
        // reused offsets found in the recorded sheet would pick up wrong values here.
        second.SetFloat(Prismel::FastPropertyName("_Unrelated"), 99.0f);
        second.SetMatrix(Prismel::FastPropertyName("_Basis"), Matrix4x4f::identity);
        second.SetFloat(Prismel::FastPropertyName("_Alpha"), 0.75f);
        second.SetTextureWithNoAuxiliaryProperties(Prismel::FastPropertyName("_MainTex"), TextureID(11), kTexDim2D);
        second.SetVector(Prismel::FastPropertyName("_Tint"), Vector4f(8, 7, 6, 5));
        list->Call(first);
        list->Call(second);
        const std::vector<std::vector<uint8_t>> replayed = rig.ReplayedValues();
        ASSERT_EQ(replayed.size(), 3u) << "the run at the end of the recording, then the two calls";
        // Index 0 is the run made by EndRecording, so the explicit calls start at index 1.
        EXPECT_EQ(replayed[0], rig.DirectValues(recorded));
        EXPECT_EQ(replayed[1], rig.DirectValues(first));
        EXPECT_EQ(replayed[2], rig.DirectValues(second));
        // Guards the two checks above: if both sheets packed to the same bytes, a replay that
        // ignored its sheet could still pass.
        EXPECT_NE(replayed[1], replayed[2]);
        list->Release();
    }
}

TEST(ThreadedDisplayList, ValuesTheSheetLacksReplayAsZeroAndTheIdentity)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags, true);
        ShaderPropertySheet recorded;
        recorded.SetFloat(Prismel::FastPropertyName("_Alpha"), 0.5f);
        Matrix4x4f scaled = Matrix4x4f::identity;
        // Makes the recorded matrix differ from the identity, so a replay that leaks recorded
        // values cannot be mistaken for the fallback.
        scaled.Get(1, 1) = 3.0f;
        recorded.SetMatrix(Prismel::FastPropertyName("_Basis"), scaled);
        GfxDisplayList* list = RecordShaders(rig, recorded);
        ASSERT_NE(list, nullptr);
        // The temporary sheet is gone at the end of this statement, before the worker is drained.
        // A call must therefore have taken what it needs from the sheet by the time it returns.
        list->Call(ShaderPropertySheet());
        const std::vector<std::vector<uint8_t>> replayed = rig.ReplayedValues();
        ASSERT_EQ(replayed.size(), 2u);
        // Layout: position, float padded to 16 bytes, position, 16 floats, end.
        const std::vector<uint8_t>& values = replayed[1];
        // The float's value starts at byte 4 and the matrix at 4 + 16 + 4 = 24, running up to byte
        // 88.
        ASSERT_GE(values.size(), 4u + 16u + 4u + 64u);
        // Starts at a value that is neither expected result, so the 0 checked below has to come
        // from the packed bytes.
        float alpha = -1.0f;
        std::memcpy(&alpha, values.data() + 4, 4);
        EXPECT_EQ(alpha, 0.0f);
        Matrix4x4f basis;
        std::memcpy(basis.GetPtr(), values.data() + 24, 64);
        EXPECT_EQ(std::memcmp(basis.GetPtr(), Matrix4x4f::identity.GetPtr(), 64), 0);
        std::memcpy(&alpha, replayed[0].data() + 4, 4);
        EXPECT_EQ(alpha, 0.5f) << "the recording's own run had the value";
        list->Release();
    }
}

TEST(ThreadedDisplayList, BuiltInValuesAreThoseOfTheDeviceAtEachCall)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags);
        const auto sheetHolder = MakeSheet(0.5f, 0.25f, 2.0f, 7);
        const ShaderPropertySheet& sheet = *sheetHolder;
        GfxDisplayList* list = RecordShaders(rig, sheet);
        ASSERT_NE(list, nullptr);
        // A reference into the client's own values: assigning to it changes what later calls and
        // DirectValues see.
        Vector4f& screen = rig.client->GetBuiltinParamValues().GetWritableVectorParam(kShaderVecScreenParams);
        screen = Vector4f(640, 480, 1.5f, 1.25f);
        list->Call(sheet);
        // Has to be packed before `screen` changes again, so that it holds 640 by 480 like the
        // call just made.
        const std::vector<uint8_t> atFirst = rig.DirectValues(sheet);
        screen = Vector4f(320, 200, 2.0f, 1.5f);
        list->Call(sheet);
        const std::vector<uint8_t> atSecond = rig.DirectValues(sheet);
        const std::vector<std::vector<uint8_t>> replayed = rig.ReplayedValues();
        ASSERT_EQ(replayed.size(), 3u);
        EXPECT_EQ(replayed[1], atFirst);
        EXPECT_EQ(replayed[2], atSecond);
        // Without this, a replay that kept the built-ins of the first call could pass unnoticed.
        EXPECT_NE(atFirst, atSecond);
        list->Release();
    }
}

TEST(ThreadedDisplayList, ARecordingThatUploadsRunsOnceAndGivesNoList)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags);
        ASSERT_TRUE(rig.client->BeginRecording());
        rig.client->SetStereoTarget(5);
        // Two by two texels of four bytes each, which is 16 bytes.
        const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        const TextureID texture = rig.client->CreateTextureID();
        // The upload is what makes the recording unfit for replay; the command recorded before it
        // must still reach the device.
        rig.client->UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0,
                                    kTexColorSpaceLinear);
        // A non-null start value shows that EndRecording itself writes null when there is no list
        // to give.
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
        EXPECT_FALSE(rig.client->EndRecording(&list, ShaderPropertySheet()));
        EXPECT_EQ(list, nullptr);
        // The recorded commands still run once at the end, although no list comes out of it.
        EXPECT_EQ(rig.Count("SetStereoTarget 5"), 1u);
        EXPECT_FALSE(rig.client->IsRecording());
        rig.client->SetStereoTarget(6);
        EXPECT_EQ(rig.Count("SetStereoTarget 6"), 1u) << "commands reach the device again after the recording";
    }
}

TEST(ThreadedDisplayList, ASecondRecordingBeforeTheFirstEndsIsRefused)
{
    Rig rig(kGfxCreateThreaded);
    CapturedLog log;
    ASSERT_TRUE(rig.client->BeginRecording());
    // The refusal leaves the first recording open. The command below still lands in it, and the
    // one EndRecording gives a list.
    EXPECT_FALSE(rig.client->BeginRecording());
    EXPECT_TRUE(log.Contains("recordings do not nest"));
    rig.client->SetStereoTarget(4);
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(rig.client->EndRecording(&list, ShaderPropertySheet()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rig.Count("SetStereoTarget 4"), 1u);
    list->Release();
}

TEST(ThreadedDisplayList, ListsNestedDeeperThanFourAreNotRun)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags);
        CapturedLog log;
        const ShaderPropertySheet sheet;
        // lists[0] holds the command; each next one calls the one before.
        std::vector<GfxDisplayList*> lists;
        for (int depth = 0; depth < 5; ++depth)
        {
            ASSERT_TRUE(rig.client->BeginRecording());
            if (depth == 0)
                rig.client->SetStereoTarget(8);
            else
                lists.back()->Call(sheet);
            GfxDisplayList* list = nullptr;
            ASSERT_TRUE(rig.client->EndRecording(&list, sheet));
            lists.push_back(list);
        }
        // Runs at the recordings' ends: depths 1 to 4 reach the command, depth 5 does not.
        EXPECT_EQ(rig.Count("SetStereoTarget 8"), 4u);
        // Just the last of the five recordings goes past the limit when it ends, so the message
        // appears once.
        EXPECT_EQ(log.Count("display lists nest deeper than 4"), 1u);
        rig.client->SetStereoTarget(9);
        // Count also drains the worker, so the reference counts read below are settled in the
        // threaded mode too.
        EXPECT_EQ(rig.Count("SetStereoTarget 9"), 1u) << "the stream goes on after the refused list";
        // Every reference a replay took was given back: what is left are the creators' and
        // those the calling lists keep.
        for (size_t i = 0; i < lists.size(); ++i)
            EXPECT_EQ(lists[i]->GetRefCount(), i + 1 < lists.size() ? 2 : 1) << i;
        // Outermost first, so that a list is let go before the one it calls and still holds.
        for (auto it = lists.rbegin(); it != lists.rend(); ++it)
            (*it)->Release();
    }
}

TEST(ThreadedDisplayList, AChunkRecordedInAListIsWrittenAndDrawnAtEveryReplay)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(ModeName(flags));
        Rig rig(flags);
        ASSERT_TRUE(rig.client->BeginRecording());
        DynamicVBO& vbo = rig.client->GetDynamicVBO();
        DynamicVBOChunkHandle handle;
        // Three vertices of 12 bytes and no indices: 36 bytes, just enough for the nine floats of
        // `corners`.
        ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
        const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        std::memcpy(handle.vbPtr, corners, sizeof(corners));
        // The chunk is filled before it is released and released before it is drawn; the counts
        // given here are those really written.
        vbo.ReleaseChunk(handle, 3, 0);
        vbo.DrawChunk(handle, ChannelAssigns(), 1u << kShaderChannelVertex, nullptr, nullptr, 0);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(rig.client->EndRecording(&list, ShaderPropertySheet()));
        ASSERT_NE(list, nullptr);
        // The vertices were written once, during the recording. This call has to bring them back
        // without the test touching the chunk again.
        list->Call(ShaderPropertySheet());
        rig.client->FinishRendering();
        ASSERT_EQ(rig.real->Draws().size(), 2u) << "drawn at the end of the recording and by the call";
        for (const RecordedDraw& draw : rig.real->Draws())
            EXPECT_EQ(draw.range.vertexCount, 3u);
        list->Release();
    }
}

// The same recording and calls, on each client.
Journal RunLists(uint32_t flags, std::vector<std::vector<uint8_t>>& values)
{
    Rig rig(flags);
    const auto sheetHolder = MakeSheet(0.5f, 0.25f, 2.0f, 7);
    const ShaderPropertySheet& sheet = *sheetHolder;
    EXPECT_TRUE(rig.client->BeginRecording());
    rig.client->SetViewport(RectInt{1, 2, 30, 40});
    rig.client->SetStencilRefWhenStencilWasSkipped(3);
    rig.SetShaders(sheet);
    rig.client->SetStereoTarget(1);
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(rig.client->EndRecording(&list, sheet));
    // Checked on the client, which has to know the stage is set even though the commands that set
    // it sit inside the list.
    EXPECT_TRUE(rig.client->IsShaderActive(kShaderVertex)) << "the list's stages are the client's after a call";
    for (int call = 0; call < 3; ++call)
    {
        // Logs a different number before each call (10, 11, 12), so the journals also show whether
        // replays keep their place among ordinary commands.
        rig.client->SetStereoTarget(10 + call);
        if (list != nullptr)
            list->Call(*MakeSheet(0.1f * call, 1.0f + call, 3.0f * call, 20 + call));
    }
    // Four entries: the run at the end of the recording and the three calls. For the last call the
    // sheet holds alpha 0.2, tint 3, basis 6 and texture 22.
    values = rig.ReplayedValues();
    if (list != nullptr)
        list->Release();
    rig.client->FinishRendering();
    // The journal is copied before the rig's destructor runs, so lines logged while the device is
    // torn down are not compared.
    return rig.journal;
}

TEST(ThreadedDisplayList, AReplayInTheStreamAndOneOnTheCallingThreadReachTheDeviceAlike)
{
    std::vector<std::vector<uint8_t>> threadedValues, immediateValues;
    const Journal threaded = RunLists(kGfxCreateThreaded, threadedValues);
    const Journal immediate = RunLists(0, immediateValues);
    // One run at the end of the recording plus three calls. This also keeps two empty journals
    // from counting as equal.
    ASSERT_EQ(std::count(threaded.begin(), threaded.end(), "SetStereoTarget 1"), 4);
    EXPECT_EQ(threaded, immediate);
    ASSERT_EQ(threadedValues.size(), 4u);
    EXPECT_EQ(threadedValues, immediateValues);
}
} // namespace ThreadedDisplayListTests
