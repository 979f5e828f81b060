#pragma once
// Helpers the animation assets share: the table that turns the runtime's name hashes back into
// text ("m_TOS"), and the read of a relocatable blob root into an asset's own chained allocator.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <string>

// The hashed names of an asset's blob, by hash, in key order.
using TOSVector = std::map<uint32_t, std::string>;

// The CRC-32 of the text; (hash, text) is added when the hash is new, so the first text seen
// for a hash is kept.
uint32_t ProccessString(TOSVector& tos, const std::string& text);

// The script's StringToHash: the CRC-32 of the string's UTF-8 bytes (zlib's crc32, the name
// hashes of the runtime); a null string hashes to 0.
uint32_t ScriptingStringToCRC32(ScriptingStringPtr text);

// A stored blob size only hints at the room to reserve: the first block is at most the stored
// size and at most four times the bytes the stream has left (records with 64-bit offsets are
// wider in memory than stored; the allocator grows past the first block as needed).
template<class TransferFunction>
uint32_t BlobReserveHint(TransferFunction& transfer, uint32_t storedSize)
{
    if constexpr (TransferFunction::IsReading() && requires { transfer.GetCachedReader(); })
    {
        const uint64_t limit = uint64_t(transfer.GetCachedReader().BytesLeftInRange()) * 4;
        return uint32_t(std::min<uint64_t>(storedSize, limit));
    }
    else
        return storedSize;
}

// The blob's size field, then its root: a reader or writer without a root first makes an empty
// one in the allocator (a reader after reserving the hinted room); describing the layout uses a
// stand-in.
// The allocator is the transfer's user data while the root is transferred.
template<class T, class TransferFunction>
void TransferBlobSerialize(T*& root, const char* name, uint32_t& size, const char* sizeName,
                           torvik::memory::ChainedAllocator& allocator, TransferFunction& transfer,
                           void (*makeEmpty)(T&) = nullptr)
{
    void* outer = transfer.GetUserData();
    transfer.SetUserData(static_cast<torvik::memory::Allocator*>(&allocator));
    transfer.Transfer(size, sizeName);
    if (root == nullptr && (TransferFunction::IsReading() || TransferFunction::IsWriting()))
    {
        // Only a read reserves: a writer's empty root needs no room, and the size it holds may be
        // a stored hint far beyond any memory (a refused asset keeps it).
        if constexpr (TransferFunction::IsReading())
            if (const uint32_t reserve = BlobReserveHint(transfer, size))
                allocator.Reserve(reserve);
        if (void* memory = allocator.Allocate(uint32_t(sizeof(T)), uint32_t(alignof(T))))
        {
            root = new (memory) T();
            if (makeEmpty != nullptr)
                makeEmpty(*root);
        }
    }
    if (root != nullptr)
        transfer.Transfer(*root, name);
    else
    {
        torvik::memory::ChainedAllocator scratch(4096);
        transfer.SetUserData(static_cast<torvik::memory::Allocator*>(&scratch));
        T standIn{};
        if (makeEmpty != nullptr)
            makeEmpty(standIn);
        transfer.Transfer(standIn, name);
    }
    transfer.SetUserData(outer);
}
