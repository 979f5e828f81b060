#pragma once
// The GI debug overlay's state: which GI instance of the loaded scenes is selected (stepped by
// hand or on a timer), which of its system's runtime textures is shown, and the cached copy of
// that texture, replaced when the runtime's texture hash changes. The drawing lives in
// RenderOverlay.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>

class Object;
class Texture2D;

class OverlayManager
{
public:
    OverlayManager() = default;
    ~OverlayManager();
    OverlayManager(const OverlayManager&) = delete;
    OverlayManager& operator=(const OverlayManager&) = delete;

    static OverlayManager& Get();
    static bool IsAvailable();

    // One GI instance: the renderer's or terrain's instance ID and its system's input hash.
    struct Instance
    {
        int instanceID = 0;
        Hash128 systemHash;
    };
    // Every renderer entry of the current scene mapping; a terrain split into chunk systems is
    // listed once, by its main chunk system's first entry.
    static void GetLightmapInstances(dynamic_array<Instance>& out);
    static void GetLightmapInstances(dynamic_array<std::pair<Object*, Hash128>>& out);

    // `now` is the time since start-up, for the timer.
    void SetCycleMode(bool on, double now);
    void DoCycleSkipInstances(int steps);
    void DoCycleSkipSystems(int steps);
    void ResetTextures();
    // Fetches the runtime's texture of the selection again when its hash changed.
    void UpdateCachedTexture();
    // The timer step of RenderOverlays.
    void StepTimer(double now);
    // After a camera has rendered, while the world plays: the selection's texture framed at the
    // top left, its UVs over it and its bounding box.
    void RenderOverlays();

    void SetTextureType(int type) { m_TextureType = type; }
    int GetTextureType() const { return m_TextureType; }
    void SetCyclePaused(bool paused) { m_CyclePaused = paused; }
    void SetCycleInterval(float seconds) { m_CycleInterval = seconds; }
    void Select(int instanceID, const Hash128& systemHash);
    int GetSelectedInstanceID() const { return m_Selected.GetInstanceID(); }
    const Hash128& GetSystemHash() const { return m_SystemHash; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    Texture2D* GetCachedTexture() const;

    // The overlay's on-screen rectangle for a texture on a screen: its size, the frame drawn one
    // texel around it at (4, 4), and the frame's colour. Empty (0 × 0) for a texture of no size.
    struct Layout
    {
        int width = 0, height = 0;
        int frameX = 4, frameY = 4, frameWidth = 0, frameHeight = 0;
        ColorRGBAf frameColour;
    };
    static Layout ComputeLayout(int screenWidth, int screenHeight, int textureWidth, int textureHeight, float scale);

private:
    void SelectIndex(int index, const dynamic_array<Instance>& instances);

    PPtr<Object> m_Selected;
    int m_TextureType = 3;
    Hash128 m_SystemHash;
    Hash128 m_CachedTextureHash;
    // By instance ID: the texture is an object, which the object system may delete first.
    PPtr<Texture2D> m_CachedTexture;
    int m_FilterMode = 0;
    bool m_CycleMode = false;
    bool m_CyclePaused = false;
    int m_CurrentIndex = 0;
    float m_CycleInterval = 2.0f;
    double m_NextCycleTime = 0.0;
};
