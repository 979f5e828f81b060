#pragma once
// How a type takes part in the transfer protocol. Light on purpose: class headers include
// it to declare their Transfer; the transfer functions themselves live in their own headers
// (StreamedBinaryRead.h, StreamedBinaryWrite.h, ProxyTransfer.h, RemapPPtrTransfer.h,
// SafeBinaryRead.h), which only the files that instantiate a Transfer include.
//
// A class or struct:
//     struct Foo
//     {
//         DECLARE_SERIALIZE(Foo)   // type name "Foo", may hold object references
//         int m_A; dynamic_array<float> m_B;
//     };
//     template<class TransferFunction> void Foo::Transfer(TransferFunction& transfer)
//     {
//         TRANSFER(m_A);                       // transfer.Transfer(m_A, "m_A")
//         transfer.Transfer(m_B, "m_B", kHideInEditorMask);
//         transfer.Align();                    // where the layout needs it
//     }
//     INSTANTIATE_TEMPLATE_TRANSFER(Foo)       // in the .cpp, after the definition
// DECLARE_SERIALIZE_NO_PPTR says the type holds no reference (the reference visitor then
// skips it); DECLARE_SERIALIZE_OPTIMIZE_TRANSFER also says that its memory layout is its
// stream layout (4-byte fields, no padding), so arrays of it are read with one block copy.
// A type may instead declare the members by hand: static const char* GetTypeString(),
// optionally static constexpr bool MightContainPPtr() / AllowTransferOptimization(), and
// template<class TransferFunction> void Transfer(TransferFunction&).
//
// An object reference (one int instance ID in memory) takes part like a class, with its
// own templated Transfer for every transfer function but the reference visitor, and marks
// itself for that visitor with
//     static constexpr bool IsObjectReference() { return true; }
//     int GetInstanceID() const; void SetInstanceID(int);
// RemapPPtrTransfer then hands the ID to its GenerateIDFunctor (under the field's meta
// flags) and stores the answer back when asked; the reference's Transfer is not called.
// A reference that prefers to do it itself may call RemapPPtrTransfer::VisitInstanceID.
#include "Runtime/Serialize/SerializationMetaFlags.h"

#define TRANSFER(x) transfer.Transfer(x, #x)

#define DECLARE_SERIALIZE_COMMON(TypeName)                                                                             \
    static const char* GetTypeString()                                                                                 \
    {                                                                                                                  \
        return #TypeName;                                                                                              \
    }                                                                                                                  \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);

#define DECLARE_SERIALIZE(TypeName)                                                                                    \
    DECLARE_SERIALIZE_COMMON(TypeName)                                                                                 \
    static constexpr bool MightContainPPtr()                                                                           \
    {                                                                                                                  \
        return true;                                                                                                   \
    }                                                                                                                  \
    static constexpr bool AllowTransferOptimization()                                                                  \
    {                                                                                                                  \
        return false;                                                                                                  \
    }

#define DECLARE_SERIALIZE_NO_PPTR(TypeName)                                                                            \
    DECLARE_SERIALIZE_COMMON(TypeName)                                                                                 \
    static constexpr bool MightContainPPtr()                                                                           \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    static constexpr bool AllowTransferOptimization()                                                                  \
    {                                                                                                                  \
        return false;                                                                                                  \
    }

#define DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(TypeName)                                                                  \
    DECLARE_SERIALIZE_COMMON(TypeName)                                                                                 \
    static constexpr bool MightContainPPtr()                                                                           \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    static constexpr bool AllowTransferOptimization()                                                                  \
    {                                                                                                                  \
        return true;                                                                                                   \
    }

template<bool kSwap>
class StreamedBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;
class ProxyTransfer;
class RemapPPtrTransfer;
class SafeBinaryRead;

// Explicit instantiation of a class's Transfer for every binary transfer function, in the
// order of the object's virtual redirects.
#define INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(Function, Type) template void Type::Transfer(Function& transfer);
#define INSTANTIATE_TEMPLATE_TRANSFER(Type)                                                                            \
    INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(StreamedBinaryWrite<false>, Type)                                           \
    INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(StreamedBinaryRead<false>, Type)                                            \
    INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(RemapPPtrTransfer, Type)                                                    \
    INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(ProxyTransfer, Type)                                                        \
    INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(StreamedBinaryRead<true>, Type)                                             \
    INSTANTIATE_TEMPLATE_TRANSFER_FUNCTION(SafeBinaryRead, Type)
