#pragma once
// A controller written by the animation fixture tool from a description and loaded back through
// the persistent manager (which the test sets up), as a stored controller file is.
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AnimationTesting
{
// The controller at local ID 1 of the described file, written to the folder under the name and
// awake; null with the reason in error when the tool refuses the description or the file does not
// load.
inline AnimatorController* LoadDescribedController(TemporaryFolder& folder, const std::string& name,
                                                   const std::string& text, std::string& error)
{
    ControllerFileFixture description;
    if (!ParseControllerDescription(text, description, error))
        return nullptr;
    const std::vector<uint8_t> bytes = WriteControllerFixture(description, {}, error);
    if (bytes.empty())
        return nullptr;
    folder.Write(name, std::string(bytes.begin(), bytes.end()));
    AnimatorController* asset = PPtr<AnimatorController>::FromInstanceID(
        GetPersistentManager().GetInstanceIDFromPathAndFileID(folder.Path(name), 1));
    if (asset == nullptr || asset->GetAsset() == nullptr)
    {
        error = name + " did not load as an awake controller";
        return nullptr;
    }
    return asset;
}
} // namespace AnimationTesting
