#pragma once
// A recording fake of the animation module's interface: keeps every registration, and stands
// in for one skeleton: the path hashes in `skeleton` (hash -> index); bone i's global pose is a
// translation by (i, 0, 0), its skinning matrix that pose times its bind pose.
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Math/Matrix4x4.h"

#include <atomic>
#include <map>

#include <vector>

class RecordingAnimation : public IAnimation
{
public:
    struct Registration
    {
        int classID;
        int customBindingType;
        IAnimationBinding* binding;
    };
    void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, customBindingType, binding});
    }
    bool PathHashesToIndices(Object&, const uint32_t* hashes, int count, uint16_t* indices) override
    {
        for (int i = 0; i < count; ++i)
        {
            const auto it = skeleton.find(hashes[i]);
            if (it == skeleton.end())
                return false;
            indices[i] = it->second;
        }
        return true;
    }
    bool CalculateSkinMatrices(const SkinMatricesRequest& request) override
    {
        ++skinMatrixRequests;
        for (int i = 0; i < request.count; ++i)
        {
            Matrix4x4f pose;
            pose.SetTranslate(Vector3f(float(request.skeletonIndices[i]), 0, 0));
            request.out[i] = request.posesOnly || request.bindPoses == nullptr ? pose : pose * request.bindPoses[i];
        }
        return true;
    }
    std::vector<Registration> registrations;
    std::map<uint32_t, uint16_t> skeleton;
    std::atomic<int> skinMatrixRequests{0};
};
