/*
 * Registers the window with the script runtime, parented to GUIBaseWindow's class from the same
 * image.
 */
#include "game/GameLogic/VqZone.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"

MonoClass* VqZone::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "VqZone").Parent(GUIBaseWindow::ClassIn(image)).CppType<VqZone>();
}
