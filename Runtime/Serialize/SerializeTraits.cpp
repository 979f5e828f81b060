/*
 * Bridges ConstantString and the transfer code's temporary std::string, so the traits header needs
 * only a forward declaration.
 */
#include "Runtime/Serialize/SerializeTraits.h"

#include "Runtime/Utilities/ConstantString.h"

void TransferConstantStringRead(ConstantString& data, const std::string& text, MemLabelIdentifier label)
{
    data.assign(text.c_str(), label);
}

const char* ConstantStringText(const ConstantString& data)
{
    return data.c_str();
}
