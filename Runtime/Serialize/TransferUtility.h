#pragma once
// An object's serialized state as data: its type tree, its bytes in a vector and back, and
// one object's state copied onto another of the same layout.
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class Object;

void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags = 0);
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, TransferInstructionFlags flags = 0);
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, TransferInstructionFlags flags = 0);
// Logs "Source and Destination Types do not match" and copies nothing when the classes or,
// for classes with per-object layouts, the layouts differ.
void CopySerialized(Object& source, Object& destination);
// Every object reachable from the object through references transferred with flag 64
// (strong references), the object itself included; each object once, cycles included.
void CollectPPtrs(Object& object, std::set<int>& out);
