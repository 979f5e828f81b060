#pragma once
// SpriteRenderer: draws one sprite's mesh at its game object's transform, tinted by a colour and
// optionally mirrored on its local x and y axes. It owns no mesh: every frame the sprite's
// vertices are written into the dynamic vertex buffer, either one sprite per draw (Render) or a
// run of sprites per draw (RenderMultiple), whose vertices geometry jobs write on the device's
// workers. The sprite's texture reaches the shader through the per-renderer properties.
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Sprite;
class SharedSpriteRenderData;
struct SpriteRenderData;
struct GeometryJobData;
struct SpriteDrawRecord;

class SpriteRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(SpriteRenderer, Renderer, 212, "SpriteRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // One batched draw: at most this many vertices, so 16-bit indices and the run stay in range.
    static constexpr uint32_t kMaxBatchVertices = 32768;
    static constexpr uint32_t kSpritesPerJob = 64;
    static constexpr uint32_t kJobsPerBatch = 128;

    SpriteRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;

    // ---- What is drawn ----
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    // Refills the per-renderer properties from the sprite and sets the alpha-texture keyword on
    // the renderer's materials; nothing without a sprite.
    void SetupProperties();
    static void SetupProperties(ShaderPropertySheet& properties, const SpriteRenderData& renderData);
    // The sprite's mesh with one more reference (the caller releases it); null without a sprite
    // or with an empty mesh.
    SharedSpriteRenderData* GetGeometry();
    static SharedSpriteRenderData* AcquireGeometry(Sprite* sprite);
    // The same mesh without a reference of its own, for a caller that takes one when it keeps it.
    static SharedSpriteRenderData* DrawableGeometry(Sprite* sprite);

    // ---- Drawing ----
    bool AllowsBatching() const override { return true; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    // Writes one job record's sprites into the chunk the device gave it and frees the record.
    static void RenderGeometryJob(GeometryJobData* data);

    // The colour as vertex bytes: converted to linear space first when the project is linear.
    static ColorRGBA32 ConvertColor(const ColorRGBAf& color, bool linear);

    static void InitializeClass();
    static void CleanupClass();
    // The built-in material new sprite renderers start with (null until graphics started).
    static Orvane::Material* GetDefaultMaterial();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // A batched run reads the fields it draws with in its own pass over the run.
    friend struct SpriteRendererGatherAccess;

    // The flip as a scale on the local x and y axes.
    Matrix4x4f FlipMatrix() const;
    // Copies what a batched run reads of this renderer into its draw record.
    void RefreshDrawRecord();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
    // This renderer's entry among the draw records kept side by side for batched runs, which
    // would otherwise fetch every renderer's own lines; null when none was left (runs then
    // read the fields above).
    SpriteDrawRecord* m_DrawRecord = nullptr;
};

void RegisterClass_SpriteRenderer();
