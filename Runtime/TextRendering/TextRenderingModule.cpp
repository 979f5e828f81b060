/*
 * Connects the font and text-mesh code to the rest of the engine. Registration gives the module
 * manager a set-up and a clean-up function; set-up publishes one interface object and hooks mesh
 * flushing, font loading and atlas-rebuild handling into engine callbacks, and clean-up takes the
 * same hooks out again. Calls through the interface go straight on to the generator and font
 * classes, so the only state held here is the pointer to that object. A hook added to set-up needs
 * its counterpart in clean-up, or it stays registered after the module has shut down.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <new>

namespace
{
// Stateless: every operation forwards.
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextRenderingPrivate::TextMeshGenerator*
    TMGenGet(const UTF16String& text, TextRendering::Font* font, TextRendering::TextAnchor anchor,
             TextRendering::TextAlignment alignment, float wrapWidth, float tabSize, float lineSpacing, bool richText,
             bool pixelCorrect, ColorRGBA32 color, float pixelScale, int fontSize, int fontStyle) override
    {
        // The downcast is unchecked: the font must really be a TextRenderingPrivate::Font. A null
        // font stays null through the cast.
        return TextRenderingPrivate::TextMeshGenerator::Get(
            text, static_cast<TextRenderingPrivate::Font*>(font), anchor, alignment, wrapWidth, tabSize, lineSpacing,
            richText, pixelCorrect, color, pixelScale, fontSize, fontStyle);
    }
    // The generator is dereferenced without a test, and TMGenGet can return null, so callers check
    // its result before they ask for positions.
    Vector2f TMGenGetCursorPosition(TextRenderingPrivate::TextMeshGenerator* generator, const Rectf& rect,
                                    int index) override
    {
        return generator->GetCursorPosition(rect, index);
    }
    int TMGenGetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator* generator, const Rectf& rect,
                                      const Vector2f& position) override
    {
        return generator->GetCursorIndexAtPosition(rect, position);
    }
    void TMGenFlush() override { TextRenderingPrivate::TextMeshGenerator::Flush(); }
    int FontGetNumCharactersThatFitWithinWidth(TextRendering::Font* font, const UTF16String& text, float width,
                                               int size, unsigned style) override
    {
        auto* implementation = static_cast<TextRenderingPrivate::Font*>(font);
        // Without a font no character fits, so the count is 0.
        return implementation != nullptr ? implementation->GetNumCharactersThatFitWithinWidth(text, width, size, style)
                                         : 0;
    }
};

// Non-null only between set-up and clean-up, which lets both be called twice in a row.
TextRenderingModule* s_TextRenderingModule = nullptr;

void RegisterModuleClasses_TextRendering(ClassRegistrationContext&)
{
    RegisterClass_Font();
    RegisterClass_GUIText();
    RegisterClass_TextMesh();
}

// An atlas rebuild happens inside a generator's layout: the cached meshes are retired, not
// destroyed, since a caller may still hold one for this frame.
void RetireTextMeshesAfterAtlasRebuild()
{
    TextRenderingPrivate::TextMeshGenerator::RetireAll();
}

// The check is per list: Flush goes into both cleanupAfterLoad and the device clean-up list, once
// in each, however often set-up runs.
template<class Array, class Function>
void RegisterOnce(Array& array, Function function)
{
    if (!array.IsRegistered(function))
        array.Register(function);
}

void RegisterModuleICalls_TextRendering() {}
} // namespace

void InitializeTextRenderingModule()
{
    // A second set-up without a clean-up in between (a test that never stopped the engine)
    // must neither leak the interface nor hook the device reset twice.
    if (s_TextRenderingModule == nullptr)
    {
        // Raw memory plus placement new, so clean-up must call the destructor itself and free
        // under the same label, kMemFont.
        void* memory = ORVANE_MALLOC(kMemFont, sizeof(TextRenderingModule));
        s_TextRenderingModule = new (memory) TextRenderingModule();
    }
    TextRendering::SetITextRendering(s_TextRenderingModule);
    // A single slot, not a list: assigning it again changes nothing, so it needs no RegisterOnce.
    gPlayerLoopCallbacks.TextRenderingGarbageCollect = &TextRenderingPrivate::TextMeshGenerator::GarbageCollect;
    RegisterOnce(GlobalCallbacks::Get().cleanupAfterLoad, &TextRenderingPrivate::TextMeshGenerator::Flush);
    RegisterOnce(GfxDevice::InitializeGfxDeviceResourcesCallbacks(), &TextRenderingPrivate::Font::LoadAllFonts);
    RegisterOnce(GfxDevice::CleanupGfxDeviceResourcesCallbacks(), &TextRenderingPrivate::TextMeshGenerator::Flush);
    auto& applyToMeshes = TextRenderingPrivate::Font::GetApplyToMeshesCallbacks();
    RegisterOnce(applyToMeshes, &RetireTextMeshesAfterAtlasRebuild);
    RegisterOnce(applyToMeshes, &TextRenderingPrivate::TextMesh::ApplyToAllTextMeshes);
}

void CleanupTextRenderingModule()
{
    // Unregistering names the same function pointers as set-up did; the two lists must be kept in
    // step.
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Unregister(&TextRenderingPrivate::Font::LoadAllFonts);
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Unregister(&TextRenderingPrivate::TextMeshGenerator::Flush);
    GlobalCallbacks::Get().cleanupAfterLoad.Unregister(&TextRenderingPrivate::TextMeshGenerator::Flush);
    auto& applyToMeshes = TextRenderingPrivate::Font::GetApplyToMeshesCallbacks();
    applyToMeshes.Unregister(&RetireTextMeshesAfterAtlasRebuild);
    applyToMeshes.Unregister(&TextRenderingPrivate::TextMesh::ApplyToAllTextMeshes);
    // The slot is cleared only while it still holds this module's function, so another owner's
    // callback survives.
    if (gPlayerLoopCallbacks.TextRenderingGarbageCollect == &TextRenderingPrivate::TextMeshGenerator::GarbageCollect)
        gPlayerLoopCallbacks.TextRenderingGarbageCollect = nullptr;
    if (s_TextRenderingModule != nullptr)
    {
        s_TextRenderingModule->~TextRenderingModule();
        ORVANE_FREE(kMemFont, s_TextRenderingModule);
        s_TextRenderingModule = nullptr;
    }
    // Withdraws the published pointer, which would otherwise go on naming the object just freed.
    TextRendering::SetITextRendering(nullptr);
    // The flush hooks are gone by now, so the cache is emptied by a direct call.
    TextRenderingPrivate::TextMeshGenerator::Flush();
}

void RegisterModule_TextRendering()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_TextRendering, &RegisterModuleICalls_TextRendering,
                                        &InitializeTextRenderingModule, &CleanupTextRenderingModule);
}
