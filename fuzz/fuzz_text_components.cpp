// Text meshes and GUI texts arrive in downloaded scenes and bundles: any bytes are read as
// either component (streamed, byte-swapped, or checked against the class's own tree), then
// the component lays its text out through the mesh cache with a small static font: the
// TextMesh builds its mesh, the GUIText measures its screen rectangle and draws. No vertex or
// rectangle may come out non-finite, and nothing may read past the text.
// Input: one selector byte (bits 0-1 the read, bit 2 GUIText instead of TextMesh, bit 3
// version 1), then the component's data.
#include "FuzzFonts.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TextComponentsFuzz
{
using TextRenderingPrivate::Font;

void RegisterTextClasses()
{
    RegisterClass_Material();
    RegisterClass_Font();
    RegisterClass_GUIText();
    RegisterClass_TextMesh();
}

Font* GlyphFont()
{
    static Font* font = []
    {
        Font* f = FuzzFonts::NewGlyphFont();
        auto* material = static_cast<Orvane::Material*>(
            Object::Produce(Orvane::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        material->Reset();
        f->SetMaterial(material);
        return f;
    }();
    return font;
}

bool Finite(float v)
{
    return std::isfinite(v);
}

template<class T>
T* Produce()
{
    auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}
} // namespace TextComponentsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextComponentsFuzz;
    FuzzRecordingDevice::StartOnce(&RegisterTextClasses);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 8) != 0;
    Font* font = GlyphFont();
    if ((data[0] & 4) == 0)
    {
        auto* text = Produce<TextRenderingPrivate::TextMesh>();
        FuzzObjectReads::Read(*text, bytes, read, versionOne);
        text->SetFont(font);
        text->ApplyToMesh();
        if (Mesh* mesh = text->GetMesh())
        {
            std::vector<Vector3f> points(mesh->GetVertexCount());
            mesh->ExtractVertexArray(points.data());
            std::vector<uint32_t> indices;
            mesh->GetIndices(indices, 0);
            for (uint32_t i : indices)
                if (i >= points.size() || !Finite(points[i].x) || !Finite(points[i].y) || !Finite(points[i].z))
                    __builtin_trap();
        }
        FuzzObjectReads::WriteBack(*text);
        delete_object_internal(text);
    }
    else
    {
        auto* gui = Produce<TextRenderingPrivate::GUIText>();
        FuzzObjectReads::Read(*gui, bytes, read, versionOne);
        gui->SetFont(font);
        gui->SetMaterial(font->GetMaterial());
        const Rectf r = gui->GetScreenRect(Rectf(0.0f, 0.0f, 320.0f, 240.0f));
        if (!Finite(r.x) || !Finite(r.y) || !Finite(r.width) || !Finite(r.height) || r.height < 0.0f)
            __builtin_trap();
        gui->RenderGUIElement(Rectf(0.0f, 0.0f, 320.0f, 240.0f));
        FuzzObjectReads::WriteBack(*gui);
        delete_object_internal(gui);
    }
    TextRenderingPrivate::TextMeshGenerator::Flush();
    return 0;
}
