/*
 * Destroys an atlas's three textures once its use count has dropped to 0, clearing each reference
 * as it goes; while a share is held it only logs.
 */
#include "Runtime/GI/Enlighten/DynamicOutputTextures.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

void DynamicOutputTextures::ReleaseTextures()
{
    if (m_UseCount.load() >= 1)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (PPtr<Texture2D>& texture : m_Textures)
    {
        if (Texture2D* t = texture)
            DestroySingleObject(t);
        texture = PPtr<Texture2D>();
    }
}
