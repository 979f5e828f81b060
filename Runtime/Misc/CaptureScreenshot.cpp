#include "Runtime/Misc/CaptureScreenshot.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<std::string> gCaptureScreenshotPath;
int s_CaptureSuperSize = 0;
ScreenshotFrameRenderFunction gFrameRenderHook = nullptr;

Thread& CaptureScreenshotThread()
{
    static Thread thread;
    return thread;
}

struct ScreenshotWriteJob
{
    std::string path;
    std::unique_ptr<Image> image;
};

void* WriteImageAsyncThread(void* userData)
{
    std::unique_ptr<ScreenshotWriteJob> job(static_cast<ScreenshotWriteJob*>(userData));
    job->image->ReformatImage(job->image->GetWidth(), job->image->GetHeight(), kTexFormatRGB24);
    if (!ConvertImageToPNGFile(*job->image, job->path))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

// A name that could leave the persistent data folder.
bool IsUnsafeScreenshotName(const std::string& fileName)
{
    return fileName.empty() || fileName[0] == '/' || fileName.find('\\') != std::string::npos ||
           fileName.find("..") != std::string::npos;
}

struct SavedCameraData
{
    int cameraID;
    Rectf viewport;
};

struct SavedTextureData
{
    int textureID;
    float mipMapBias;
};

void RenderScreenshotFrame()
{
    if (gFrameRenderHook != nullptr)
    {
        gFrameRenderHook();
        return;
    }
    GetRenderManager().RenderCameras(0);
}

std::unique_ptr<Image> CaptureSuperSized(int x, int y, int width, int height, int m)
{
    GfxDevice& device = GetGfxDevice();
    auto target = std::make_unique<Image>(width * m, height * m, kTexFormatRGBA32);
    Image tile(width, height, kTexFormatRGBA32);
    const bool srgbWrite = device.GetSRGBWrite();

    std::vector<SavedCameraData> cameras;
    for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
        if (Camera* camera = entry)
            cameras.push_back(SavedCameraData{camera->GetInstanceID(), camera->GetNormalizedViewportRect()});

    std::vector<SavedTextureData> textures;
    dynamic_array<Object*> textureObjects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassTexture, textureObjects, false);
    const float biasDrop = 1.0f + std::log2(static_cast<float>(m));
    for (Object* object : textureObjects)
    {
        auto* texture = static_cast<Texture*>(object);
        textures.push_back(SavedTextureData{texture->GetInstanceID(), texture->GetMipMapBias()});
        if (texture->GetDimension() == kTexDim2D && texture->HasMipMap())
            texture->SetMipMapBias(texture->GetMipMapBias() - biasDrop);
        texture->ApplySettings();
    }
    int anisoMin = 0;
    int anisoMax = 0;
    TextureSettings::GetAnisoLimits(anisoMin, anisoMax);
    TextureSettings::SetAnisoLimits(16, 16);

    for (int i = 0; i < m; ++i)
    {
        for (int j = 0; j < m; ++j)
        {
            for (const SavedCameraData& saved : cameras)
            {
                auto* camera = dynamic_object_cast<Camera>(Object::IDToPointer(saved.cameraID));
                if (camera == nullptr)
                    continue;
                camera->ResetProjectionMatrix();
                const Rectf rect = camera->GetCameraRect(true);
                const float dx = (static_cast<float>(j) / m - 0.5f) / (rect.width / 2.0f);
                const float dy = (static_cast<float>(i) / m - 0.5f) / (rect.height / 2.0f);
                Matrix4x4f projection = camera->GetProjectionMatrix();
                if (camera->GetOrthographic())
                {
                    projection.Get(0, 3) -= dx;
                    projection.Get(1, 3) -= dy;
                }
                else
                {
                    projection.Get(0, 2) += dx;
                    projection.Get(1, 2) += dy;
                }
                camera->SetProjectionMatrix(projection);
            }
            RenderScreenshotFrame();
            device.CaptureScreenshot(x, y, width, height, tile.GetImageData());
            for (int ty = 0; ty < height; ++ty)
            {
                for (int tx = 0; tx < width; ++tx)
                {
                    const uint8_t* from = tile.GetPixel(tx, ty);
                    std::copy(from, from + 4, target->GetPixel(tx * m + j, ty * m + i));
                }
            }
        }
    }

    TextureSettings::SetAnisoLimits(anisoMin, anisoMax);
    for (const SavedTextureData& saved : textures)
    {
        if (auto* texture = dynamic_object_cast<Texture>(Object::IDToPointer(saved.textureID)))
        {
            texture->SetMipMapBias(saved.mipMapBias);
            texture->ApplySettings();
        }
    }
    for (const SavedCameraData& saved : cameras)
    {
        if (auto* camera = dynamic_object_cast<Camera>(Object::IDToPointer(saved.cameraID)))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetProjectionMatrix();
        }
    }
    device.SetSRGBWrite(srgbWrite);
    return target;
}
} // namespace

void SetScreenshotFrameRenderer(ScreenshotFrameRenderFunction render)
{
    gFrameRenderHook = render;
}

void QueueScreenshot(const std::string& fileName, int superSize)
{
    if (IsUnsafeScreenshotName(fileName))
    {
        ErrorString(
            ("Screenshot file name \"" + fileName + "\" is not a name inside the persistent data folder").c_str());
        return;
    }
    gCaptureScreenshotPath =
        std::make_unique<std::string>(AppendPathName(systeminfo::GetPersistentDataPath(), fileName));
    s_CaptureSuperSize = std::clamp(superSize, 0, 16);
}

bool IsScreenshotQueued()
{
    return gCaptureScreenshotPath != nullptr;
}

const char* GetQueuedScreenshotPath()
{
    return gCaptureScreenshotPath != nullptr ? gCaptureScreenshotPath->c_str() : nullptr;
}

int GetCaptureSuperSize()
{
    return s_CaptureSuperSize;
}

void UpdateCaptureScreenshot()
{
    if (gCaptureScreenshotPath == nullptr)
        return;
    ScreenManager& screen = GetScreenManager();
    RectInt capture = RectfToRectInt(
        Rectf(0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight())));
    ApplyViewportOffsetIfNeeded(GetGfxDevice(), capture);
    const int x = capture.x;
    const int y = capture.y;
    const int width = capture.width;
    const int height = capture.height;

    std::unique_ptr<Image> image;
    if (s_CaptureSuperSize < 2)
    {
        image = std::make_unique<Image>(width, height, kTexFormatRGBA32);
        if (width <= 0 || height <= 0 || !GetGfxDevice().CaptureScreenshot(x, y, width, height, image->GetImageData()))
            image.reset();
    }
    else if (width > 0 && height > 0)
    {
        image = CaptureSuperSized(x, y, width, height, s_CaptureSuperSize);
    }

    if (image != nullptr)
    {
        auto* job = new ScreenshotWriteJob{*gCaptureScreenshotPath, std::move(image)};
        Thread& thread = CaptureScreenshotThread();
        thread.WaitForExit(false);
        if (!thread.Run(&WriteImageAsyncThread, job))
            WriteImageAsyncThread(job);
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }
    gCaptureScreenshotPath.reset();
}

void FinishAllCaptureScreenshot()
{
    CaptureScreenshotThread().WaitForExit(true);
}

void ResetCaptureScreenshotForTests()
{
    FinishAllCaptureScreenshot();
    gCaptureScreenshotPath.reset();
    s_CaptureSuperSize = 0;
    gFrameRenderHook = nullptr;
}
