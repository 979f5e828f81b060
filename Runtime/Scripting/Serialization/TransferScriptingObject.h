/*
 * Declares one entry point as a set of overloads, one for each supported transfer type and all
 * with the same remaining parameters. The static type of the transfer argument decides at compile
 * time which one runs, so templated callers can use a single name.
 */
#pragma once
// Serializes one managed object's fields with a transfer function, through its class's
// cached command queue (built now, for this call only, when the kind is not cached).
#include "Runtime/Scripting/ScriptingTypes.h"

// Declarations are enough here because the transfers are passed by reference; a caller that
// creates one needs its full definition.
template<bool kSwap>
class StreamedBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;
class JSONRead;
class JSONWrite;
class MonoScriptCache;

void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
// Binary reading is declared for both values of kSwap but binary writing only for false, so a
// swapped writer matches none of these overloads.
void TransferScriptingObject(StreamedBinaryRead<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(StreamedBinaryRead<true>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(ProxyTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(JSONRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(JSONWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
