// Loaded PNG and JPEG files reach the device: the texture's pixels are read back from Mesa
// through a framebuffer the texture is attached to.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace TextureLoadGLESTesting
{
using Bytes = std::vector<uint8_t>;

// Joins the object system with a real device, so a Texture2D filled by the loader can be read back
// from GL. The base is set up first and torn down last, because the textures are objects as well
// as device storage.
class TextureLoadGLESTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        if (!gles.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
    }
    void TearDown() override
    {
        gles.Stop();
        ObjectModelTest::TearDown();
    }

    // Destroying a texture leaves its device storage behind; the test gives it back.
    void Destroy(Texture2D* texture)
    {
        // The id has to be read while the object is alive, so the device storage goes first.
        gles.device->DeleteTexture(texture->GetTextureID());
        DestroySingleObject(texture);
    }

    // The texture's level 0 as RGBA bytes, rows from the bottom.
    Bytes ReadTexture(const Texture2D& texture)
    {
        ApiGLES& api = gles.device->GetApi();
        GLESTexture* record = gles::QueryOrCreateTexture(texture.GetTextureID(), kTexDim2D);
        // An empty result makes a later comparison with real pixels fail, so a texture that never
        // reached the device cannot pass.
        if (record == nullptr || record->texture == 0)
            return {};
        GLuint framebuffer = 0;
        api.glGenFramebuffers(1, &framebuffer);
        api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->texture, 0);
        // The 0xEE fill tells a read that wrote nothing from a texture that is really black.
        Bytes pixels(static_cast<size_t>(texture.GetDataWidth()) * texture.GetDataHeight() * 4, 0xEE);
        api.glReadPixels(0, 0, texture.GetDataWidth(), texture.GetDataHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
        api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        api.glDeleteFramebuffers(1, &framebuffer);
        if (api.glGetError() != GL_NO_ERROR)
            return {};
        return pixels;
    }

    RealGfxDeviceGLES gles;
};

// 4 x 2 RGBA pixels, bottom row first, each channel distinct.
Image Picture()
{
    Image image(4, 2, kTexFormatRGBA32);
    // Bytes rise by 8, with 7 more on each alpha: byte 3 is 24 + 7 = 31 and byte 31 is 248 + 7 =
    // 255, so all 32 fit and differ. A swapped channel or row shows at once.
    for (int i = 0; i < 32; ++i)
        image.GetImageData()[i] = static_cast<uint8_t>(i * 8 + (i % 4 == 3 ? 7 : 0));
    return image;
}

TEST_F(TextureLoadGLESTest, PNGAndJPEGFilesReadBackTheirPixelsFromTheDevice)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    const Image picture = Picture();
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(picture, png));
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0, false));
    // The CPU copy is ARGB32 while the read-back is RGBA, so the next comparison also covers the
    // channel order on the device.
    EXPECT_EQ(texture->GetDataFormat(), kTexFormatARGB32);
    EXPECT_EQ(ReadTexture(*texture), Bytes(picture.GetImageData(), picture.GetImageData() + 32));

    // A flat JPEG comes back flat (lossy, so within a step or two).
    Image grey(8, 8, kTexFormatRGB24);
    std::memset(grey.GetImageData(), 90, 8 * 8 * 3);
    dynamic_array<uint8_t> jpeg(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPGBuffer(grey, jpeg, 90));
    Destroy(texture);
    texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, jpeg.data(), jpeg.size(), 0, false));
    EXPECT_EQ(texture->GetDataFormat(), kTexFormatRGB24);
    const Bytes pixels = ReadTexture(*texture);
    // Stops before the loop indexes a short or empty result.
    ASSERT_EQ(pixels.size(), 8u * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        EXPECT_NEAR(pixels[i], 90, 2) << i / 4;
        EXPECT_EQ(pixels[i + 3], 255) << i / 4;
    }

    // The error picture reaches the device too.
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, "nope", 4, 0, false));
    const Bytes error = ReadTexture(*texture);
    ASSERT_EQ(error.size(), 8u * 8 * 4);
    // Offset 3 * 4 is the fourth pixel of the bottom row, where the red dot sits.
    EXPECT_EQ(Bytes(error.begin() + 3 * 4, error.begin() + 4 * 4), (Bytes{255, 0, 0, 255})) << "the dot";
    EXPECT_EQ(Bytes(error.begin(), error.begin() + 4), (Bytes{255, 255, 255, 255}));
    Destroy(texture);
}

TEST_F(TextureLoadGLESTest, ATextureMadeOnAWorkerThreadIsUploadedByTheMainThread)
{
    CreateJobSystem(2);
    const Image picture = Picture();
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(picture, png));
    // made is stored before done, so once the main thread sees done as true the pointer is in
    // place.
    std::atomic<Texture2D*> made{nullptr};
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            made = CreateTextureFromBufferOnBackgroundThread(png.data(), png.size(), false);
            done = true;
        });
    // The upload is a main-thread job the worker waits for.
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    // A plain join here would deadlock: the worker waits for a job that this thread has to run.
    // The deadline turns a stuck worker into a failure.
    while (!done && std::chrono::steady_clock::now() < deadline)
    {
        ExecuteOneJobInMainThread();
        std::this_thread::yield();
    }
    ASSERT_TRUE(done) << "the worker never finished";
    worker.join();
    DestroyJobSystem();
    Texture2D* texture = made;
    ASSERT_NE(texture, nullptr);
    // The object made on the worker must be found under its instance id from the main thread.
    EXPECT_EQ(Object::IDToPointer(texture->GetInstanceID()), texture);
    EXPECT_EQ(ReadTexture(*texture), Bytes(picture.GetImageData(), picture.GetImageData() + 32));
    Destroy(texture);
}
} // namespace TextureLoadGLESTesting
