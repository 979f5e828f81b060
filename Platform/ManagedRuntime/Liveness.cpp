/*
 * Finds the managed objects reachable from one root or from static fields, and hands those whose
 * class passes a filter to a callback in batches. A calculation begins by reserving its lists and
 * stopping the world, then runs its walks, and ends by clearing the marks and restarting the
 * world. A walk pops objects from a stack and follows their references, marking what it records in
 * the found list. Marks last until the end, so a later walk on the same state does not report an
 * object again.
 */
#include "Platform/ManagedRuntime/Liveness.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoArray.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr int kLivenessMinimumCapacity = 1000;
constexpr int kLivenessBatchSize = 64;
constexpr uintptr_t kLivenessDrainInterval = 128;
// Registry data is outside the walk's control: value types nested deeper than this, or arrays
// drained inside each other deeper than this, are taken as a fault and not followed further.
constexpr int kLivenessMaxStructDepth = 32;
constexpr int kLivenessMaxDrainDepth = 16;

void LivenessCheckFailed(const char* what)
{
    std::fprintf(stderr, "liveness walk: check failed: %s\n", what);
}

} // namespace

// A growable pointer list whose growth is the only allocation of a calculation. Outside the
// file's unnamed namespace: the calculation's state, declared in the header, holds two.
struct LivenessList
{
    std::unique_ptr<MonoObject*[]> items;
    int length = 0;
    int capacity = 0;

    // `count` must be at least `length`, or the copy would run past the new block. The list owns
    // the block but not the objects, and slots past `length` stay uninitialized. An empty list
    // skips the copy, as it may have no block yet.
    void Reserve(int count)
    {
        std::unique_ptr<MonoObject*[]> grown(new MonoObject*[static_cast<size_t>(count)]);
        if (length > 0)
            std::memcpy(grown.get(), items.get(), sizeof(MonoObject*) * static_cast<size_t>(length));
        items = std::move(grown);
        capacity = count;
    }
    bool IsFull() const { return length == capacity; }
};

struct LivenessState
{
    // Where the current walk's objects start in `found`. Earlier entries stay in the list because
    // the marks are cleared through it.
    int firstIndex = 0;
    LivenessList found;
    LivenessList stack;
    MonoClass* filter = nullptr;
    void* userData = nullptr;
    LivenessReportCallback callback = nullptr;
    LivenessWorldCallback onWorldStopped = nullptr;
    LivenessWorldCallback onWorldStarted = nullptr;
    int drainDepth = 0;
};

namespace
{
void SetLivenessMarks(LivenessState& state, uint32_t mark)
{
    for (int i = 0; i < state.found.length; ++i)
        state.found.items[i]->m_LivenessMark = mark;
}

// Allocation may need what the stopped world holds: the world runs while the list grows, and
// the marks are off meanwhile.
void GrowLivenessList(LivenessState& state, LivenessList& list)
{
    SetLivenessMarks(state, 0);
    if (state.onWorldStarted != nullptr)
        state.onWorldStarted();
    // Doubling needs a capacity above zero, which the minimum in the begin call provides: a
    // `found` list of 4000 slots grows to 8000.
    list.Reserve(list.capacity * 2);
    if (state.onWorldStopped != nullptr)
        state.onWorldStopped();
    SetLivenessMarks(state, 1);
}

bool IsLivenessStructType(const MonoType& type)
{
    if (type.klass == nullptr || !type.klass->isValueType || type.klass->isEnum)
        return false;
    return type.type == MONO_TYPE_VALUETYPE || type.type == MONO_TYPE_GENERICINST;
}

bool FieldCanHoldReferences(const MonoClassField& field)
{
    // A literal is a compile-time constant without storage, so there is no address to read.
    if ((field.flags & FIELD_ATTRIBUTE_LITERAL) != 0)
        return false;
    if (IsLivenessStructType(field.type))
        return true;
    switch (field.type.type)
    {
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_SZARRAY:
        return true;
    case MONO_TYPE_GENERICINST:
        return field.type.klass == nullptr || !field.type.klass->isValueType;
    default:
        return false;
    }
}

bool ClassHoldsReferences(MonoClass* klass, int depth);

bool StructHoldsReferences(MonoClass* klass, int depth)
{
    // Answering no past the limit ends the recursion, so references nested deeper than 32 levels
    // count as absent.
    if (depth > kLivenessMaxStructDepth)
        return false;
    for (MonoClass* c = klass; c != nullptr; c = c->parent)
        for (const std::unique_ptr<MonoClassField>& field : c->fields)
        {
            if ((field->flags & FIELD_ATTRIBUTE_STATIC) != 0 || !FieldCanHoldReferences(*field))
                continue;
            if (!IsLivenessStructType(field->type) || StructHoldsReferences(field->type.klass, depth + 1))
                return true;
        }
    return false;
}

bool ClassHoldsReferences(MonoClass* klass, int depth)
{
    if (klass == nullptr)
        return false;
    // An array holds references if its elements are objects or structs that contain some: an array
    // of strings does, an array of ints does not.
    if (klass->rank > 0)
    {
        MonoClass* element = klass->elementClass;
        return element != nullptr && (!element->isValueType || StructHoldsReferences(element, depth + 1));
    }
    // A visitor may report objects that the registered fields do not show, so its presence is
    // enough.
    for (MonoClass* c = klass; c != nullptr; c = c->parent)
        if (c->livenessVisit != nullptr)
            return true;
    return StructHoldsReferences(klass, depth);
}

bool PassesLivenessFilter(const LivenessState& state, MonoClass* klass)
{
    return state.filter == nullptr || mono_class_is_subclass_of(klass, state.filter, false);
}

// Objects that hold references enter the found list even when they fail the filter, because the
// mark is what stops a cycle from being followed forever; ReportLiveness drops them later. An
// object without references that fails the filter is ignored and stays unmarked. One that passes
// is recorded but not pushed, as there is nothing to follow.
void AddLivenessObject(MonoObject* object, LivenessState& state)
{
    if (object == nullptr || object->m_LivenessMark != 0)
        return;
    MonoClass* klass = mono_object_get_class(object);
    const bool holdsReferences = ClassHoldsReferences(klass, 0);
    if (!holdsReferences && !PassesLivenessFilter(state, klass))
        return;
    if (state.found.IsFull())
        GrowLivenessList(state, state.found);
    state.found.items[state.found.length++] = object;
    object->m_LivenessMark = 1;
    if (!holdsReferences)
        return;
    // Growing clears and restores the marks through `found`, so the object must already be listed
    // there to get its mark back.
    if (state.stack.IsFull())
        GrowLivenessList(state, state.stack);
    state.stack.items[state.stack.length++] = object;
}

void AddLivenessObjectThunk(MonoObject* object, void* state)
{
    AddLivenessObject(object, *static_cast<LivenessState*>(state));
}

MonoObject* ReadLivenessReference(const unsigned char* address)
{
    MonoObject* reference;
    std::memcpy(&reference, address, sizeof(reference));
    return reference;
}

// The fields of an object, or of a value in place; the registry's offsets count from the
// object's start or from the value's start alike.
void FollowLivenessFields(const unsigned char* data, MonoClass* klass, LivenessState& state, int depth)
{
    if (depth > kLivenessMaxStructDepth)
    {
        LivenessCheckFailed("struct nesting depth");
        return;
    }
    for (MonoClass* c = klass; c != nullptr; c = c->parent)
        for (const std::unique_ptr<MonoClassField>& field : c->fields)
        {
            if ((field->flags & FIELD_ATTRIBUTE_STATIC) != 0 || !FieldCanHoldReferences(*field))
                continue;
            // Offsets add up through nested values: a struct at offset 16 with a reference at 8
            // inside it is read at 24 from the object's start.
            const unsigned char* address = data + field->offset;
            if (IsLivenessStructType(field->type))
                FollowLivenessFields(address, field->type.klass, state, depth + 1);
            else
                AddLivenessObject(ReadLivenessReference(address), state);
        }
}

void RunLivenessWalk(LivenessState& state);

void FollowLivenessArray(MonoArray& array, MonoClass* element, LivenessState& state)
{
    if (element == nullptr || array.data == nullptr)
        return;
    const unsigned char* data = array.data.get();
    if (element->isValueType)
    {
        if (!StructHoldsReferences(element, 0))
            return;
        for (uintptr_t i = 0; i < array.length; ++i)
            FollowLivenessFields(data + i * static_cast<uintptr_t>(array.elementSize), element, state, 0);
        return;
    }
    for (uintptr_t i = 0; i < array.length; ++i)
    {
        AddLivenessObject(ReadLivenessReference(data + i * sizeof(MonoObject*)), state);
        // Keeps the stack short for large arrays.
        if (i % kLivenessDrainInterval == kLivenessDrainInterval - 1 && state.drainDepth < kLivenessMaxDrainDepth)
        {
            // With 1000 elements this runs after indices 127, 255 and so on up to 895, seven
            // times, and leaves the last 104 to the calling walk. The nested walk empties the
            // whole stack, including what outer walks had pushed; they test the length again
            // before they pop. Once 16 drains are nested, the elements simply stay on the stack.
            ++state.drainDepth;
            RunLivenessWalk(state);
            --state.drainDepth;
        }
    }
}

void RunLivenessWalk(LivenessState& state)
{
    while (state.stack.length > 0)
    {
        MonoObject* object = state.stack.items[--state.stack.length];
        if (object == nullptr)
        {
            LivenessCheckFailed("object");
            continue;
        }
        MonoClass* klass = mono_object_get_class(object);
        if (klass == nullptr)
            continue;
        // Visitors add to the field walk below rather than replace it, and each class up the chain
        // may have its own.
        for (MonoClass* c = klass; c != nullptr; c = c->parent)
            if (c->livenessVisit != nullptr)
                c->livenessVisit(object, &AddLivenessObjectThunk, &state);
        if (klass->rank > 0)
            FollowLivenessArray(*static_cast<MonoArray*>(object), klass->elementClass, state);
        else
            FollowLivenessFields(reinterpret_cast<const unsigned char*>(object), klass, state, 0);
    }
}

// Starts at firstIndex, so only this walk's finds are reported. With 150 matches the callback gets
// 64, 64 and 22 objects; with none it is not called.
void ReportLiveness(LivenessState& state)
{
    MonoObject* batch[kLivenessBatchSize];
    int count = 0;
    for (int i = state.firstIndex; i < state.found.length; ++i)
    {
        MonoObject* object = state.found.items[i];
        if (!PassesLivenessFilter(state, mono_object_get_class(object)))
            continue;
        batch[count++] = object;
        if (count == kLivenessBatchSize)
        {
            state.callback(batch, count, state.userData);
            count = 0;
        }
    }
    if (count > 0)
        state.callback(batch, count, state.userData);
}

void AddStaticsOfImage(MonoImage* image, void* userData)
{
    LivenessState& state = *static_cast<LivenessState*>(userData);
    if (image == mono_get_corlib())
        return;
    for (const std::unique_ptr<MonoClass>& klass : image->classes)
    {
        if (klass->isGenericDefinition)
            continue;
        for (const std::unique_ptr<MonoClassField>& field : klass->fields)
        {
            if ((field->flags & FIELD_ATTRIBUTE_STATIC) == 0 || !FieldCanHoldReferences(*field))
                continue;
            if (field->staticData == nullptr)
            {
                LivenessCheckFailed("should not be reached");
                continue;
            }
            const unsigned char* address = static_cast<const unsigned char*>(field->staticData);
            if (IsLivenessStructType(field->type))
                FollowLivenessFields(address, field->type.klass, state, 0);
            else
                AddLivenessObject(ReadLivenessReference(address), state);
        }
    }
}
} // namespace

LivenessState* mono_orvane_liveness_calculation_begin(MonoClass* filter, int expectedCount,
                                                      LivenessReportCallback callback, void* userData,
                                                      LivenessWorldCallback onWorldStopped,
                                                      LivenessWorldCallback onWorldStarted)
{
    auto* state = new LivenessState();
    // An expected count of 5000 gives a stack of 5000 and a found list of 20000; a count up to
    // 1000 gives 1000 and 4000.
    const int capacity = expectedCount > kLivenessMinimumCapacity ? expectedCount : kLivenessMinimumCapacity;
    state->stack.Reserve(capacity);
    state->found.Reserve(capacity * 4);
    state->filter = filter;
    state->callback = callback;
    state->userData = userData;
    state->onWorldStopped = onWorldStopped;
    state->onWorldStarted = onWorldStarted;
    // The world stops only after the lists are allocated. The caller must pass the state to the
    // end call, or the marks stay set and the world is not restarted.
    if (onWorldStopped != nullptr)
        onWorldStopped();
    return state;
}

void mono_orvane_liveness_calculation_from_statics(LivenessState* state)
{
    if (state == nullptr)
        return;
    state->firstIndex = state->found.length;
    state->stack.length = 0;
    ManagedRuntimeInternal::ForEachImage(&AddStaticsOfImage, state);
    RunLivenessWalk(*state);
    ReportLiveness(*state);
}

void mono_orvane_liveness_calculation_from_root(MonoObject* root, LivenessState* state)
{
    if (state == nullptr)
        return;
    state->firstIndex = state->found.length;
    state->stack.length = 0;
    if (root != nullptr)
    {
        // The root is pushed without a mark or an entry in `found`, so it is not reported itself
        // unless something it reaches refers back to it.
        state->stack.items[state->stack.length++] = root;
        RunLivenessWalk(*state);
    }
    ReportLiveness(*state);
}

void mono_orvane_liveness_calculation_end(LivenessState* state)
{
    if (state == nullptr)
        return;
    // The marks go while the world is still stopped: one left set would make a later calculation
    // skip that object. Freeing the state waits until the world runs again.
    SetLivenessMarks(*state, 0);
    if (state->onWorldStarted != nullptr)
        state->onWorldStarted();
    delete state;
}
