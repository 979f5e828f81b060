#pragma once
// GUITexture: the textured legacy GUI element, a picture placed in a camera's viewport by its
// transform, widened by a pixel inset, tinted and drawn as a nine-slice with fixed pixel
// borders. The free DrawGUITexture calls draw a textured screen rectangle for the immediate
// GUI with the same shader, vertex layout and padded-texture scaling.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Math/Color.h"

class Texture;
class Shader;
class ShaderPropertySheet;
namespace Orvane
{
class Material;
}

class GUITexture : public GUIElement
{
    ORVANE_DECLARE_OBJECT(GUITexture, GUIElement, 131, "GUITexture")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    GUITexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return CalculateDrawBox(cameraRect); }

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // From the transform's position and lossy scale, in the camera's pixels; y upward.
    Rectf CalculateDrawBox(const Rectf& cameraRect);
    // The nine-slice of the box, once per pass of the shared shader.
    void DrawGUITexture(const Rectf& box);
    ShaderPropertySheet* GetPropertySheet() const { return m_Sheet; }

    static void InitializeClass() {}
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;
    Rectf m_PixelInset;

private:
    void BuildSheet();
    void CacheTextureSize(Texture* texture);

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    ShaderPropertySheet* m_Sheet = nullptr;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    int m_TextureLimit = 0;
};

// The shared shader and material, made once.
void InitializeGUIShaders();
Shader* GetGUI2DShader();
Orvane::Material* GetGUI2DMaterial();
// "_MainTex" and its scale, so that a texture padded to a power of two is sampled without the
// padding.
void HandleGUITextureProps(ShaderPropertySheet& sheet, Texture* texture);

// Screen rectangle in the immediate GUI's pixels (y downward), source rectangle in texture
// coordinates; material null uses the shared one, re-targeted at the texture.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Orvane::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Orvane::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Orvane::Material* material);

void RegisterClass_GUITexture();
