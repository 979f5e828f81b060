/*
 * Keeps the GI debug overlay's selection and its cached texture, and drives the drawing once per
 * call of RenderOverlays. Each such call first lets the timer move the selection, then resolves
 * the selected object, refreshes the texture if the runtime's hash differs, and hands both to the
 * drawing functions. The instance list is rebuilt from the scene mapping for every step, so
 * m_CurrentIndex is only a position in a list that may have changed since. Objects are held by
 * instance ID and resolved at each use, since they can disappear between calls.
 */
#include "Runtime/GI/OverlayManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstdlib>

namespace
{
RuntimeStatic<OverlayManager> s_OverlayManager(kMemGI, alignof(OverlayManager), "GI", "OverlayManager",
                                               RuntimeStatic<OverlayManager>::kInitializeAtRuntimeInit, 0);

// Held by instance ID: the object system may already have deleted the texture (it deletes every
// object when the engine shuts down, before this manager goes), and then there is nothing to do.
void DestroyTexture(PPtr<Texture2D>& texture)
{
    if (Object* object = Object::IDToPointer(texture.GetInstanceID()))
        DestroySingleObject(object);
    // Cleared whether or not the object was found, so a stale ID is not kept.
    texture = PPtr<Texture2D>();
}
} // namespace

OverlayManager::~OverlayManager()
{
    DestroyTexture(m_CachedTexture);
}

OverlayManager& OverlayManager::Get()
{
    return *s_OverlayManager;
}

Texture2D* OverlayManager::GetCachedTexture() const
{
    // Resolved anew on each call, so a texture deleted elsewhere does not leave a dangling
    // pointer; RenderOverlays tests the result for this reason.
    return dynamic_object_cast<Texture2D>(Object::IDToPointer(m_CachedTexture.GetInstanceID()));
}

bool OverlayManager::IsAvailable()
{
    // Get dereferences the static without a test, so this is the check to make before calling it.
    return s_OverlayManager.IsInitialized();
}

void OverlayManager::GetLightmapInstances(dynamic_array<Instance>& out)
{
    out.clear();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const dynamic_array<EnlightenRendererInformation>& renderers = mapping.GetRenderers();
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const EnlightenRendererInformation& entry = renderers[i];
        const int id = entry.renderer.GetInstanceID();
        int mainSystem = -1;
        if (GetTerrainFromInstanceId(id) != nullptr && mapping.GetTerrainMainChunkSystemId(mainSystem, id, nullptr, nullptr))
        {
            // Only the main chunk system's first entry stands for the terrain.
            const EnlightenRendererInformation* first = mapping.GetRenderersBegin(mainSystem);
            // The comparison is by address, so entry must stay a reference into the mapping's own
            // array; a copy would never match and the terrain would vanish from the list.
            if (first != &entry)
                continue;
        }
        // The ID indexes the systems array on the next line, so entries without a valid system are
        // dropped here.
        if (entry.systemId < 0 || entry.systemId >= mapping.GetNumSystems())
            continue;
        out.push_back(Instance{id, mapping.GetSystems()[static_cast<size_t>(entry.systemId)].inputSystemHash});
    }
}

void OverlayManager::GetLightmapInstances(dynamic_array<std::pair<Object*, Hash128>>& out)
{
    dynamic_array<Instance> instances;
    GetLightmapInstances(instances);
    out.clear();
    // An ID that no longer resolves is still listed with its hash, which keeps this list the same
    // length and order as the other form's.
    for (const Instance& instance : instances)
        out.push_back(std::make_pair(Object::IDToPointer(instance.instanceID), instance.systemHash));
}

void OverlayManager::Select(int instanceID, const Hash128& systemHash)
{
    m_Selected.SetInstanceID(instanceID);
    m_SystemHash = systemHash;
}

// The index must lie inside the list; both callers wrap or clamp it first and return early on an
// empty list.
void OverlayManager::SelectIndex(int index, const dynamic_array<Instance>& instances)
{
    m_CurrentIndex = index;
    const Instance& instance = instances[static_cast<size_t>(index)];
    // An object that no longer resolves leaves the selection empty, the system still named.
    m_Selected.SetInstanceID(Object::IDToPointer(instance.instanceID) != nullptr ? instance.instanceID : 0);
    m_SystemHash = instance.systemHash;
}

// Switching in either direction drops the selection and the cached texture. Calling it again with
// true keeps them, but restarts the interval and selects the current entry anew.
void OverlayManager::SetCycleMode(bool on, double now)
{
    if (on != m_CycleMode)
    {
        m_CurrentIndex = 0;
        m_Selected.SetInstanceID(0);
        m_SystemHash = Hash128();
        m_CachedTextureHash = Hash128();
        DestroyTexture(m_CachedTexture);
    }
    m_CycleMode = on;
    if (on)
    {
        m_NextCycleTime = now + m_CycleInterval;
        // A step of zero selects the current entry at once, so there is no wait of one interval
        // before something shows.
        DoCycleSkipInstances(0);
    }
}

void OverlayManager::DoCycleSkipInstances(int steps)
{
    dynamic_array<Instance> instances;
    GetLightmapInstances(instances);
    const int n = static_cast<int>(instances.size());
    if (n == 0)
        return;
    // The remainder keeps the step below n in size, so one correction is enough to wrap a valid
    // index. With n = 5, index 4 and one step forward gives 5, which becomes 0; index 1 and seven
    // steps back gives -2 + 1 = -1, which becomes 4.
    int index = steps % n + m_CurrentIndex;
    if (index >= n)
        index -= n;
    else if (index < 0)
        index += n;
    // The clamp matters when the list has shrunk: with n = 3 and an old index of 7, one step gives
    // 8, then 5 after the wrap, and the clamp brings it to 2.
    SelectIndex(std::clamp(index, 0, n - 1), instances);
}

// Each step walks to the nearest entry of another system and selects it, which also updates the
// hash the next step compares with. With systems A, A, B, C and index 0, two steps forward stop at
// 2 and then 3; one step back wraps straight to 3.
void OverlayManager::DoCycleSkipSystems(int steps)
{
    dynamic_array<Instance> instances;
    GetLightmapInstances(instances);
    const int n = static_cast<int>(instances.size());
    if (n == 0 || steps == 0)
        return;
    const int direction = steps > 0 ? 1 : -1;
    int index = std::clamp(m_CurrentIndex, 0, n - 1);
    for (int step = 0; step < std::abs(steps); ++step)
    {
        const int start = index;
        int walk = index;
        bool found = false;
        for (;;)
        {
            // Adding n before the remainder keeps the result from going negative when walking back
            // from index 0.
            walk = (walk + direction + n) % n;
            // A full circle without a different hash means that there is only one system, so the
            // selection stays as it is.
            if (walk == start)
                break;
            if (instances[static_cast<size_t>(walk)].systemHash != m_SystemHash)
            {
                found = true;
                break;
            }
        }
        if (!found)
            return;
        index = walk;
        SelectIndex(index, instances);
    }
}

void OverlayManager::ResetTextures()
{
    // Clearing the hash along with the texture makes the next UpdateCachedTexture fetch again,
    // unless the runtime itself reports a default hash.
    m_CachedTextureHash = Hash128();
    DestroyTexture(m_CachedTexture);
}

void OverlayManager::UpdateCachedTexture()
{
    if (!EnlightenRuntimeManager::IsAvailable())
        return;
    EnlightenRuntimeManager& runtime = EnlightenRuntimeManager::Get();
    const Hash128 hash = runtime.GetRuntimeTextureHash(m_SystemHash, m_TextureType);
    if (hash == m_CachedTextureHash)
        return;
    // The old texture is destroyed before its reference is overwritten, since this manager owns
    // what CreateRuntimeTexture returns.
    DestroyTexture(m_CachedTexture);
    m_CachedTexture = PPtr<Texture2D>(runtime.CreateRuntimeTexture(m_SystemHash, m_TextureType));
    // Stored even if no texture was created, so creation is not tried again on each frame until
    // the hash changes.
    m_CachedTextureHash = hash;
}

void OverlayManager::StepTimer(double now)
{
    if (!m_CycleMode || m_CyclePaused || !(now > m_NextCycleTime))
        return;
    // Counted from now and not from the missed deadline, so a long stall causes one step and not a
    // burst. With an interval of 2 and a deadline of 12, a call at 12 does nothing; a call at 12.5
    // steps and sets 14.5.
    m_NextCycleTime = now + m_CycleInterval;
    DoCycleSkipInstances(1);
}

void OverlayManager::RenderOverlays()
{
    if (!IsWorldPlaying() || !EnlightenRuntimeManager::IsAvailable())
        return;
    if (const TimeManager* time = GetTimeManagerPtr())
        StepTimer(time->GetRealtime());
    // Looked up after the timer step, so a new selection is drawn in the same call.
    Object* selected = Object::IDToPointer(m_Selected.GetInstanceID());
    if (selected == nullptr)
        return;
    UpdateCachedTexture();
    Texture2D* texture = GetCachedTexture();
    if (texture == nullptr)
        return;
    const int filterMode = texture->GetFilterMode();
    m_FilterMode = filterMode;
    if (Renderer* renderer = GetRendererFromInstanceId(selected->GetInstanceID()))
    {
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        // Drawn with the view and projection already on the device, which place the box in the
        // world; the panel below sets its own and puts these back.
        DoRenderBoundingBox(bounds);
    }
    // Lightmap type 1 chooses the realtime UV transform, and a scale above zero is what makes the
    // UV lines appear.
    DoRenderUVOverlay(texture, 1, selected, m_TextureType, 1.0f);
    texture->SetFilterMode(filterMode);
}

OverlayManager::Layout OverlayManager::ComputeLayout(int screenWidth, int screenHeight, int textureWidth,
                                                     int textureHeight, float scale)
{
    Layout layout;
    if (textureWidth <= 0 || textureHeight <= 0)
        return layout;
    // Written as a negated test so that zero, negative and NaN scales all land here.
    if (!(scale > 0.0f))
    {
        // Pixel for pixel, in amber.
        layout.width = textureWidth;
        layout.height = textureHeight;
        layout.frameColour = ColorRGBAf(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);
    }
    else
    {
        // Fits the texture into the scaled screen less a margin, keeping its proportions. A 512 x
        // 256 texture on 1920 x 1080 at scale 1 has aspect 0.5, w = 1910 and h = 1070; the height
        // is min(1070, 955) = 955 and the width 1910.
        const float aspect = static_cast<float>(textureHeight) / static_cast<float>(textureWidth);
        const int w = static_cast<int>((static_cast<float>(screenWidth) - 10.0f + 0.5f) * scale);
        const int h = static_cast<int>((static_cast<float>(screenHeight) - 10.0f + 0.5f) * scale);
        layout.height = std::min(h, static_cast<int>(static_cast<float>(w) * aspect));
        layout.width = static_cast<int>(static_cast<float>(layout.height) / aspect);
        layout.frameColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // A size below 1 draws nothing.
    if (layout.width < 1 || layout.height < 1)
        return Layout();
    // One texel on each side, so the example above gets a frame of 1912 x 957.
    layout.frameWidth = layout.width + 2;
    layout.frameHeight = layout.height + 2;
    return layout;
}
