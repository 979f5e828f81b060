/*
 * Simulates a Java runtime in memory for tests by filling a table of JNI calls and installing it
 * for the lifetime of one FakeJNI. Classes, objects, strings, arrays and throwables are entities
 * in a growing list, and a reference is a number mapped to an entity's index and a local or global
 * flag. The table's functions reach the living instance through s_Current, log their calls, and
 * answer from the entities or from values the test has set. Logged calls that go through
 * RaiseIfAsked can also be made to fail by name.
 */
#include "scripting-api/Android/Testing/FakeJNI.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Android/AndroidReflection.h"

#include <cassert>
#include <type_traits>
#include <utility>

namespace OrvaneEngine::Testing
{
namespace
{
// The table's functions capture nothing, so this pointer is their only way to the fake's state;
// hence one instance at a time.
FakeJNI* s_Current = nullptr;

FakeJNI& F()
{
    return FakeJNI::Current();
}

void RaiseIfAsked(const std::string& call)
{
    // Logged before the check, so a call that is made to fail still shows up in the log. The key
    // in raiseOn must equal the logged text exactly, for example "FindClass java/lang/String".
    F().Record(call);
    if (F().raiseOn.count(call) != 0)
        throw System::Exception("raw call " + call + " failed");
}

JNIRef LocalTo(int entity)
{
    // Turns the "no entity" index of -1 into a null reference, which lets callers pass on the
    // result of a search or of EntityOf unchecked.
    return entity < 0 ? 0 : F().MakeReference(entity, false);
}

std::string MethodName(JNIRef id)
{
    return F().m_MethodIDs.count(id) ? F().m_MethodIDs[id].first : "?";
}

// The pointer leads into the entity list and must not be used after something adds an entity,
// which ClassNamed can do too.
const FakeJNI::Entity* EntityAt(JNIRef reference)
{
    const int entity = F().EntityOf(reference);
    return entity < 0 ? nullptr : &F().m_Entities[static_cast<size_t>(entity)];
}

bool IsPrimitiveName(const std::string& name)
{
    for (const char* primitive : {"int", "boolean", "byte", "short", "long", "float", "double", "char"})
        if (name == primitive)
            return true;
    return false;
}

// What Java reports of a class: dotted names, array classes by descriptor.
std::string ReportedName(const std::string& name)
{
    std::string reported = name;
    for (char& c : reported)
        if (c == '/')
            c = '.';
    return reported;
}

// The component class of an array class named by descriptor, or -1.
int ComponentOf(const std::string& arrayName)
{
    // Two forms are understood. "[I" has length 2 and gives "int"; "[Ljava/lang/String;" has
    // length 19, so the 16 characters from index 2 give "java/lang/String". A nested array such as
    // "[[I" fits neither and gives -1. The component class is created if it does not exist yet.
    if (arrayName.size() < 2 || arrayName[0] != '[')
        return -1;
    static const std::pair<char, const char*> kPrimitiveNames[] = {{'I', "int"},    {'Z', "boolean"}, {'B', "byte"},
                                                                   {'S', "short"},  {'J', "long"},    {'F', "float"},
                                                                   {'D', "double"}, {'C', "char"}};
    for (const auto& [code, name] : kPrimitiveNames)
        if (arrayName[1] == code && arrayName.size() == 2)
            return F().ClassNamed(name);
    if (arrayName[1] == 'L' && arrayName.back() == ';')
        return F().ClassNamed(arrayName.substr(2, arrayName.size() - 3));
    return -1;
}

// Java's own answers to a primitive call, when it is one of reflection's or an accessor's.
bool ReflectionAnswer(JNIRef object, const std::string& name, const JValueArray& args, int64_t& number, double& real)
{
    const FakeJNI::Entity* target = EntityAt(object);
    // Here the array is the first argument and not the target, so this case comes before the
    // target's null check.
    if (name == "getLength" && args.size() == 1)
    {
        const FakeJNI::Entity* array = EntityAt(args[0].l);
        // Arrays built by this fake fill either elements or numbers, so the sum is the length: an
        // int array of 4 and 5 gives 0 + 2.
        number = array == nullptr ? 0 : static_cast<int64_t>(array->elements.size() + array->numbers.size());
        return true;
    }
    if (target == nullptr)
        return false;
    if (target->kind == FakeJNI::Entity::kClass && (name == "isArray" || name == "isPrimitive"))
    {
        number = name == "isArray" ? (!target->name.empty() && target->name[0] == '[') : IsPrimitiveName(target->name);
        return true;
    }
    // Matches names such as "intValue"; the bare word "Value" is too short. The target must also
    // hold exactly one number, which is how a boxed value is told from an ordinary object.
    const bool accessor = name.size() > 5 && name.compare(name.size() - 5, 5, "Value") == 0;
    if (accessor && target->kind == FakeJNI::Entity::kObject && target->numbers.size() == 1)
    {
        // Both forms are handed back, and the caller picks the one that suits its return type.
        number = target->numbers[0];
        real = target->real;
        return true;
    }
    return false;
}

template<class R, class... A>
R Unasked(A...)
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}
} // namespace

FakeJNI::FakeJNI()
{
    assert(s_Current == nullptr);
    s_Current = this;
    // Starts from the constant table, so an entry that is not replaced below keeps that table's
    // behaviour.
    m_Table = AndroidJNIConstantTable();
    m_Table.ExceptionOccurred = []() -> JNIRef
    {
        F().Record("ExceptionOccurred");
        // m_Pending is the entity's index plus one, which leaves 0 free to mean that nothing is
        // pending. Asking does not clear it, and each time it is set a new local reference is
        // handed out.
        return F().m_Pending != 0 ? LocalTo(F().m_Pending - 1) : 0;
    };
    m_Table.ExceptionClear = []
    {
        F().Record("ExceptionClear");
        F().m_Pending = 0;
    };
    // Finds only classes that already exist, unlike ClassNamed, so a test has to define a class
    // before code can find it. A class created as a side effect, such as the string class after
    // the first string, is found as well.
    m_Table.FindClass = [](const std::string& name) -> JNIRef
    {
        RaiseIfAsked("FindClass " + name);
        for (size_t i = 0; i < F().m_Entities.size(); ++i)
            if (F().m_Entities[i].kind == Entity::kClass && F().m_Entities[i].name == name)
                return LocalTo(static_cast<int>(i));
        return 0;
    };
    m_Table.NewGlobalRef = [](JNIRef object) -> JNIRef
    {
        F().Record("NewGlobalRef");
        const int entity = F().EntityOf(object);
        return entity < 0 ? 0 : F().MakeReference(entity, true);
    };
    m_Table.NewLocalRef = [](JNIRef object) -> JNIRef
    {
        F().Record("NewLocalRef");
        return LocalTo(F().EntityOf(object));
    };
    m_Table.DeleteGlobalRef = [](JNIRef object)
    {
        // Described before the entry is erased, since afterwards the reference would give an empty
        // text.
        F().Record("DeleteGlobalRef " + F().Describe(object));
        auto found = F().m_References.find(object);
        // Erases only a global reference. A local one passed here by mistake stays alive and is
        // still counted by LiveLocalReferences; DeleteLocalRef mirrors this rule.
        if (found != F().m_References.end() && found->second.second)
            F().m_References.erase(found);
    };
    m_Table.DeleteLocalRef = [](JNIRef object)
    {
        F().Record("DeleteLocalRef " + F().Describe(object));
        auto found = F().m_References.find(object);
        if (found != F().m_References.end() && !found->second.second)
            F().m_References.erase(found);
    };
    m_Table.GetObjectClass = [](JNIRef object) -> JNIRef
    {
        RaiseIfAsked("GetObjectClass");
        const int entity = F().EntityOf(object);
        return entity < 0 ? 0 : LocalTo(F().m_Entities[static_cast<size_t>(entity)].classEntity);
    };
    // One function stands in for all four ID lookups, so fields and static members are logged as
    // "GetMethodID" too, and raiseOn must use that text. With a live class, whatever name is asked
    // for gets an ID.
    auto methodID = [](JNIRef klass, const std::string& name, const std::string& signature) -> JNIRef
    {
        RaiseIfAsked("GetMethodID " + name);
        if (F().EntityOf(klass) < 0)
            return 0;
        // IDs come from the same counter as references, so the two kinds of number do not collide.
        const JNIRef id = F().m_NextReference++;
        F().m_MethodIDs[id] = {name, signature};
        return id;
    };
    m_Table.GetMethodID = methodID;
    m_Table.GetStaticMethodID = methodID;
    m_Table.GetFieldID = methodID;
    m_Table.GetStaticFieldID = methodID;
    auto fromReflected = [](JNIRef member) -> JNIRef
    {
        F().Record("FromReflected");
        const Entity* reflected = EntityAt(member);
        if (reflected == nullptr || reflected->name.empty())
            return 0;
        // Gives the reflected member an ID that carries its name and signature, which
        // CallStaticObjectMethod stored in the entity's name and message.
        const JNIRef id = F().m_NextReference++;
        F().m_MethodIDs[id] = {reflected->name, reflected->message};
        return id;
    };
    m_Table.FromReflectedMethod = fromReflected;
    m_Table.FromReflectedField = fromReflected;
    m_Table.NewStringUTF = [](const JavaString& text) -> JNIRef
    {
        RaiseIfAsked("NewStringUTF");
        if (!text)
            return 0;
        Entity string;
        string.kind = Entity::kString;
        string.name = *text;
        // ClassNamed may itself add an entity, so the string is built aside and appended
        // afterwards; only then is the last index the string's own.
        string.classEntity = F().ClassNamed("java/lang/String");
        F().m_Entities.push_back(string);
        return LocalTo(static_cast<int>(F().m_Entities.size() - 1));
    };
    m_Table.GetStringUTFChars = [](JNIRef string) -> JavaString
    {
        F().Record("GetStringUTFChars");
        const int entity = F().EntityOf(string);
        if (entity < 0 || F().m_Entities[static_cast<size_t>(entity)].kind != Entity::kString)
            return std::nullopt;
        return F().m_Entities[static_cast<size_t>(entity)].name;
    };
    m_Table.CallStringMethod = [](JNIRef object, JNIRef id, const JValueArray&) -> JavaString
    {
        const std::string name = F().m_MethodIDs.count(id) ? F().m_MethodIDs[id].first : "?";
        RaiseIfAsked("CallStringMethod " + name);
        const int entity = F().EntityOf(object);
        if (entity < 0)
            return std::nullopt;
        const Entity& target = F().m_Entities[static_cast<size_t>(entity)];
        // A class stored as "java/lang/String" is reported as "java.lang.String".
        if (name == "getName" && target.kind == Entity::kClass)
            return ReportedName(target.name);
        if (name == "toString" && target.kind == Entity::kString)
            return target.name;
        if (name == "toString" && target.kind == Entity::kThrowable)
        {
            // Copied first: a new exception adds an entity, which may move the others.
            const std::string message = target.message;
            // The message is still returned, with a new exception left pending, so a test can
            // exercise code that reads a throwable while another one is raised.
            if (F().messageCallThrows)
                F().SetPendingException("thrown while reporting", "");
            return message;
        }
        // Everything not recognised above gets the answer set by the test.
        return F().stringAnswer;
    };
    m_Table.CallStaticStringMethod = [](JNIRef, JNIRef id, const JValueArray& args) -> JavaString
    {
        const std::string name = F().m_MethodIDs.count(id) ? F().m_MethodIDs[id].first : "?";
        RaiseIfAsked("CallStaticStringMethod " + name);
        if (name == "getStackTraceString" && args.size() == 1)
        {
            const int entity = F().EntityOf(args[0].l);
            if (entity >= 0 && F().m_Entities[static_cast<size_t>(entity)].kind == Entity::kThrowable)
                return F().m_Entities[static_cast<size_t>(entity)].trace;
        }
        return std::nullopt;
    };
    m_Table.CallStaticObjectMethod = [](JNIRef, JNIRef id, const JValueArray& args) -> JNIRef
    {
        const std::string name = F().m_MethodIDs.count(id) ? F().m_MethodIDs[id].first : "?";
        RaiseIfAsked("CallStaticObjectMethod " + name);
        F().staticObjectArguments.push_back(args);
        std::vector<std::string> texts;
        // The texts are captured during the call because callers such as AndroidReflection delete
        // their strings right after it. An argument that is not a live reference adds an empty
        // text, which keeps positions equal to those in args.
        for (const jvalue& value : args)
            texts.push_back(F().EntityOf(value.l) >= 0 ? F().Describe(value.l) : std::string());
        F().staticObjectTexts.push_back(texts);
        // A result class set by the test switches off the built-in answers here and below, so that
        // the call returns a new object of that class instead.
        if (F().staticObjectResultClass.empty() &&
            (name == "getConstructorID" || name == "getMethodID" || name == "getFieldID"))
        {
            // The reflected member, named and signed as asked; its ID carries both.
            Entity member;
            member.kind = Entity::kObject;
            member.classEntity = F().ClassNamed("java/lang/reflect/Member");
            // For getMethodID with a class, "add", "(I)V" and false, texts[1] becomes the name and
            // texts[2] the signature. A constructor lookup passes no name, so its signature is
            // texts[1] and the name is "<init>".
            member.name = name == "getConstructorID" ? "<init>" : texts.size() > 1 ? texts[1] : "";
            member.message =
                name == "getConstructorID" ? (texts.size() > 1 ? texts[1] : "") : (texts.size() > 2 ? texts[2] : "");
            F().m_Entities.push_back(member);
            return LocalTo(static_cast<int>(F().m_Entities.size() - 1));
        }
        if (F().staticObjectResultClass.empty() && name == "forName" && args.size() == 1)
        {
            // Entities store slashed names while forName is given dotted ones, so
            // "java.lang.String" is looked up as "java/lang/String". An unknown class gives a null
            // reference and no pending exception.
            std::string slashed = texts[0];
            for (char& c : slashed)
                if (c == '.')
                    c = '/';
            for (size_t i = 0; i < F().m_Entities.size(); ++i)
                if (F().m_Entities[i].kind == Entity::kClass && F().m_Entities[i].name == slashed)
                    return LocalTo(static_cast<int>(i));
            return 0;
        }
        if (F().staticObjectResultClass.empty() && name == "get" && args.size() == 2)
        {
            const Entity* array = EntityAt(args[0].l);
            const int32_t index = args[1].i;
            if (array == nullptr || index < 0)
                return 0;
            // An object array answers from elements, where -1 stands for null and becomes a null
            // reference. An int array has no elements and falls through to numbers, whose entry is
            // boxed as an Integer.
            if (static_cast<size_t>(index) < array->elements.size())
                return LocalTo(array->elements[static_cast<size_t>(index)]);
            if (static_cast<size_t>(index) < array->numbers.size())
                return F().NewBoxedOf("java/lang/Integer", array->numbers[static_cast<size_t>(index)]);
            return 0;
        }
        return F().staticObjectResultClass.empty() ? 0 : F().NewObjectOf(F().staticObjectResultClass);
    };
// Generates the instance and static call for each primitive type. The instance call first tries
// ReflectionAnswer and takes real for floating-point types and number for the others; the static
// call goes straight to the test's primitiveAnswer. The logged text names the primitive but not
// the Java method.
#define ORVANE_FAKE_JNI_PRIMITIVE_CALLS(Name, Type)                                                                    \
    m_Table.Call##Name##Method = [](JNIRef object, JNIRef id, const JValueArray& args) -> Type                         \
    {                                                                                                                  \
        RaiseIfAsked("Call" #Name "Method");                                                                           \
        int64_t number = 0;                                                                                            \
        double real = 0.0;                                                                                             \
        if (ReflectionAnswer(object, MethodName(id), args, number, real))                                              \
            return std::is_floating_point_v<Type> ? static_cast<Type>(real) : static_cast<Type>(number);               \
        return static_cast<Type>(F().primitiveAnswer);                                                                 \
    };                                                                                                                 \
    m_Table.CallStatic##Name##Method = [](JNIRef, JNIRef, const JValueArray&) -> Type                                  \
    {                                                                                                                  \
        RaiseIfAsked("CallStatic" #Name "Method");                                                                     \
        return static_cast<Type>(F().primitiveAnswer);                                                                 \
    };
    ORVANE_JNI_PRIMITIVES(ORVANE_FAKE_JNI_PRIMITIVE_CALLS)
#undef ORVANE_FAKE_JNI_PRIMITIVE_CALLS
    m_Table.CallVoidMethod = [](JNIRef, JNIRef, const JValueArray&) { RaiseIfAsked("CallVoidMethod"); };
    m_Table.CallStaticVoidMethod = [](JNIRef, JNIRef, const JValueArray&) { RaiseIfAsked("CallStaticVoidMethod"); };
    m_Table.CallObjectMethod = [](JNIRef object, JNIRef id, const JValueArray&) -> JNIRef
    {
        RaiseIfAsked("CallObjectMethod");
        const std::string name = MethodName(id);
        if (const Entity* target = EntityAt(object))
        {
            // The class of a class is java/lang/Class, while other entities give the class they
            // were made with.
            if (name == "getClass")
                return LocalTo(target->kind == Entity::kClass ? F().ClassNamed("java/lang/Class")
                                                              : target->classEntity);
            if (name == "getComponentType" && target->kind == Entity::kClass)
                return LocalTo(ComponentOf(target->name));
        }
        return F().ObjectAnswer();
    };
    // Shared by instance and static fields, so both are logged as "GetObjectField"; storing below
    // follows the same pattern.
    auto fetchObject = [](JNIRef, JNIRef) -> JNIRef
    {
        RaiseIfAsked("GetObjectField");
        return F().ObjectAnswer();
    };
    m_Table.GetObjectField = fetchObject;
    m_Table.GetStaticObjectField = fetchObject;
    auto storeObject = [](JNIRef, JNIRef, JNIRef value)
    {
        RaiseIfAsked("SetObjectField");
        // Text and numbers are copied at the moment of storing, so a test can read them after the
        // reference is deleted. Both lists grow together, and a null value adds an empty entry to
        // each.
        F().storedObjects.push_back(F().Describe(value));
        const Entity* stored = EntityAt(value);
        F().storedNumbers.push_back(stored != nullptr ? stored->numbers : std::vector<int64_t>{});
    };
    m_Table.SetObjectField = storeObject;
    m_Table.SetStaticObjectField = storeObject;
    m_Table.NewObject = [](JNIRef klass, JNIRef id, const JValueArray& args) -> JNIRef
    {
        RaiseIfAsked("NewObject");
        const int classEntity = F().EntityOf(klass);
        if (classEntity < 0)
            return 0;
        const std::string signature = F().m_MethodIDs.count(id) ? F().m_MethodIDs[id].second : "";
        Entity made;
        made.kind = Entity::kObject;
        made.classEntity = classEntity;
        // The character after the opening bracket gives the type of a single argument. With "(I)V"
        // and the argument 5, signature[1] is 'I' and the object holds the number 5, which
        // "intValue" later reads back.
        if (args.size() == 1 && signature.size() > 1)
        {
            const jvalue& value = args[0];
            switch (signature[1])
            {
            case 'I':
                made.numbers = {value.i};
                break;
            case 'Z':
                made.numbers = {value.z ? 1 : 0};
                break;
            case 'B':
                made.numbers = {value.b};
                break;
            case 'S':
                made.numbers = {value.s};
                break;
            case 'J':
                made.numbers = {value.j};
                break;
            case 'C':
                made.numbers = {value.c};
                break;
            case 'F':
                // The 0 only keeps the count of numbers at one, without which ReflectionAnswer
                // would not treat the object as a boxed value; the value itself is in real. The
                // double case does the same.
                made.numbers = {0};
                made.real = value.f;
                break;
            case 'D':
                made.numbers = {0};
                made.real = value.d;
                break;
            default:
                // An object constructed from a string becomes a string entity with the same text,
                // so GetStringUTFChars can read it. Another kind of reference leaves the new
                // object without content.
                if (const Entity* text = EntityAt(value.l); text != nullptr && text->kind == Entity::kString)
                {
                    made.kind = Entity::kString;
                    made.name = text->name;
                }
            }
        }
        F().m_Entities.push_back(made);
        return LocalTo(static_cast<int>(F().m_Entities.size() - 1));
    };
    m_Table.GetArrayLength = [](JNIRef array) -> int32_t
    {
        RaiseIfAsked("GetArrayLength");
        const int entity = F().EntityOf(array);
        if (entity < 0)
            return 0;
        const Entity& target = F().m_Entities[static_cast<size_t>(entity)];
        return static_cast<int32_t>(target.elements.size() + target.numbers.size());
    };
    m_Table.ToIntArray = [](const std::vector<int32_t>& values) -> JNIRef
    {
        RaiseIfAsked("ToIntArray");
        Entity array;
        array.kind = Entity::kArray;
        array.name = "[I";
        array.classEntity = F().ClassNamed(array.name);
        // The values are widened to the 64-bit numbers that boxed objects use too, and
        // FromIntArray narrows them again.
        array.numbers.assign(values.begin(), values.end());
        F().m_Entities.push_back(array);
        return LocalTo(static_cast<int>(F().m_Entities.size() - 1));
    };
    m_Table.FromIntArray = [](JNIRef reference) -> std::optional<std::vector<int32_t>>
    {
        RaiseIfAsked("FromIntArray");
        const int entity = F().EntityOf(reference);
        if (entity < 0)
            return std::nullopt;
        std::vector<int32_t> values;
        for (int64_t n : F().m_Entities[static_cast<size_t>(entity)].numbers)
            values.push_back(static_cast<int32_t>(n));
        return values;
    };
    m_Table.ToObjectArray = [](const std::vector<JNIRef>& elements, JNIRef elementClass) -> JNIRef
    {
        RaiseIfAsked("ToObjectArray");
        // The element class is only remembered for the test; the array itself is named as an array
        // of java/lang/Object whatever class was given.
        F().lastElementClass = F().Describe(elementClass);
        return F().NewObjectArray(elements);
    };
    m_Table.NewObjectArray = [](int32_t length, JNIRef elementClass, JNIRef) -> JNIRef
    {
        F().Record("NewObjectArray");
        Entity array;
        array.kind = Entity::kArray;
        // An element class "java/lang/String" gives "[Ljava/lang/String;", the form ComponentOf
        // takes apart again.
        array.name = "[L" + F().Describe(elementClass) + ";";
        array.classEntity = F().ClassNamed(array.name);
        // New slots start as -1, meaning null, and a negative length is treated as 0. The third
        // argument, the initial element, is not read.
        array.elements.assign(static_cast<size_t>(std::max(length, 0)), -1);
        F().m_Entities.push_back(array);
        return LocalTo(static_cast<int>(F().m_Entities.size() - 1));
    };
    m_Table.SetObjectArrayElement = [](JNIRef array, int32_t index, JNIRef value)
    {
        F().Record("SetObjectArrayElement");
        const int entity = F().EntityOf(array);
        if (entity < 0)
            return;
        std::vector<int>& elements = F().m_Entities[static_cast<size_t>(entity)].elements;
        // An index out of range is ignored without raising. A null or deleted reference stores -1,
        // so the slot reads back as null.
        if (index >= 0 && static_cast<size_t>(index) < elements.size())
            elements[static_cast<size_t>(index)] = F().EntityOf(value);
    };
    m_Table.GetObjectArrayElement = [](JNIRef array, int32_t index) -> JNIRef
    {
        F().Record("GetObjectArrayElement");
        const int entity = F().EntityOf(array);
        if (entity < 0)
            return 0;
        const std::vector<int>& elements = F().m_Entities[static_cast<size_t>(entity)].elements;
        if (index < 0 || static_cast<size_t>(index) >= elements.size())
            return 0;
        // Each read of a non-null element makes a new local reference, which counts as live until
        // it is deleted.
        return LocalTo(elements[static_cast<size_t>(index)]);
    };
    // Installed last, when the table is complete. The rest of the program then holds a pointer
    // into this object, so it must stay in place until the destructor withdraws it.
    SetAndroidJNINativeForTests(&m_Table);
}

FakeJNI::~FakeJNI()
{
    // The table is withdrawn before s_Current is cleared, because its functions need the current
    // instance.
    SetAndroidJNINativeForTests(nullptr);
    s_Current = nullptr;
}

FakeJNI& FakeJNI::Current()
{
    assert(s_Current != nullptr);
    return *s_Current;
}

void FakeJNI::Record(const std::string& call)
{
    calls.push_back(call);
}

int FakeJNI::ClassNamed(const std::string& name)
{
    // Reusing an existing entity keeps one index per class name, so two references to the same
    // class lead to the same entity.
    for (size_t i = 0; i < m_Entities.size(); ++i)
        if (m_Entities[i].kind == Entity::kClass && m_Entities[i].name == name)
            return static_cast<int>(i);
    Entity klass;
    klass.kind = Entity::kClass;
    klass.name = name;
    m_Entities.push_back(klass);
    return static_cast<int>(m_Entities.size() - 1);
}

void FakeJNI::DefineClass(const std::string& name)
{
    ClassNamed(name);
}

JNIRef FakeJNI::NewObjectOf(const std::string& className)
{
    Entity object;
    object.kind = Entity::kObject;
    object.classEntity = ClassNamed(className);
    m_Entities.push_back(object);
    return MakeReference(static_cast<int>(m_Entities.size() - 1), false);
}

void FakeJNI::DefineJavaReflection()
{
    // Defines what FindClass must find for AndroidReflection::Helper() to succeed; the helper's
    // methods are answered in CallStaticObjectMethod.
    DefineClass("java/lang/Class");
    DefineClass(AndroidReflection::kHelperClass);
}

JNIRef FakeJNI::ObjectAnswer()
{
    // Builds a new entity for each call, so repeated answers are equal in content but not the same
    // object. An empty class name means a null answer.
    if (objectAnswerClass == "[I")
        return NewIntArray(intArrayAnswer);
    if (objectAnswerClass == "[Ljava/lang/Object;")
        return NewObjectArray(objectArrayAnswer);
    return objectAnswerClass.empty() ? 0 : NewObjectOf(objectAnswerClass);
}

JNIRef FakeJNI::NewBoxedOf(const std::string& wrapperClass, int64_t number, double real)
{
    Entity object;
    object.kind = Entity::kObject;
    object.classEntity = ClassNamed(wrapperClass);
    object.numbers = {number};
    object.real = real;
    m_Entities.push_back(object);
    return MakeReference(static_cast<int>(m_Entities.size() - 1), false);
}

JNIRef FakeJNI::NewObjectArray(const std::vector<JNIRef>& elements)
{
    Entity array;
    array.kind = Entity::kArray;
    array.name = "[Ljava/lang/Object;";
    array.classEntity = ClassNamed(array.name);
    // Entities are stored and not references, so the array keeps its elements after the caller
    // deletes the references it passed in.
    for (JNIRef element : elements)
        array.elements.push_back(EntityOf(element));
    m_Entities.push_back(array);
    return MakeReference(static_cast<int>(m_Entities.size() - 1), false);
}

JNIRef FakeJNI::NewIntArray(const std::vector<int32_t>& values)
{
    Entity array;
    array.kind = Entity::kArray;
    array.name = "[I";
    array.classEntity = ClassNamed(array.name);
    array.numbers.assign(values.begin(), values.end());
    m_Entities.push_back(array);
    return MakeReference(static_cast<int>(m_Entities.size() - 1), false);
}

void FakeJNI::SetPendingException(const std::string& message, const std::string& stackTrace)
{
    Entity throwable;
    throwable.kind = Entity::kThrowable;
    throwable.classEntity = ClassNamed("java/lang/RuntimeException");
    throwable.message = message;
    throwable.trace = stackTrace;
    m_Entities.push_back(throwable);
    // The size after appending is the new index plus one: a throwable at index 2 sets 3, and
    // ExceptionOccurred subtracts the one again.
    m_Pending = static_cast<int>(m_Entities.size());
}

JNIRef FakeJNI::MakeReference(int entity, bool global)
{
    // Numbers are not reused, so a deleted reference stays unknown and cannot come to mean another
    // object.
    const JNIRef reference = m_NextReference++;
    m_References[reference] = {entity, global};
    return reference;
}

int FakeJNI::EntityOf(JNIRef reference) const
{
    auto found = m_References.find(reference);
    return found == m_References.end() ? -1 : found->second.first;
}

int FakeJNI::LiveLocalReferences() const
{
    int count = 0;
    // The flag is true for global references, which are skipped. Comparing the count before and
    // after a piece of code shows whether it left local references behind.
    for (const auto& [reference, entry] : m_References)
        count += entry.second ? 0 : 1;
    return count;
}

std::string FakeJNI::Describe(JNIRef reference) const
{
    const int entity = EntityOf(reference);
    // Null, deleted and unknown references all give an empty text, so a logged deletion of one
    // ends right after the call's name and a space.
    if (entity < 0)
        return "";
    const Entity& target = m_Entities[static_cast<size_t>(entity)];
    if (target.kind == Entity::kString || target.kind == Entity::kClass || target.kind == Entity::kArray)
        return target.name;
    if (target.kind == Entity::kThrowable)
        return "throwable";
    // Plain objects are told apart only by class, as in "object of java/lang/Integer", so two of
    // the same class look alike in the log.
    return target.classEntity >= 0 ? "object of " + m_Entities[static_cast<size_t>(target.classEntity)].name : "";
}
} // namespace OrvaneEngine::Testing
