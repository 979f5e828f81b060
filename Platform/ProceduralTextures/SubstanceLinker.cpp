// The stand-in linker: gathers the graphs of pushed packages, renames UIDs that collide with
// earlier pushes, records created outputs with their channel shuffles, fixes constant inputs
// and writes the selected outputs as linked data.
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Platform/ProceduralTextures/SubstanceKitJournal.h"
#include "Platform/ProceduralTextures/SubstancePackage.h"

#include <algorithm>
#include <map>
#include <set>

// Every handle keeps a raw pointer to its context and reads the callback through it during a push,
// so a context must outlive the pushes made on its handles.
struct SubstanceLinkerContext_
{
    // While null, colliding UIDs are still renamed, only without a report.
    SubstanceLinkerUIDCollisionFn collision = nullptr;
};

// Gathers the state of one link job. A push fills the inputs and sources, later calls refer to
// them by the UIDs they ended up with, and linking only reads them. One handle can therefore be
// linked, given another selection and linked again.
struct SubstanceLinkerHandle_
{
    SubstanceLinkerContext_* context = nullptr;
    SubstanceKit::Linked pushed; // every input and graph output pushed, UIDs unique
    std::set<uint32_t> usedUIDs; // inputs and outputs alike
    std::vector<SubstanceKit::LinkedOutput> created;
    // While false, linking ignores the selected set and keeps every created output.
    bool selecting = false;
    std::set<uint32_t> selected; // graph output UIDs
    // Backs the pointer that linking hands out, so those bytes last until the next successful link
    // or the handle's release.
    std::vector<uint8_t> linked;
    uint32_t nextUID = 0x80000001u;
};

namespace
{
// Returns an unused UID but does not record it: both callers insert it into usedUIDs themselves.
uint32_t FreshUID(SubstanceLinkerHandle_& h)
{
    // Pushed packages may bring UIDs from this range too, hence the search. 0 is skipped because
    // sizeInput and seedInput use it for "no such input".
    while (h.usedUIDs.count(h.nextUID) != 0 || h.nextUID == 0)
        ++h.nextUID;
    return h.nextUID++;
}
} // namespace

unsigned int substanceLinkerContextInit(SubstanceLinkerContext_** context, unsigned int version, int)
{
    SubstanceKit::Journal("linkerContextInit");
    if (context == nullptr)
        return kSubstanceInvalidArgument;
    if (version != kSubstanceLinkerVersion)
        return kSubstanceBadVersion;
    *context = new SubstanceLinkerContext_();
    return kSubstanceOK;
}

// Kind 4 is the only one accepted. The callback is looked up at the moment of a collision, so it
// has to be set before the push whose renames the caller wants to hear about.
unsigned int substanceLinkerContextSetCallback(SubstanceLinkerContext_* context, unsigned int kind, void* function)
{
    if (context == nullptr || kind != 4)
        return kSubstanceInvalidArgument;
    context->collision = reinterpret_cast<SubstanceLinkerUIDCollisionFn>(function);
    return kSubstanceOK;
}

unsigned int substanceLinkerContextRelease(SubstanceLinkerContext_* context)
{
    SubstanceKit::Journal("linkerContextRelease");
    delete context;
    return context ? kSubstanceOK : kSubstanceInvalidArgument;
}

unsigned int substanceLinkerHandleInit(SubstanceLinkerHandle_** handle, SubstanceLinkerContext_* context)
{
    if (handle == nullptr || context == nullptr)
        return kSubstanceInvalidArgument;
    *handle = new SubstanceLinkerHandle_();
    (*handle)->context = context;
    return kSubstanceOK;
}

unsigned int substanceLinkerHandleRelease(SubstanceLinkerHandle_* handle)
{
    delete handle;
    return handle ? kSubstanceOK : kSubstanceInvalidArgument;
}

// Parses the whole package before touching the handle, so a refused package leaves earlier pushes
// as they were. Each graph is then placed with its own rename map, inputs before outputs, because
// outputs refer to inputs by the UIDs written in the package.
unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle_* handle, const void* data, size_t size)
{
    if (handle == nullptr || data == nullptr)
        return kSubstanceInvalidArgument;
    SubstanceKit::Package package;
    std::string error;
    if (!SubstanceKit::ReadPackage(static_cast<const uint8_t*>(data), size, package, &error))
    {
        SubstanceKit::Journal("linkerPush refused: " + error);
        return kSubstanceInvalidData;
    }
    std::string names;
    for (const SubstanceKit::PackageGraph& g : package.graphs)
        names += (names.empty() ? "" : ",") + g.prototypeName;
    SubstanceKit::Journal("linkerPush " + names);

    for (const SubstanceKit::PackageGraph& graph : package.graphs)
    {
        // UIDs of this graph as they end up in the linker.
        std::map<uint32_t, uint32_t> renamed;
        // Gives a package UID its final value and remembers the mapping. The first holder keeps
        // its number. If the test "solid" graph is pushed twice in a row, the second copy's inputs
        // 101 to 104 become 0x80000001 to 0x80000004, and the callback gets type 1 for each; graph
        // outputs report type 0.
        auto place = [&](uint32_t uid, int type)
        {
            uint32_t final = uid;
            if (handle->usedUIDs.count(uid) != 0 || renamed.count(uid) != 0)
            {
                final = FreshUID(*handle);
                if (handle->context->collision)
                    handle->context->collision(handle, type, uid, final);
            }
            handle->usedUIDs.insert(final);
            renamed[uid] = final;
            return final;
        };
        // 0 can mark a missing input because ReadPackage refuses inputs with UID 0 and FreshUID
        // never returns it.
        uint32_t sizeInput = 0, seedInput = 0;
        for (const SubstanceKit::PackageInput& in : graph.inputs)
        {
            SubstanceKit::LinkedInput linked;
            linked.uid = place(in.uid, 1);
            linked.identifier = in.identifier;
            linked.kitType = in.kitType;
            std::copy(in.defaultValue, in.defaultValue + 4, linked.defaultValue);
            // These names are recognised here once, and their final UIDs are copied into every
            // source of the graph, so later stages need no search by name.
            if (in.identifier == "$outputsize")
                sizeInput = linked.uid;
            if (in.identifier == "$randomseed")
                seedInput = linked.uid;
            handle->pushed.inputs.push_back(linked);
        }
        for (const SubstanceKit::PackageOutput& out : graph.outputs)
        {
            SubstanceKit::LinkedSource source;
            source.uid = place(out.uid, 0);
            source.generator = out.generator;
            // Translates a reference to its final UID. A UID that this graph did not declare
            // passes through unchanged.
            auto input = [&](uint32_t uid)
            {
                const auto it = renamed.find(uid);
                return it == renamed.end() ? uid : it->second;
            };
            // Only real references may be translated. For a checker, a is a cell count, so 2 must
            // stay 2 even if some input had UID 2. b is a UID only for a gradient; for an image
            // copy it is a pixel format.
            source.a = out.generator == SubstanceKit::kGeneratorChecker ? out.a : input(out.a);
            source.b = out.generator == SubstanceKit::kGeneratorGradient ? input(out.b) : out.b;
            source.c = out.c;
            source.sizeInput = sizeInput;
            source.seedInput = seedInput;
            handle->pushed.sources.push_back(source);
        }
    }
    return kSubstanceOK;
}

// Records a new output whose four channels are each drawn from a pushed graph output. The sources
// must have been pushed first, and a created output cannot serve as a source, since only
// pushed.sources is searched.
unsigned int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle_* handle, unsigned int* newUID, int format,
                                               int mipCount, int, const SubstanceLinkerShuffle_* shuffle)
{
    // The mip count is stored in one byte, hence the upper bound of 255.
    if (handle == nullptr || newUID == nullptr || shuffle == nullptr || mipCount < 0 || mipCount > 255)
        return kSubstanceInvalidArgument;
    SubstanceKit::LinkedOutput out;
    for (int i = 0; i < 4; ++i)
    {
        const SubstanceShuffleChannel_& c = shuffle->channels[i];
        const bool known = std::any_of(handle->pushed.sources.begin(), handle->pushed.sources.end(),
                                       [&](const SubstanceKit::LinkedSource& s) { return s.uid == c.outputUID; });
        // All four channels have to name a known source, and one bad channel rejects the output.
        // No UID has been taken by then, so a failed call changes nothing in the handle.
        if (!known || c.channel < 0 || c.channel > 3)
            return kSubstanceUnknownUID;
        out.channels[i] = {c.outputUID, c.channel, c.levelMin, c.levelMax};
    }
    out.uid = FreshUID(*handle);
    handle->usedUIDs.insert(out.uid);
    out.format = static_cast<uint8_t>(format);
    out.mipCount = static_cast<uint8_t>(mipCount);
    out.levelsUsed = shuffle->useLevels;
    handle->created.push_back(out);
    *newUID = out.uid;
    SubstanceKit::Journal("createOutput " + std::to_string(out.channels[0].sourceUID) + " -> " +
                          std::to_string(out.uid) + " format " + std::to_string(format) + " mips " +
                          std::to_string(mipCount));
    return kSubstanceOK;
}

// Fixes an input by its final UID, the one reported to the collision callback if it was renamed.
// Four integers are read whatever the input's type, so values must point to at least four. The
// default value is kept beside the constant.
unsigned int substanceLinkerConstifyInput(SubstanceLinkerHandle_* handle, unsigned int uid, const int32_t* values)
{
    if (handle == nullptr || values == nullptr)
        return kSubstanceInvalidArgument;
    for (SubstanceKit::LinkedInput& in : handle->pushed.inputs)
        if (in.uid == uid)
        {
            in.constant = true;
            std::copy(values, values + 4, in.constantValue);
            SubstanceKit::Journal("constify " + std::to_string(uid));
            return kSubstanceOK;
        }
    return kSubstanceUnknownUID;
}

// Mode 2 starts an empty selection and mode 1 adds one graph output to it. Mode 1 alone only fills
// the set; without an earlier mode 2, linking does not look at it.
unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle_* handle, int mode, unsigned int uid)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    if (mode == 2)
    {
        handle->selecting = true;
        handle->selected.clear();
        return kSubstanceOK;
    }
    if (mode != 1)
        return kSubstanceInvalidArgument;
    // The UID is that of a pushed graph output, not the one substanceLinkerHandleCreateOutput
    // returned.
    const bool known = std::any_of(handle->pushed.sources.begin(), handle->pushed.sources.end(),
                                   [&](const SubstanceKit::LinkedSource& s) { return s.uid == uid; });
    if (!known)
        return kSubstanceUnknownUID;
    handle->selected.insert(uid);
    SubstanceKit::Journal("select " + std::to_string(uid));
    return kSubstanceOK;
}

// Builds the result in a local copy and serialises it into the handle, leaving the gathered state
// intact. All pushed inputs are written, but only the sources that a kept output reads.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle_* handle, const uint8_t** data, size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr)
        return kSubstanceInvalidArgument;
    SubstanceKit::Linked linked;
    linked.inputs = handle->pushed.inputs;
    std::set<uint32_t> sources;
    for (const SubstanceKit::LinkedOutput& out : handle->created)
    {
        // The first channel decides for the whole output. One that takes red from 201 and alpha
        // from 202 is kept when 201 is selected and dropped when only 202 is.
        if (handle->selecting && handle->selected.count(out.channels[0].sourceUID) == 0)
            continue;
        linked.outputs.push_back(out);
        // The other channels may read different graph outputs, and those sources have to be
        // written as well.
        for (const SubstanceKit::ShuffleChannel& c : out.channels)
            sources.insert(c.sourceUID);
    }
    // A package linked alone (to learn its UIDs) has no created outputs: it keeps its graph
    // outputs as they are.
    if (handle->created.empty())
        for (const SubstanceKit::LinkedSource& s : handle->pushed.sources)
        {
            SubstanceKit::LinkedOutput out;
            out.uid = s.uid;
            // Identity shuffle: channel i reads channel i of the same source, with levels 0 to 1
            // leaving values unchanged. The output keeps its graph UID, which is how the caller
            // learns it.
            for (int i = 0; i < 4; ++i)
                out.channels[i] = {s.uid, i, 0.0f, 1.0f};
            linked.outputs.push_back(out);
            sources.insert(s.uid);
        }
    // Walking the pushed list rather than the set keeps push order and writes a source once
    // however many channels use it.
    for (const SubstanceKit::LinkedSource& s : handle->pushed.sources)
        if (sources.count(s.uid) != 0)
            linked.sources.push_back(s);
    // Only a handle with nothing pushed counts as empty. A selection that drops every created
    // output still links, with zero outputs.
    if (handle->pushed.sources.empty() && handle->pushed.inputs.empty())
        return kSubstanceNothingToLink;
    // Replaces the previous result, so pointers from an earlier link on this handle must no longer
    // be used.
    handle->linked = SubstanceKit::WriteLinked(linked);
    *data = handle->linked.data();
    *size = handle->linked.size();
    SubstanceKit::Journal("link outputs " + std::to_string(linked.outputs.size()));
    return kSubstanceOK;
}
