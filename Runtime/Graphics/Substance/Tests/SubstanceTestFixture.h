#pragma once
// Test fixture for procedural materials: the object model with the material and substance
// classes (whose class initialisation starts the substance worker), a recording device, and
// materials made from stand-in kit packages the way an imported asset holds them.
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Platform/ProceduralTextures/Testing/SubstanceTestPackages.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceData.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace SubstanceTesting
{
inline void RegisterSubstanceTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Material();
    RegisterModule_Substance();
}

inline size_t Count(const std::vector<std::string>& journal, const std::string& prefix)
{
    return static_cast<size_t>(std::count_if(journal.begin(), journal.end(),
                                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// The journal lines that start with one of the prefixes, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& journal, std::vector<std::string> prefixes)
{
    std::vector<std::string> out;
    for (const std::string& line : journal)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0)
            {
                out.push_back(line);
                break;
            }
    return out;
}

inline SubstanceArchive* MakeTestArchive(const std::vector<uint8_t>& package)
{
    auto* archive = static_cast<SubstanceArchive*>(
        Object::Produce(SubstanceArchive::kClassID, 0, kMemSubstance, kCreateObjectDefault));
    archive->SetName("package");
    archive->SetPackageData(package);
    archive->AwakeFromLoad(kDefaultAwakeFromLoad);
    return archive;
}

// A material of the graph as the importer leaves it: one texture per output, one input per
// package input (in order, with their UIDs and defaults), each input altering every output.
// Not awakened: AwakeFromLoad starts its generation.
inline ProceduralMaterial* MakeTestMaterial(SubstanceArchive* archive, const SubstanceKit::PackageGraph& graph,
                                            const char* name, int behavior = 1)
{
    auto* material = static_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
    material->SetName(name);
    material->SetPrototypeName(graph.prototypeName);
    material->SetSubstancePackage(archive);
    material->SetLoadingBehavior(behavior);
    for (const SubstanceKit::PackageOutput& out : graph.outputs)
    {
        auto* texture = static_cast<ProceduralTexture*>(
            Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->SetName((std::string(name) + "_" + std::to_string(out.uid)).c_str());
        texture->GetRecord().packageUID = out.uid;
        texture->GetRecord().linkedUID = out.uid;
        texture->GetRecord().type = static_cast<int>(out.uid);
        texture->GetRecord().mipmapCount = 1;
        texture->GetRecord().format = 1;
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        material->GetTextures().push_back(texture);
    }
    uint32_t index = 0;
    for (const SubstanceKit::PackageInput& in : graph.inputs)
    {
        SubstanceInput input;
        input.name = in.identifier;
        input.internalType = in.kitType;
        input.type = in.kitType == 5 ? 8 : 1;
        input.internalIndex = index++;
        input.internalIdentifier = in.uid;
        for (int c = 0; c < 4; ++c)
            input.value.scalar[c] = in.defaultValue[c];
        for (const SubstanceKit::PackageOutput& out : graph.outputs)
            input.alteredTexturesUID.insert(out.uid);
        material->GetInputs().push_back(input);
    }
    return material;
}

class SubstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        substanceKitJournalClear();
        SetGfxDevice(&device);
        ObjectModelTesting::StartObjectModel(&RegisterSubstanceTestClasses);
        ContentShadersForTests::InitializeRegistries();
        ASSERT_NE(GetSubstanceSystemPtr(), nullptr);
    }
    void TearDown() override
    {
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->WaitFinished(static_cast<LoadProgress*>(nullptr));
        substanceKitSetStartHook(nullptr);
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
    }

    SubstanceSystem& System() { return *GetSubstanceSystemPtr(); }

    SubstanceArchive* MakeArchive(const std::vector<uint8_t>& package) { return MakeTestArchive(package); }
    ProceduralMaterial* MakeMaterial(SubstanceArchive* archive, const SubstanceKit::PackageGraph& graph,
                                     const char* name, int behavior = 1)
    {
        return MakeTestMaterial(archive, graph, name, behavior);
    }

    ProceduralTexture* Output(ProceduralMaterial* material, size_t i) { return material->GetTextures()[i]; }

    void Finish() { System().WaitFinished(static_cast<LoadProgress*>(nullptr)); }

    // Yields until the worker has finished the batch it was handed (its busy flag is down) or
    // stop() holds; the hang guard is the only limit. Whether either holds.
    template<class Stop>
    bool WaitForWorkerIdle(Stop&& stop)
    {
        return HangGuard::StepUntil([&] { return stop() || !System().IsWorkerBusyForTests(); },
                                    [] { std::this_thread::yield(); });
    }
    bool WaitForWorkerIdle()
    {
        return WaitForWorkerIdle([] { return false; });
    }

    RecordingGfxDevice device;
};
} // namespace SubstanceTesting
