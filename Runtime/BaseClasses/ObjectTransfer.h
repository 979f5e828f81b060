#pragma once
// How engine classes plug into the transfer protocol: every serialisable class declares
// its virtual transfer slots with ORVANE_DECLARE_OBJECT_SERIALIZE() and defines them, in its
// source file, with ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TYPE) (ObjectTransferImpl.h). The type-tree
// declaration wraps the class's Transfer in a "Base" node named after the class; the
// checked read opens that node and skips, reads or converts by its answer; the other kinds
// call Transfer directly.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeUtility.h"

#define ORVANE_DECLARE_OBJECT_SERIALIZE()                                                                              \
public:                                                                                                                \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;                                       \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;                                        \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;                                                \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override;                                                    \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;                                         \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;
