// The DSP graph: channel groups as nodes of the mix tree, the units in their chains, and the
// connections between units. Every change happens under the kit lock, so the mixer sees it at
// the start of its next block.
#include "Platform/Audio/SoftwareKitObjects.h"

#include <complex>

namespace audiokit
{
namespace
{
// Deeper than any tree the group depth bound allows with a few units per group; a pull past it
// is silence rather than a stack overflow.
constexpr int kMaxGraphDepth = 512;

// Removes the first match and keeps the order of the rest, which getInput and getOutput expose as
// indices. An absent item is ignored.
template<class T>
void EraseOne(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// Leaves the read callback null, which makes Pull pass the sum of the inputs straight through.
FMOD_DSP_DESCRIPTION MixUnitDescription()
{
    FMOD_DSP_DESCRIPTION description{};
    std::snprintf(description.name, sizeof(description.name), "%s", "Mix");
    return description;
}
} // namespace

// Holds the system mutex to the end of the enclosing scope. A std::mutex cannot be locked twice by
// one thread, so code under this lock must not call a method that takes it again; helpers such as
// LeaveGraph, Unlink and AttachTo expect it to be held already.
#define GRAPH_LOCK std::lock_guard<std::mutex> graphLock(m_System.m_Mutex)

// ---- Connections ----

FMOD_RESULT SoftConnection::setMix(float mix)
{
    // Any finite factor is accepted, negative ones included. A mix of 0 keeps the input out of the
    // sum, though Pull still runs the unit behind it.
    if (!Finite(mix))
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    m_Mix = mix;
    return FMOD_OK;
}

FMOD_RESULT SoftConnection::getMix(float* mix)
{
    if (mix == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *mix = m_Mix;
    return FMOD_OK;
}

FMOD_RESULT SoftConnection::getInputUnit(FMOD::DSP** input)
{
    if (input == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *input = m_Input;
    return FMOD_OK;
}

FMOD_RESULT SoftConnection::getOutputUnit(FMOD::DSP** output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *output = m_Output;
    return FMOD_OK;
}

// ---- Units ----

FMOD_RESULT SoftSystem::createDSP(const FMOD_DSP_DESCRIPTION* description, FMOD::DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    if (description == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    auto unit = std::make_unique<SoftDSP>(*this, *description);
    // The caller's name may fill the whole array without a terminator, and getInfo later prints it
    // as a string.
    unit->m_Description.name[sizeof(unit->m_Description.name) - 1] = '\0';
    unit->m_UserData = description->userdata;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (description->create != nullptr)
    {
        // Runs with the lock held, so the callback must not call back into methods that lock. If
        // it fails, the unique_ptr destroys the unit and the release callback is not run.
        const FMOD_RESULT result = description->create(&unit->m_State);
        if (result != FMOD_OK)
            return result;
    }
    *dsp = unit.get();
    // From here the unit is held by a raw pointer in m_Units and lives until SoftDSP::release or
    // ReleaseUnits deletes it.
    m_Units.push_back(unit.release());
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::createDSPByType(FMOD_DSP_TYPE type, FMOD::DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    FMOD_DSP_DESCRIPTION description{};
    // The mixer type has no effect behind it, so it is handled before the built-in table, which
    // would report it as unknown.
    if (type == FMOD_DSP_TYPE_MIXER)
        description = MixUnitDescription();
    else if (!BuiltInEffectDescription(type, &description))
        return FMOD_ERR_INVALID_PARAM;
    return createDSP(&description, dsp);
}

FMOD_RESULT SoftSystem::createReverb(FMOD::Reverb** reverb)
{
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *reverb = nullptr;
    // The global unit is built along with the first reverb, and again after SoftDSP::release has
    // cleared the pointer. createDSP takes the lock itself, so it has to be called before the lock
    // below.
    if (m_GlobalReverb == nullptr)
    {
        // The global unit feeds the master group's mix, so it passes the master's own units.
        const FMOD_DSP_DESCRIPTION description = GlobalReverbDescription();
        FMOD::DSP* unit = nullptr;
        const FMOD_RESULT result = createDSP(&description, &unit);
        if (result != FMOD_OK)
            return result;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_GlobalReverb = static_cast<SoftDSP*>(unit);
        // A connection must be listed at both ends, in the output unit's m_Inputs and the input
        // unit's m_Outputs; Unlink depends on that. The inner lock ends with this block, ahead of
        // the one taken below.
        auto* link = new SoftConnection(*this, m_GlobalReverb, m_Master.m_MixUnit.get());
        m_Master.m_MixUnit->m_Inputs.push_back(link);
        m_GlobalReverb->m_Outputs.push_back(link);
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto* made = new SoftReverb(*this);
    m_Reverbs.push_back(made);
    *reverb = made;
    return FMOD_OK;
}

void SoftSystem::ReleaseUnits()
{
    m_GlobalReverb = nullptr;
    // Chains need no splicing here because every unit in the list goes. Group mix units are not in
    // m_Units; their groups own them. Dropping a unit's connections also clears any group parent
    // link among them.
    for (SoftDSP* unit : m_Units)
    {
        if (unit->m_Description.release != nullptr)
            unit->m_Description.release(&unit->m_State);
        if (unit->m_Group != nullptr)
            EraseOne(unit->m_Group->m_Chain, unit);
        unit->DropAllConnections();
        delete unit;
    }
    m_Units.clear();
}

FMOD_RESULT SoftDSP::release()
{
    // A group's mix unit is owned by the group through a unique_ptr, so deleting it here would
    // free it twice.
    if (m_GroupMixUnit)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    LeaveGraph();
    // A play of this unit ends with it, as a play of a released sound does.
    std::vector<SoftChannel*> active = m_System.m_Active;
    // The walk is over a copy, so it still holds if EndChannel takes entries out of m_Active.
    for (SoftChannel* channel : active)
        if (channel->m_DSP == this)
            m_System.EndChannel(channel);
    if (m_Description.release != nullptr)
        m_Description.release(&m_State);
    EraseOne(m_System.m_Units, this);
    if (m_System.m_GlobalReverb == this)
        m_System.m_GlobalReverb = nullptr;
    // The lock guard refers to the system's mutex and not to anything in this unit, so it can
    // still unlock after the delete.
    delete this;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::remove()
{
    if (m_GroupMixUnit)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // The unit stays alive and in m_Units, so it can be added to a group again later.
    LeaveGraph();
    return FMOD_OK;
}

// Takes the unit out of its chain without breaking the flow, then drops its other links. In a
// chain A, B, C, removing B makes the B to C connection start at A, and the A to B connection is
// deleted. The last unit's outgoing link is the group's parent link. Lock held.
void SoftDSP::LeaveGraph()
{
    if (m_Group != nullptr)
    {
        // Splice out of the chain: the link that fed the next unit (or the parent) now comes
        // from the unit before this one.
        SoftGroup& group = *m_Group;
        auto at = std::find(group.m_Chain.begin(), group.m_Chain.end(), this);
        const size_t index = static_cast<size_t>(at - group.m_Chain.begin());
        // Audio flows from the group's mix unit through m_Chain in order, so the first unit is fed
        // by the mix unit.
        SoftDSP* previous = index == 0 ? group.m_MixUnit.get() : group.m_Chain[index - 1];
        SoftConnection* outLink = nullptr;
        if (index + 1 < group.m_Chain.size())
        {
            for (SoftConnection* connection : group.m_Chain[index + 1]->m_Inputs)
                if (connection->m_Input == this)
                {
                    outLink = connection;
                    break;
                }
        }
        else
            outLink = group.m_ParentLink;
        // There is no link to hand over when the last unit leaves a group without a parent link.
        if (outLink != nullptr)
        {
            // The link must be off this unit's output list before DropAllConnections runs, or it
            // would be deleted together with the rest.
            EraseOne(m_Outputs, outLink);
            outLink->m_Input = previous;
            previous->m_Outputs.push_back(outLink);
        }
        group.m_Chain.erase(at);
        m_Group = nullptr;
    }
    DropAllConnections();
}

// Must be called on the unit the connection feeds, since it edits that unit's m_Inputs. Both ends
// and any group parent link are cleared before the delete, so the graph keeps no stale pointer. A
// pointer a caller got from addInput or getInput is dead afterwards.
void SoftDSP::Unlink(SoftConnection* connection)
{
    EraseOne(m_Inputs, connection);
    EraseOne(connection->m_Input->m_Outputs, connection);
    if (m_System.m_Master.m_ParentLink == connection)
        m_System.m_Master.m_ParentLink = nullptr;
    for (auto& group : m_System.m_Groups)
        if (group->m_ParentLink == connection)
            group->m_ParentLink = nullptr;
    delete connection;
}

void SoftDSP::DropAllConnections()
{
    while (!m_Inputs.empty())
        Unlink(m_Inputs.back());
    // An output link is stored as an input of the unit at its other end, so that unit has to do
    // the unlinking. Each call shortens this list by one, which ends the loop.
    while (!m_Outputs.empty())
        m_Outputs.back()->m_Output->Unlink(m_Outputs.back());
}

// Walks upstream, depth first, to find out whether target feeds this unit directly or through
// others. Past the depth limit it answers yes, so addInput and addDSP turn the link down.
bool SoftDSP::Reaches(const SoftDSP* target, int depth) const
{
    if (depth > kMaxGraphDepth)
        return true;
    for (const SoftConnection* connection : m_Inputs)
        if (connection->m_Input == target || connection->m_Input->Reaches(target, depth + 1))
            return true;
    return false;
}

FMOD_RESULT SoftDSP::addInput(FMOD::DSP* input, FMOD::DSPConnection** connection)
{
    SoftDSP* unit = static_cast<SoftDSP*>(input);
    if (unit == nullptr || unit == this)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // If A already feeds B, making B an input of A would close a loop: B reaches A, so the call is
    // refused. Linking the same pair twice is not refused, and the input is then summed twice.
    if (unit->Reaches(this, 0))
        return FMOD_ERR_INVALID_PARAM;
    SoftConnection* made = new SoftConnection(m_System, unit, this);
    m_Inputs.push_back(made);
    unit->m_Outputs.push_back(made);
    if (connection != nullptr)
        *connection = made;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getNumInputs(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *count = static_cast<int>(m_Inputs.size());
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getInput(int index, FMOD::DSP** input, FMOD::DSPConnection** connection)
{
    GRAPH_LOCK;
    if (index < 0 || static_cast<size_t>(index) >= m_Inputs.size())
        return FMOD_ERR_INVALID_PARAM;
    // Both results are optional. Indices follow the order of m_Inputs, where addDSP puts a chain's
    // own link at the front.
    if (input != nullptr)
        *input = m_Inputs[index]->m_Input;
    if (connection != nullptr)
        *connection = m_Inputs[index];
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getNumOutputs(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *count = static_cast<int>(m_Outputs.size());
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getOutput(int index, FMOD::DSP** output, FMOD::DSPConnection** connection)
{
    GRAPH_LOCK;
    if (index < 0 || static_cast<size_t>(index) >= m_Outputs.size())
        return FMOD_ERR_INVALID_PARAM;
    if (output != nullptr)
        *output = m_Outputs[index]->m_Output;
    if (connection != nullptr)
        *connection = m_Outputs[index];
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::setBypass(bool bypass)
{
    // A bypassed unit still pulls and forwards its inputs, but its read callback is not run. An
    // inactive unit is silent and does not pull its inputs at all.
    GRAPH_LOCK;
    m_Bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *bypass = m_Bypass;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::setActive(bool active)
{
    GRAPH_LOCK;
    m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *active = m_Active;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::setParameter(int index, float value)
{
    if (index < 0 || index >= m_Description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // With no callback the value is accepted and dropped, while getParameter reports the same case
    // as unsupported.
    if (m_Description.setparameter == nullptr)
        return FMOD_OK;
    return m_Description.setparameter(&m_State, index, value);
}

FMOD_RESULT SoftDSP::getParameter(int index, float* value, char* valueText)
{
    if (index < 0 || index >= m_Description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    if (m_Description.getparameter == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    return m_Description.getparameter(&m_State, index, value, valueText);
}

FMOD_RESULT SoftDSP::reset()
{
    GRAPH_LOCK;
    // A unit without this callback has nothing to reset, which counts as success. setPosition
    // treats a missing callback the same way.
    return m_Description.reset != nullptr ? m_Description.reset(&m_State) : FMOD_OK;
}

FMOD_RESULT SoftDSP::setPosition(unsigned int position)
{
    GRAPH_LOCK;
    return m_Description.setposition != nullptr ? m_Description.setposition(&m_State, position) : FMOD_OK;
}

FMOD_RESULT SoftDSP::getInfo(char* name, int nameLength)
{
    if (name == nullptr || nameLength <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // A name that does not fit is cut short and still terminated.
    std::snprintf(name, static_cast<size_t>(nameLength), "%s", m_Description.name);
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::disconnectAll(bool inputs, bool outputs)
{
    // A group's own links are the group's to keep.
    if (m_GroupMixUnit || m_Group != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // Unlink takes the connection off the list, so the last entry is a new one each time round
    // until the list is empty.
    while (inputs && !m_Inputs.empty())
        Unlink(m_Inputs.back());
    while (outputs && !m_Outputs.empty())
        m_Outputs.back()->m_Output->Unlink(m_Outputs.back());
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getFloatBuffer(const char* name, float* buffer, int count)
{
    if (buffer == nullptr || count <= 0)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    if (m_Description.getfloatbuffer == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    // A null name is replaced, so the callback gets a string pointer it can read.
    return m_Description.getfloatbuffer(&m_State, name != nullptr ? name : "", buffer, count);
}

// The user data is read by callbacks that run under the kit lock, so it takes none.
FMOD_RESULT SoftDSP::setUserData(void* userData)
{
    m_UserData = userData;
    return FMOD_OK;
}

FMOD_RESULT SoftDSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userData = m_UserData;
    return FMOD_OK;
}

const float* SoftDSP::Silence(size_t samples)
{
    // The buffer is cleared only when it holds sound or has the wrong size, so a unit that stays
    // idle costs nothing per block. m_Silent lets the units it feeds skip it.
    if (!m_OutZeroed || m_Out.size() != samples)
    {
        m_Out.assign(samples, 0.0f);
        m_OutZeroed = true;
    }
    m_Silent = true;
    return m_Out.data();
}

// Returns this unit's output for the current block by pulling its inputs recursively, adding them
// up in m_In and running the read callback into m_Out. The pointer refers to the unit's own
// buffer. Lock held.
const float* SoftDSP::Pull(unsigned int frames, int depth)
{
    const size_t samples = static_cast<size_t>(frames) * m_System.m_OutChannels;
    // A unit that feeds several others is asked more than once per block, but must run once, or
    // its delay lines would advance twice. Later calls get the finished buffer.
    if (m_PulledAt == m_System.m_BlockCount && m_Out.size() == samples)
        return m_Out.data();
    m_PulledAt = m_System.m_BlockCount;
    if (!m_Active || depth > kMaxGraphDepth)
        return Silence(samples);
    // The first input that sounds is copied in and the others are added: silent inputs (idle
    // groups, units fed by nothing) cost no pass over the block.
    bool any = false;
    // Here the sound of the group's own channels enters the graph, ahead of the units and child
    // groups linked to its mix unit.
    if (m_GroupMixUnit && m_Group != nullptr && m_Group->HasSum(samples, m_System.m_BlockCount))
    {
        m_In.assign(m_Group->m_ChannelSum.begin(), m_Group->m_ChannelSum.end());
        any = true;
    }
    for (size_t c = 0; c < m_Inputs.size(); ++c)
    {
        SoftConnection* connection = m_Inputs[c];
        // Pulled before the mix and mute tests, so a muted input keeps advancing and is in step
        // when it is heard again.
        const float* source = connection->m_Input->Pull(frames, depth + 1);
        const float mix = connection->m_Mix;
        // What a muted group feeds its parent is silent, whatever its units make.
        const SoftGroup* from = connection->m_Input->m_Group;
        if (mix == 0.0f || connection->m_Input->m_Silent ||
            (m_GroupMixUnit && from != nullptr && from != m_Group && from->m_Mute))
            continue;
        if (!any)
        {
            // Whatever the buffer still holds is fully overwritten by the first sounding input, so
            // it needs no clearing.
            m_In.resize(samples);
            float* in = m_In.data();
            if (mix == 1.0f)
                std::copy(source, source + samples, in);
            else
                for (size_t i = 0; i < samples; ++i)
                    in[i] = source[i] * mix;
            any = true;
            continue;
        }
        float* in = m_In.data();
        if (mix == 1.0f)
            for (size_t i = 0; i < samples; ++i)
                in[i] += source[i];
        else
            for (size_t i = 0; i < samples; ++i)
                in[i] += source[i] * mix;
    }
    if (m_Bypass || m_Description.read == nullptr)
    {
        if (!any)
            return Silence(samples);
        // Hands the sum over without copying. m_In is left with old output, which is harmless
        // because each block fills it anew before it is read.
        m_Out.swap(m_In);
    }
    else
    {
        // An effect may sound on silence (a tail, a generator): it always runs.
        if (!any)
            m_In.assign(samples, 0.0f);
        m_Out.resize(samples);
        m_Description.read(&m_State, m_In.data(), m_Out.data(), frames, m_System.m_OutChannels, m_System.m_OutChannels);
    }
    // Output from a read callback counts as sound even if it is all zeros. Clearing m_OutZeroed
    // makes the next Silence call wipe the buffer.
    m_Silent = false;
    m_OutZeroed = false;
    return m_Out.data();
}

// ---- Groups ----

SoftGroup::SoftGroup(SoftSystem& system, bool master, const char* name)
    : m_System(system), m_Master(master), m_Name(name), m_MixUnit(new SoftDSP(system, MixUnitDescription()))
{
    // The mix unit starts the chain and is owned by the group, so it does not go into m_Units. The
    // flag below makes release, remove, disconnectAll and addDSP refuse it.
    m_MixUnit->m_Group = this;
    m_MixUnit->m_GroupMixUnit = true;
}

SoftGroup::~SoftGroup()
{
    // Units in the chain belong to the system and can outlive the group, so they must not keep a
    // pointer to it.
    for (SoftDSP* unit : m_Chain)
        unit->m_Group = nullptr;
    m_MixUnit->DropAllConnections();
}

// Links this group's output to parent's mix, or moves the existing links there. Moving keeps the
// connection objects, and with them their mix levels and the pointers callers hold. The caller
// holds the lock and has ruled out cycles.
void SoftGroup::AttachTo(SoftGroup* parent)
{
    SoftDSP* parentMix = parent->m_MixUnit.get();
    // Moving a group under the parent it already has would take its links out of the parent's
    // inputs and put them back at the end forever.
    if (m_Parent != nullptr && m_Parent != parent)
    {
        // Everything this group feeds into the old parent's mix moves with it.
        std::vector<SoftConnection*>& inputs = m_Parent->m_MixUnit->m_Inputs;
        for (size_t i = 0; i < inputs.size();)
        {
            SoftConnection* connection = inputs[i];
            // The test is on the unit's group, so links added by hand from other units of this
            // group move as well. The index stays put after an erase because the next entry slides
            // into its place.
            if (connection->m_Input->m_Group == this)
            {
                inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(i));
                connection->m_Output = parentMix;
                parentMix->m_Inputs.push_back(connection);
            }
            else
                ++i;
        }
    }
    // Reached with no link on the first attach, or after the old one was unlinked.
    if (m_ParentLink == nullptr)
    {
        SoftDSP* head = Head();
        m_ParentLink = new SoftConnection(m_System, head, parentMix);
        parentMix->m_Inputs.push_back(m_ParentLink);
        head->m_Outputs.push_back(m_ParentLink);
    }
    m_Parent = parent;
}

FMOD_RESULT SoftGroup::release()
{
    if (m_Master)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // Plays and children routed here go to the master group.
    for (SoftChannel* channel : m_System.m_Active)
        if (channel->m_Group == this)
            channel->m_Group = nullptr;
    for (auto& group : m_System.m_Groups)
        if (group->m_Parent == this)
            group->AttachTo(&m_System.m_Master);
    // LeaveGraph would edit m_Chain during this walk, so the units are detached directly and the
    // chain cleared afterwards. The group must still be in m_Groups here, since Unlink searches
    // that list to clear its parent link.
    for (SoftDSP* unit : m_Chain)
    {
        unit->DropAllConnections();
        unit->m_Group = nullptr;
    }
    m_Chain.clear();
    auto& groups = m_System.m_Groups;
    auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == this; });
    // Keeps the group alive until the function returns. As it is declared after the lock guard, it
    // is destroyed first, so the destructor's unlinking still happens under the lock.
    std::unique_ptr<SoftGroup> self = std::move(*at);
    groups.erase(at);
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::addGroup(FMOD::ChannelGroup* child)
{
    SoftGroup* group = static_cast<SoftGroup*>(child);
    if (group == nullptr || group == this || group->m_Master)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // Refuse a cycle, and a chain deeper than the mixer walks.
    int depth = 0;
    // Walks from this group up to the root. Meeting the child on the way means it is already an
    // ancestor, and attaching it would close a loop.
    for (const SoftGroup* up = this; up != nullptr; up = up->m_Parent)
        if (up == group || ++depth >= kMaxGroupDepth)
            return FMOD_ERR_INVALID_PARAM;
    group->AttachTo(this);
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getParentGroup(FMOD::ChannelGroup** parent)
{
    if (parent == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *parent = m_Parent;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    std::snprintf(name, static_cast<size_t>(length), "%s", m_Name.c_str());
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::setVolume(float volume)
{
    if (!Finite(volume) || volume < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    // Zero is allowed and there is no upper limit, so a group can also amplify.
    GRAPH_LOCK;
    m_Volume = volume;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *volume = m_Volume;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::setMute(bool mute)
{
    GRAPH_LOCK;
    // Acts where the parent's mix unit sums its inputs. The group's own units go on running.
    m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *mute = m_Mute;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::setPitch(float pitch)
{
    if (!Finite(pitch) || pitch < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    m_Pitch = pitch;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *pitch = m_Pitch;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::setAudibilityFactor(float factor)
{
    if (!Finite(factor) || factor < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    m_Audibility = factor;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getDSPHead(FMOD::DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    *dsp = Head();
    return FMOD_OK;
}

// Appends the unit at the output end of the chain. The first unit A turns mix to parent into mix
// to A to parent, and a second unit B then goes between A and the parent.
FMOD_RESULT SoftGroup::addDSP(FMOD::DSP* dsp, FMOD::DSPConnection** connection)
{
    SoftDSP* unit = static_cast<SoftDSP*>(dsp);
    if (unit == nullptr || unit->m_GroupMixUnit)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // A unit sits in one chain at a time.
    if (unit->m_Group != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoftDSP* oldHead = Head();
    // The new link runs from the old head into the unit, so the unit must not already feed the old
    // head.
    if (oldHead->Reaches(unit, 0))
        return FMOD_ERR_INVALID_PARAM;
    SoftConnection* link = new SoftConnection(m_System, oldHead, unit);
    // Put at the front, so input 0 of a newly added unit is its chain link even if it had inputs
    // before.
    unit->m_Inputs.insert(unit->m_Inputs.begin(), link);
    oldHead->m_Outputs.push_back(link);
    if (m_ParentLink != nullptr)
    {
        // The parent link is moved to the new head and not remade, so its place among the parent's
        // inputs and its mix stay as they were. A group without a parent link skips this.
        EraseOne(oldHead->m_Outputs, m_ParentLink);
        m_ParentLink->m_Input = unit;
        unit->m_Outputs.push_back(m_ParentLink);
    }
    unit->m_Group = this;
    m_Chain.push_back(unit);
    if (connection != nullptr)
        *connection = link;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getNumGroups(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    int n = 0;
    // Counts direct children; deeper groups belong to their own parents.
    for (const auto& group : m_System.m_Groups)
        n += group->m_Parent == this ? 1 : 0;
    *count = n;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getGroup(int index, FMOD::ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    int n = 0;
    // The counter moves on for matching children alone, so index counts this group's children in
    // m_Groups order. A negative or too large index matches none and ends in the error below, with
    // the result set to null.
    for (const auto& child : m_System.m_Groups)
        if (child->m_Parent == this && n++ == index)
        {
            *group = child.get();
            return FMOD_OK;
        }
    *group = nullptr;
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT SoftGroup::getNumChannels(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    int n = 0;
    // Counts plays routed to this very group; those in child groups are not included.
    for (SoftChannel* channel : m_System.m_Active)
        n += m_System.GroupOf(*channel) == this ? 1 : 0;
    *count = n;
    return FMOD_OK;
}

void SoftGroup::KeepHistory(const float* mixed, unsigned int frames, int outChannels)
{
    // Nothing is recorded until ReadHistory has set up the ring, so a group whose output nobody
    // inspects pays nothing.
    if (m_History.empty())
        return;
    // Frames with another channel count cannot share the ring, so it starts over from silence.
    if (m_HistoryChannels != outChannels)
    {
        m_HistoryChannels = outChannels;
        m_History.assign(static_cast<size_t>(kHistoryFrames) * outChannels, 0.0f);
        m_HistoryWrite = 0;
    }
    // The ring takes the block in at most two runs (one when it does not wrap); a block longer
    // than the ring keeps only its newest frames, as frame-by-frame writes would.
    const size_t channels = static_cast<size_t>(outChannels);
    unsigned int skip = frames > kHistoryFrames ? frames - kHistoryFrames : 0;
    // The write position moves past the dropped frames too, which leaves the ring exactly as if
    // they had been written and then overwritten.
    if (skip > 0)
        m_HistoryWrite = (m_HistoryWrite + skip) % kHistoryFrames;
    for (unsigned int done = skip; done < frames;)
    {
        // A run stops at the end of the ring. With 100 frames left there, a block of 256 is copied
        // as 100 and then 156.
        const unsigned int run = std::min(frames - done, kHistoryFrames - m_HistoryWrite);
        std::copy(mixed + done * channels, mixed + (done + run) * channels,
                  m_History.begin() + static_cast<size_t>(m_HistoryWrite) * channels);
        m_HistoryWrite = (m_HistoryWrite + run) % kHistoryFrames;
        done += run;
    }
}

namespace
{
// The last count samples of one channel of a group's kept mix, oldest first (lock held).
bool ReadHistory(SoftGroup& group, float* values, unsigned int count, int channelOffset, int outChannels)
{
    if (channelOffset < 0 || channelOffset >= outChannels || count > SoftGroup::kHistoryFrames)
        return false;
    // The first request finds no ring, so it makes one and succeeds with zeros. Real samples
    // follow once KeepHistory has taken in some blocks.
    if (group.m_History.empty() || group.m_HistoryChannels != outChannels)
    {
        // Kept from now on.
        group.m_HistoryChannels = outChannels;
        group.m_History.assign(static_cast<size_t>(SoftGroup::kHistoryFrames) * outChannels, 0.0f);
        group.m_HistoryWrite = 0;
    }
    // Starts count frames behind the write position. Adding the ring size first keeps the unsigned
    // value from wrapping, and a count equal to the ring size starts at the oldest frame.
    unsigned int at = (group.m_HistoryWrite + SoftGroup::kHistoryFrames - count) % SoftGroup::kHistoryFrames;
    for (unsigned int i = 0; i < count; ++i, at = (at + 1) % SoftGroup::kHistoryFrames)
        values[i] = group.m_History[static_cast<size_t>(at) * outChannels + channelOffset];
    return true;
}

// The weight of sample i in a block of n, running from 0 at the first sample to n - 1 at the last.
// Needs n of at least 2 because of the division; getSpectrum passes 128 or more. The rectangular
// window takes the default branch.
float Window(FMOD_DSP_FFT_WINDOW window, unsigned int i, unsigned int n)
{
    const double x = static_cast<double>(i) / static_cast<double>(n - 1);
    const double twoPi = 2.0 * 3.14159265358979323846;
    switch (window)
    {
    case FMOD_DSP_FFT_WINDOW_TRIANGLE:
        return static_cast<float>(1.0 - std::fabs(2.0 * x - 1.0));
    case FMOD_DSP_FFT_WINDOW_HAMMING:
        return static_cast<float>(0.54 - 0.46 * std::cos(twoPi * x));
    case FMOD_DSP_FFT_WINDOW_HANNING:
        return static_cast<float>(0.5 - 0.5 * std::cos(twoPi * x));
    case FMOD_DSP_FFT_WINDOW_BLACKMAN:
        return static_cast<float>(0.42 - 0.5 * std::cos(twoPi * x) + 0.08 * std::cos(2.0 * twoPi * x));
    case FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS:
        return static_cast<float>(0.35875 - 0.48829 * std::cos(twoPi * x) + 0.14128 * std::cos(2.0 * twoPi * x) -
                                  0.01168 * std::cos(3.0 * twoPi * x));
    default:
        return 1.0f;
    }
}

// In-place radix-2 FFT of n (a power of two) complex values.
void Fft(std::vector<std::complex<float>>& data)
{
    const size_t n = data.size();
    // Puts the values in bit-reversed order, with j counting up from its top bit. For 8 values,
    // index 1 trades places with 4 and 3 with 6. The i < j test swaps each pair once; a second
    // swap would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Joins transforms of half the length into longer ones, from 2 up to n. The result is not
    // scaled, so callers divide as they need.
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(length);
        const std::complex<float> step(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<float> even = data[start + k];
                const std::complex<float> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                // The factor is advanced by multiplication, which saves a sine and cosine for each
                // value.
                w *= step;
            }
        }
    }
}
} // namespace

FMOD_RESULT SoftGroup::getWaveData(float* values, int numValues, int channelOffset)
{
    if (values == nullptr || numValues <= 0)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    // Fails for a channel outside the output format or for more samples than the ring holds.
    if (!ReadHistory(*this, values, static_cast<unsigned int>(numValues), channelOffset, m_System.m_OutChannels))
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getSpectrum(float* values, int numValues, int channelOffset, FMOD_DSP_FFT_WINDOW window)
{
    // The FFT needs a power of two, which the bit test checks: 64 and 63 share no bits, while 96
    // and 95 do.
    if (values == nullptr || numValues < 64 || numValues > 8192 || (numValues & (numValues - 1)) != 0 ||
        window < FMOD_DSP_FFT_WINDOW_RECT || window > FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS)
        return FMOD_ERR_INVALID_PARAM;
    // The upper half of a real signal's spectrum mirrors the lower, so numValues bins take twice
    // as many samples. 1024 values at 48000 Hz use 2048 samples and lie about 23.4 Hz apart.
    const unsigned int size = static_cast<unsigned int>(numValues) * 2;
    std::vector<float> samples(size);
    {
        // The lock covers only the copy of the samples. The window and FFT work on that copy, so
        // the mixer does not wait for them.
        GRAPH_LOCK;
        if (!ReadHistory(*this, samples.data(), size, channelOffset, m_System.m_OutChannels))
            return FMOD_ERR_INVALID_PARAM;
    }
    // The window's own gain is divided out, so a sine reads its amplitude whichever window.
    std::vector<std::complex<float>> data(size);
    double windowSum = 0.0;
    for (unsigned int i = 0; i < size; ++i)
    {
        const float w = Window(window, i, size);
        windowSum += w;
        data[i] = std::complex<float>(samples[i] * w, 0.0f);
    }
    Fft(data);
    // A sine's energy is split between a bin and its mirror, hence the 2. Unwindowed, an amplitude
    // of 0.5 over 2048 samples peaks at 512 when it falls exactly on a bin, and 512 * 2 / 2048
    // gives 0.5 back.
    const float scale = windowSum > 0.0 ? static_cast<float>(2.0 / windowSum) : 0.0f;
    for (int k = 0; k < numValues; ++k)
        values[k] = std::abs(data[static_cast<size_t>(k)]) * scale;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getChannel(int index, FMOD::Channel** channel)
{
    if (channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GRAPH_LOCK;
    int n = 0;
    // Uses the same routing test as getNumChannels, so indices from 0 to that count minus 1 are
    // valid as long as no play starts, ends or moves in between.
    for (SoftChannel* play : m_System.m_Active)
        if (m_System.GroupOf(*play) == this && n++ == index)
        {
            *channel = play;
            return FMOD_OK;
        }
    *channel = nullptr;
    return FMOD_ERR_INVALID_PARAM;
}
} // namespace audiokit
