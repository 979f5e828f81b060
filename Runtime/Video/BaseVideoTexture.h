#pragma once
// BaseVideoTexture: the base of every texture whose picture a video source produces at run
// time. It owns an optional CPU copy of the picture (32-bit pixels), the device texture the
// picture is shown through, the playing and did-update-this-frame state, and the
// process-wide list of awakened video textures that the player loop updates, pauses, stops,
// suspends and resumes together (through the audio module). Main thread only.
#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class ImageReference;

class BaseVideoTexture : public Texture
{
    ORVANE_DECLARE_OBJECT(BaseVideoTexture, Texture, 237, "BaseVideoTexture")
public:
    BaseVideoTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    // Deletes the device texture and leaves the list.
    void MainThreadCleanup() override;
    // Joins the list (once).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    // The picture lives on the device only while the source shows it: nothing to reload.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // The CPU copy blitted into the destination; false without one.
    bool ExtractImageImpl(ImageReference* destination, int blitMode, bool chooseMip, int imageIndex) const override;

    // Sizes the picture. With the CPU copy on, allocates it opaque black; then (re)creates the
    // device texture from it. A side of 0 or less is an empty picture: the size is kept, with
    // no copy and no device texture. A size past 32-bit byte counts is refused with a log line.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    // The CPU copy (width x height pixels of GetBufferTextureFormat), or null.
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    // The CPU copy over the whole device texture; returns the did-update-this-frame flag.
    virtual bool UploadTextureData();
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    virtual TextureFormat GetBufferTextureFormat() const { return kTexFormatARGB32; }

    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    bool GetUseCPUImageBuffer() const { return m_UseCPUImageBuffer; }

    // ---- The list of awakened video textures, in order of awakening ----
    // Each: clear did-update-this-frame, then Update when playing.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    // Each: Stop, then its device copy unloaded and uploaded again.
    static void StopVideoTextures();
    static void SuspendVideoTextures();
    static void ResumeVideoTextures();
    static size_t VideoTextureCountForTests();

protected:
    // With the CPU copy on, uploads it as a new device texture; then the sampling settings
    // (bilinear, clamped, no mipmaps, no shadow comparison).
    void CreateGfxTextureAndUploadData();
    // Replaces the device texture with width x height pixels of the buffer format.
    void UploadGfxTextureBuffer(const uint32_t* pixels);
    // The texture's stored colour space when the project renders in linear space, else 0.
    TextureColorSpace UploadColorSpace() const;
    // The sampling settings every video texture shows its picture with.
    void ApplyVideoTextureParams(GfxDevice& device);

    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16;
    int m_VideoHeight = 16;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_UseCPUImageBuffer = true;

private:
    // What InitVideoMemory allocated (one row before m_ImageBuffer); a subclass that puts a
    // buffer of its own into m_ImageBuffer never has it freed here.
    void* m_ImageAllocation = nullptr;
};

void RegisterClass_BaseVideoTexture();
