#pragma once
// Cubemap: the six-face cube texture. A Texture2D whose pixel data holds six square images,
// one per face in the device's face order, each with its own mip chain; the device receives
// them as one cube texture. Also here: the smoothing of the seams between faces.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class ImageReference;
struct ColorRGBAf;

class Cubemap : public Texture2D
{
    ORVANE_DECLARE_OBJECT(Cubemap, Texture2D, static_cast<ClassIDType>(89), "Cubemap")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Cubemap(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Cubemap() override;

    // A read whose pixels are not six square power-of-two faces keeps no pixels (logged).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Square power-of-two faces only; always six images, whatever the caller asks for.
    bool InitTexture(int width, int height, TextureFormat format = kTexFormatRGBA32, int flags = 0, int imageCount = 6,
                     int mipCount = -1, intptr_t nativeTexture = 0) override;
    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    void UploadTexture(bool fullUpload) override;
    void RebuildMipMap() override;
    // Averages the texels along the cube's edges (and corners) into a band fixupWidth texels
    // wide on every mip level, in linear space when the texture is sRGB. Not uploaded here.
    void FixupEdges(int fixupWidth);

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

protected:
    // The six faces are read and uploaded as one block, clamped at the edges.
    void UpdateFileTextureUploadInstruction(FileTextureUploadInstruction* instruction) override;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// Hands all six faces (faceDataSize bytes each, mipCount levels per face) to the device.
bool UploadCubemapData(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int mipCount,
                       TextureFormat format, uint32_t uploadFlags, TextureColorSpace colorSpace, GfxDevice& device);

// One face of the seam fix-up: rows top to bottom, channels interleaved float32.
struct CImageSurface
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_NumChannels = 0;
    float* m_ImgData = nullptr;
};

// The seam fix-up over six surfaces of equal size and channel count. Types 1 and 2 spread
// each edge texel's correction inward (linear, Hermite weights), 3 and 4 pull inner texels
// towards the edge average (linear, Hermite), 5 to 7 only average single-texel faces.
void FixupCubeEdges(CImageSurface* faces, int fixupType, int fixupWidth);

// A square face as four floats per pixel, rows from 0, through a colour conversion; and back.
void ConvertGammaImageToFloatArray(float* out, const ImageReference& face, ColorRGBAf (*convert)(const ColorRGBAf&));
void ConvertFloatArrayToGammaImage(ImageReference& face, const float* in, ColorRGBAf (*convert)(const ColorRGBAf&));

void RegisterClass_Cubemap();
