// Preset text comes from scripts and files: any text is applied to a material (without a
// package, so nothing is linked), then the material's own preset is written and applied back.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralPreset.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ProceduralPresetFuzz
{
ProceduralMaterial* MaterialOnce()
{
    static ProceduralMaterial* material = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterModule_Substance);
        auto* m = static_cast<ProceduralMaterial*>(
            Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
        m->SetName("fuzz");
        // Baked: no package is needed and rebuilds are not queued.
        m->SetLoadingBehavior(3);
        const char* names[] = {"flag", "f1", "f2", "f3", "f4", "i1", "i3", "img", "$outputsize", "$normalformat"};
        const int kitTypes[] = {4, 0, 1, 2, 3, 4, 9, 5, 8, 4};
        for (int i = 0; i < 10; ++i)
        {
            SubstanceInput input;
            input.name = names[i];
            input.internalType = kitTypes[i];
            input.type = kitTypes[i] == 5 ? 8 : 1;
            input.EnableFlag(kInputClamp, i % 2 == 0);
            input.minimum = -10;
            input.maximum = 10;
            m->GetInputs().push_back(input);
        }
        return m;
    }();
    return material;
}
} // namespace ProceduralPresetFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ProceduralPresetFuzz;
    ProceduralMaterial* material = MaterialOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> values;
    (void)ProceduralPreset_parseValues(values, "value", text);
    (void)material->SetPreset(text);
    (void)material->SetPreset(material->GetPreset());
    return 0;
}
