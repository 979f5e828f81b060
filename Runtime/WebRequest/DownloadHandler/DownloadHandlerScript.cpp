/*
 * Moves body bytes from the worker into script calls made on the main thread. OnReceiveData cuts
 * the body into records, each led by its byte count, and InvokeScript reads them back in the same
 * order and passes them to the script's ReceiveData. The content length and the end of the body
 * cross over as atomics, which InvokeScript takes before and after the records. Binding a script
 * object registers the handler with the manager and leaves the lookup of its overrides to the
 * first call; unbinding clears them, stops the handler and takes it off the list.
 */
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerScript.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"

#include <cstring>

namespace
{
constexpr const char* kAssembly = "OrvaneEngine.dll";
constexpr const char* kNamespace = "OrvaneEngine.Experimental.Networking";
constexpr const char* kClassName = "DownloadHandler";

// The methods of the script base class, shared by all handlers. Each handler derives its own
// overrides from them in ResolveMethods.
struct BaseMethods
{
    ScriptingMethodMono receiveData;
    ScriptingMethodMono getProgress;
    ScriptingMethodMono receiveContentLength;
    ScriptingMethodMono completeContent;
    bool resolved = false;
};
BaseMethods s_Base;

// A base method that was not found stays null instead of being looked up on the object, so the
// callers' IsNull tests cover a missing method too.
ScriptingMethodMono Override(ScriptingObjectPtr object, const ScriptingMethodMono& base)
{
    if (base.IsNull())
        return base;
    return scripting_object_get_virtual_method(object, base);
}

ScriptingClassPtr ByteClass()
{
    return scripting_class_from_name(scripting_get_corlib(), "System", "Byte");
}

// The instance ID exceptions are logged with: that of an engine object's wrapper, 0 for a
// plain script object.
int ContextID(ScriptingObjectPtr object)
{
    return dynamic_cast<OrvaneEngine::Object*>(object) != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(object)
                                                                  : 0;
}
} // namespace

void DownloadHandlerScript::ResolveBaseMethods(bool force)
{
    // The flag is set after one pass even if a lookup came back null; another pass then needs
    // force.
    if (s_Base.resolved && !force)
        return;
    s_Base.receiveData = Scripting::GetMethod(kAssembly, kNamespace, kClassName, "ReceiveData");
    s_Base.getProgress = Scripting::GetMethod(kAssembly, kNamespace, kClassName, "GetProgress");
    s_Base.receiveContentLength = Scripting::GetMethod(kAssembly, kNamespace, kClassName, "ReceiveContentLength");
    s_Base.completeContent = Scripting::GetMethod(kAssembly, kNamespace, kClassName, "CompleteContent");
    s_Base.resolved = true;
}

DownloadHandlerScript::DownloadHandlerScript()
{
    m_Stream.Create(ThreadedStreamBuffer::kModeThreaded, kStreamBufferSize);
}

DownloadHandlerScript::~DownloadHandlerScript()
{
    // Unbinding may have unregistered the handler already and cleared the flag, so the manager is
    // told once per registration.
    if (m_Registered)
        OrvaneWebRequestManager::UnregisterDownloadScriptHandler(this);
    FreePreallocatedBuffer();
}

// ---- binding (main thread) ---------------------------------------------------------------

void DownloadHandlerScript::OnBindScriptingObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
    {
        WarningString("DownloadHandlerScript::OnBindScriptingObject - bound to NULL scripting object");
        OnUnbindScriptingObject();
        return;
    }
    ResolveBaseMethods(false);
    // Drops the overrides of an earlier object; the next call into the script looks up those of
    // the new one.
    m_MethodsResolved = false;
    if (!m_Registered)
    {
        OrvaneWebRequestManager::RegisterDownloadScriptHandler(this);
        m_Registered = true;
    }
}

void DownloadHandlerScript::ResolveMethods(ScriptingObjectPtr target) const
{
    if (m_MethodsResolved)
        return;
    m_ReceiveData = Override(target, s_Base.receiveData);
    m_GetProgress = Override(target, s_Base.getProgress);
    m_ReceiveContentLength = Override(target, s_Base.receiveContentLength);
    m_CompleteContent = Override(target, s_Base.completeContent);
    m_MethodsResolved = true;
}

// Clears the methods before stopping, and marks them as resolved so that a later ResolveMethods
// does not fill them in again. The flag goes back to false when another object is bound.
void DownloadHandlerScript::OnUnbindScriptingObject()
{
    m_MethodsResolved = true; // nothing left to resolve
    m_ReceiveData = ScriptingMethodMono();
    m_GetProgress = ScriptingMethodMono();
    m_ReceiveContentLength = ScriptingMethodMono();
    m_CompleteContent = ScriptingMethodMono();
    Stop();
    if (m_Registered)
    {
        OrvaneWebRequestManager::UnregisterDownloadScriptHandler(this);
        m_Registered = false;
    }
}

void DownloadHandlerScript::SetPreallocatedBuffer(ScriptingArrayPtr buffer)
{
    FreePreallocatedBuffer();
    if (buffer == nullptr)
        return;
    // m_Preallocated is a bare pointer that the garbage collector does not see as a reference; the
    // handle keeps the array alive until FreePreallocatedBuffer.
    m_PreallocatedHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(buffer));
    m_Preallocated = buffer;
    m_PreallocatedLength = static_cast<uint32_t>(scripting_array_length_safe(buffer));
}

void DownloadHandlerScript::FreePreallocatedBuffer()
{
    if (m_PreallocatedHandle != 0)
        scripting_gchandle_free(m_PreallocatedHandle);
    m_PreallocatedHandle = 0;
    m_Preallocated = nullptr;
    m_PreallocatedLength = 0;
}

// ---- the worker's side -------------------------------------------------------------------

size_t DownloadHandlerScript::OnReceiveData(const void* data, size_t length)
{
    // A stopped handler refuses before the bytes reach AdmitBytes. Any refusal returns 0, and
    // success returns the full length; a partial count is not reported.
    if (IsStopped() || length == 0 || !AdmitBytes(length))
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t left = length;
    while (left > 0)
    {
        // Checked per record: a stop drains the ring once, so at most one more record follows.
        if (IsStopped())
            return 0;
        // A body piece of 100000 bytes becomes three records of 32764 bytes and one of 1708.
        uint32_t count = left < kMaxRecordBytes ? static_cast<uint32_t>(left) : kMaxRecordBytes;
        // The count goes in first because the reader needs it to know how many bytes to reserve
        // for the record.
        if (!m_Stream.WriteValueType(count))
            return 0;
        void* room = m_Stream.ReserveWrite(count);
        if (room == nullptr)
            return 0;
        std::memcpy(room, bytes, count);
        m_Stream.WriteSubmitData();
        // Counted after the submit, so HasPendingData holds for a record from the moment it is in
        // the ring until the script has had it.
        m_RecordsSubmitted.fetch_add(1, std::memory_order_release);
        bytes += count;
        left -= count;
    }
    return length;
}

void DownloadHandlerScript::OnReceiveContentLength(size_t length)
{
    if (!AdmitContentLength(length))
        return; // the first data callback reports the short write
    // The script takes an int, so a length above 0x7fffffff is stored as 0, which InvokeScript
    // reads as nothing to report.
    m_PendingContentLength.store(length > 0x7fffffff ? 0 : static_cast<int>(length), std::memory_order_release);
}

// Runs on the worker, so it leaves a flag for the next InvokeScript instead of calling the script.
// The request calls it after its wait on HasPendingData.
void DownloadHandlerScript::OnCompleteContent()
{
    m_Complete.store(1, std::memory_order_release);
}

bool DownloadHandlerScript::HasPendingData() const
{
    // The counters are compared for inequality, not order, so the result stays right when they
    // wrap around. A stopped handler has nothing pending even if the counts differ, which ends the
    // request's wait.
    return !IsStopped() &&
           m_RecordsConsumed.load(std::memory_order_acquire) != m_RecordsSubmitted.load(std::memory_order_acquire);
}

// ---- the main thread's side --------------------------------------------------------------

float DownloadHandlerScript::GetProgress() const
{
    ScriptingObjectPtr target = GetScriptingPtr();
    if (target == nullptr)
        return 0.0f;
    ResolveMethods(target);
    if (m_GetProgress.IsNull())
        return 0.0f;
    ScriptingInvocation invocation(m_GetProgress);
    invocation.object = target;
    invocation.logContext = ContextID(target);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr || result == nullptr)
        return 0.0f;
    // The boxed result is read as a float without a type check, so the script method must return
    // exactly that type.
    float progress = *static_cast<float*>(scripting_object_unbox(result));
    return progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
}

void DownloadHandlerScript::Stop()
{
    // The flag is set before the ring is drained: a writer woken by the new room must find it set,
    // or it would go on filling the ring. Nothing here clears it, so a stop is final.
    m_Stop.store(1, std::memory_order_release);
    DropBufferedRecords();
}

void DownloadHandlerScript::DropBufferedRecords()
{
    while (m_Stream.HasDataToRead())
    {
        uint32_t count = 0;
        // Both reads are needed to step over a record: the count word, then that many bytes.
        if (!m_Stream.ReadValueType(count) || m_Stream.ReserveRead(count) == nullptr)
            break;
        m_RecordsConsumed.fetch_add(1, std::memory_order_release);
    }
    // One release after the loop gives back the room of all the records read above, including one
    // that InvokeScript had reserved when the script refused it.
    m_Stream.ReadReleaseData();
}

// Returns true in every case so that InvokeScript can return it directly as "finished".
bool DownloadHandlerScript::StopAfterScriptFailure()
{
    Stop();
    return true;
}

// Hands one record to the script in as many calls as the array needs. With a preallocated array of
// 4096 bytes, a record of 10000 goes out as 4096, 4096 and 1808. False means that the array could
// not be made, or that the script raised or refused.
bool DownloadHandlerScript::CallReceiveData(ScriptingObjectPtr target, const uint8_t* bytes, uint32_t length)
{
    uint32_t left = length;
    while (left > 0)
    {
        ScriptingArrayPtr array;
        uint32_t chunk;
        // Tested again for each chunk, so a buffer set or dropped by the script during a call
        // takes effect with the next one. An empty array counts as none; with it the loop would
        // not advance.
        if (m_Preallocated != nullptr && m_PreallocatedLength > 0)
        {
            array = m_Preallocated;
            chunk = left < m_PreallocatedLength ? left : m_PreallocatedLength;
        }
        else
        {
            // A fresh array holds the whole rest of the record and is not written again, whereas
            // the preallocated one is overwritten by the next chunk.
            array = scripting_array_new(ByteClass(), 1, left);
            chunk = left;
        }
        if (array == nullptr)
            return false;
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes, chunk);
        ScriptingInvocation invocation(m_ReceiveData);
        invocation.object = target;
        invocation.logContext = ContextID(target);
        invocation.arguments.AddArray(array);
        // The array can be longer than the chunk and still hold older bytes behind it, so the
        // script must go by this count.
        invocation.arguments.AddInt(static_cast<int>(chunk));
        ScriptingExceptionPtr exception = nullptr;
        bool accepted = invocation.Invoke<bool>(&exception);
        // Added before the verdict is looked at, so a refused chunk counts as received.
        m_ReceivedBytes.fetch_add(chunk, std::memory_order_relaxed);
        if (exception != nullptr || !accepted)
            return false;
        bytes += chunk;
        left -= chunk;
    }
    return true;
}

bool DownloadHandlerScript::InvokeScript()
{
    if (IsStopped())
        return true;
    ScriptingObjectPtr target = GetScriptingPtr();
    if (target == nullptr)
        return StopAfterScriptFailure();
    ResolveMethods(target);

    // Exchanged for 0 so that each stored length is reported once, ahead of the data that is read
    // below.
    int contentLength = m_PendingContentLength.exchange(0, std::memory_order_acq_rel);
    if (contentLength != 0 && !m_ReceiveContentLength.IsNull())
    {
        ScriptingInvocation invocation(m_ReceiveContentLength);
        invocation.object = target;
        invocation.logContext = ContextID(target);
        invocation.arguments.AddInt(contentLength);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
            return StopAfterScriptFailure();
    }

    while (m_Stream.HasDataToRead())
    {
        uint32_t count = 0;
        if (!m_Stream.ReadValueType(count))
            return StopAfterScriptFailure();
        const void* record = m_Stream.ReserveRead(count);
        if (record == nullptr)
            return StopAfterScriptFailure();
        // A script without a ReceiveData method is treated like one that refuses the data.
        bool accepted = !m_ReceiveData.IsNull() && CallReceiveData(target, static_cast<const uint8_t*>(record), count);
        // Counted even when refused, as the record has been taken out of the ring.
        m_RecordsConsumed.fetch_add(1, std::memory_order_release);
        if (!accepted)
            return StopAfterScriptFailure();
        // Released only after the script call, because record points into the ring and the writer
        // could overwrite it earlier.
        m_Stream.ReadReleaseData();
    }

    // Looked at after the ring is drained, so CompleteContent follows the last ReceiveData.
    if (m_Complete.exchange(0, std::memory_order_acq_rel) != 0)
    {
        if (!m_CompleteContent.IsNull())
        {
            ScriptingInvocation invocation(m_CompleteContent);
            invocation.object = target;
            invocation.logContext = ContextID(target);
            ScriptingExceptionPtr exception = nullptr;
            // An exception here changes nothing further: the handler is finished either way.
            invocation.Invoke(&exception);
        }
        SetDone();
        m_Stream.ReadReleaseData();
        return true;
    }
    return false;
}
