#pragma once
// The kit's own peer, remembering the block duration of every Shutdown it is asked for. A test
// installs it (RecordingPeerScope) before the layer makes its peers, and reads one list that all
// of them share.
#include "Platform/Transport/Peer.h"
#include "Platform/Transport/RakPeerInterface.h"

#include <vector>

namespace PeerKit::Testing
{
class RecordingPeer : public Peer
{
public:
    void Shutdown(unsigned int blockDuration, unsigned char orderingChannel = 0) override
    {
        Shutdowns().push_back(blockDuration);
        Peer::Shutdown(blockDuration, orderingChannel);
    }

    static std::vector<unsigned int>& Shutdowns()
    {
        static std::vector<unsigned int> shutdowns;
        return shutdowns;
    }
};

// While it lives, every peer the kit makes is a recording one.
class RecordingPeerScope
{
public:
    RecordingPeerScope()
    {
        RecordingPeer::Shutdowns().clear();
        SetPeerMakerForTests([]() -> RakPeerInterface* { return new RecordingPeer(); });
    }
    ~RecordingPeerScope() { SetPeerMakerForTests(nullptr); }
    RecordingPeerScope(const RecordingPeerScope&) = delete;
    RecordingPeerScope& operator=(const RecordingPeerScope&) = delete;
};
} // namespace PeerKit::Testing
