#pragma once

// The billboard atlas of one terrain seen by one camera: every legacy tree prototype rendered
// into a vertical strip of a render texture, from the camera's pitch and yaw.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <vector>

class Camera;
class RenderTexture;

class ImposterRenderTexture
{
public:
    explicit ImposterRenderTexture(const TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // True when the current texture changed and the billboard material must be given it.
    bool UpdateImposters(const Camera& camera);
    void GetBillboardParams(float& cameraUpW, float& squash) const;

    // The atlas width for a total of `units` texels of strips: the nearer power of two (a tie
    // keeps the larger), at most the maximum width.
    static int CalculateTextureWidth(int units);

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetCurrentTexture() const { return m_UseMipmappedTexture ? m_MipmappedTexture : m_Texture; }
    RenderTexture* GetTexture() const { return m_Texture; }
    RenderTexture* GetMipmappedTexture() const { return m_MipmappedTexture; }
    bool IsUsingMipmappedTexture() const { return m_UseMipmappedTexture; }
    int GetStaticFrames() const { return m_StaticFrames; }
    Camera* GetImposterCamera() const { return m_Camera; }
    const std::vector<Rectf>& GetUVRects() const { return m_UVRects; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }

private:
    void UpdateImposter(const Rectf& tile, const TreeDatabase::Prototype& prototype);

    const TreeDatabase* m_Database;
    std::vector<Rectf> m_UVRects;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    RenderTexture* m_MipmappedTexture = nullptr;
    bool m_Supported = false;
    float m_LastCameraAngleX;
    float m_LastCameraAngleY;
    bool m_UseMipmappedTexture = true;
    int m_StaticFrames = 0;
    int m_TextureHeight = 256;
    int m_MaxTextureWidth = 2048;
    Matrix4x4f m_CameraToWorld;
};
