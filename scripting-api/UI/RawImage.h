#pragma once
// RawImage: any texture drawn as one quad over the rectangle, showing the part of it that
// uvRect selects. uvRect is used as given, so a negative width or height mirrors the picture.
#include "scripting-api/Rect.h"
#include "scripting-api/UI/MaskableGraphic.h"

namespace OrvaneEngine::UI
{
class RawImage : public MaskableGraphic
{
public:
    RawImage();

    Texture2D* get_texture() const;
    // A different texture dirties both the vertices and the material.
    void set_texture(Texture2D* value);
    const Rect& get_uvRect() const { return m_UVRect; }
    void set_uvRect(const Rect& value);

    // The texture; else the material's main texture; else the shared white texture.
    Texture2D* get_mainTexture() override;
    // The texture's size scaled by uvRect, anchors collapsed to anchorMin.
    void SetNativeSize() override;
    void OnPopulateMesh(VertexHelper& vh) override;
    using Graphic::OnPopulateMesh;

    static MonoClass* Register(MonoClass* maskableGraphic);

    // A stored texture rectangle that is not finite becomes the whole texture.
    void OnAfterDeserialize();

private:
    ScriptRef<MonoObject> m_Texture;
    Rect m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
};
} // namespace OrvaneEngine::UI
