#pragma once
// Lens flares: the Flare asset (a row of screen-space elements cut from one texture), the
// LensFlare component that shows one at its game object, and the FlareLayer that marks a camera
// drawing them. The components keep entries in the flare manager, which fades and draws them.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <vector>

class Texture;

class Flare : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Flare, NamedObject, 121, "Flare")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct FlareElement
    {
        DECLARE_SERIALIZE_NO_PPTR(FlareElement)
        uint32_t m_ImageIndex = 0;
        // Along the line from the flare through the screen centre: 0 at the flare, 1 at the centre.
        float m_Position = 0.0f;
        float m_Size = 0.5f;
        ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
        bool m_UseLightColor = true;
        bool m_Rotate = false;
        bool m_Zoom = true;
        bool m_Fade = true;
    };

    Flare(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    void SetElements(const std::vector<FlareElement>& elements) { m_Elements = elements; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    // Negative layouts read as 0, those above the last as the last.
    int GetTextureLayout() const;
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static constexpr int kLastTextureLayout = 5;

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout = 0;
    bool m_UseFog = true;
};

class LensFlare : public Behaviour
{
    ORVANE_DECLARE_OBJECT(LensFlare, Behaviour, 123, "LensFlare")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    LensFlare(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    void SetBrightness(float brightness);
    void SetFadeSpeed(float fadeSpeed);
    void SetColor(const ColorRGBAf& color);
    void SetFlare(Flare* flare);
    void SetIgnoreLayers(uint32_t layers);
    void SetDirectional(bool directional);
    float GetBrightness() const { return m_Brightness; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    Flare* GetFlare() const;
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    bool GetDirectional() const { return m_Directional; }
    // The manager's entry; -1 while not registered.
    int GetHandle() const { return m_Handle; }

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void PushState();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    int m_Handle = -1;
    bool m_Directional = false;
};

// FlareLayer: no fields; while enabled, its camera keeps flare visibilities and draws flares.
class FlareLayer : public Behaviour
{
    ORVANE_DECLARE_OBJECT(FlareLayer, Behaviour, 124, "FlareLayer")
public:
    FlareLayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override;
    void RemoveFromManager() override;
};

void RegisterClass_Flare();
void RegisterClass_LensFlare();
void RegisterClass_FlareLayer();
