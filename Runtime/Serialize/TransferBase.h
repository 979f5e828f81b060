#pragma once
// The state every transfer function shares (its instruction flags and a user-data pointer)
// and the queries a class's Transfer may make of any of them. The transfer functions
// override the constants and version queries that differ for them.
#include "Runtime/Serialize/SerializationMetaFlags.h"

// Whether a resource image of the serialized file is in use (carried; no transfer function
// of the binary family reads the image itself).
enum ActiveResourceImage : int
{
    kResourceImageNotSupported = -1,
    kResourceImageInactive = 0,
    kResourceImageActive = 1,
};

// Which platform a write is for; cloning writes for platform -2, sub-target 0.
struct BuildTargetSelection
{
    int platform = -2;
    int subTarget = 0;
    static BuildTargetSelection NoTarget() { return BuildTargetSelection(); }
};

class TransferBase
{
public:
    TransferInstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    bool IsCloningObject() const { return (m_Flags & kIsCloningObject) != 0; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    // Whether object references are read into the object, or written out of it (the
    // reference visitor does both).
    static constexpr bool IsReadingPPtr() { return false; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool IsTypeTreeGenerator() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }

    // The data always has the running code's layout, except for the safe reader.
    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Adds meta flags to the field being described (recorded by the type-tree generator only).
    void AddMetaFlag(TransferMetaFlags) {}
    // Whether the last field asked for was stored (always, except for the safe reader).
    bool DidReadLastProperty() const { return true; }

protected:
    TransferInstructionFlags m_Flags = 0;
    void* m_UserData = nullptr;
};
