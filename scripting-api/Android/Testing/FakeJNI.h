#pragma once
// A recording stand-in for the JNI native table, for tests: Java classes by name, objects,
// strings, arrays, local and global references counted one by one, one pending exception,
// and a log of every raw call in order. Installed while it lives; one at a time.
#include "scripting-api/Android/AndroidJNINative.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace OrvaneEngine::Testing
{
class FakeJNI
{
public:
    FakeJNI();
    ~FakeJNI();
    FakeJNI(const FakeJNI&) = delete;
    FakeJNI& operator=(const FakeJNI&) = delete;

    static FakeJNI& Current();

    // ---- What Java holds ----
    // A class FindClass finds (names in lookup form, "java/lang/String").
    void DefineClass(const std::string& name);
    // java.lang.Class and the engine's reflection helper, so that member lookups find IDs
    // that carry the member's name and signature, and classes are found by name.
    void DefineJavaReflection();
    // A new Java object of a defined class; the result is a local reference the test owns.
    JNIRef NewObjectOf(const std::string& className);
    // A new Java object of a boxed-primitive wrapper class holding the number; a local
    // reference the test owns. Its accessor ("intValue" and the rest) answers it.
    JNIRef NewBoxedOf(const std::string& wrapperClass, int64_t number, double real = 0.0);
    // A new Java int array, as ToIntArray makes it; a local reference the test owns.
    JNIRef NewIntArray(const std::vector<int32_t>& values);
    // A new Java object array of these elements (zero for a null one), as ToObjectArray makes
    // it; a local reference the test owns.
    JNIRef NewObjectArray(const std::vector<JNIRef>& elements);
    // The Java exception the next ExceptionOccurred reports.
    void SetPendingException(const std::string& message, const std::string& stackTrace);
    bool HasPendingException() const { return m_Pending != 0; }
    void ExceptionClearForFuzz() { m_Pending = 0; }
    // Raw calls of these names raise a script exception instead of answering.
    std::set<std::string> raiseOn;
    // What CallStaticObjectMethod answers: a new local reference to a new object of this class,
    // or zero when empty. The arguments of each such call are kept.
    std::string staticObjectResultClass;
    std::vector<JValueArray> staticObjectArguments;
    // The texts of the string arguments of each such call, as they were at the call.
    std::vector<std::vector<std::string>> staticObjectTexts;
    // What the primitive calls answer (converted to each family's type), and the class of the
    // new object CallObjectMethod answers with ("" for zero). Java's own reflection answers
    // first: "getClass", "getName", "getComponentType", "isArray", "isPrimitive", a wrapper's
    // accessor, "java.lang.reflect.Array"'s "getLength" and "get", "Class.forName" of a
    // defined class, and constructors of one primitive or string argument.
    int32_t primitiveAnswer = 0;
    JavaString stringAnswer;
    std::string objectAnswerClass; // "[I": a new int array of intArrayAnswer
    std::vector<int32_t> intArrayAnswer;
    // "[Ljava/lang/Object;": a new object array of these elements (zero for a null element).
    std::vector<JNIRef> objectArrayAnswer;
    // What each object field store was given, as Describe names it, with an array's numbers.
    std::vector<std::string> storedObjects;
    std::vector<std::vector<int64_t>> storedNumbers;
    // A Java exception the report's message call leaves pending.
    bool messageCallThrows = false;

    // ---- What was asked ----
    std::vector<std::string> calls;
    int LiveReferences() const { return static_cast<int>(m_References.size()); }
    int LiveLocalReferences() const;
    // The text of a string reference, the class name of any other reference ("" for none).
    std::string Describe(JNIRef reference) const;
    // The element class given with the last ToObjectArray, by name ("" for zero).
    std::string lastElementClass;

    // ---- The table's entries ----
    struct Entity
    {
        enum Kind
        {
            kClass,
            kObject,
            kString,
            kThrowable,
            kArray
        } kind = kObject;
        std::string name; // class name, or the string's text
        int classEntity = -1;
        std::string message, trace;
        std::vector<int64_t> numbers;
        double real = 0.0;         // a boxed float or double
        std::vector<int> elements; // entity numbers, -1 for null
    };
    JNIRef MakeReference(int entity, bool global);
    JNIRef ObjectAnswer();
    int EntityOf(JNIRef reference) const;
    int ClassNamed(const std::string& name);
    void Record(const std::string& call);
    std::vector<Entity> m_Entities;
    std::map<JNIRef, std::pair<int, bool>> m_References; // reference -> entity, global
    std::map<JNIRef, std::pair<std::string, std::string>> m_MethodIDs;
    JNIRef m_NextReference = 0x1000;
    int m_Pending = 0; // entity number + 1, 0 for none
    AndroidJNINativeTable m_Table{};
};
} // namespace OrvaneEngine::Testing
