#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Video/BaseVideoTexture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace VideoTextureTesting
{
std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

// A video source that writes what the list asks of it: "update <name>", "pause <name>", ...
class JournalVideoTexture : public BaseVideoTexture
{
    ORVANE_DECLARE_OBJECT(JournalVideoTexture, BaseVideoTexture, 1961, "JournalVideoTexture")
public:
    JournalVideoTexture(MemLabelIdentifier label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}
    void Update() override
    {
        Journal().push_back("update " + m_Tag);
        m_DidUpdateThisFrame = true;
    }
    void Pause() override
    {
        Journal().push_back("pause " + m_Tag);
        BaseVideoTexture::Pause();
    }
    void Stop() override
    {
        Journal().push_back("stop " + m_Tag);
        BaseVideoTexture::Stop();
    }
    void UnloadFromGfxDevice(bool) override { Journal().push_back("unload " + m_Tag); }
    void UploadToGfxDevice() override { Journal().push_back("upload " + m_Tag); }
    void Suspend() override { Journal().push_back("suspend " + m_Tag); }
    void Resume() override { Journal().push_back("resume " + m_Tag); }
    void SetUseCPUImageBuffer(bool use) { m_UseCPUImageBuffer = use; }
    // A source that fills a buffer of its own for a picture of the given size.
    void UseOwnBuffer(uint32_t* pixels, int width, int height)
    {
        m_ImageBuffer = pixels;
        m_VideoWidth = width;
        m_VideoHeight = height;
    }
    std::string m_Tag;
};
ORVANE_IMPLEMENT_OBJECT(JournalVideoTexture, false)

void RegisterVideoTestClasses()
{
    RegisterClass_BaseVideoTexture();
    RegisterInitializeClassCallback(JournalVideoTexture::kClassID, &JournalVideoTexture::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

class VideoTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        ObjectModelTesting::StartObjectModel(&RegisterVideoTestClasses);
        m_SavedCaps = GetGraphicsCaps();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        for (Object* texture : made)
            delete_object_internal(texture);
        ObjectModelTesting::StopObjectModel();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    JournalVideoTexture& Make(const std::string& tag, bool awaken = true)
    {
        auto* texture = static_cast<JournalVideoTexture*>(
            Object::Produce(JournalVideoTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->m_Tag = tag;
        if (awaken)
            texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        made.push_back(texture);
        return *texture;
    }
    std::vector<Object*> made;
    RecordingGfxDevice device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(VideoTextureTest, TheListUpdatesOnlyAwakenedPlayingTexturesOnceEachInOrder)
{
    JournalVideoTexture& asleep = Make("asleep", false);
    asleep.Play();
    JournalVideoTexture& a = Make("a");
    a.AwakeFromLoad(kDefaultAwakeFromLoad); // a second awakening lists it no second time
    JournalVideoTexture& b = Make("b");
    JournalVideoTexture& idle = Make("idle");
    a.Play();
    b.Play();
    EXPECT_EQ(BaseVideoTexture::VideoTextureCountForTests(), 3u);
    for (int frame = 0; frame < 3; ++frame)
    {
        Journal().clear();
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_EQ(Journal(), (std::vector<std::string>{"update a", "update b"})) << "frame " << frame;
        EXPECT_TRUE(a.DidUpdateThisFrame());
        EXPECT_FALSE(idle.DidUpdateThisFrame()) << "a texture that is not playing never updates";
        EXPECT_FALSE(asleep.DidUpdateThisFrame());
    }
    // The flag holds for one frame: cleared before the playing check.
    a.Pause();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(a.DidUpdateThisFrame());

    // The list operations reach every listed texture in order.
    struct Case
    {
        void (*operation)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&BaseVideoTexture::PauseVideoTextures, {"pause a", "pause b", "pause idle"}},
        {&BaseVideoTexture::SuspendVideoTextures, {"suspend a", "suspend b", "suspend idle"}},
        {&BaseVideoTexture::ResumeVideoTextures, {"resume a", "resume b", "resume idle"}},
        {&BaseVideoTexture::StopVideoTextures,
         {"stop a", "unload a", "upload a", "stop b", "unload b", "upload b", "stop idle", "unload idle",
          "upload idle"}},
    };
    for (const Case& c : cases)
    {
        Journal().clear();
        c.operation();
        EXPECT_EQ(Journal(), c.expected);
    }
    EXPECT_FALSE(b.IsPlaying());

    // Clean-up delists (the order of the rest stays) and deletes the device texture.
    const TextureID id = b.GetTextureID();
    delete_object_internal(&b);
    made.erase(std::find(made.begin(), made.end(), &b));
    EXPECT_EQ(BaseVideoTexture::VideoTextureCountForTests(), 2u);
    ASSERT_FALSE(device.deletedTextures.empty());
    EXPECT_EQ(device.deletedTextures.back(), id);
    a.Play();
    idle.Play();
    Journal().clear();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update a", "update idle"}));
}

TEST_F(VideoTextureTest, AnEmptyListDoesNothing)
{
    BaseVideoTexture::StopVideoTextures();
    BaseVideoTexture::UpdateVideoTextures();
    BaseVideoTexture::PauseVideoTextures();
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(VideoTextureTest, VideoMemoryIsRefusedPastThirtyTwoBitsAndEmptyForAZeroSide)
{
    GetGraphicsCaps().npotTexture = 1;
    struct Case
    {
        int width, height;
        const char* error; // null: nothing logged
        bool buffer;
    };
    const Case cases[] = {
        {4, INT_MAX, "integer overflow in addition", false},
        {65536, 65536, "integer overflow in multiplication", false},
        {32768, 32768, "integer overflow in multiplication", false}, // 2^30 + 32768 pixels
        {32768, 16384, "is too large to upload", false},             // 2^31 bytes: past what an upload takes
        {0, 10, nullptr, false},
        {10, 0, nullptr, false},
        {-4, 8, nullptr, false},
        {4, 2, nullptr, true},
    };
    for (const Case& c : cases)
    {
        JournalVideoTexture& texture = Make("t");
        device.textureUploads.clear();
        CapturedLog log;
        texture.InitVideoMemory(c.width, c.height);
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error)) << c.width << "x" << c.height << ": " << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << c.width << "x" << c.height;
        EXPECT_EQ(texture.GetDataWidth(), c.width) << "the size is kept";
        EXPECT_EQ(texture.GetDataHeight(), c.height);
        EXPECT_EQ(texture.GetImageBuffer() != nullptr, c.buffer) << c.width << "x" << c.height;
        EXPECT_EQ(device.textureUploads.size(), c.buffer ? 1u : 0u) << c.width << "x" << c.height;
    }
}

// The byte count of an upload is counted in 64 bits and checked against what the device's
// upload takes before anything is handed to it.
TEST_F(VideoTextureTest, APictureOfTwoGigabytesOrMoreIsNeverUploaded)
{
    struct Case
    {
        int width, height;
        bool uploads;
    };
    const Case cases[] = {{32768, 16384, false}, {46341, 46341, false}, {INT_MAX, 2, false}, {2, 2, true}};
    std::vector<uint32_t> pixels(4, 0xFF);
    for (const Case& c : cases)
    {
        JournalVideoTexture& texture = Make("t");
        texture.UseOwnBuffer(pixels.data(), c.width, c.height);
        device.ClearCalls();
        CapturedLog log;
        EXPECT_EQ(texture.UploadTextureData(), c.uploads) << c.width << "x" << c.height;
        EXPECT_EQ(log.Contains("is too large to upload"), !c.uploads) << c.width << "x" << c.height;
        size_t uploads = 0;
        for (const std::string& call : device.Calls())
            uploads += call.rfind("UploadTextureSubData2D", 0) == 0 ? 1 : 0;
        EXPECT_EQ(uploads, c.uploads ? 1u : 0u) << c.width << "x" << c.height;
        texture.UseOwnBuffer(nullptr, 0, 0);
    }
}

TEST_F(VideoTextureTest, TheBufferStartsOpaqueBlackAndGoesUpAsANewTextureWithClampedBilinearSampling)
{
    JournalVideoTexture& texture = Make("t");
    texture.InitVideoMemory(4, 2);
    ASSERT_EQ(device.textureUploads.size(), 1u);
    const RecordingGfxDevice::RecordedUpload& upload = device.textureUploads[0];
    EXPECT_EQ(upload.texture, texture.GetTextureID());
    EXPECT_EQ(upload.width, 4);
    EXPECT_EQ(upload.height, 2);
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    EXPECT_EQ(upload.mipCount, 1);
    EXPECT_EQ(upload.flags, 2u);
    const std::vector<uint8_t> black = {255, 0, 0, 0};
    ASSERT_EQ(upload.bytes.size(), 32u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(std::vector<uint8_t>(upload.bytes.begin() + i * 4, upload.bytes.begin() + i * 4 + 4), black) << i;
    ASSERT_FALSE(device.samplerChanges.empty());
    const RecordingGfxDevice::RecordedSampler& sampler = device.samplerChanges.back();
    EXPECT_EQ(sampler.texture, texture.GetTextureID());
    EXPECT_EQ(sampler.filter, kTexFilterBilinear);
    EXPECT_EQ(sampler.wrap, kTexWrapClamp);
    EXPECT_EQ(sampler.anisotropy, 1);
    EXPECT_FALSE(sampler.hasMipMap);
    EXPECT_EQ(sampler.shadow, kShadowSamplingNone);
    EXPECT_EQ(Texture::FindTextureByID(texture.GetTextureID()), &texture);
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 32u);

    // The image comes out converted; without a buffer there is nothing to extract.
    std::vector<ColorRGBA32> rgba(8, ColorRGBA32(1, 2, 3, 4));
    ImageReference destination(4, 2, 16, kTexFormatRGBA32, rgba.data());
    EXPECT_TRUE(texture.ExtractImageImpl(&destination, ImageReference::BLIT_COPY, false, 0));
    EXPECT_EQ(rgba[5].r, 0);
    EXPECT_EQ(rgba[5].a, 255);
    texture.ReleaseVideoMemory();
    EXPECT_FALSE(texture.ExtractImageImpl(&destination, ImageReference::BLIT_COPY, false, 0));
    EXPECT_FALSE(Make("none").ExtractImageImpl(&destination, ImageReference::BLIT_COPY, false, 0));
}

TEST_F(VideoTextureTest, UploadingTheBufferMarksTheFrameAndWithoutOneFollowsTheCPUBufferSetting)
{
    JournalVideoTexture& texture = Make("t");
    texture.InitVideoMemory(2, 2);
    BaseVideoTexture::UpdateVideoTextures(); // not playing: clears the flag
    EXPECT_TRUE(texture.UploadTextureData());
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    texture.ReleaseVideoMemory();
    EXPECT_FALSE(texture.UploadTextureData()) << "a CPU-buffered texture without a buffer shows nothing new";
    texture.SetUseCPUImageBuffer(false);
    EXPECT_TRUE(texture.UploadTextureData()) << "a texture the source fills itself always counts as updated";
}

TEST_F(VideoTextureTest, WithoutNonPowerOfTwoSupportAVideoTextureWarnsAndIsStillMadeOpaqueBlack)
{
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    RealGfxDeviceGLES gpu;
    if (!gpu.Start(kGfxLevelES3))
        GTEST_SKIP() << "no OpenGL ES 3 context";
    GetGraphicsCaps().npotTexture = 0;
    JournalVideoTexture& texture = Make("t");
    CapturedLog log;
    texture.InitVideoMemory(100, 100);
    EXPECT_TRUE(log.Contains("Warning! Video texture requires non-power-of-two-textures support in hardware."));
    const uint32_t name = gpu.device->GetNativeTexturePointer(texture.GetTextureID());
    ASSERT_NE(name, 0u);
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 0), 1.0f, 0);
    const std::vector<RealGfxDeviceGLES::Pixel> pixels = gpu.BlitAndRead(name);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(RealGfxDeviceGLES::kSize * RealGfxDeviceGLES::kSize));
    int wrong = 0;
    for (const RealGfxDeviceGLES::Pixel& p : pixels)
        wrong += p != RealGfxDeviceGLES::Pixel{0, 0, 0, 255};
    EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0][0]) << "," << int(pixels[0][3]);
    delete_object_internal(&texture);
    made.clear();
}
} // namespace VideoTextureTesting
