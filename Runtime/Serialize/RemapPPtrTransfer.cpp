/*
 * Seeds the meta flag stack with a 0 entry, so balanced pushes and pops never empty it.
 */
#include "Runtime/Serialize/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack)
    : m_MetaMaskStack(kMemSerialization), m_WriteBack(writeBack)
{
    m_Flags = flags;
    m_MetaMaskStack.reserve(4);
    m_MetaMaskStack.push_back(0);
}
