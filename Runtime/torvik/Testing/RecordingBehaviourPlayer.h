#pragma once
// A behaviour player for state machine tests: records every callback and can de-initialise the
// animator from inside one, as a behaviour that destroys its animator does.
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"

#include <cstdint>
#include <vector>

namespace torvik_testing
{
class RecordingBehaviourPlayer final : public StateMachineBehaviourPlayer
{
public:
    struct Call
    {
        uint32_t message;
        uint32_t fullPathID;
        int32_t layerIndex;
        friend bool operator==(const Call& a, const Call& b)
        {
            return a.message == b.message && a.fullPathID == b.fullPathID && a.layerIndex == b.layerIndex;
        }
    };

    bool IsSenderEnabled() const override { return enabled; }
    bool HasStateMachineBehaviour() const override { return hasBehaviours; }
    bool FireStateMachineBehaviour(uint32_t message, uint32_t fullPathID, int32_t layerIndex) override
    {
        calls.push_back({message, fullPathID, layerIndex});
        if (disableOnCall)
            enabled = false;
        return true;
    }

    bool enabled = true;
    bool hasBehaviours = false;
    bool disableOnCall = false;
    std::vector<Call> calls;
};
} // namespace torvik_testing
