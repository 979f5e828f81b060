/*
 * Registers the start-up class and its static Init method with the managed runtime, so that the
 * method can be called by name and hand over to the log writer.
 */
#include "scripting-api/ClassLibraryInitializer.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/OrvaneLogWriter.h"

namespace OrvaneEngine
{
void ClassLibraryInitializer::Init()
{
    OrvaneLogWriter::Init();
}

void ClassLibraryInitializer::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* klass = mono_class_from_name(image, "OrvaneEngine", "ClassLibraryInitializer");
    // An already registered class is reused; otherwise it is built as a sealed child of the
    // runtime's object class. Either way Init is bound afterwards, on the class that results.
    if (klass == nullptr)
        klass = ManagedClassBuilder(image, "OrvaneEngine", "ClassLibraryInitializer")
                    .Parent(mono_orvane_defaults().objectClass)
                    .Sealed();
    ManagedClassBuilder(klass).Method<&ClassLibraryInitializer::Init>("Init", METHOD_ATTRIBUTE_PUBLIC |
                                                                                  METHOD_ATTRIBUTE_STATIC);
}
} // namespace OrvaneEngine
