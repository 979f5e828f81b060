// Visibility expressions come with packages and scripts: any text is evaluated against a
// material whose inputs cover every kind (boolean, float 1-4, integer, enumeration, image).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/VisibleIf.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace VisibleIfFuzz
{
// Builds the material on the first call and returns the same one afterwards, so changes made to it
// by one input are still there for the next.
ProceduralMaterial* MaterialOnce()
{
    static ProceduralMaterial* material = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        // The object model must be running before Produce can create an object.
        InitializeObjectModel(&RegisterModule_Substance);
        auto* m = static_cast<ProceduralMaterial*>(
            Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
        // Three parallel tables: index i describes one input. A new input needs an entry in each,
        // and a higher loop bound.
        const char* names[] = {"flag", "f1", "f2", "f3", "f4", "i1", "e", "img", "$outputsize"};
        const int kitTypes[] = {4, 0, 1, 2, 3, 4, 4, 5, 8};
        const int types[] = {0, 1, 1, 1, 1, 1, 7, 8, 1};
        for (int i = 0; i < 9; ++i)
        {
            SubstanceInput input;
            input.name = names[i];
            input.internalType = kitTypes[i];
            input.type = types[i];
            // Gives each input distinct components: input 3 gets 1.5, 2, 2.5 and 3.
            for (int c = 0; c < 4; ++c)
                input.value.scalar[c] = static_cast<float>(i + c) * 0.5f;
            m->GetInputs().push_back(input);
        }
        return m;
    }();
    return material;
}
} // namespace VisibleIfFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VisibleIfFuzz;
    ProceduralMaterial* material = MaterialOnce();
    const std::string expression(reinterpret_cast<const char*>(data), size);
    (void)VisibleIf::Evaluate(material, expression);
    // Input 0 is "flag", the one queried next, so the same text also runs through the material's
    // own visibility check.
    material->GetInputs()[0].visibleIf = expression;
    (void)material->IsProceduralInputVisible("flag");
    return 0;
}
