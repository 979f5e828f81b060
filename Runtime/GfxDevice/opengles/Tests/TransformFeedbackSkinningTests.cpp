// Skinning by transform feedback: vertices skinned on Mesa and read back from the destination
// buffer, for each way the bones reach the shader; and over the scripted driver, the bone
// rounding, the choice of method, the texture ring, the queue's order and build failures.
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"

#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using TransformFeedbackSkinning::kChannelNormal;
using TransformFeedbackSkinning::kChannelPosition;

struct Vec3
{
    float x, y, z;
};

// Builds a matrix from its upper three rows as one writes them on paper; the fourth becomes 0, 0,
// 0, 1, which keeps the transform affine.
Matrix4x4f FromRows(const float rows[3][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = r < 3 ? rows[r][c] : (c == 3 ? 1.0f : 0.0f);
    return m;
}

// Translation (1, 2, 3); a quarter turn about z, z doubled and x moved by 5.
const float kBone0[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
// Takes the point (0, 1, 0) to (4, 0, 0) and the direction (1, 0, 0) to (0, 1, 0). Unlike kBone0
// it changes directions, so an unskinned normal would be noticed.
const float kBone1[3][4] = {{0, -1, 0, 5}, {1, 0, 0, 0}, {0, 0, 2, 0}};

// The blended matrix applied to a point (w 1) or a direction (w 0).
Vec3 Apply(const float w[2], Vec3 v, float vw)
{
    // Summing the weighted results equals applying the weighted sum of the matrices. The point (1,
    // 1, 1) at half weights gives (2, 3, 4) from bone 0 and (4, 1, 2) from bone 1, together (3, 2,
    // 3). With vw 0 the fourth column, the translation, drops out.
    float out[3];
    for (int r = 0; r < 3; ++r)
    {
        float sum = 0.0f;
        for (const auto& [bone, weight] : {std::pair{kBone0, w[0]}, std::pair{kBone1, w[1]}})
            sum += weight * (bone[r][0] * v.x + bone[r][1] * v.y + bone[r][2] * v.z + bone[r][3] * vw);
        out[r] = sum;
    }
    return {out[0], out[1], out[2]};
}

// The vector must not have length zero, which would divide by zero. The tests' weights and normals
// keep clear of that: the shortest blend, two perpendicular halves, still has length 0.707.
Vec3 Normalized(Vec3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// ---- On Mesa ----

class SkinningRealGLES : public ::testing::TestWithParam<std::tuple<GfxDeviceLevelGL, TFBoneMethod::Kind>>
{
protected:
    void SetUp() override
    {
        // On a skip `device` stays null, which is how TearDown() knows there is nothing to delete.
        if (!gpu.Start(std::get<0>(GetParam())))
            GTEST_SKIP() << "no context of level " << std::get<0>(GetParam());
        device = gpu.device.get();
        // Limits that leave only the wanted method for a handful of bones.
        const TFBoneMethod::Kind kind = std::get<1>(GetParam());
        // 40 components are 10 vec4s. With 10 held back for other uses and 3 per bone, (10 - 10) /
        // 3 = 0 bones fit in plain uniforms. The limits must be changed before the first pose
        // update, when the method is picked.
        if (kind != TFBoneMethod::kUniform)
            g_GraphicsCapsGLES->maxVertexUniformComponents = 40;
        // With uniforms too small and uniform buffers ruled out, the bone texture is what remains.
        if (kind == TFBoneMethod::kTexture)
            g_GraphicsCapsGLES->hasUniformBufferSkinning = false;
    }
    void TearDown() override
    {
        if (!device)
            return;
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
        if (pose)
            device->DeleteGPUSkinPoseBuffer(pose);
    }

    // Registers the buffer for TearDown(), so a test may use the result inline. Null data reserves
    // room without filling it, as the stream-output destinations need.
    GfxBuffer* Buffer(const void* data, size_t size, GfxBufferMode mode)
    {
        buffers.push_back(device->CreateVertexBuffer());
        device->UpdateBuffer(buffers.back(), mode, kGfxBufferLabelDefault, size, data, 0);
        return buffers.back();
    }

    std::vector<float> ReadBack(GfxBuffer* buffer, size_t floats)
    {
        // The cast holds because these buffers come from CreateVertexBuffer of a GLES device.
        // Mapping for reading gives the skinned values as GL wrote them.
        DataBufferGLES* data = static_cast<DrawBufferBaseGLES*>(buffer)->GetDataBuffer();
        std::vector<float> out(floats);
        const void* mapped = data->Map(0, floats * 4, GL_MAP_READ_BIT);
        // A failed map yields an empty vector, so callers check the size before they index the
        // result.
        if (!mapped)
            return {};
        // The copy has to be finished before Unmap(), after which the mapped pointer is no longer
        // valid.
        std::memcpy(out.data(), mapped, floats * 4);
        data->Unmap();
        return out;
    }

    // Owns the context and the device; `device` below is a borrowed pointer to it.
    RealGfxDeviceGLES gpu;
    GfxDeviceGLES* device = nullptr;
    GPUSkinPoseBuffer* pose = nullptr;
    std::vector<GfxBuffer*> buffers;
};

TEST_P(SkinningRealGLES, TwoBonesMoveEachVertexByItsWeightedMatrices)
{
    pose = device->CreateGPUSkinPoseBuffer();
    // On ES 2 the absence of a pose buffer is the expected result, and the test ends there,
    // whichever bone method was asked for.
    if (device->GetGLDeviceLevel() == kGfxLevelES2)
    {
        EXPECT_EQ(pose, nullptr) << "no transform feedback on OpenGL ES 2";
        return;
    }
    ASSERT_NE(pose, nullptr);
    const Matrix4x4f bones[2] = {FromRows(kBone0), FromRows(kBone1)};
    device->UpdateSkinPoseBuffer(pose, bones, 2);
    // Two bones are rounded up to a capacity of 8.
    EXPECT_EQ(pose->GetBoneCount(), 8);
    // Confirms that the limits set in SetUp() led to the method under test; otherwise the three
    // variants could all be exercising the same path.
    ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod()->GetKind(), std::get<1>(GetParam()));

    // Four vertices: position and normal, 24 bytes each.
    const Vec3 positions[4] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {-2, 0.5f, 3}};
    const Vec3 normals[4] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}};
    // Bone 0 alone, bone 1 alone, equal halves and an uneven blend. The first two show that the
    // right bone is read, the others that the weights are applied.
    const float weights[4][2] = {{1, 0}, {0, 1}, {0.5f, 0.5f}, {0.25f, 0.75f}};
    std::vector<float> source;
    // Position and normal are interleaved, six floats a vertex. The output has the same layout, so
    // both sides can be indexed as v * 6 + c.
    for (int v = 0; v < 4; ++v)
        source.insert(source.end(),
                      {positions[v].x, positions[v].y, positions[v].z, normals[v].x, normals[v].y, normals[v].z});
    // Weights first, then indices, 16 bytes a vertex for two bones; the skinning shader's inputs
    // read this layout directly.
    struct SkinVertex
    {
        float weight[2];
        int32_t index[2];
    };
    std::vector<SkinVertex> skin;
    for (const auto& w : weights)
        skin.push_back({{w[0], w[1]}, {0, 1}});

    GfxBuffer* sourceBuffer = Buffer(source.data(), source.size() * 4, kGfxBufferModeImmutable);
    GfxBuffer* skinBuffer = Buffer(skin.data(), skin.size() * sizeof(SkinVertex), kGfxBufferModeImmutable);
    // Two vec3 channels for four vertices: 4 * 24 = 96 bytes, the size of the source.
    GfxBuffer* output = Buffer(nullptr, source.size() * 4, kGfxBufferModeStreamOutput);
    VertexStreamSource stream;
    stream.buffer = sourceBuffer;
    stream.stride = 24;
    // Passing true for the last argument marks the final request, so the skinning runs during this
    // call and the output can be read straight after.
    device->SkinOnGPU(stream, skinBuffer, pose, output, 4, 2, kChannelPosition | kChannelNormal, true);
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<float> out = ReadBack(output, source.size());
    ASSERT_EQ(out.size(), source.size());
    for (int v = 0; v < 4; ++v)
    {
        // Positions are expected with translation, normals without it and rescaled to length 1.
        // Vertex 2 should come out at (3, 2, 3) with the normal (-0.707, 0.707, 0).
        const Vec3 p = Apply(weights[v], positions[v], 1.0f);
        const Vec3 n = Normalized(Apply(weights[v], normals[v], 0.0f));
        const float expected[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(out[v * 6 + c], expected[c], 1e-5f) << "vertex " << v << " component " << c;
    }
}

TEST_P(SkinningRealGLES, AFourBoneVertexWeightedOnlyByItsFirstBoneTakesThatBoneAlone)
{
    pose = device->CreateGPUSkinPoseBuffer();
    if (!pose)
        GTEST_SKIP() << "no transform feedback";
    const Matrix4x4f bones[2] = {FromRows(kBone0), FromRows(kBone1)};
    device->UpdateSkinPoseBuffer(pose, bones, 2);
    const float source[3] = {2, -1, 4};
    // The unused slots have weight 0 but point at bone 1, not at bone 0. Should a wrong weight
    // reach them, the result would move visibly.
    struct SkinVertex
    {
        float weight[4];
        int32_t index[4];
    } skin = {{1, 0, 0, 0}, {0, 1, 1, 1}};
    GfxBuffer* output = Buffer(nullptr, 12, kGfxBufferModeStreamOutput);
    VertexStreamSource stream;
    stream.buffer = Buffer(source, sizeof(source), kGfxBufferModeImmutable);
    stream.stride = 12;
    // One vertex with four bones, position alone, so the output is a single vec3 of 12 bytes.
    device->SkinOnGPU(stream, Buffer(&skin, sizeof(skin), kGfxBufferModeImmutable), pose, output, 1, 4,
                      kChannelPosition, true);
    const std::vector<float> out = ReadBack(output, 3);
    ASSERT_EQ(out.size(), 3u);
    // (2, -1, 4) moved by bone 0's (1, 2, 3) is (3, 1, 7). Bone 1 would have given (6, 2, 8).
    EXPECT_NEAR(out[0], 3.0f, 1e-5f);
    EXPECT_NEAR(out[1], 1.0f, 1e-5f);
    EXPECT_NEAR(out[2], 7.0f, 1e-5f);
}

TEST_P(SkinningRealGLES, MakingTheBoneTextureLeavesTheSamplingOfTheTextureBoundBefore)
{
    // The other two methods create no texture, so there would be no binding or parameter change to
    // observe.
    if (std::get<1>(GetParam()) != TFBoneMethod::kTexture)
        GTEST_SKIP() << "only the texture method makes a texture";
    pose = device->CreateGPUSkinPoseBuffer();
    if (!pose)
        GTEST_SKIP() << "no transform feedback";
    // Black beside white, filtered bilinearly: stretched over the target it is a ramp.
    const TextureID texture = device->CreateTextureID();
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    ASSERT_TRUE(device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 1, kTexFormatRGBA32, 1, 0,
                                        kTexColorSpaceLinear));
    device->SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 0, 0.0f, false,
                             kTexColorSpaceLinear, kShadowSamplingNone);
    const uint32_t name = static_cast<uint32_t>(device->GetNativeTexturePointer(texture));
    // A quarter of the way from the black texel's centre to the white one's.
    const int x = RealGfxDeviceGLES::kSize * 3 / 8;
    const RealGfxDeviceGLES::Pixel before = RealGfxDeviceGLES::At(gpu.BlitAndRead(name), x, 10);
    // The bounds show that bilinear filtering is in effect: nearest sampling would give 0 at this
    // spot, and the comparison further down would then prove nothing.
    ASSERT_GT(before[0], 30) << "the ramp is drawn";
    ASSERT_LT(before[0], 110) << "the ramp is drawn";

    // The ramp stays bound on unit 0 while the bones arrive in a texture of their own.
    const Matrix4x4f bones[2] = {FromRows(kBone0), FromRows(kBone1)};
    // Here the bone texture is created and given its own sampling parameters. If they went to the
    // ramp bound on unit 0 instead, a change of its filter would show in the second blit.
    device->UpdateSkinPoseBuffer(pose, bones, 2);
    ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod()->GetKind(), TFBoneMethod::kTexture);
    const RealGfxDeviceGLES::Pixel after = RealGfxDeviceGLES::At(gpu.BlitAndRead(name), x, 10);
    // Compared with the earlier reading rather than with a computed colour, so the driver's
    // filtering precision does not matter; 2 steps are allowed.
    EXPECT_TRUE(RealGfxDeviceGLES::Near(after, before, 2))
        << RealGfxDeviceGLES::Text(after) << " against " << RealGfxDeviceGLES::Text(before);
    // The fixture does not track this texture, so the test deletes it itself.
    device->DeleteTexture(texture);
}

std::string SkinningCaseName(const ::testing::TestParamInfo<std::tuple<GfxDeviceLevelGL, TFBoneMethod::Kind>>& info)
{
    // Indexed by the enum's value, so the order must follow TFBoneMethod::Kind. Without the method
    // in the name, three cases of one level would collide.
    static const char* const kNames[] = {"Uniforms", "UniformBuffer", "Texture"};
    return "Level" + std::to_string(static_cast<int>(std::get<0>(info.param))) + kNames[std::get<1>(info.param)];
}

// Four levels by three methods make twelve cases of every test in the fixture.
INSTANTIATE_TEST_SUITE_P(
    Levels, SkinningRealGLES,
    ::testing::Combine(::testing::Values(kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45),
                       ::testing::Values(TFBoneMethod::kUniform, TFBoneMethod::kUniformBuffer, TFBoneMethod::kTexture)),
    SkinningCaseName);

// ---- Over the scripted driver ----

class SkinningFakeGLES : public GfxDeviceFakeGLES
{
protected:
    void SetUp() override
    {
        Start();
        // Sizes for the four vertices that Skin() asks for: 4 * 24 bytes of position and normal, 4
        // * 16 of two weights and two indices, and an output as large as the source.
        source = Buffer(96);
        skin = Buffer(64);
        output = Buffer(96, kGfxBufferModeStreamOutput);
        // Forgets the calls made by set-up, so the tests count just what they cause themselves.
        driver.ClearCalls();
    }
    void TearDown() override
    {
        // Both lists hold what is still to be deleted; a test that deletes an object early must
        // take it out of its list.
        for (GPUSkinPoseBuffer* pose : poses)
            device->DeleteGPUSkinPoseBuffer(pose);
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
    }

    GfxBuffer* Buffer(size_t size, GfxBufferMode mode = kGfxBufferModeImmutable)
    {
        buffers.push_back(device->CreateVertexBuffer());
        const std::vector<uint8_t> zeros(size);
        device->UpdateBuffer(buffers.back(), mode, kGfxBufferLabelDefault, size,
                             mode == kGfxBufferModeStreamOutput ? nullptr : zeros.data(), 0);
        return buffers.back();
    }
    // Returns a pose that already has bones. The update matters: the bone method is picked when
    // the matrices arrive, so GetMethod() can be asked right away.
    TransformFeedbackSkinPoseBuffer* Pose(int bones)
    {
        poses.push_back(device->CreateGPUSkinPoseBuffer());
        auto* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(poses.back());
        Update(pose, bones);
        return pose;
    }
    void Update(TransformFeedbackSkinPoseBuffer* pose, int bones)
    {
        // Every bone is kBone0, so any bone that was written can be recognised by its x
        // translation of 1.
        const std::vector<Matrix4x4f> matrices(static_cast<size_t>(bones), FromRows(kBone0));
        device->UpdateSkinPoseBuffer(pose, matrices.data(), bones);
    }
    // Always four vertices from the shared buffers. With `last` false the request waits in the
    // queue; with true the whole queue runs.
    void Skin(TransformFeedbackSkinPoseBuffer* pose, uint32_t mask, bool last, int bonesPerVertex = 2)
    {
        VertexStreamSource stream;
        stream.buffer = source;
        stream.stride = 24;
        device->SkinOnGPU(stream, skin, pose, output, 4, bonesPerVertex, mask, last);
    }

    std::vector<GfxBuffer*> buffers;
    std::vector<GPUSkinPoseBuffer*> poses;
    // These three are also in `buffers`, which is what TearDown() deletes from; the named pointers
    // own nothing.
    GfxBuffer* source = nullptr;
    GfxBuffer* skin = nullptr;
    GfxBuffer* output = nullptr;
};

TEST_F(SkinningFakeGLES, NineBonesRoundToSixteenAndOnlyTheNineAreWritten)
{
    TransformFeedbackSkinPoseBuffer* pose = Pose(9);
    EXPECT_EQ(pose->GetBoneCount(), 16);
    ASSERT_EQ(pose->GetMethod()->GetKind(), TFBoneMethod::kUniform);
    Skin(pose, kChannelPosition, true);
    ASSERT_FALSE(driver.shaderSources.empty());
    // The shader is built for the rounded capacity, not for the nine bones in use.
    EXPECT_NE(driver.shaderSources.back().find("const int max_bone_count = 16;"), std::string::npos);
    // Three vec4s a bone, so 16 * 3 = 48 are sent: the upload covers the full capacity as well.
    EXPECT_TRUE(driver.Called("glUniform4fv(0,48,p)")); // 192 floats
    // The map holds 16 bones: the last 7 are left as they were (zero), the first 9 are the pose.
    float* bones = pose->GetMethod()->MapBoneBuffer(12 * 16);
    EXPECT_EQ(bones[8 * 12 + 3], 1.0f); // bone 8's x translation
    EXPECT_EQ(bones[9 * 12 + 3], 0.0f); // bone 9 was not written
    // Index 191, the last float of the last bone, would be 3 if the pose had been repeated to fill
    // the capacity.
    EXPECT_EQ(bones[15 * 12 + 11], 0.0f);
}

TEST_F(SkinningFakeGLES, AMethodIsChosenFromTheLimitsAndKeptWhileItCanHoldTheBones)
{
    // 1024 vertex uniform components: plain uniforms below (256 - 10) / 3 = 82 bones.
    ASSERT_EQ(GetGraphicsCaps().gles.maxVertexUniformComponents, 1024);
    ASSERT_TRUE(GetGraphicsCaps().gles.hasUniformBufferSkinning);
    struct Case
    {
        int bones;
        bool uniformBuffers;
        TFBoneMethod::Kind kind;
    };
    // 80 bones fit under the limit of 82 and 88 do not. Which method takes over at 88 depends on
    // whether uniform buffers may be used.
    const Case fresh[] = {
        {80, true, TFBoneMethod::kUniform},
        {88, true, TFBoneMethod::kUniformBuffer},
        {88, false, TFBoneMethod::kTexture},
        {344, true, TFBoneMethod::kUniformBuffer}, // exactly the block size
    };
    // At 48 bytes a bone this is just enough for 344, so a comparison that refused an exact fit
    // would fail the last case.
    g_GraphicsCapsGLES->maxUniformBlockSize = 344 * 48;
    for (const Case& c : fresh)
    {
        // Set before Pose(), because the choice reads the limits when the bones arrive.
        g_GraphicsCapsGLES->hasUniformBufferSkinning = c.uniformBuffers;
        EXPECT_EQ(Pose(c.bones)->GetMethod()->GetKind(), c.kind) << c.bones;
    }
    // 16384 / 48 is 341 whole bones, three short of 344, so the texture takes over although
    // uniform buffers are allowed again.
    g_GraphicsCapsGLES->maxUniformBlockSize = 16384;
    g_GraphicsCapsGLES->hasUniformBufferSkinning = true;
    EXPECT_EQ(Pose(344)->GetMethod()->GetKind(), TFBoneMethod::kTexture) << "above 16384 / 48 bones";

    // One pose buffer: uniforms, then a uniform buffer once they cannot hold the bones, which
    // stays when the count falls again.
    TransformFeedbackSkinPoseBuffer* pose = Pose(8);
    EXPECT_EQ(pose->GetMethod()->GetKind(), TFBoneMethod::kUniform);
    // 100 bones exceed the 82 that plain uniforms hold, so the method has to be replaced within
    // the same pose buffer.
    Update(pose, 100);
    EXPECT_EQ(pose->GetMethod()->GetKind(), TFBoneMethod::kUniformBuffer);
    Update(pose, 8);
    EXPECT_EQ(pose->GetMethod()->GetKind(), TFBoneMethod::kUniformBuffer);
}

TEST_F(SkinningFakeGLES, TheTextureMethodRotatesThroughThreeTextures)
{
    // The same limits as in the tests on Mesa: no bone fits in uniforms and uniform buffers are
    // off, which leaves the texture.
    g_GraphicsCapsGLES->maxVertexUniformComponents = 40;
    g_GraphicsCapsGLES->hasUniformBufferSkinning = false;
    TransformFeedbackSkinPoseBuffer* pose = Pose(4);
    ASSERT_EQ(pose->GetMethod()->GetKind(), TFBoneMethod::kTexture);
    std::vector<std::string> sampled;
    for (int round = 0; round < 4; ++round)
    {
        // The first round uses the bones that Pose() uploaded; each later one uploads again, which
        // is what moves the ring on.
        if (round > 0)
            Update(pose, 4);
        // Cleared after the update, so the binding done for the upload is not taken for the one
        // the shader samples.
        driver.ClearCalls();
        Skin(pose, kChannelPosition, true);
        const std::vector<std::string> calls = driver.CallsOf({"glBindTexture", "glBeginTransformFeedback"});
        // The filtered list holds binds and begins alone, so the entry before a begin is the last
        // texture bound for that draw. Starting at 1 keeps i - 1 in range.
        for (size_t i = 1; i < calls.size(); ++i)
            if (calls[i].rfind("glBeginTransformFeedback", 0) == 0)
                sampled.push_back(calls[i - 1]);
    }
    ASSERT_EQ(sampled.size(), 4u);
    EXPECT_NE(sampled[0], sampled[1]);
    EXPECT_NE(sampled[1], sampled[2]);
    EXPECT_NE(sampled[0], sampled[2]);
    // Three different textures and then the first again: the ring has exactly three places. A
    // texture is thus not rewritten until two other updates have passed.
    EXPECT_EQ(sampled[3], sampled[0]);
    // 3553 is GL_TEXTURE_2D, and name 0 would mean that no bone texture was bound at all.
    EXPECT_NE(sampled[0], "glBindTexture(3553,0)");
}

TEST_F(SkinningFakeGLES, RequestsWaitForTheLastAndRunGroupedByProgramWithRasterisationOff)
{
    TransformFeedbackSkinPoseBuffer* pose = Pose(8);
    Skin(pose, kChannelPosition, false);
    // A different channel mask needs a different program. Queued between two position-only
    // requests, it would force an extra program switch if the queue ran in order of arrival.
    Skin(pose, kChannelPosition | kChannelNormal, false);
    EXPECT_EQ(driver.Count("glBeginTransformFeedback"), 0);
    EXPECT_EQ(TransformFeedbackSkinning::GetQueuedCountForTests(), 2u);
    driver.ClearCalls();
    Skin(pose, kChannelPosition, true);
    EXPECT_EQ(TransformFeedbackSkinning::GetQueuedCountForTests(), 0u);
    // Three requests but two programs: the two with the same mask share one.
    EXPECT_EQ(TransformFeedbackSkinning::GetShaderCountForTests(), 2u);
    const std::vector<std::string> calls =
        driver.CallsOf({"glEnable", "glDisable", "glUseProgram", "glBeginTransformFeedback"});
    // The scripted driver writes enums as decimal numbers, so the constant is turned into its
    // decimal text.
    const std::string discard = std::to_string(0x8C89); // GL_RASTERIZER_DISCARD
    ASSERT_GE(calls.size(), 8u);
    // Rasterisation goes off before any program is used, since skinning wants the vertex outputs
    // and no fragments.
    EXPECT_EQ(calls.front(), "glEnable(" + discard + ")");
    std::vector<std::string> programs;
    // Repeated uses of one program in a row are folded into one entry, so the list shows switches
    // rather than calls.
    for (const std::string& call : calls)
        if (call.rfind("glUseProgram", 0) == 0 && (programs.empty() || programs.back() != call))
            programs.push_back(call);
    // Position-only twice (one program, bound once), then position and normal, then the
    // device's own program back.
    EXPECT_EQ(driver.Count("glBeginTransformFeedback"), 3);
    ASSERT_GE(programs.size(), 2u);
    EXPECT_NE(programs[0], programs[1]);
    EXPECT_TRUE(driver.Called("glDisable(" + discard + ")"));
    EXPECT_TRUE(driver.Called("glBindBufferBase(35982,0,0)")); // GL_TRANSFORM_FEEDBACK_BUFFER unbound
}

TEST_F(SkinningFakeGLES, AShaderThatDoesNotCompileDropsTheRequestAndIsTriedAgainNextTime)
{
    TransformFeedbackSkinPoseBuffer* pose = Pose(8);
    // Makes the scripted driver report every compilation as failed until it is set back to 1.
    driver.compileStatus = 0;
    {
        LogRecorderGLES log;
        Skin(pose, kChannelPosition, false);
        EXPECT_EQ(log.Count("ERROR: Unable to compile Transform Feedback fragment shader!"), 1);
    }
    // The request is dropped at once, though it was not marked last, and no shader is kept for it.
    EXPECT_EQ(TransformFeedbackSkinning::GetQueuedCountForTests(), 0u);
    EXPECT_EQ(TransformFeedbackSkinning::GetShaderCountForTests(), 0u);
    driver.compileStatus = 1;
    driver.ClearCalls();
    // The same pose and mask as before: success now shows that the failure was not remembered
    // against that combination. The single draw below also shows that the dropped request did not
    // come back.
    Skin(pose, kChannelPosition, true);
    EXPECT_EQ(TransformFeedbackSkinning::GetShaderCountForTests(), 1u);
    EXPECT_EQ(driver.Count("glBeginTransformFeedback"), 1);
}

TEST_F(SkinningFakeGLES, DeletingAPoseBufferOrABufferDropsItsWaitingRequests)
{
    TransformFeedbackSkinPoseBuffer* pose = Pose(8);
    Skin(pose, kChannelPosition, false);
    // The second pose keeps one request in the queue that does not depend on the pose deleted
    // next.
    Skin(Pose(16), kChannelPosition, false);
    EXPECT_EQ(TransformFeedbackSkinning::GetQueuedCountForTests(), 2u);
    device->DeleteGPUSkinPoseBuffer(pose);
    // `pose` was made first, so it is the front entry. Removing it keeps TearDown() from deleting
    // it again.
    poses.erase(poses.begin());
    EXPECT_EQ(TransformFeedbackSkinning::GetQueuedCountForTests(), 1u);
    // The remaining request writes to this buffer and its pose is still alive, so the drop to zero
    // must come from the buffer's deletion.
    device->DeleteBuffer(output);
    std::erase(buffers, output);
    EXPECT_EQ(TransformFeedbackSkinning::GetQueuedCountForTests(), 0u);
}
} // namespace
