#pragma once
// Texture2D: a texture with its pixels on the CPU, enough for the UI to size sprites and to
// sample alpha for hit tests. whiteTexture is one shared 4 x 4 opaque white texture.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Color.h"

#include <vector>

class Texture2D;

namespace OrvaneEngine
{
class Texture2D : public MonoObject
{
public:
    // Every pixel transparent black.
    Texture2D(int width, int height);
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int get_width() const { return m_Width; }
    int get_height() const { return m_Height; }
    // Row by row from the bottom; out-of-range coordinates clamp to the edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    // Bilinear between the four nearest pixel centres, at normalised coordinates clamped to 0..1.
    Color GetPixelBilinear(float u, float v) const;

    // The engine texture behind this one (its device ID, size and pixels), made and uploaded on
    // first use.
    ::Texture2D* Native();
    // Hands the pixels set since to the engine texture and the device.
    void Apply();

    static Texture2D* get_whiteTexture();
    static void ResetForTests();

private:
    void UploadPixels(::Texture2D& native) const;

    int m_Width;
    int m_Height;
    std::vector<Color> m_Pixels;
    int m_NativeID = 0;
};
} // namespace OrvaneEngine
