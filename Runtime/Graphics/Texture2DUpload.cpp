// How a 2D texture's CPU data reaches the device: the scaled and padded copies a device that
// cannot sample the size gets, the upload flags, unloading and re-uploading, and the pixels
// streamed from a resource file.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>

namespace
{
// Device upload flags.
constexpr uint32_t kUploadAlways = 0x1;
// Set together with kUploadAlways for a first upload or a full re-upload. A repeat upload into a
// texture that already exists leaves it out.
constexpr uint32_t kUploadCreate = 0x2;
// Taken over from kInitUploadFlag4 in m_InitFlags, for the main and the unscaled texture alike.
constexpr uint32_t kUploadFlag4 = 0x4;
// UploadTexture sets this for the main texture alone, and only while m_IsReadable is true.
constexpr uint32_t kUploadReadable = 0x10;

TextureColorSpace UploadColorSpace(int stored)
{
    // A project in gamma space samples every texture as stored.
    return GetActiveColorSpace() == 1 ? static_cast<TextureColorSpace>(stored) : kTexColorSpaceLinear;
}

// The folder part of a path, with its last separator; empty when there is none.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The separator stays on so that a file name can be appended directly: "data/level/a.assets"
    // gives "data/level/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

// ---- Scaled and padded copies ----

TextureData Texture2D::DescribeScaledOrPadded(TextureFormat format) const
{
    // Works out the layout of an enlarged copy without touching any pixels. The synchronous path
    // allocates from this description and QueueAsyncUpload passes it on in its instruction, so
    // both routes agree on sizes and level counts.
    const bool mipMaps = HasMipMap();
    TextureData copy;
    copy.width = GetNextAllowedTextureSize(m_Width, mipMaps, format);
    copy.height = GetNextAllowedTextureSize(m_Height, mipMaps, format);
    copy.format = format;
    // The level count follows from the enlarged size, not from the levels the source holds.
    copy.mipCount = mipMaps ? CalculateMipMapCount3D(copy.width, copy.height, 1) : 1;
    copy.imageSize = mipMaps ? CalculateImageMipMapSize(copy.width, copy.height, format)
                             : CalculateImageSize(copy.width, copy.height, format);
    copy.imageCount = m_TexData ? m_TexData->GetImageCount() : 0;
    return copy;
}

// The caller owns the one reference the new object starts with and has to release it.
SharedTextureData* Texture2D::AllocateScaledOrPaddedData(TextureFormat format) const
{
    const TextureData copy = DescribeScaledOrPadded(format);
    return new SharedTextureData(copy.width, copy.height, format, copy.imageSize, copy.imageCount, copy.mipCount, true,
                                 true);
}

// Copies are needed when a side is not a multiple the format demands, or when the size is not a
// power of two and the device does not allow that. With a multiple of 4, 102x60 fails at once (102
// % 4 is 2), while 100x60 passes that test and then depends on IsNPOTAllowed.
bool Texture2D::NeedsScaledOrPaddedCopies() const
{
    const int multiple = GetTextureSizeAllowedMultiple(GetTextureFormatCurrent());
    return !(m_Width % multiple == 0 && m_Height % multiple == 0 && (m_PowerOfTwo || IsNPOTAllowed()));
}

// Fills both outputs or sets both to null. On success the caller holds one reference through each
// pointer and must release both, even when they point to the same object.
void Texture2D::CreateScaledAndPaddedData(SharedTextureData** scaled, SharedTextureData** padded)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = m_TexData->GetFormat();
    if (!NeedsScaledOrPaddedCopies())
    {
        // Two references, because both outputs name the same data and UploadTexture gives each one
        // back separately. With a single AddRef the second release would use up the reference
        // m_TexData itself relies on.
        m_TexData->AddRef();
        m_TexData->AddRef();
        *scaled = m_TexData;
        *padded = m_TexData;
        // UploadTexture has already returned for a zero width or height, so neither division is by
        // zero.
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
        return;
    }
    // In this mode no scaled copy is made: the padded copy becomes the main upload.
    const bool alwaysPadded = m_UsageMode == kUsageModeAlwaysPadded;
    SharedTextureData* scaledData = nullptr;
    if (!alwaysPadded)
        scaledData = AllocateScaledOrPaddedData(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    // The padded copy keeps the source format, whereas the scaled one turns to RGBA32 for a
    // compressed source, because compressed blocks cannot be resampled texel by texel.
    SharedTextureData* paddedData = AllocateScaledOrPaddedData(format);
    const TextureData scaledView = scaledData ? scaledData->View() : TextureData();
    if (!TextureOp::ExtractScaledAndPadded(m_TexData->View(), scaledData ? &scaledView : nullptr, paddedData->View()))
    {
        // A copy that could not be made is never uploaded with its fill.
        if (scaledData)
            scaledData->Release();
        // Neither copy has reached the caller yet, so both references end here. The null outputs
        // are what makes UploadTexture turn to the substitute.
        paddedData->Release();
        *scaled = nullptr;
        *padded = nullptr;
        return;
    }
    if (alwaysPadded)
    {
        // The original goes out as the second output and needs a reference of its own, since the
        // caller releases it. paddedData already carries the one from its allocation.
        m_TexData->AddRef();
        *scaled = paddedData;
        *padded = m_TexData;
        return;
    }
    *scaled = scaledData;
    *padded = paddedData;
}

// ---- Uploads ----

void Texture2D::UploadSubstitute()
{
    // One message per texture. CheckStreamedData and LoadStreamedData set the same flag after
    // logging their own reason, so a refused stream is not reported a second time here. The
    // message comes before the device test and so appears without a device too.
    if (!m_LoggedUploadFailure)
    {
        LogTextureError(Format("Texture2D '%s': its pixels cannot be prepared for the device (%dx%d, format %d); "
                               "a 1x1 substitute is uploaded",
                               GetName(), m_Width, m_Height, static_cast<int>(GetTextureFormatCurrent())),
                        GetInstanceID());
        m_LoggedUploadFailure = true;
    }
    static const uint8_t kSubstitute[4] = {0xFF, 0x80, 0x80, 0xFF};
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    // The create flag is passed whatever was uploaded before, as the size and format here need not
    // match the texture's own.
    device.UploadTexture2D(m_TexID, kTexDim2D, kSubstitute, 4, 1, 1, kTexFormatARGB32, 1, kUploadAlways | kUploadCreate,
                           kTexColorSpaceLinear);
    AddToTextureIDMap(m_TexID, this);
    m_TextureSettings.Apply(device, m_TexID, GetDimension(), false, kTexColorSpaceLinear, GetShadowSamplingMode(),
                            false);
    m_IsUploaded = true;
}

// Uploads the main texture to m_TexID and, where the device size differs from the texture's size,
// the unscaled pixels to m_UnscaledTexID. With reuploadAll both are created anew. A texture that
// is not readable has lost its CPU pixels on return, so a caller must finish its work on them
// first.
void Texture2D::UploadTexture(bool reuploadAll)
{
    if (m_TexData == nullptr || !m_TexData->HasData())
    {
        LogTextureError("No texture data available to upload", GetInstanceID());
        return;
    }
    // Returning here skips the drop at the end, so the CPU pixels stay available for a later call.
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;
    SharedTextureData* upload = nullptr;
    SharedTextureData* unscaled = nullptr;
    CreateScaledAndPaddedData(&upload, &unscaled);
    // Null means that the copies could not be made; there is nothing to release in that case.
    if (upload == nullptr)
    {
        UploadSubstitute();
        return;
    }
    // Must come before the mip count below, which is computed from m_GLWidth and m_GLHeight.
    if (m_UsageMode == kUsageModeAlwaysPadded)
        SetGLSize(upload->GetWidth(), upload->GetHeight());
    const int mipCount = HasMipMap() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
    const uint32_t flag4 = (m_InitFlags & kInitUploadFlag4) ? kUploadFlag4 : 0u;
    uint32_t flags = (reuploadAll || !m_IsUploaded) ? (kUploadAlways | kUploadCreate) : kUploadAlways;
    flags |= flag4;
    if (m_IsReadable)
        flags |= kUploadReadable;
    const TextureColorSpace colorSpace = UploadColorSpace(m_ColorSpace);
    GfxDevice& device = GetRealGfxDevice();
    // The chain of the device size can be longer than the one stored in the copy. Taking the
    // smaller count keeps the upload within the levels the buffer holds.
    const int uploadMips = std::min(mipCount, upload->GetMipCount());
    UploadTexture2DData(m_TexID, upload->GetData(), upload->GetDataSize(), upload->GetWidth(), upload->GetHeight(),
                        uploadMips, upload->GetFormat(), flags, m_UsageMode, colorSpace, GetMasterTextureLimit(),
                        device);
    AddToTextureIDMap(m_TexID, this);
    m_TextureSettings.Apply(device, m_TexID, GetDimension(), upload->GetMipCount() > 1, colorSpace,
                            GetShadowSamplingMode(), false);
    m_IsUploaded = true;
    // Data handed to an upload gives its reference back through the device; data that was never
    // uploaded is released directly, as in the branch below.
    device.ReleaseSharedTextureData(upload);

    // When the device size equals the texture's size, the main texture already shows the unscaled
    // pixels and a second one would be a duplicate. In the always padded mode the second output is
    // just the original data.
    if (m_UsageMode == kUsageModeAlwaysPadded || (m_Width == m_GLWidth && m_Height == m_GLHeight))
        unscaled->Release();
    else
    {
        // The second texture has its own uploaded flag, because it may have to be created at a
        // time when the main one already exists.
        const uint32_t unscaledFlags =
            ((reuploadAll || !m_UnscaledIsUploaded) ? (kUploadAlways | kUploadCreate) : kUploadAlways) | flag4;
        UploadTexture2DData(m_UnscaledTexID, unscaled->GetData(), unscaled->GetDataSize(), unscaled->GetWidth(),
                            unscaled->GetHeight(), std::min(mipCount, unscaled->GetMipCount()), unscaled->GetFormat(),
                            unscaledFlags, m_UsageMode, colorSpace, GetMasterTextureLimit(), device);
        m_UnscaledIsUploaded = true;
        AddToTextureIDMap(m_UnscaledTexID, this);
        m_TextureSettings.Apply(device, m_UnscaledTexID, GetDimension(), unscaled->GetMipCount() > 1, colorSpace,
                                GetShadowSamplingMode(), false);
        device.ReleaseSharedTextureData(unscaled);
    }
    if (GetName()[0] != '\0')
        device.SetTextureName(m_TexID, GetName());
    // Only readable textures keep their pixels after an upload.
    if (!m_IsReadable)
        ReplaceTextureData(nullptr);
}

void Texture2D::UpdateImageData()
{
    // The order matters: the upload drops the pixels of a texture that is not readable, and the
    // levels could not be built from them afterwards.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    // Uploads the levels as they stand in m_TexData, so levels the caller has filled by hand are
    // kept.
    UploadTexture(false);
}

void Texture2D::UploadToGfxDevice()
{
    // Mirrors UnloadFromGfxDevice, which leaves such a texture on the device unless it is forced.
    if (m_IsUnreloadable)
        return;
    // Pixels in memory are uploaded with the create flag. A readable texture without pixels is
    // left alone and not read from disk.
    if ((m_TexData && m_TexData->HasData()) || m_IsReadable)
    {
        if (m_TexData && m_TexData->HasData())
            UploadTexture(true);
        return;
    }
    // The pixels were dropped after the last upload: the file has them.
    const TextureSettings settings = m_TextureSettings;
    if (IsPersistent())
        if (PersistentManager* manager = GetPersistentManagerIfExists())
            manager->ReloadFromDisk(*this);
    // The reload reads the object's stored settings again. Putting the copy back keeps filter,
    // wrap and other values that were changed at run time.
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::ApplySettings()
{
    Texture::ApplySettings();
    // The second texture gets the same settings as the main one, but only once it exists on a
    // device.
    if (!m_UnscaledIsUploaded || !IsGfxDevice())
        return;
    m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), UploadColorSpace(m_ColorSpace),
                            GetShadowSamplingMode());
}

// ---- Loading ----

bool Texture2D::CheckStreamedData(std::string& absolutePath)
{
    // Checks a stream's path, size and range before any pixels are read. The first reason found
    // wins, and the later file steps are skipped once there is one. absolutePath is filled in even
    // when the result is false, so callers must go by the return value.
    const std::string path(m_StreamData.path.c_str());
    std::string folder;
    PersistentManager* manager = GetPersistentManagerIfExists();
    SerializedObjectIdentifier identifier;
    // An object the manager cannot place in a serialized file leaves the folder empty, and the
    // path is then used as it stands.
    if (manager && manager->InstanceIDToSerializedObjectIdentifier(GetInstanceID(), identifier))
        folder =
            FolderOf(manager->RemapToAbsolutePath(manager->PathIDToPathNameInternal(identifier.serializedFileIndex)));
    const char* refusal = nullptr;
    if (!IsAcceptableTextureStreamPath(path))
        refusal = "the path leaves its serialized file's folder";
    else if (m_TexData == nullptr || static_cast<uint64_t>(m_StreamData.size) != m_TexData->GetDataSize())
        refusal = "the streamed size differs from the image data's size";
    // A bundle's files are named from its own root; any other file lies beside the texture's.
    const bool inBundle = path.rfind(kAssetBundleRootPath, 0) == 0;
    // With the texture stored in "data/a.assets", the path "a.res" becomes "data/a.res" before it
    // is made absolute. A path that starts with the bundle root gets no folder in front.
    absolutePath = PathToAbsolutePath(inBundle ? path : folder + path);
    FileAccessor file;
    if (refusal == nullptr && !file.Open(absolutePath.c_str(), kFilePermissionRead))
        refusal = "the resource file cannot be opened";
    // The sum is formed in 64 bits. In 32 bits an offset of 0xFFFFFFF0 plus a size of 0x20 would
    // wrap to 0x10 and pass the test.
    if (refusal == nullptr && static_cast<uint64_t>(m_StreamData.offset) + m_StreamData.size > file.Size())
        refusal = "offset and size reach past the resource file";
    file.Close();
    if (refusal == nullptr)
        return true;
    LogTextureError(Format("Texture2D '%s': streamed data refused: %s ('%s', offset %u, size %u)", GetName(), refusal,
                           path.c_str(), m_StreamData.offset, m_StreamData.size),
                    GetInstanceID());
    // Keeps UploadSubstitute from logging its general message after this specific one.
    m_LoggedUploadFailure = true;
    return false;
}

// The synchronous route: reads the whole range into the buffer of m_TexData, which must already
// exist with exactly the streamed size. CheckStreamedData compares the two, so the read cannot run
// past the buffer.
bool Texture2D::LoadStreamedData()
{
    std::string absolutePath;
    if (!CheckStreamedData(absolutePath))
        return false;
    FileAccessor file;
    uint64_t read = 0;
    // A short read counts as a failure, since the rest of the buffer would hold no pixels from the
    // file.
    const bool ok = file.Open(absolutePath.c_str(), kFilePermissionRead) &&
                    file.Read(m_StreamData.offset, m_StreamData.size, m_TexData->GetData(), &read) &&
                    read == m_StreamData.size;
    file.Close();
    if (ok)
        return true;
    LogTextureError(Format("Texture2D '%s': streamed data refused: the resource file cannot be read ('%s', offset "
                           "%u, size %u)",
                           GetName(), m_StreamData.path.c_str(), m_StreamData.offset, m_StreamData.size),
                    GetInstanceID());
    m_LoggedUploadFailure = true;
    return false;
}

// Hands the file range to the upload manager instead of reading it here. False is returned before
// any member has changed, so the caller can still take the synchronous route.
bool Texture2D::QueueAsyncUpload(const std::string& absolutePath)
{
    const bool mipMaps = HasMipMap();
    const TextureFormat format = GetTextureFormatCurrent();
    if (!IsAsyncReadManagerRunning())
        return false;
    // A size the device cannot sample gets its copies built in the upload ring after the read,
    // as the synchronous path builds them from CPU pixels.
    const bool copies = NeedsScaledOrPaddedCopies();
    const bool alwaysPadded = m_UsageMode == kUsageModeAlwaysPadded;
    TextureData padded, scaled;
    if (copies)
    {
        padded = DescribeScaledOrPadded(format);
        if (!alwaysPadded)
            scaled = DescribeScaledOrPadded(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
        // The device size has to be set before the test for a second texture, which compares it
        // with the texture's own size.
        SetGLSize(padded.width, padded.height);
    }
    else
        SetGLSize(m_Width, m_Height);
    const bool unscaledCopy = copies && !alwaysPadded && (m_Width != m_GLWidth || m_Height != m_GLHeight);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    FileTextureUploadInstruction* instruction = manager.CreateInstruction();
    instruction->texture = m_TexID;
    instruction->padded = padded;
    instruction->scaled = scaled;
    if (unscaledCopy)
        instruction->secondTexture = m_UnscaledTexID;
    // A count of zero is treated as one image, which avoids a division by zero. With 6 images,
    // 6144 streamed bytes give 1024 for each.
    instruction->faceDataSize = m_StreamData.size / static_cast<uint32_t>(std::max(m_TexData->GetImageCount(), 1));
    instruction->imageSize = static_cast<uint32_t>(m_TexData->GetImageSize());
    instruction->faceCount = std::max(m_TexData->GetImageCount(), 1);
    instruction->width = m_Width;
    instruction->height = m_Height;
    // One set of flags serves both textures, so the create flag is left out only if both exist. A
    // main texture without its second one asks for creation again.
    const bool created = m_IsUploaded && (!unscaledCopy || m_UnscaledIsUploaded);
    instruction->uploadFlags = (created ? kUploadAlways : (kUploadAlways | kUploadCreate)) |
                               ((m_InitFlags & kInitUploadFlag4) ? kUploadFlag4 : 0u);
    instruction->mipBias = m_TextureSettings.m_MipBias;
    instruction->format = format;
    // The copies are built from every stored level; the stored size itself uploads the levels
    // its own chain has.
    const int mipCount = copies ? m_TexData->GetMipCount() : mipMaps ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
    // The level count is limited to the stored levels, because the file range holds no more than
    // those.
    instruction->descriptor = AsyncUploadDescriptor::Pack(
        std::min(mipCount, m_TexData->GetMipCount()), m_TextureSettings.GetAniso(), GetDimension(), m_UsageMode,
        m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapMode, UploadColorSpace(m_ColorSpace), copies,
        unscaledCopy, m_TexData->GetMipCount() > 1);
    instruction->fileOffset = m_StreamData.offset;
    instruction->filePath = absolutePath;
    instruction->assetName = GetName();
    UpdateFileTextureUploadInstruction(instruction);
    // The instruction must be complete by now, as this call hands it over. The fence it returns is
    // kept in m_AsyncFence.
    m_AsyncFence = manager.UploadStreamingTexture(instruction);
    AddToTextureIDMap(m_TexID, this);
    // Set as soon as the work is queued, so it does not mean that the pixels have arrived.
    m_IsUploaded = true;
    if (unscaledCopy)
    {
        AddToTextureIDMap(m_UnscaledTexID, this);
        m_UnscaledIsUploaded = true;
    }
    return true;
}

// Picks one of three routes: CPU pixels stored with the object, an asynchronous upload of the
// streamed file, or a synchronous read followed by an upload. A stream that is refused or cannot
// be read ends in the substitute.
void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Mode bit 0x20: the object is only being re-awoken, its device data is current.
    if (mode & 0x20)
        return;
    if (m_StreamData.path.empty())
    {
        if (m_TexData && m_TexData->HasData())
            UploadTexture(false);
        return;
    }
    if (!IsGfxDevice())
        return;
    // A streamed texture never keeps CPU pixels: they go to the device and are dropped.
    if (m_TexData == nullptr || !m_TexData->HasData())
        ReplaceTextureData(new SharedTextureData(m_Width, m_Height, GetTextureFormatCurrent(),
                                                 m_TexData ? m_TexData->GetImageSize() : 0,
                                                 m_TexData ? m_TexData->GetImageCount() : 1, m_MipCount, false, true));
    // The buffer had to be in place first, because the check compares the streamed size with its
    // size.
    std::string absolutePath;
    const bool acceptable = CheckStreamedData(absolutePath);
    if (acceptable && QueueAsyncUpload(absolutePath))
    {
        // The queued work reads from the file, so this buffer is no longer needed. It could not go
        // earlier, as QueueAsyncUpload takes sizes and counts from it.
        ReplaceTextureData(nullptr);
        return;
    }
    if (acceptable && LoadStreamedData())
    {
        // UploadTexture must see the texture as not readable, so that it leaves out the readable
        // flag and drops the pixels. The stored value is put back right after.
        const bool readable = m_IsReadable;
        m_IsReadable = false;
        UploadTexture(false);
        m_IsReadable = readable;
    }
    else
        UploadSubstitute();
    ReplaceTextureData(nullptr);
}
