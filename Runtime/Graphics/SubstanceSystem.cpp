#include "Runtime/Graphics/SubstanceSystem.h"

SubstanceSystem* GetSubstanceSystemPtr()
{
    return nullptr;
}
