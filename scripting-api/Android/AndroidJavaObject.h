#pragma once
// OrvaneEngine.AndroidJavaObject and AndroidJavaClass: script handles of a Java object and of
// a Java class, each owning JNI global references that it releases once. An operation on a
// released handle raises ObjectDisposedException naming the class rather than pass a dead
// reference on. (Construction by class name, calls and field access are not here yet: the
// handles are made from raw references.)
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Android/AndroidJNINative.h"

namespace OrvaneEngine
{
class AndroidJavaObject : public MonoObject
{
public:
    // A handle of an existing Java object: new global references to it and to its class. A
    // zero reference raises the general exception.
    explicit AndroidJavaObject(JNIRef object);
    ~AndroidJavaObject() override;

    // Releases the object reference, then the class reference; later calls do nothing.
    void Dispose();
    virtual void Dispose(bool disposing);
    bool IsReleased() const { return m_Released; }

    JNIRef GetRawObject() const;
    JNIRef GetRawClass() const;

    static void Register();

protected:
    AndroidJavaObject() = default;
    void CheckNotReleased() const;
    virtual const char* ClassName() const { return "AndroidJavaObject"; }

    bool m_Released = false;
    JNIRef m_ObjectRef = 0;
    JNIRef m_ClassRef = 0;
};

class AndroidJavaClass : public AndroidJavaObject
{
public:
    // A handle of a Java class: a new global reference to it. A zero reference raises the
    // general exception.
    explicit AndroidJavaClass(JNIRef klass);

protected:
    const char* ClassName() const override { return "AndroidJavaClass"; }
};
} // namespace OrvaneEngine
