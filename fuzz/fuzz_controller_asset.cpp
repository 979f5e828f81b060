// Controller assets arrive in bundles and scenes: any bytes are read as an animator controller
// (streamed in either byte order, or checked against the tree of the asset as stored with its states
// by version 3, 2 or 1 and its blend tree nodes by version 2 or 1), then awakened,
// which runs the runtime's controller, state machine and blend tree checks and the asset's own.
// A controller that passes plays 30 steps; its one-clip controller is built and freed, its
// behaviour ranges are looked up, and it is written back. Counts, sizes, indices and ranges are
// outside input: nothing may be read outside the allocator's blocks, nor work grow past the bytes.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored state version 3, 2, 1, 3,
// bit 4 the stored node version 1, bit 5 the behaviour player reporting behaviours), then the data.
#include "FuzzControllerPlay.h"
#include "FuzzObjectReads.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <cstddef>
#include <cstdint>

namespace ControllerAssetFuzz
{
using FuzzRequire::Require;

void StartControllerAssetFuzzOnce()
{
    static bool started = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        return true;
    }();
    (void)started;
}

// The asset's tree as stored by those state and node versions (older states name clips by ID and
// carry leaf tables; older nodes keep their thresholds); built once per combination.
const TypeTree& ControllerAssetTree(int stateVersion, int nodeVersion)
{
    static TypeTree* trees[4][3] = {};
    TypeTree*& tree = trees[stateVersion][nodeVersion];
    if (tree == nullptr)
    {
        tree = new TypeTree();
        StoredControllerTree(stateVersion, nodeVersion, *tree);
    }
    return *tree;
}
} // namespace ControllerAssetFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ControllerAssetFuzz;
    StartControllerAssetFuzzOnce();
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    static const int kStateVersions[4] = {3, 2, 1, 3};
    const int stateVersion = kStateVersions[(data[0] >> 2) & 3];
    const int nodeVersion = (data[0] & 16) != 0 ? 1 : 2;
    const bool behaviours = (data[0] & 32) != 0;
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    if (read < 2)
        FuzzObjectReads::Read(*controller, bytes, read, false);
    else
        FuzzObjectReads::SafeReadWithTree(*controller, bytes, read == 3,
                                          ControllerAssetTree(stateVersion, nodeVersion));
    controller->AwakeFromLoad(kDidLoadFromDisk);
    if (const torvik::animation::ControllerConstant* constant = controller->GetAsset())
    {
        const uint32_t clipCount = uint32_t(controller->GetAnimationClips().size());
        if (clipCount <= 256)
            FuzzControllerPlay::PlayFuzzedController(*constant, clipCount == 0 ? 1 : clipCount, behaviours, data, size);
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        torvik::memory::ChainedAllocator allocator(4096);
        torvik::animation::ControllerConstant* custom =
            RuntimeAnimatorController::BuildCustomController(*clip, *constant, allocator);
        // A one-clip controller made from an accepted layout passes its own check.
        Require(torvik::animation::FindControllerFault(*custom, 1) == nullptr);
        RuntimeAnimatorController::DestroyCustomController(custom, allocator);
        delete_object_internal(clip);
    }
    for (const auto& range : controller->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges)
        controller->GetBehavioursOf(range.first);
    controller->StringFromID(0);
    FuzzObjectReads::WriteBack(*controller);
    delete_object_internal(controller);
    return 0;
}
