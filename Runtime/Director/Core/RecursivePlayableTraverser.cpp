/*
 * Walks a playable graph depth first, visiting each node before its inputs. Traverse picks the
 * visitor once and passes it to Walk, which recurses with the weights multiplied along the path.
 * The topology hash and the multithreadable flag gather in members during the walk, so one
 * traverser object serves one walk at a time and its results are read after Traverse returns.
 */
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <bit>

// The rotation makes the position count: the same node at input 0 is rotated by 1 and at input 1
// by 2, so swapped inputs normally give another hash. A null input has address 0 and adds nothing.
uint64_t RecursivePlayableTraverser::HashTerm(const Playable* input, int k)
{
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(input));
    return std::rotl(address * 0x106689D45497FDB5ull, k);
}

void RecursivePlayableTraverser::Traverse(const FrameData& frameData, Playable* node, Playable* output,
                                          DirectorPlayer* player, int outputPort, void* data, float weight)
{
    m_DepthReported = false;
    if (m_Visitor == &PrepareVisitor)
        Walk(frameData, node, output, player, outputPort, data, weight, 0,
             [](const FrameData& f, Playable* n, Playable* o, DirectorPlayer*, int, void*) { n->PrepareFrame(f, o); });
    else if (m_Visitor == &ProcessVisitor)
        Walk(frameData, node, output, player, outputPort, data, weight, 0,
             [](const FrameData& f, Playable* n, Playable*, DirectorPlayer* p, int port, void* d)
             { n->Process(port, f, p, d); });
    else
        Walk(frameData, node, output, player, outputPort, data, weight, 0, m_Visitor);
}

template<class Visit>
void RecursivePlayableTraverser::Walk(const FrameData& frameData, Playable* node, Playable* output,
                                      DirectorPlayer* player, int outputPort, void* data, float weight, int depth,
                                      Visit visit)
{
    if (!IsRealNode(node))
        return;
    // A null output marks the root, the recursion passing the parent instead. A Traverse started
    // with an output adds to the previous results.
    if (output == nullptr)
    {
        m_TopologyHash = 0;
        m_Multithreadable = true;
    }
    // Depths 0 to 127 are visited. A node at depth 128 is cut, though its parent has already
    // hashed it.
    if (depth >= kMaxDepth) [[unlikely]]
    {
        if (!m_DepthReported)
            ErrorString(
                Format("Playable graph deeper than %d levels or connected in a cycle; the walk stops there", kMaxDepth)
                    .c_str());
        m_DepthReported = true;
        return;
    }
    if (m_Multithreadable && !node->IsMultithreadable())
        m_Multithreadable = false;
    // A zero product skips the visit but not the inputs, so everything under a zero weight is
    // still hashed and checked.
    if (weight > 0.0f)
        visit(frameData, node, output, player, outputPort, data);

    // Read afresh at each step: a script callback below may connect to this node and move its
    // ports to a larger list.
    for (int i = 0; i < node->GetInputCount(); ++i)
    {
        const PortConnection input = node->GetConnections().m_Inputs[static_cast<size_t>(i)];
        // Hashed before the decision to follow, so connecting an input of zero weight also changes
        // the topology.
        m_TopologyHash ^= HashTerm(input.m_Node, i + 1);
        // The weight first: it spares the play state's virtual call on most inputs.
        const bool follow = input.m_Weight > 0.0f || (m_FollowZeroWeightPlayingInputs && IsRealNode(input.m_Node) &&
                                                      input.m_Node->GetPlayState() == PlayState::Playing);
        if (follow)
            Walk(frameData, input.m_Node, node, player, outputPort, data, input.m_Weight * weight, depth + 1, visit);
    }
}

void RecursivePlayableTraverser::PrepareVisitor(const FrameData& frameData, Playable* node, Playable* output,
                                                DirectorPlayer*, int, void*)
{
    node->PrepareFrame(frameData, output);
}

void RecursivePlayableTraverser::ProcessVisitor(const FrameData& frameData, Playable* node, Playable*,
                                                DirectorPlayer* player, int outputPort, void* data)
{
    node->Process(outputPort, frameData, player, data);
}
