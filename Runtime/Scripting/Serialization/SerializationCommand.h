#pragma once
// The command model of script-field serialization. Each script class is compiled, once per
// transfer kind, into a flat queue of fixed-size commands; each command moves one field
// between the managed object's memory and the transfer function through a precomputed
// offset. A nested object or a collection of nested objects is one command followed by the
// commands of the nested class, which it consumes when it runs.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cstdint>
#include <vector>

struct CoreScriptingClasses;
struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;

// Which queue is wanted: the transfer kind and whether only references are visited.
struct TransferRequestSignature
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;

    friend bool operator==(const TransferRequestSignature& a, const TransferRequestSignature& b)
    {
        return a.kind == b.kind && a.referencesOnly == b.referencesOnly;
    }
};

enum TransferRequestKind : uint8_t
{
    kTransferKindStreamedRead = 1,
    kTransferKindStreamedReadSwapped = 2,
    kTransferKindStreamedWrite = 3,
    kTransferKindSafeRead = 5,
    kTransferKindProxy = 6,
    kTransferKindRemapPPtr = 7,
    kTransferKindJSONWrite = 8,
    kTransferKindJSONRead = 9,
};

// A place that holds managed field data: a managed object, or the raw data of a value-type
// instance inside another object or an array. Offsets count from the C++ object's (or
// value's) start in this runtime, so a field's address is data + offset either way.
struct GeneralMonoObject
{
    bool isReferenceObject = true;
    void* data = nullptr;
    ScriptingClassPtr klass = nullptr;

    char* FieldAddress(int offset) const { return static_cast<char*>(data) + offset; }
};

using SerializationCommandFunction = void (*)(const SerializationCommandArguments& arguments,
                                              RuntimeSerializationCommandInfo& state);

// What a command knows of its field.
struct StaticTransferFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    const char* fieldName = nullptr;
    const char* typeName = nullptr; // name of the field's class
    ScriptingClassPtr fieldClass = nullptr;
    int typeCode = 0;
    int fieldOffset = 0;
    TransferMetaFlags metaFlags = 0;
    ScriptingClassPtr classToTransfer = nullptr; // the element class for collections
    int classToTransferTypeCode = 0;
};

struct SerializationCommandArguments
{
    StaticTransferFieldInfo staticTransferFieldInfo;
    // A reference command's type-tree type ("PPtr<$Name>"); a nested collection's element class.
    const char* elementClassName = nullptr;
    SerializationCommandFunction elementFunction = nullptr;
    int nestedCommandCount = 0;
    // The fewest stream bytes one element of a collection of nested objects takes (at least 1):
    // a stored count is refused when the bytes left cannot hold that many elements.
    int elementMinimumStreamedSize = 1;
    ScriptingMethodMono callbackMethod;
    bool skipWhenReading = false;
    bool skipWhenWriting = false;
    // A plain 4- or 8-byte value that the native-order streamed transfers move themselves:
    // its size (0 for every other command), and the commands and bytes of the run of such
    // values of one object that starts here, so that a run is moved with one bounds test.
    int plainValueSize = 0;
    int plainRunCount = 0;
    int plainRunBytes = 0;
    // Whether the fields of that run lie back to back in the object, in the run's order, so
    // that the run's bytes in the stream are the bytes of the object from this field on.
    bool plainRunContiguous = false;
    // A collection of plain 4- or 8-byte elements, moved as one block by those transfers: the
    // element size (0 for every other command).
    int plainElementSize = 0;
};

struct SerializationCommand
{
    SerializationCommandFunction function = nullptr;
    SerializationCommandArguments arguments;
};

using SerializationCommandQueue = std::vector<SerializationCommand>;

// The range being executed. A command may move current forward to consume what follows it.
struct SerializationCommandProvider
{
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
};

// A managed array and its element count; -1: no array.
struct ArrayInfo
{
    ScriptingArrayPtr array = nullptr;
    int64_t count = -1;
};

struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject object;
    SerializationCommandProvider* provider = nullptr;
    void* transfer = nullptr; // the transfer function object of the command's kind
    ArrayInfo* arrayInfo = nullptr;
};

struct SerializationCommandQueueBuilder
{
    SerializationCommandQueue commands;
    bool depthLimitReported = false;
};

struct BuildSerializationCommandQueueArgs
{
    ScriptingClassPtr klass = nullptr;
    ScriptingClassPtr buildForClass = nullptr;
    const CoreScriptingClasses* coreClasses = nullptr;
    int depth = 0;
    TransferRequestSignature signature;
};

// A candidate field while a queue is built.
struct TransferField_Info
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldType = nullptr;
    int typeCode = 0;
    uint32_t fieldAttributes = 0;
    const char* fieldName = nullptr;
    TransferRequestSignature signature;
    TransferMetaFlags metaFlags = 0;
    int depth = 0;
    const CoreScriptingClasses* coreClasses = nullptr;
};

struct TransferArrayField_Info : TransferField_Info
{
    ScriptingClassPtr elementClass = nullptr;
    int elementTypeCode = 0;
};

// ---- Queue building (one instance per transfer function) ----

// Appends the commands of args.klass; isBaseClass for the recursion into a parent class.
template<class TransferFunction>
void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args,
                                       SerializationCommandQueueBuilder& builder, bool isBaseClass);

// The signature of a transfer function's queues.
template<class TransferFunction>
TransferRequestSignature SignatureFor();

// ---- Execution ----

// Runs the commands of the provider's range on object.
void ExecuteSerializationCommands(SerializationCommandProvider& provider, void* transfer,
                                  const GeneralMonoObject& object);
