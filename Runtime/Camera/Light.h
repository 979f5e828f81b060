#pragma once
// Light: the component that lights the world from its game object (spot, directional, point
// or area). Its parameters live in a counted block (SharedLightData) that culling results may
// still hold while the main thread changes the light: every write first makes the block
// private (UnshareLightData). While enabled and active the light is listed by the light
// manager and keeps its halo.
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GameCode/Behaviour.h"

class Flare;
class RenderingCommandBuffer;
class Texture;

class Light : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Light, Behaviour, 108, "Light")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Light(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Light() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void MainThreadCleanup() override;
    void TransformChanged();

    // The current block; render code takes its own reference to keep one.
    SharedLightData& GetLightData() const { return *m_Shared; }
    // Makes the block private to this light when anyone else holds it.
    void UnshareLightData() const;
    // The derived values, then halo (and flare) refreshed.
    void Precalc();
    void SetupHalo();
    void SetupFlare();

    LightType GetType() const { return static_cast<LightType>(m_Shared->m_Type); }
    void SetType(LightType type);
    ColorRGBAf GetColor() const { return m_Shared->m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Shared->m_Intensity; }
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Shared->m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_Shared->m_SpotAngle; }
    void SetSpotAngle(float degrees);
    void SetShadowType(ShadowType type);
    void SetRenderMode(LightRenderMode mode);
    void SetCullingMask(uint32_t mask);
    void SetDrawHalo(bool drawHalo);
    void SetActuallyLightmapped(bool lightmapped);
    void SetCookie(Texture* cookie);
    void SetFlare(Flare* flare);
    // The flare manager's entry; -1 for none.
    int GetFlareHandle() const { return m_FlareHandle; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float value) { m_BounceIntensity = value; }
    // Kept for scripts that set them; no shadow filter reads them.
    float GetShadowSoftness() const { return m_ShadowSoftness; }
    void SetShadowSoftness(float value) { m_ShadowSoftness = value; }
    float GetShadowSoftnessFade() const { return m_ShadowSoftnessFade; }
    void SetShadowSoftnessFade(float value) { m_ShadowSoftnessFade = value; }
    // The halo manager's record; 0 for none.
    int GetHaloHandle() const { return m_HaloHandle; }
    // Command buffers at the light's events (0 to 3, see SharedLightData): changes make the
    // block private first, so culling results already holding it keep what they saw.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    const std::vector<RenderingCommandBuffer*>& GetCommandBuffers(int event) const;
    size_t GetCommandBufferCount() const { return m_Shared->m_RenderEvents.GetCommandBufferCount(); }

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UpdateTransformFromGameObject();

    mutable SharedLightData* m_Shared = nullptr;
    float m_BounceIntensity = 1.0f;
    float m_ShadowSoftness = 4.0f;
    float m_ShadowSoftnessFade = 1.0f;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
};

void RegisterClass_Light();
