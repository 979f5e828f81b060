/*
 * Ties each script playable to one native graph node and guards every use of that node. The
 * members run their script-side checks and then call the free functions that Register also binds
 * as internal calls, which resolve the node and forward to it. The shared state is m_Ptr: the
 * constructor or a derived class fills it, release sets it to zero, and zero makes the object
 * count as null. Members that need a live node go through NativeOrRaise, so they raise after
 * release instead of reading a dead pointer.
 */
#include "scripting-api/Director/Playable.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cmath>
#include <string>

namespace OrvaneEngine::Experimental::Director
{
namespace
{
constexpr const char* kNamespace = "OrvaneEngine.Experimental.Director";

// ---- Native steps: the internal calls ----

int Playable_GenerateUniqueId()
{
    // Drawn once for each script object and kept in m_UniqueId, which serves as its hash code. It
    // needs no node, so the hash code still works after Dispose.
    return static_cast<int>(DirectorManager::GenerateUniqueId());
}

void Playable_InstantiateEnginePlayable(Playable* self)
{
    // Made from the base constructor, before the object is of its final class: the node looks
    // up the class's callbacks at the first one.
    ::Playable* node = ORVANE_NEW(::Playable, kMemDirector)(static_cast<ScriptingObjectPtr>(self),
                                                            ::Playable::MethodLookup::kAtFirstCallback);
    // The node's address is stored as an integer because scripts see this field as a native int;
    // NativeOrNull casts it back.
    self->m_Ptr = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(node));
}

// Safe to repeat: the first call takes the pointer out of the object, and a later one finds null
// and does nothing. Dispose followed by the finaliser therefore schedules the node once.
void Playable_ReleaseEnginePlayable(Playable* self)
{
    ::Playable* node = self->NativeOrNull();
    // Cleared at once although the node itself is destroyed later, so the object compares equal to
    // null as soon as Dispose returns.
    self->m_Ptr = 0;
    if (node != nullptr)
        node->ScheduleForDestruction();
}

bool Playable_ConnectInternal(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort)
{
    // Null or released playables are passed on as null nodes here; it is Playable::Connect on the
    // script side that raises for them.
    return ::Playable::Connect(source != nullptr ? source->NativeOrNull() : nullptr,
                               target != nullptr ? target->NativeOrNull() : nullptr, sourceOutputPort, targetInputPort);
}

// Reads target directly, so a null target has to be stopped beforehand, as Playable::Disconnect
// does with CheckValid. A released target raises.
void Playable_DisconnectInternal(Playable* target, int inputPort)
{
    ::Playable::Disconnect(&target->NativeOrRaise(), inputPort);
}

float Playable_GetInputWeightInternal(Playable* self, int index)
{
    return self->NativeOrRaise().GetInputWeight(index);
}

void Playable_SetInputWeightInternal(Playable* self, int index, float weight)
{
    self->NativeOrRaise().SetInputWeight(index, weight);
}

// Lists one entry for each port in port order, so an entry's index is its port number. A port with
// no script playable gives a null entry instead of being skipped: three inputs with just port 0
// connected give the playable, null, null.
std::vector<ScriptRef<Playable>> PortsOf(const ::Playable& node, bool inputs)
{
    const int count = inputs ? node.GetInputCount() : node.GetOutputCount();
    std::vector<ScriptRef<Playable>> result;
    result.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        result.emplace_back(Playable::FromNative(inputs ? node.GetInput(i) : node.GetOutput(i)));
    return result;
}

std::vector<ScriptRef<Playable>> Playable_GetInputs(Playable* self)
{
    return PortsOf(self->NativeOrRaise(), true);
}

std::vector<ScriptRef<Playable>> Playable_GetOutputs(Playable* self)
{
    return PortsOf(self->NativeOrRaise(), false);
}

void Playable_GetInputsInternal(Playable* self, std::vector<ScriptRef<Playable>>* list)
{
    *list = PortsOf(self->NativeOrRaise(), true);
}

void Playable_GetOutputsInternal(Playable* self, std::vector<ScriptRef<Playable>>* list)
{
    *list = PortsOf(self->NativeOrRaise(), false);
}

Playable* Playable_GetInput(Playable* self, int port)
{
    return Playable::FromNative(self->NativeOrRaise().GetInput(port));
}

Playable* Playable_GetOutput(Playable* self, int port)
{
    return Playable::FromNative(self->NativeOrRaise().GetOutput(port));
}

int Playable_get_inputCount(Playable* self)
{
    return self->NativeOrRaise().GetInputCount();
}

int Playable_get_outputCount(Playable* self)
{
    return self->NativeOrRaise().GetOutputCount();
}

double Playable_get_time(Playable* self)
{
    return self->NativeOrRaise().GetTime();
}

void Playable_set_time(Playable* self, double value)
{
    ::Playable& node = self->NativeOrRaise();
    // The node is resolved first, so a released playable raises even when the value is bad. NaN
    // and the infinities are logged and leave the node's time unchanged.
    if (!std::isfinite(value))
    {
        ErrorString(Format("Playable time must be a finite number; %f is refused", value).c_str());
        return;
    }
    node.SetTime(value);
}

PlayState Playable_get_state(Playable* self)
{
    return self->NativeOrRaise().GetPlayState();
}

void Playable_set_state(Playable* self, PlayState value)
{
    self->NativeOrRaise().SetPlayState(value);
}

void Playable_ClearInputs(Playable* self)
{
    self->NativeOrRaise().ClearInputs();
}

int Playable_GetUniqueIDInternal(Playable* self)
{
    // Read from the node, so it raises after release, unlike GetHashCode, which returns the script
    // object's own m_UniqueId.
    return static_cast<int>(self->NativeOrRaise().GetUniqueId());
}

// ---- Script-side checks ----

bool CountsAsNull(const Playable* playable)
{
    // The one meaning of null shared by the argument checks and op_Equality: no object at all, or
    // an object without a node.
    return playable == nullptr || playable->m_Ptr == 0;
}

void CheckValid(const Playable* playable, const char* argument)
{
    if (CountsAsNull(playable))
        throw System::ArgumentNullException(std::string(argument) + " is null or has been disposed");
}

// Accepts 0 to count - 1, and -1 as well where the caller allows it. With count 2, the indexes 0
// and 1 pass and 2 raises; -1 passes for Connect, whose two-argument form sends it for both ports,
// but raises for Disconnect.
void CheckIndex(int index, int count, bool minusOneAccepted)
{
    // Has to come before the test for negative numbers, which would otherwise refuse the accepted
    // -1.
    if (index == -1 && minusOneAccepted)
        return;
    if (index < 0)
        throw System::IndexOutOfRangeException(Format("Index %d must not be negative", index));
    if (index >= count)
        throw System::IndexOutOfRangeException(Format("Index %d is out of range (count %d)", index, count));
}
} // namespace

// ---- Script side ----

Playable::Playable() : Playable(true) {}

// The id is drawn in both cases. With false, m_Ptr stays 0 and the object counts as null until the
// derived class stores a node of its own.
Playable::Playable(bool createNativeNode) : m_UniqueId(Playable_GenerateUniqueId())
{
    if (createNativeNode)
        Playable_InstantiateEnginePlayable(this);
}

Playable::~Playable()
{
    // A virtual call made in a destructor runs this class's version, so an override of
    // Dispose(bool) in a derived class is not reached from here.
    Dispose(false);
}

void Playable::Dispose()
{
    Dispose(true);
}

// The flag is unnamed because an explicit Dispose and the finaliser do the same work at this
// level; derived classes can override it and tell them apart.
void Playable::Dispose(bool)
{
    Playable_ReleaseEnginePlayable(this);
}

::Playable& Playable::NativeOrRaise() const
{
    if (m_Ptr == 0)
        throw System::NullReferenceException("GetRef");
    return *NativeOrNull();
}

Playable* Playable::FromNative(const ::Playable* node)
{
    // The cast gives null both when the node has no script instance and when that instance is not
    // a Playable, so callers have one failure value to handle.
    return dynamic_cast<Playable*>(::Playable::GetScriptInstance(node));
}

bool Playable::op_Equality(const Playable* a, const Playable* b)
{
    // Two nulls are equal whatever their kind, so a disposed playable equals nullptr and also
    // another disposed one. A live playable never equals a null one, and past this test both
    // pointers are nonzero.
    const bool aNull = CountsAsNull(a);
    const bool bNull = CountsAsNull(b);
    if (aNull || bNull)
        return aNull && bNull;
    // The native pointers in full: two live nodes never share an address.
    return a->m_Ptr == b->m_Ptr;
}

bool Playable::Equals(MonoObject* other) const
{
    // An object of another class casts to null, which a live playable does not equal.
    return op_Equality(this, dynamic_cast<const Playable*>(other));
}

bool Playable::Connect(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort)
{
    // Both arguments are checked before their port counts are read, since get_outputCount and
    // get_inputCount go through the pointers and need a live node.
    CheckValid(source, "source");
    CheckValid(target, "target");
    CheckIndex(sourceOutputPort, source->get_outputCount(), true);
    CheckIndex(targetInputPort, target->get_inputCount(), true);
    return Playable_ConnectInternal(source, target, sourceOutputPort, targetInputPort);
}

void Playable::Disconnect(Playable* target, int inputPort)
{
    CheckValid(target, "target");
    // Here -1 is refused: a disconnect has to name an existing port.
    CheckIndex(inputPort, target->get_inputCount(), false);
    Playable_DisconnectInternal(target, inputPort);
}

float Playable::GetInputWeight(int inputIndex) const
{
    // On a released playable get_inputCount raises NullReferenceException before the index is
    // judged, so the index error is seen just for live nodes.
    CheckIndex(inputIndex, get_inputCount(), false);
    // The internal calls take a non-const receiver, the type InternalCallBinder is given in
    // Register, hence this cast and those in the const members below.
    return Playable_GetInputWeightInternal(const_cast<Playable*>(this), inputIndex);
}

void Playable::SetInputWeight(int inputIndex, float weight) const
{
    CheckIndex(inputIndex, get_inputCount(), false);
    Playable_SetInputWeightInternal(const_cast<Playable*>(this), inputIndex, weight);
}

void Playable::GetInputs(std::vector<ScriptRef<Playable>>& list) const
{
    // Emptied before the node is resolved, so when a released playable raises, the caller's list
    // is left empty and holds no old entries.
    list.clear();
    Playable_GetInputsInternal(const_cast<Playable*>(this), &list);
}

void Playable::GetOutputs(std::vector<ScriptRef<Playable>>& list) const
{
    list.clear();
    Playable_GetOutputsInternal(const_cast<Playable*>(this), &list);
}

std::vector<ScriptRef<Playable>> Playable::GetInputs() const
{
    return Playable_GetInputs(const_cast<Playable*>(this));
}

std::vector<ScriptRef<Playable>> Playable::GetOutputs() const
{
    return Playable_GetOutputs(const_cast<Playable*>(this));
}

Playable* Playable::GetInput(int port) const
{
    return Playable_GetInput(const_cast<Playable*>(this), port);
}

Playable* Playable::GetOutput(int port) const
{
    return Playable_GetOutput(const_cast<Playable*>(this), port);
}

int Playable::get_inputCount() const
{
    return Playable_get_inputCount(const_cast<Playable*>(this));
}

int Playable::get_outputCount() const
{
    return Playable_get_outputCount(const_cast<Playable*>(this));
}

double Playable::get_time() const
{
    return Playable_get_time(const_cast<Playable*>(this));
}

void Playable::set_time(double value) const
{
    Playable_set_time(const_cast<Playable*>(this), value);
}

PlayState Playable::get_state() const
{
    return Playable_get_state(const_cast<Playable*>(this));
}

void Playable::set_state(PlayState value) const
{
    Playable_set_state(const_cast<Playable*>(this), value);
}

void Playable::ClearInputs() const
{
    Playable_ClearInputs(const_cast<Playable*>(this));
}

int Playable::GetUniqueIDInternal() const
{
    return Playable_GetUniqueIDInternal(const_cast<Playable*>(this));
}

void Playable::Register()
{
    // The two enumerations and FrameData are registered ahead of Playable because its callbacks
    // use them in their signatures: PrepareFrame takes a FrameData and OnSetPlayState a PlayState.
    MonoImage* engine = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    ManagedClassBuilder(engine, kNamespace, "PlayState").Enum(int32).CppType<PlayState>();
    ManagedClassBuilder(engine, kNamespace, "DirectorUpdateMode").Enum(int32).CppType<::DirectorUpdateMode>();
    ManagedClassBuilder(engine, kNamespace, "FrameData").ValueType(sizeof(FrameData)).Sealed().CppType<FrameData>();

    ManagedClassBuilder builder = EngineClassBuilder(kNamespace, "Playable");
    // The callbacks are registered by name and can be overridden by script classes. Dispose needs
    // the cast to pick the public overload without arguments over the protected Dispose(bool).
    builder.Parent(mono_orvane_defaults().objectClass)
        .CppType<Playable>()
        .Method<&Playable::PrepareFrame>("PrepareFrame")
        .Method<&Playable::ProcessFrame>("ProcessFrame")
        .Method<&Playable::OnSetTime>("OnSetTime")
        .Method<&Playable::OnSetPlayState>("OnSetPlayState")
        .Method<static_cast<void (Playable::*)()>(&Playable::Dispose)>("Dispose")
        .Method<&Playable::GetHashCode>("GetHashCode")
        .Method<&Playable::Equals>("Equals");
    // The offset is what lets the director manager clear m_Ptr from the native side, so the field
    // must stay registered if the class layout changes.
    builder.AddField(
        {"m_Ptr", MONO_TYPE_I, nullptr, ORVANE_SCRIPT_FIELD_OFFSET(Playable, m_Ptr), FIELD_ATTRIBUTE_PRIVATE});
    builder.AddField({"m_UniqueId", MONO_TYPE_I4, nullptr, ORVANE_SCRIPT_FIELD_OFFSET(Playable, m_UniqueId),
                      FIELD_ATTRIBUTE_PRIVATE});

    // Instance entries receive the script object as their first argument. ConnectInternal and
    // DisconnectInternal are static because the playables they work on are ordinary arguments.
    InternalCallBinder<Playable*>("OrvaneEngine.Experimental.Director.Playable")
        .Static<&Playable_GenerateUniqueId>("GenerateUniqueId")
        .Instance<&Playable_InstantiateEnginePlayable>("InstantiateEnginePlayable")
        .Instance<&Playable_ReleaseEnginePlayable>("ReleaseEnginePlayable")
        .Static<&Playable_ConnectInternal>("ConnectInternal")
        .Static<&Playable_DisconnectInternal>("DisconnectInternal")
        .Instance<&Playable_GetInputWeightInternal>("GetInputWeightInternal")
        .Instance<&Playable_SetInputWeightInternal>("SetInputWeightInternal")
        .Instance<&Playable_GetInputsInternal>("GetInputsInternal")
        .Instance<&Playable_GetOutputsInternal>("GetOutputsInternal")
        .Instance<&Playable_GetInputs>("GetInputs")
        .Instance<&Playable_GetOutputs>("GetOutputs")
        .Instance<&Playable_GetInput>("GetInput")
        .Instance<&Playable_GetOutput>("GetOutput")
        .Instance<&Playable_get_inputCount>("get_inputCount")
        .Instance<&Playable_get_outputCount>("get_outputCount")
        .Instance<&Playable_get_time>("get_time")
        .Instance<&Playable_set_time>("set_time")
        .Instance<&Playable_get_state>("get_state")
        .Instance<&Playable_set_state>("set_state")
        .Instance<&Playable_ClearInputs>("ClearInputs")
        .Instance<&Playable_GetUniqueIDInternal>("GetUniqueIDInternal");
}
} // namespace OrvaneEngine::Experimental::Director
