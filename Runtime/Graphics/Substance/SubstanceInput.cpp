/*
 * Gets component counts from the kit wrapper and keeps none here.
 */
#include "Runtime/Graphics/Substance/SubstanceInput.h"

#include "Platform/ProceduralTextures/SubstancePackage.h"

int GetSubstanceComponentCount(int kitType)
{
    return SubstanceKit::KitTypeComponents(kitType);
}
