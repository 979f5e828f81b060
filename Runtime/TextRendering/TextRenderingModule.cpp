#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/Font.h"

#include <new>

namespace
{
// Stateless: every operation forwards.
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    int FontGetNumCharactersThatFitWithinWidth(TextRendering::Font* font, const UTF16String& text, float width,
                                               int size, unsigned style) override
    {
        auto* implementation = static_cast<TextRenderingPrivate::Font*>(font);
        return implementation != nullptr ? implementation->GetNumCharactersThatFitWithinWidth(text, width, size, style)
                                         : 0;
    }
};

TextRenderingModule* s_TextRenderingModule = nullptr;

void RegisterModuleClasses_TextRendering(ClassRegistrationContext&)
{
    RegisterClass_Font();
}

void RegisterModuleICalls_TextRendering() {}
} // namespace

void InitializeTextRenderingModule()
{
    // A second set-up without a clean-up in between (a test that never stopped the engine)
    // must neither leak the interface nor hook the device reset twice.
    if (s_TextRenderingModule == nullptr)
    {
        void* memory = ORVANE_MALLOC(kMemFont, sizeof(TextRenderingModule));
        s_TextRenderingModule = new (memory) TextRenderingModule();
    }
    TextRendering::SetITextRendering(s_TextRenderingModule);
    auto& deviceReset = GfxDevice::InitializeGfxDeviceResourcesCallbacks();
    if (!deviceReset.IsRegistered(&TextRenderingPrivate::Font::LoadAllFonts))
        deviceReset.Register(&TextRenderingPrivate::Font::LoadAllFonts);
}

void CleanupTextRenderingModule()
{
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Unregister(&TextRenderingPrivate::Font::LoadAllFonts);
    if (s_TextRenderingModule != nullptr)
    {
        s_TextRenderingModule->~TextRenderingModule();
        ORVANE_FREE(kMemFont, s_TextRenderingModule);
        s_TextRenderingModule = nullptr;
    }
    TextRendering::SetITextRendering(nullptr);
}

void RegisterModule_TextRendering()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_TextRendering, &RegisterModuleICalls_TextRendering,
                                        &InitializeTextRenderingModule, &CleanupTextRenderingModule);
}
