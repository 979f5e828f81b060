#include "scripting-api/Android/AndroidJavaObject.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/EngineClassRegistration.h"

#include <string>

namespace OrvaneEngine
{
AndroidJavaObject::AndroidJavaObject(JNIRef object)
{
    if (object == 0)
        throw System::Exception("JNI: Init'd AndroidJavaObject with null ptr!");
    const JNIRef klass = AndroidJNISafe::GetObjectClass(object);
    m_ObjectRef = AndroidJNI::NewGlobalRef(object);
    m_ClassRef = AndroidJNI::NewGlobalRef(klass);
    AndroidJNISafe::DeleteLocalRef(klass);
}

AndroidJavaObject::~AndroidJavaObject()
{
    // The finaliser's release; a failure here has no caller to reach.
    try
    {
        Dispose(true);
    }
    catch (...)
    {
    }
}

void AndroidJavaObject::Dispose()
{
    Dispose(true);
}

void AndroidJavaObject::Dispose(bool)
{
    if (m_Released)
        return;
    m_Released = true;
    AndroidJNISafe::DeleteGlobalRef(m_ObjectRef);
    AndroidJNISafe::DeleteGlobalRef(m_ClassRef);
}

void AndroidJavaObject::CheckNotReleased() const
{
    if (m_Released)
        throw System::ObjectDisposedException(std::string(ClassName()) + " was disposed.");
}

JNIRef AndroidJavaObject::GetRawObject() const
{
    CheckNotReleased();
    return m_ObjectRef;
}

JNIRef AndroidJavaObject::GetRawClass() const
{
    CheckNotReleased();
    return m_ClassRef;
}

AndroidJavaClass::AndroidJavaClass(JNIRef klass)
{
    if (klass == 0)
        throw System::Exception("JNI: Init'd AndroidJavaClass with null ptr!");
    m_ClassRef = AndroidJNI::NewGlobalRef(klass);
    m_ObjectRef = 0;
}

void AndroidJavaObject::Register()
{
    MonoClass* object = EngineClassBuilder("OrvaneEngine", "AndroidJavaObject")
                            .Parent(mono_orvane_defaults().objectClass)
                            .AlsoCppType<AndroidJavaObject>()
                            .Get();
    EngineClassBuilder("OrvaneEngine", "AndroidJavaClass").Parent(object).AlsoCppType<AndroidJavaClass>();
}
} // namespace OrvaneEngine
