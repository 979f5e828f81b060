#pragma once
// The two flag sets of the transfer protocol. TransferInstructionFlags belong to one whole
// transfer (given when the transfer function is created); TransferMetaFlags belong to one
// field (given by the class's Transfer and recorded in type trees). Both are stored in
// files as 32-bit words, so the values never change.
#include <cstdint>

using TransferInstructionFlags = uint32_t;
using TransferMetaFlags = uint32_t;

enum : TransferInstructionFlags
{
    kNoTransferInstructionFlags = 0,
    // Object references are stored as (file index, local identifier) of a serialized file.
    kReadWriteFromSerializedFile = 1u << 0,
    // Type-tree generation: nodes marked kDebugPropertyMask get no index.
    kIgnoreDebugPropertiesForIndex = 1u << 5,
    // The stored data has the other byte order (tested by the safe reader).
    kSwapEndianess = 1u << 9,
    // Object cloning: game objects and components leave their references out.
    kIsCloningObject = 1u << 14,
};

enum : TransferMetaFlags
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 1u << 0,
    kStrongPPtrMask = 1u << 6,
    // Shown in the simple view of an editor (settings managers mark their fields with it).
    kSimpleEditorMask = 1u << 11,
    kDebugPropertyMask = 1u << 12,
    // The stream is aligned to 4 bytes after this field (set by the type-tree generator).
    kAlignBytesFlag = 1u << 14,
    // Some field inside this node aligns (set by the generator on every ancestor).
    kAnyChildUsesAlignBytesFlag = 1u << 15,
    // Added by the two- and three-component vectors to their own node.
    kTransferAsVectorMask = 1u << 21,
    // Animation curves may not bind the field.
    kDontAnimateMask = 1u << 23,
};
