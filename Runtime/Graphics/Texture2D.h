#pragma once
// The 2D texture: CPU pixels shared copy-on-write with the uploads, the sizes the device
// samples, the stored form, pixel access and the upload paths.
#include "Runtime/Graphics/AsyncFence.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Image;
struct FileTextureUploadInstruction;
struct ColorRGBA32;
struct ColorRGBAf;
template<typename T, size_t Align>
class dynamic_array;

// The largest side a texture may have.
constexpr int kMaxTextureSide = 16384;
// Whether the device samples a side that is not a power of two (with or without mipmaps).
bool IsNPOTTextureAllowed(bool hasMipMap);
// The format's size multiple first, then the next power of two where the device cannot
// sample the size.
int GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format);
// Stored bytes of the other byte order: 16-bit words of ARGB4444, RGB565 and RGBA4444 and
// 32-bit words of ARGBFloat are swapped; every other format is left alone.
void ConvertTextureEndianessRead(int format, unsigned char* data, int byteCount);
// How many levels a source must go down to be no larger than the destination (0 at least).
int SourceMipLevelForBlit(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);
// A stream path may name only a file beside its own serialized file or inside a bundle
// ("archive:/..."): relative, without "..", and not empty.
bool IsAcceptableTextureStreamPath(const std::string& path);

// Logs an error with the texture's instance ID as its context object (0: none).
void LogTextureError(const std::string& message, int instanceID);

// Copies between CPU blocks that the upload path and pixel access share.
namespace TextureOp
{
// One mip of an image (chosen by size when chooseMip) into the destination: scaled with a
// blit mode other than copy, else copied and its borders replicated. Compressed mips are
// decoded first; false when they do not decode.
bool ExtractImage(const TextureData& source, ImageReference& destination, int blitMode, bool chooseMip, int imageIndex);
// Whole blocks of the mip that fits the destination size, the rest zeroed; false when the format's
// blocks cannot be copied so.
bool ExtractCompressedImage(const TextureData& source, uint8_t* destination, size_t destinationSize, int width,
                            int height, int imageIndex);
// Fills one mip of an image of the destination from the source; false when it cannot.
bool ExtractMipLevel(const TextureData& source, const TextureData& destination, int imageIndex, int mip,
                     bool copyCompressed, bool scaleBilinear);
// Every level of every image of the copies a device that cannot sample the source's size gets:
// the scaled one (when given) resampled to its size, the padded one with the source at its top
// left and the border repeated (compressed blocks copied whole). Each copy's levels are filled
// down to its own smallest, which may lie below the source's. False when any level failed.
bool ExtractScaledAndPadded(const TextureData& source, const TextureData* scaled, const TextureData& padded);

inline bool ExtractImage(SharedTextureData& source, ImageReference& destination, int blitMode, bool chooseMip,
                         int imageIndex)
{
    return ExtractImage(source.View(), destination, blitMode, chooseMip, imageIndex);
}
inline bool ExtractMipLevel(SharedTextureData& source, SharedTextureData& destination, int imageIndex, int mip,
                            bool copyCompressed, bool scaleBilinear)
{
    return ExtractMipLevel(source.View(), destination.View(), imageIndex, mip, copyCompressed, scaleBilinear);
}
} // namespace TextureOp

// Usage mode of a texture that a device which cannot sample its size gets padded, never
// scaled, and without a second, unscaled copy.
constexpr int kUsageModeAlwaysPadded = 6;

class Texture2D : public Texture
{
    ORVANE_DECLARE_OBJECT(Texture2D, Texture, kClassTexture2D, "Texture2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture2D() override;

    // Stored form version 2 (version 1 kept "m_MipMap" in place of "m_MipCount"). A read that
    // breaks the stored rules is refused with an error naming the texture, which is left as it
    // was; nothing is allocated before the checks.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Storage and sizes ----
    enum InitFlags
    {
        kInitMipMaps = 0x1,
        kInitUploadFlag4 = 0x8,        // every upload carries device flag 0x4
        kInitNoFill = 0x10,            // the new bytes stay uninitialised (else 0xCD)
        kInitKeepDeviceTexture = 0x20, // only the CPU data is replaced
        kInitNoCPUData = 0x40,         // the texture wraps a native texture
    };
    // Sizes every image (its whole chain with mipmaps; mipCount -1 takes the full chain of the
    // fitted size) and allocates imageCount of them. False, changing nothing, for a side above
    // 16384 or negative, an invalid format (both logged), or a size past 32 bits (silently). A
    // native texture is registered with the device under the texture ID and keeps no CPU data.
    virtual bool InitTexture(int width, int height, TextureFormat format = kTexFormatRGBA32, int flags = 0,
                             int imageCount = 1, int mipCount = -1, intptr_t nativeTexture = 0);
    // Sampled as 2D whatever the stored dimension says before the first InitTexture or read.
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int GetStoredDimension() const { return m_TextureDimension; }
    TextureID GetUnscaledTextureID() const override { return m_UnscaledIsUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    // The stored format: -1 before any data.
    TextureFormat GetDataFormat() const { return static_cast<TextureFormat>(m_DataFormat); }
    // The current format: the CPU data's, else the stored one (-1 read as ARGB32).
    TextureFormat GetTextureFormatCurrent() const;
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    int CountDataMipmaps() const;
    int GetImageCount() const;
    uint32_t GetInitFlags() const { return m_InitFlags; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    void SetStreamDataForTests(const StreamingInfo& stream) { m_StreamData = stream; }
    TextureID GetUnscaledTextureIDAlways() const { return m_UnscaledTexID; }
    bool IsUploaded() const { return m_IsUploaded; }
    // For owners that fill the device texture themselves (a font's glyph atlas).
    void MarkUploaded() { m_IsUploaded = true; }
    bool IsUnscaledUploaded() const { return m_UnscaledIsUploaded; }
    // Sets the power-of-two flag; a texture that cannot repeat (not a power of two, no mips,
    // restricted support) gets its wrap mode forced to clamp.
    void UpdatePOTStatus();
    // Regenerates levels 1 and up from level 0 (not for compressed formats).
    virtual void RebuildMipMap();
    void DeleteGfxTexture();
    // Drops the CPU data and the device textures.
    void DestroyTexture();
    // Makes the CPU data private before a write.
    void UnshareTextureData();
    SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    // Every image's bytes, or an empty array without CPU data.
    const std::vector<uint8_t>& GetPixelData() const;
    // Level 0 of image 0 as tightly packed rows, bottom row first: the bytes are kept when they
    // are exactly the level's size; false, changing nothing, otherwise.
    bool SetPixelData(const uint8_t* data, size_t size);
    void SetMipCount(int count) { m_MipCount = count; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsMadeUnreadable() const { return m_IsUnreloadable; }
    // Kept on the device when unloading is not forced (its CPU pixels cannot be reloaded).
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    // The fence of the asynchronous upload of the streamed pixels (the empty fence: none).
    virtual AsyncFence GetAsyncFence() const { return m_AsyncFence; }

    // ---- Pixel access ----
    bool CheckHasPixelData() const;
    // A view into the private CPU data of one mip of an image; false without data or for a
    // compressed format.
    bool GetWriteImageReference(ImageReference* out, int imageIndex, int mip);
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixels(int x, int y, int width, int height, int pixelCount, const ColorRGBAf* pixels, int mip,
                   int imageIndex);
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* output, int imageIndex) const;
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBA32* output, int imageIndex) const;
    void SetPixels32(int mip, const ColorRGBA32* pixels, int count);
    void SetPixels32(int x, int y, int width, int height, int mip, const ColorRGBA32* pixels);
    bool GetPixels32(int mip, ColorRGBA32* output, int capacity) const;
    // Copies a rectangle of the active render target into the texture at (destX, destY).
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipped,
                    bool recalculateMipMaps);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool ResizeWithFormat(int width, int height, TextureFormat format, int flags);
    void Compress(bool highQuality);
    bool LoadRawTextureData(const void* data, size_t byteCount);
    bool EncodeToPNG(dynamic_array<uint8_t, alignof(uint8_t)>& output);
    bool EncodeToJPG(dynamic_array<uint8_t, alignof(uint8_t)>& output, int quality);
    bool ExtractImageInternal(ImageReference* destination, int blitMode, bool chooseMip, int imageIndex) const;
    bool ExtractImageImpl(ImageReference* destination, int blitMode, bool chooseMip, int imageIndex) const override
    {
        return ExtractImageInternal(destination, blitMode, chooseMip, imageIndex);
    }

    // ---- Uploads ----
    virtual void UploadTexture(bool reuploadAll);
    // Rebuilds the mips, then uploads.
    void UpdateImageData();
    void UpdateImageDataDontTouchMipmap();
    void UploadToGfxDevice() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void ApplySettings() override;
    // The copies the device gets when it cannot sample the data as it is: scaled (bilinear,
    // RGBA32 for compressed data) and padded (borders replicated, blocks copied). Both are the
    // own data (two more references) when the device samples it as it is.
    void CreateScaledAndPaddedData(SharedTextureData** scaled, SharedTextureData** padded);
    SharedTextureData* AllocateScaledOrPaddedData(TextureFormat format) const;
    // The size, levels and image bytes of a scaled or padded copy in the format; no bytes.
    TextureData DescribeScaledOrPadded(TextureFormat format) const;
    // Whether the device can sample the stored size as it is.
    bool NeedsScaledOrPaddedCopies() const;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}

    void Reset() override;
    void MainThreadCleanup() override;

protected:
    void ReplaceTextureData(SharedTextureData* data);
    // Adjusts a filled streaming-upload instruction to the texture's kind, just before it is
    // queued; a 2D texture's is already right.
    virtual void UpdateFileTextureUploadInstruction(FileTextureUploadInstruction* instruction) { (void)instruction; }

private:
    void InitTextureInternal(int width, int height, TextureFormat format, int imageSize, int flags, int imageCount,
                             int mipCount);
    void SetGLSize(int width, int height);
    void UploadSubstitute();
    bool LoadStreamedData();
    // The streamed file's absolute path once the path, size and range checks pass; else
    // logs the refusal and returns false.
    bool CheckStreamedData(std::string& absolutePath);
    // Queues the streamed pixels to the asynchronous uploads; false when this texture needs
    // the synchronous path (copies of another size, or no read thread).
    bool QueueAsyncUpload(const std::string& absolutePath);
    bool EncodeImage(dynamic_array<uint8_t, alignof(uint8_t)>& output, bool png, int quality);

    SharedTextureData* m_TexData = nullptr;
    int m_TextureDimension = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_DataFormat = -1;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    uint32_t m_InitFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_IsUploaded = false;
    bool m_UnscaledIsUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    // A failed decode or unreadable stream is logged once per texture.
    bool m_LoggedUploadFailure = false;
    TextureID m_UnscaledTexID;
    StreamingInfo m_StreamData;
    AsyncFence m_AsyncFence;
};

void RegisterClass_Texture2D();
