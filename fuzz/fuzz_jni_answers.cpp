// The Android bridge's managed logic against a JNI side that answers with fuzz-chosen
// references, class names, arrays and pending exceptions: packing arguments, converting arrays
// both ways (to strings and to handles), unboxing Java objects and Java's calls into a script
// proxy. Nothing crashes or reads past an array, and an operation that completes leaves no local
// reference it made behind. Input: a world (classes, objects, strings, arrays), then operations,
// each an opcode byte and its operands.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaException.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidJavaRunnableProxy.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/_AndroidJNIHelper.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace JniAnswersFuzz
{
using FuzzRequire::Require;
using OrvaneEngine::AndroidJNIHelper;
using OrvaneEngine::JNIRef;
using OrvaneEngine::Testing::FakeJNI;

// A cursor over the input. Past the end Byte gives 0 and Text gives an empty string, so a short
// input still decodes into complete operands and no caller needs a check of its own.
struct Bytes
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Text()
    {
        // The length is at most 23 and is then cut to what remains: a length byte of 30 asks for
        // 30 % 24 = 6 bytes, and with 4 left the text has 4.
        const size_t length = Byte() % 24;
        const size_t take = std::min(length, size - std::min(at, size));
        std::string text(reinterpret_cast<const char*>(data + at), take);
        at += take;
        return text;
    }
};

// Picked by the high four bits of a thing's kind byte, modulo the table's size. The table mixes
// names the bridge may treat specially with plain ones and an int array's class.
const char* const kClassNames[] = {"java/lang/String", "java/lang/Object",  "java/lang/Throwable", "android/util/Log",
                                   "demo/A",           "java/lang/Integer", "java/lang/Class",     "[I"};

// A proxy whose one method hands its Java argument back.
class EchoProxy : public OrvaneEngine::AndroidJavaProxy
{
public:
    EchoProxy() = default;
    // Handing the argument back sends one object both ways through the bridge: from a Java
    // reference to a handle, and from the handle to the reference the call returns.
    OrvaneEngine::AndroidJavaObject* echo(OrvaneEngine::AndroidJavaObject* argument) { return argument; }
};

MonoClass* Corlib(const char* name)
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}
} // namespace JniAnswersFuzz

// libFuzzer calls this once before the first input, so the classes are registered a single time.
// The engine's classes come before EchoProxy, which looks up AndroidJavaProxy as its parent. The
// method's registered name, "echo", is the one the proxy operation below asks for.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterManagedEngineAssembly();
    mono_thread_attach(mono_domain_get());
    OrvaneEngine::AndroidJavaException::Register();
    OrvaneEngine::AndroidJavaObject::Register();
    OrvaneEngine::AndroidJavaProxy::Register();
    OrvaneEngine::AndroidJavaRunnableProxy::Register();
    ManagedClassBuilder(mono_orvane_register_image("JniAnswersFuzz.dll"), "Fuzz", "EchoProxy")
        .Parent(OrvaneEngine::EngineClass("AndroidJavaProxy"))
        .AlsoCppType<JniAnswersFuzz::EchoProxy>()
        .Method<&JniAnswersFuzz::EchoProxy::echo>("echo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace JniAnswersFuzz;
    // Built anew for each input, while the managed runtime and its classes live on from one input
    // to the next.
    FakeJNI fake;
    // Java's reflection answers, so that unboxing walks real classes and arrays.
    fake.DefineJavaReflection();
    fake.DefineClass("java/lang/reflect/Array");
    Bytes in{data, size};
    // The world: classes, objects, strings and arrays the Java side holds.
    std::vector<JNIRef> references = {0};
    // The list already holds the null reference, so the modulo picks below cannot divide by zero
    // and any operand may turn out null.
    const size_t things = in.Byte() % 16;
    for (size_t i = 0; i < things; ++i)
    {
        // The low two bits choose the thing, bit 3 takes the name from the input instead of the
        // table, and the high four bits index the table. 0x41 is thus an object of "demo/A". The
        // name is decoded even for strings and arrays, which do not use it.
        const uint8_t kind = in.Byte();
        const std::string name = (kind & 8) ? in.Text() : kClassNames[(kind >> 4) % std::size(kClassNames)];
        switch (kind % 4)
        {
        case 0:
            fake.DefineClass(name);
            references.push_back(OrvaneEngine::AndroidJNI::FindClass(name));
            break;
        case 1:
            references.push_back(fake.NewObjectOf(name));
            break;
        case 2:
            references.push_back(OrvaneEngine::AndroidJNI::NewStringUTF(in.Text()));
            break;
        default:
        {
            // Elements come from the references made so far, so an array can hold nulls, repeats
            // and earlier arrays, but not itself.
            std::vector<JNIRef> elements;
            for (size_t n = in.Byte() % 8; n > 0; --n)
                elements.push_back(references[in.Byte() % references.size()]);
            references.push_back(OrvaneEngine::AndroidJNI::ToObjectArray(elements, 0));
            break;
        }
        }
    }
    fake.calls.clear();
    // Every step uses up at least its opcode byte; the cap bounds the time a long input can take.
    for (int steps = 0; steps < 64 && !in.Done(); ++steps)
    {
        // The flag bits are also part of the number that op % 5 sees. 0xC0 sets a pending
        // exception, makes ToIntArray raise, and, as 192 % 5 is 2, runs the default case. Bit 0x20
        // only matters for raising when 0x40 is set.
        const uint8_t op = in.Byte();
        if (op & 0x80)
            fake.SetPendingException(in.Text(), in.Text());
        if (op & 0x40)
            fake.raiseOn.insert((op & 0x20) ? "NewStringUTF" : "ToIntArray");
        // Taken afresh for each step, so the world's own references, and any left by an earlier
        // step that threw, are part of the baseline.
        const int before = fake.LiveLocalReferences();
        try
        {
            switch (op % 5)
            {
            case 0:
            {
                // Up to five arguments, each a string, a boxed int or an int array of 0 to 4
                // elements. A pick of 8 gives 8 % 3 = 2, an array, of length 8 % 5 = 3.
                std::vector<MonoObject*> args;
                for (size_t n = in.Byte() % 6; n > 0; --n)
                {
                    const uint8_t pick = in.Byte();
                    if (pick % 3 == 0)
                        args.push_back(reinterpret_cast<MonoObject*>(mono_string_new_wrapper(in.Text().c_str())));
                    else if (pick % 3 == 1)
                    {
                        const int32_t value = pick;
                        args.push_back(mono_value_box(mono_domain_get(), Corlib("Int32"), &value));
                    }
                    else
                    {
                        MonoArray* array = mono_array_new(mono_domain_get(), Corlib("Int32"), pick % 5);
                        args.push_back(array);
                    }
                }
                const OrvaneEngine::JValueArray packed = AndroidJNIHelper::CreateJNIArgArray(args);
                // Releasing needs the managed arguments beside the packed values, and must come
                // before the count is compared, as packing may have made local references for
                // them.
                AndroidJNIHelper::DeleteJNIArgArray(args, packed);
                Require(fake.LiveLocalReferences() == before);
                break;
            }
            case 1:
            {
                // The pick's top bit asks for handles instead of strings; the handles keep global
                // references only, so the local count is still where it was.
                const uint8_t pick = in.Byte();
                // The pick is not limited to arrays: null, a string or a plain object can be
                // passed as one. When the conversion returns at all, its length must agree with
                // what JNI reports for the same reference.
                const JNIRef array = references[pick % references.size()];
                MonoClass* element =
                    (pick & 0x80) ? OrvaneEngine::EngineClass("AndroidJavaObject") : mono_orvane_defaults().stringClass;
                MonoArray* converted = AndroidJNIHelper::ConvertFromJNIArray(element, array);
                Require(converted != nullptr);
                Require(static_cast<int32_t>(mono_array_length(converted)) ==
                        OrvaneEngine::AndroidJNI::GetArrayLength(array));
                Require(fake.LiveLocalReferences() == before);
                break;
            }
            case 3:
            {
                // The handle made below takes over the local reference it is given and deletes it.
                // A new one is therefore made for it, which keeps the entry in the world's list
                // usable by later steps.
                const JNIRef local = OrvaneEngine::AndroidJNI::NewLocalRef(references[in.Byte() % references.size()]);
                if (local == 0)
                    break;
                const ScriptRef<OrvaneEngine::AndroidJavaObject> handle =
                    OrvaneEngine::AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(local);
                OrvaneEngine::_AndroidJNIHelper::Unbox(handle.Get());
                Require(fake.LiveLocalReferences() == before);
                break;
            }
            case 4:
            {
                // An odd byte names the method EchoProxy really has; otherwise the name is any
                // reference of the world, perhaps null or no string at all. The count is not
                // compared here, since a name string made for the call is not deleted.
                const ScriptRef<EchoProxy> proxy = Scripting::New<EchoProxy>();
                const JNIRef name = (in.Byte() & 1) ? OrvaneEngine::AndroidJNI::NewStringUTF(std::string("echo"))
                                                    : references[in.Byte() % references.size()];
                const JNIRef result = OrvaneEngine::_AndroidJNIHelper::InvokeJavaProxyMethod(
                    proxy.Get(), name, references[in.Byte() % references.size()]);
                // The answer is a local reference that belongs to the caller.
                OrvaneEngine::AndroidJNISafe::DeleteLocalRef(result);
                break;
            }
            // Reached when op % 5 is 2. The new array's elements are all null, so this converts 0
            // to 5 null strings.
            default:
            {
                MonoArray* strings =
                    mono_array_new(mono_domain_get(), mono_orvane_defaults().stringClass, in.Byte() % 6);
                const JNIRef converted = AndroidJNIHelper::ConvertToJNIArray(strings);
                OrvaneEngine::AndroidJNISafe::DeleteLocalRef(converted);
                Require(fake.LiveLocalReferences() == before);
                break;
            }
            }
        }
        catch (const MonoException&)
        {
            // A Java exception or a failed raw call ends the operation; what it made so far is
            // left, by design.
        }
        // Runs after a completed step and after a caught exception alike; otherwise a failure set
        // up for one step would also strike the next.
        fake.raiseOn.clear();
        fake.ExceptionClearForFuzz();
        // Collecting after every step, once the planned failures are cleared, lets dropped handles
        // and proxies go while the fake is still alive.
        mono_gc_collect(0);
    }
    return 0;
}
