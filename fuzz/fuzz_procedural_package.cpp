// Package bytes come from asset bundles: the kit reads any bytes as a package, pushes them
// into a linker, links every graph output and computes the result, which must refuse
// broken packages with an error code and never read past the bytes. Small output sizes
// keep each run short; the generators, shuffles and image reads all run.
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Platform/ProceduralTextures/SubstancePackage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    substanceKitJournalClear();
    SubstanceKit::Package package;
    if (!SubstanceKit::ReadPackage(data, size, package))
        return 0;
    // Outputs above 16 x 16 only cost time: every graph gets a small "$outputsize".
    uint32_t spare = 0x7FFFFF00u;
    for (SubstanceKit::PackageGraph& graph : package.graphs)
    {
        bool sized = false;
        for (SubstanceKit::PackageInput& input : graph.inputs)
            if (input.identifier == "$outputsize")
            {
                sized = true;
                for (float& v : input.defaultValue)
                    v = v > 4.0f || !(v == v) ? 4.0f : v;
            }
        if (!sized)
        {
            SubstanceKit::PackageInput size;
            size.uid = spare++;
            size.identifier = "$outputsize";
            size.kitType = 8;
            size.defaultValue[0] = size.defaultValue[1] = 2.0f;
            graph.inputs.push_back(size);
        }
    }
    const std::vector<uint8_t> bytes = SubstanceKit::WritePackage(package);
    SubstanceLinkerContext_* context = nullptr;
    SubstanceLinkerHandle_* linker = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27) != 0)
        return 0;
    substanceLinkerHandleInit(&linker, context);
    substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size());
    for (const SubstanceKit::PackageGraph& graph : package.graphs)
        for (const SubstanceKit::PackageOutput& output : graph.outputs)
        {
            SubstanceLinkerShuffle_ shuffle;
            for (int i = 0; i < 4; ++i)
                shuffle.channels[i] = {output.uid, static_cast<int32_t>((output.c + i) & 3), 0.0f, 1.0f};
            shuffle.useLevels = output.c & 1;
            unsigned uid = 0;
            substanceLinkerHandleCreateOutput(linker, &uid, 0, output.c & 3, 2, &shuffle);
        }
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    SubstanceContext_* engine = nullptr;
    if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == 0 &&
        substanceContextInitImpl(&engine, nullptr, kSubstanceContextVersion, 0) == 0)
    {
        SubstanceHandle_* handle = nullptr;
        if (substanceHandleInit(&handle, engine, linked, linkedSize, nullptr) == 0)
        {
            std::vector<unsigned> uids;
            SubstanceOutputDesc_ desc;
            for (unsigned i = 0; substanceHandleGetOutputDesc(handle, i, &desc) == 0; ++i)
                uids.push_back(desc.outputId);
            substanceHandlePushOutputs(handle, kSubstanceOutputCompute, uids.data(), static_cast<unsigned>(uids.size()),
                                       0);
            substanceHandleStart(handle, 0);
            substanceHandleRelease(handle);
        }
        substanceContextRelease(engine);
    }
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    return 0;
}
