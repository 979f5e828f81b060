/*
 * Passes the fields of the input records to a transfer object in a fixed order and under fixed
 * names, one template serving reads and writes alike. An input's transfer nests those of its value
 * and enumeration items. Both order and names belong to the stored form, so changing either
 * affects how existing data is read.
 */
#pragma once
// The transfer templates of the input records, for the sources that instantiate them.
#include "Runtime/Graphics/Substance/SubstanceInput.h"
#include "Runtime/Graphics/Texture.h"

template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // The linked UID is not in the stream, so a read starts it at the package's own UID, the right
    // value as long as no linker has renamed the input. A write leaves it alone.
    if (TransferFunction::IsReading())
        linkedIdentifier = internalIdentifier;
}
