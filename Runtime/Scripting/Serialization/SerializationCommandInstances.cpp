// The command functions and queue builders for the six transfer functions, and the entry
// that serializes one managed object.
#include "Runtime/Scripting/Serialization/SerializationCommandFunctions.h"

#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"

#include <mutex>
#include <set>

namespace ManagedFieldSerialization
{
// Equal texts give the same pointer: insert returns the entry already in the set when there is
// one. Nodes of a std::set do not move and no entry is erased here, so the returned characters
// stay valid for the rest of the run.
const char* InternString(const std::string& text)
{
    static std::mutex s_Lock;
    // The set is allocated and not deleted, so interned pointers still work while other static
    // objects are being destroyed at exit.
    static std::set<std::string>* s_Strings = new std::set<std::string>();
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Strings->insert(text).first->c_str();
}

// Adds up the fewest bytes that the commands in [first, last) can take in a stream. For example, a
// command with an element minimum of 4, then a collection, then a callback give 4 + 4 + 0 = 8. An
// empty range gives 0.
int MinimumStreamedSizeOf(const SerializationCommand* first, const SerializationCommand* last)
{
    int64_t total = 0;
    // The step jumps over the commands nested in this one. A command with 3 nested ones at index 0
    // is followed by index 4, so nested sizes are not added a second time.
    for (const SerializationCommand* command = first; command < last;
         command += 1 + command->arguments.nestedCommandCount)
    {
        // A command without a function adds nothing, and its nested commands are skipped along
        // with it.
        if (command->function == nullptr)
            continue;
        // A collection takes its count; callbacks take nothing.
        if (command->arguments.elementFunction != nullptr)
            total += 4;
        else if (!command->arguments.callbackMethod.IsNull())
            continue;
        else
            total += command->arguments.elementMinimumStreamedSize;
    }
    // The sum is kept in 64 bits and capped here, so a very large total cannot wrap to a negative
    // int.
    return int(total > INT32_MAX ? INT32_MAX : total);
}

// Finds the method of klass that implements interfaceMethod. The default-constructed result is
// returned when the class does not implement the receiver interface, when the lookup object cannot
// be made or when there is no implementation.
ScriptingMethodMono ResolveSerializationCallback(ScriptingClassPtr klass, const CoreScriptingClasses& core,
                                                 const ScriptingMethodMono& interfaceMethod)
{
    ScriptingMethodMono result;
    if (interfaceMethod.IsNull() || core.iSerializationCallbackReceiver == nullptr ||
        !mono_class_is_subclass_of(klass, core.iSerializationCallbackReceiver, true))
        return result;
    // The override is found as the virtual method of an object made for the lookup only.
    MonoObject* probe = mono_object_new(mono_domain_get(), klass);
    if (probe == nullptr)
        return result;
    // mono_object_new only allocates, so no constructor of the script class runs for this lookup.
    MonoMethod* method = mono_object_get_virtual_method(probe, interfaceMethod.method);
    // Getting the interface's own method back means the class supplies no body to call, so this
    // counts as not found.
    if (method == nullptr || method == interfaceMethod.method ||
        mono_method_get_class(method) == core.iSerializationCallbackReceiver)
        return result;
    result.method = method;
    result.instance = true;
    return result;
}
} // namespace ManagedFieldSerialization

// Runs the commands from provider.current up to provider.end in order. The provider is shared with
// the command functions through state, so a function can move the position itself, and the loop
// goes on from wherever it was left.
void ExecuteSerializationCommands(SerializationCommandProvider& provider, void* transfer,
                                  const GeneralMonoObject& object)
{
    RuntimeSerializationCommandInfo state;
    state.object = object;
    state.provider = &provider;
    state.transfer = transfer;
    while (provider.current < provider.end)
    {
        const SerializationCommand& command = *provider.current;
        // The position moves on before the call, so a function that uses state.provider finds the
        // command after its own, which is the first nested one if it has any. The reference taken
        // above still points at the command being run.
        ++provider.current;
        command.function(command.arguments, state);
    }
}

// Each specialization gives its transfer function a kind of its own, so a lookup by signature can
// tell the queues of different transfer functions apart.
template<>
TransferRequestSignature SignatureFor<StreamedBinaryRead<false>>()
{
    return {kTransferKindStreamedRead, 0};
}
template<>
TransferRequestSignature SignatureFor<StreamedBinaryRead<true>>()
{
    return {kTransferKindStreamedReadSwapped, 0};
}
template<>
TransferRequestSignature SignatureFor<StreamedBinaryWrite<false>>()
{
    return {kTransferKindStreamedWrite, 0};
}
template<>
TransferRequestSignature SignatureFor<SafeBinaryRead>()
{
    return {kTransferKindSafeRead, 0};
}
template<>
TransferRequestSignature SignatureFor<ProxyTransfer>()
{
    return {kTransferKindProxy, 0};
}
template<>
TransferRequestSignature SignatureFor<RemapPPtrTransfer>()
{
    return {kTransferKindRemapPPtr, 1};
}

// Explicit instantiations put the code for these six types in this translation unit, so other code
// can link against it. Another transfer function would need its own line, a signature and a
// TransferScriptingObject overload.
template void BuildSerializationCommandQueueFor<StreamedBinaryRead<false>>(const BuildSerializationCommandQueueArgs&,
                                                                           SerializationCommandQueueBuilder&, bool);
template void BuildSerializationCommandQueueFor<StreamedBinaryRead<true>>(const BuildSerializationCommandQueueArgs&,
                                                                          SerializationCommandQueueBuilder&, bool);
template void BuildSerializationCommandQueueFor<StreamedBinaryWrite<false>>(const BuildSerializationCommandQueueArgs&,
                                                                            SerializationCommandQueueBuilder&, bool);
template void BuildSerializationCommandQueueFor<SafeBinaryRead>(const BuildSerializationCommandQueueArgs&,
                                                                SerializationCommandQueueBuilder&, bool);
template void BuildSerializationCommandQueueFor<ProxyTransfer>(const BuildSerializationCommandQueueArgs&,
                                                               SerializationCommandQueueBuilder&, bool);
template void BuildSerializationCommandQueueFor<RemapPPtrTransfer>(const BuildSerializationCommandQueueArgs&,
                                                                   SerializationCommandQueueBuilder&, bool);

// These overloads are plain functions, so a caller needs only the declaration and not the template
// behind it. Each passes its arguments on unchanged.
void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}
void TransferScriptingObject(StreamedBinaryRead<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}
void TransferScriptingObject(StreamedBinaryRead<true>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}
void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}
void TransferScriptingObject(ProxyTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}
void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    ManagedFieldSerialization::TransferScriptingObjectWith(transfer, instance, klass, cache);
}

// ---- The cache ----

namespace
{
// The lock and the set are function-local statics, made on first use, so a builder can be
// registered from a static initializer whatever the order in which files are initialized.
std::mutex& CacheBuilderLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}
// Returns the pointer by reference so that registration can replace the initial null. Hold
// CacheBuilderLock while using it.
std::set<SerializationCacheBuilder>*& CacheBuilders()
{
    static std::set<SerializationCacheBuilder>* s_Builders = nullptr;
    return s_Builders;
}

} // namespace

// The set is created by the first registration. Registering the same builder twice keeps one
// entry, so it runs once per cache.
void RegisterSerializationCacheBuilder(SerializationCacheBuilder builder)
{
    std::lock_guard<std::mutex> guard(CacheBuilderLock());
    if (CacheBuilders() == nullptr)
        CacheBuilders() = new std::set<SerializationCacheBuilder>();
    CacheBuilders()->insert(builder);
}

// Removing a builder that was not registered, or removing one before any registration, does
// nothing.
void UnregisterSerializationCacheBuilder(SerializationCacheBuilder builder)
{
    std::lock_guard<std::mutex> guard(CacheBuilderLock());
    if (CacheBuilders() != nullptr)
        CacheBuilders()->erase(builder);
}

// Returns a new object that the caller has to take over. The same depthLimitReported flag goes
// through each queue built, including those of registered builders. The byte-swapped read gets no
// entry here.
CachedSerializationData* BuildSerializationCacheFor(ScriptingClassPtr klass, bool& depthLimitReported)
{
    auto* data = new CachedSerializationData();
    ManagedFieldSerialization::AppendCacheEntry<StreamedBinaryRead<false>>(*data, klass, depthLimitReported);
    ManagedFieldSerialization::AppendCacheEntry<StreamedBinaryWrite<false>>(*data, klass, depthLimitReported);
    ManagedFieldSerialization::AppendCacheEntry<ProxyTransfer>(*data, klass, depthLimitReported);
    ManagedFieldSerialization::AppendCacheEntry<RemapPPtrTransfer>(*data, klass, depthLimitReported);
    ManagedFieldSerialization::AppendCacheEntry<SafeBinaryRead>(*data, klass, depthLimitReported);
    // The builders are copied under the lock and called after it is released. The mutex is not
    // recursive, so a builder that registered or unregistered another one would otherwise
    // deadlock.
    std::vector<SerializationCacheBuilder> builders;
    {
        std::lock_guard<std::mutex> guard(CacheBuilderLock());
        if (CacheBuilders() != nullptr)
            builders.assign(CacheBuilders()->begin(), CacheBuilders()->end());
    }
    for (SerializationCacheBuilder builder : builders)
        builder(klass, *data, depthLimitReported);
    return data;
}

// The first lookup for a script builds the queues of all transfer functions at once, not just the
// one asked for. Without a cache the result is null, and depthLimitReported is left as it was.
const SerializationCommandQueue*
FindCommandsInCache(const MonoScriptCache* cache, const TransferRequestSignature& signature, bool& depthLimitReported)
{
    if (cache == nullptr)
        return nullptr;
    CachedSerializationData* data = cache->GetSerializationCache();
    // No lock is held here, so two threads may each build a set of queues. Use the pointer that
    // PublishSerializationCache returns, not the one just built.
    if (data == nullptr)
        data = const_cast<MonoScriptCache*>(cache)->PublishSerializationCache(
            BuildSerializationCacheFor(cache->GetClass(), depthLimitReported));
    return data != nullptr ? data->Get(signature) : nullptr;
}
