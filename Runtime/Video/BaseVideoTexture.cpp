/*
 * Holds a video picture in up to two places, an optional CPU copy and the device texture, and
 * keeps awakened textures in one list so they can be driven together. InitVideoMemory sizes the
 * picture, allocates the copy and creates the device texture; UploadTextureData then pushes a
 * changed copy into that texture, so it has to come after. AwakeFromLoad joins the list, and
 * MainThreadCleanup or the destructor leaves it. The list holds raw pointers, so an entry must not
 * outlive its texture.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(BaseVideoTexture)

namespace
{
// Every awakened video texture not yet cleaned up, in order of awakening.
std::vector<BaseVideoTexture*> gVideoList;

// A power of two has a single bit set and shares none with the number below it: 16 & 15 is 0, but
// 12 & 11 is 8. Zero would pass the bit test, hence the first condition.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The picture is 0 x 0 or less: nothing to allocate or show.
bool IsEmptyPicture(int width, int height)
{
    return width <= 0 || height <= 0;
}

constexpr uint32_t kOpaqueBlackARGB = 0x000000FFu; // bytes 255, 0, 0, 0

// The picture's byte count, counted in 64 bits; 0 (with an error) when the device's upload,
// which takes the count as an int, cannot carry it.
size_t UploadBytes(int width, int height)
{
    if (IsEmptyPicture(width, height))
        return 0;
    // Widening before multiplying keeps the product exact. 23170 x 23170 gives 2,147,395,600 bytes
    // and fits an int; 23171 x 23171 gives 2,147,580,964 and is refused.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    if (bytes > static_cast<uint64_t>(INT_MAX))
    {
        ErrorString(Format("Video texture of %dx%d is too large to upload.", width, height).c_str());
        return 0;
    }
    return static_cast<size_t>(bytes);
}

// In list order, by index: nothing a texture does may leave the loop reading past the list.
template<class Function>
void ForEachVideoTexture(Function function)
{
    for (size_t i = 0; i < gVideoList.size(); ++i)
        function(*gVideoList[i]);
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}

BaseVideoTexture::~BaseVideoTexture()
{
    BaseVideoTexture::ReleaseVideoMemory();
    // A texture deleted without the object model's clean-up leaves no entry behind.
    gVideoList.erase(std::remove(gVideoList.begin(), gVideoList.end(), this), gVideoList.end());
}

void BaseVideoTexture::MainThreadCleanup()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(GetTextureID());
    gVideoList.erase(std::remove(gVideoList.begin(), gVideoList.end(), this), gVideoList.end());
    Super::MainThreadCleanup();
}

void BaseVideoTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A second awakening must not add a second entry, or each walk of the list would call the
    // texture twice.
    if (std::find(gVideoList.begin(), gVideoList.end(), this) == gVideoList.end())
        gVideoList.push_back(this);
}

size_t BaseVideoTexture::GetRuntimeMemorySize() const
{
    // Worked out from the size alone, whether or not a CPU copy exists: the initial 16 x 16 counts
    // as 1024 bytes. Negative sides count as 0.
    return static_cast<size_t>(std::max(m_VideoWidth, 0)) * static_cast<size_t>(std::max(m_VideoHeight, 0)) * 4;
}

bool BaseVideoTexture::ExtractImageImpl(ImageReference* destination, int blitMode, bool, int) const
{
    if (m_ImageBuffer == nullptr || destination == nullptr)
        return false;
    const ImageReference source(m_VideoWidth, m_VideoHeight, m_VideoWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    destination->BlitImage(source, blitMode);
    return true;
}

// ---- Memory and upload ----

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    // The old copy goes before the new size is checked, so with the CPU copy on, a refused size
    // leaves m_ImageBuffer null and UploadTextureData then returns false.
    ReleaseVideoMemory();
    if (IsEmptyPicture(width, height))
    {
        // Nothing to show: no stale picture of another size stays on the device either.
        m_VideoWidth = width;
        m_VideoHeight = height;
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->DeleteTexture(GetTextureID());
        return;
    }
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && !IsNPOTTextureAllowed(false))
        WarningString("Warning! Video texture requires non-power-of-two-textures support in hardware.");
    m_VideoWidth = width;
    m_VideoHeight = height;
    if (m_UseCPUImageBuffer)
    {
        // One spare row before the picture; the byte count must fit 32 bits.
        const int64_t rows = static_cast<int64_t>(height) + 1;
        if (rows > INT_MAX)
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // Counted in pixels: the limit 0x3FFFFFFF times 4 is 0xFFFFFFFC, the last multiple of 4
        // that fits 32 bits.
        const int64_t count = static_cast<int64_t>(width) * rows;
        if (count > 0x3FFFFFFF)
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        // A picture the device's upload cannot take is never allocated.
        if (UploadBytes(width, height) == 0)
            return;
        void* allocation = malloc_internal(static_cast<size_t>(count) * 4, 16, GetMemoryLabel(),
                                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (allocation == nullptr)
        {
            ErrorString("Could not allocate memory for the video texture.");
            return;
        }
        m_ImageAllocation = allocation;
        // At 640 x 480 the block is 640 x 481 pixels, 1,231,360 bytes, and the picture starts
        // 2,560 bytes in. The spare row is not filled, and freeing must use m_ImageAllocation, not
        // this pointer.
        m_ImageBuffer = static_cast<uint32_t*>(allocation) + width;
        std::fill_n(m_ImageBuffer, static_cast<size_t>(width) * static_cast<size_t>(height), kOpaqueBlackARGB);
    }
    CreateGfxTextureAndUploadData();
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageAllocation == nullptr)
        return;
    free_alloc_internal(m_ImageAllocation, GetMemoryLabel());
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

TextureColorSpace BaseVideoTexture::UploadColorSpace() const
{
    return GetActiveColorSpace() == 1 ? static_cast<TextureColorSpace>(GetStoredColorSpace()) : kTexColorSpaceLinear;
}

void BaseVideoTexture::ApplyVideoTextureParams(GfxDevice& device)
{
    device.SetTextureParams(GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, 0.0f, false,
                            UploadColorSpace(), kShadowSamplingNone);
}

// The sampling settings come last because the upload deletes and replaces the texture they apply
// to. With the CPU copy off nothing is uploaded here and only the settings are applied.
void BaseVideoTexture::CreateGfxTextureAndUploadData()
{
    if (m_UseCPUImageBuffer)
    {
        UploadGfxTextureBuffer(m_ImageBuffer);
        m_DidUpdateThisFrame = true;
    }
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        ApplyVideoTextureParams(*device);
}

void BaseVideoTexture::UploadGfxTextureBuffer(const uint32_t* pixels)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
    {
        // Checked before the delete, so a picture that cannot be uploaded leaves the present
        // device texture and the ID map untouched.
        const size_t bytes = UploadBytes(m_VideoWidth, m_VideoHeight);
        if (bytes == 0)
            return;
        device->DeleteTexture(GetTextureID());
        device->UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(pixels),
                                static_cast<int>(bytes), m_VideoWidth, m_VideoHeight, GetBufferTextureFormat(), 1, 2,
                                UploadColorSpace());
    }
    AddToTextureIDMap(GetTextureID(), this);
}

bool BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        // There is no copy to send. With the CPU copy switched off this counts as an update, since
        // the picture does not pass through here; with it on, no copy was allocated and false is
        // returned.
        m_DidUpdateThisFrame = !m_UseCPUImageBuffer;
        return m_DidUpdateThisFrame;
    }
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
    {
        const size_t bytes = UploadBytes(m_VideoWidth, m_VideoHeight);
        if (bytes == 0)
            return false;
        // Writes into the existing texture instead of replacing it, so the size must still be the
        // one it was created with.
        device->UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                       static_cast<int>(bytes), 0, 0, 0, m_VideoWidth, m_VideoHeight,
                                       GetBufferTextureFormat(), UploadColorSpace());
    }
    m_DidUpdateThisFrame = true;
    return true;
}

// ---- The list ----

void BaseVideoTexture::UpdateVideoTextures()
{
    ForEachVideoTexture(
        [](BaseVideoTexture& texture)
        {
            // Cleared for textures that are not playing too, so a flag from an earlier frame does
            // not linger after a pause.
            texture.m_DidUpdateThisFrame = false;
            if (texture.IsPlaying())
                texture.Update();
        });
}

void BaseVideoTexture::PauseVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.Pause(); });
}

void BaseVideoTexture::StopVideoTextures()
{
    ForEachVideoTexture(
        [](BaseVideoTexture& texture)
        {
            texture.Stop();
            // Both device calls are empty in this class and have an effect only where a subclass
            // overrides them.
            texture.UnloadFromGfxDevice(false);
            texture.UploadToGfxDevice();
        });
}

void BaseVideoTexture::SuspendVideoTextures()
{
    // Unlike Pause, the base Suspend leaves m_IsPlaying alone, so such a texture still gets its
    // Update.
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.Suspend(); });
}

void BaseVideoTexture::ResumeVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.Resume(); });
}

size_t BaseVideoTexture::VideoTextureCountForTests()
{
    return gVideoList.size();
}

void RegisterClass_BaseVideoTexture()
{
    RegisterInitializeClassCallback(BaseVideoTexture::kClassID, &BaseVideoTexture::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
