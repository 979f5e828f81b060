#pragma once
// The walk over a playable graph from its root through the inputs. The visitor sees exactly
// the nodes whose product of input weights along the path is positive; the topology hash and
// the multithreadable flag cover every node the walk reaches. Preparation also follows
// playing inputs of zero weight, so their clocks stay prepared.
#include <cstdint>

class DirectorPlayer;
class Playable;
struct FrameData;

class RecursivePlayableTraverser
{
public:
    using Visitor = void (*)(const FrameData& frameData, Playable* node, Playable* output, DirectorPlayer* player,
                             int outputPort, void* data);

    // A graph is a tree; one made into a cycle or chain deeper than this is cut here with an error.
    static constexpr int kMaxDepth = 128;

    RecursivePlayableTraverser(Visitor visitor, bool followZeroWeightPlayingInputs)
        : m_Visitor(visitor), m_FollowZeroWeightPlayingInputs(followZeroWeightPlayingInputs)
    {
    }

    void Traverse(const FrameData& frameData, Playable* node, Playable* output, DirectorPlayer* player, int outputPort,
                  void* data, float weight);

    bool IsMultithreadable() const { return m_Multithreadable; }
    uint64_t GetTopologyHash() const { return m_TopologyHash; }

    // What one input at 1-based position k adds to the hash.
    static uint64_t HashTerm(const Playable* input, int k);

    static void PrepareVisitor(const FrameData& frameData, Playable* node, Playable* output, DirectorPlayer* player,
                               int outputPort, void* data);
    static void ProcessVisitor(const FrameData& frameData, Playable* node, Playable* output, DirectorPlayer* player,
                               int outputPort, void* data);

private:
    // The two visitors of the frame are inlined into their own walk; any other is called.
    template<class Visit>
    void Walk(const FrameData& frameData, Playable* node, Playable* output, DirectorPlayer* player, int outputPort,
              void* data, float weight, int depth, Visit visit);

    Visitor m_Visitor;
    bool m_Multithreadable = true;
    uint64_t m_TopologyHash = 0;
    bool m_FollowZeroWeightPlayingInputs;
    bool m_DepthReported = false;
};
