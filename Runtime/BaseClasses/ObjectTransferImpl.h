/*
 * Turns the one Transfer template of a class into the virtual slots through which each kind of
 * transfer reaches it. Most slots hand the transfer straight on. The ProxyTransfer slot puts a
 * "Base" node around it, and the SafeBinaryRead slot goes through SafeBinaryReadObject, which lets
 * the stored data decide how the object is filled. TransferFieldReportingPresence serves Transfer
 * bodies that must know whether a field was in the data.
 */
#pragma once
// Definitions of an object's virtual transfer slots; included by the source files that
// instantiate a class's Transfer.
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// The checked read of one object: "Base" of the class's name, then read, convert or skip.
template<class T>
void SafeBinaryReadObject(T& object, SafeBinaryRead& transfer)
{
    SafeBinaryRead::ConversionFunction converter = nullptr;
    const int result = transfer.BeginTransfer("Base", T::GetClassStringStatic(), &converter, true);
    // This return skips EndTransfer, which pairs only with a node that was found. The object keeps
    // its current values.
    if (result == SafeBinaryRead::kNotFound)
        return;
    // A positive result reads through the class's own Transfer. Otherwise the converter, null
    // unless BeginTransfer set it, fills the object. With neither, the stored data is passed over
    // and the object stays unchanged.
    if (result > 0)
        object.Transfer(transfer);
    else if (converter != nullptr)
        converter(&object, transfer);
    // Runs for the passed-over case too, because the node was found there as well.
    transfer.EndTransfer();
}

// Use it once per class, in the source file that holds the body of TYPE::Transfer, because the
// slots instantiate that template. The slots must match the declarations in
// ORVANE_DECLARE_OBJECT_SERIALIZE, so a new kind of transfer needs an entry in both macros.
#define ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                                        \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)                                           \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)                                            \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::VirtualRedirectTransfer(ProxyTransfer& transfer)                                                        \
    {                                                                                                                  \
        transfer.BeginTransfer("Base", GetClassStringStatic(), reinterpret_cast<char*>(this), 0);                      \
        Transfer(transfer);                                                                                            \
        transfer.EndTransfer();                                                                                        \
    }                                                                                                                  \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)                                             \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::VirtualRedirectTransfer(SafeBinaryRead& transfer)                                                       \
    {                                                                                                                  \
        SafeBinaryReadObject(*this, transfer);                                                                         \
    }                                                                                                                  \
    INSTANTIATE_TEMPLATE_TRANSFER(TYPE)

// A field's transfer that also tells whether the field was stored (the checked read may
// find it absent; the other kinds always transfer it).
template<class TransferFunction, class T>
bool TransferFieldReportingPresence(TransferFunction& transfer, T& data, const char* name, TransferMetaFlags flags)
{
    // When a checked read finds no such field, data keeps what the caller put there, so callers
    // can fill in a fallback beforehand.
    transfer.Transfer(data, name, flags);
    // The answer concerns the latest transfer only, so it has to be fetched before another field
    // is transferred.
    return transfer.DidReadLastProperty();
}
