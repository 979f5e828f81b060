/*
 * Plays the driver's side of the GL interface without a GPU: a table holds a separate recording
 * function for each entry point and name suffix, and hand-written functions take over where a
 * caller needs a scripted result. Constructing a driver makes it the current one and installs a
 * resolver, so the loader's look-ups end in Resolve. The functions handed out carry no object:
 * when called, they find the current driver, append their text to its calls and read answers from
 * its fields. A scripted function therefore needs a living driver, while a plain recorder without
 * one just drops its text. The counting methods work on the recorded text alone.
 */
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"

#include "Runtime/GfxDevice/opengles/ApiFuncGLES.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

// The only link from plain GL function pointers to an object; the driver constructed last takes it
// over.
FakeDriverGLES* FakeDriverGLES::s_Current = nullptr;

namespace
{
// The index into this list is the variant number used throughout: 0 is the bare name, and 1 must
// stay EXT because the glDiscardFramebufferEXT cases rely on it.
constexpr int kVariantCount = 8;
const char* const kSuffixes[kVariantCount] = {"", "EXT", "OES", "NV", "ARB", "KHR", "IMG", "APPLE"};

// ---- Argument formatting ----

template<typename T>
void AppendArg(std::string& out, T value)
{
    // Addresses change from run to run, so a pointer shows only as set or null, which keeps the
    // text comparable. Integers of any width go through long long: a GLboolean prints as a number,
    // and a GLuint64 with all bits set prints as -1.
    if constexpr (std::is_pointer_v<T>)
        out += value ? "p" : "0";
    else if constexpr (std::is_floating_point_v<T>)
    {
        // %g keeps six significant digits and drops trailing zeros, so 0.5f gives "0.5" and 1.0f
        // gives "1", the same text as the integer 1.
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        out += text;
    }
    else
        out += std::to_string(static_cast<long long>(value));
}

template<typename... A>
std::string FormatCall(const std::string& name, A... args)
{
    std::string text = name + "(";
    // The fold runs left to right, and each step writes its separator before clearing the flag:
    // the values 3553 and 5 become "3553,5", and an empty pack leaves "name()".
    bool first = true;
    ((text += first ? "" : ",", first = false, AppendArg(text, args)), ...);
    return text + ")";
}

std::string NameOf(int slot, int variant)
{
    const std::string base = GetApiFuncSlotName(slot);
    // This extension is not the core name plus a suffix. Resolve hands out the same table entry
    // for it, so the recorded text has to carry the name the loader asked for.
    if (slot == kGLSlot_glInvalidateFramebuffer && variant == 1)
        return "glDiscardFramebufferEXT";
    return base + kSuffixes[variant];
}

void Record(const std::string& call)
{
    if (FakeDriverGLES* driver = FakeDriverGLES::Current())
        driver->calls.push_back(call);
}

// ---- Generic recorders: one distinct function per slot and name form ----
// There are some 1,700 of them, so each only hands its slot, name form and arguments on: the
// text is made by code shared per signature and by one formatter.

// An argument as the recorded text shows it, the way AppendArg writes it.
struct ArgText
{
    enum Kind : unsigned char
    {
        kInteger,
        kReal,
        kPointer
    } kind;
    // Holds the value of a kInteger, or 1 or 0 for a kPointer that is set or null; only kReal uses
    // the other field.
    long long integer;
    double real;
};

// Makes the same three-way choice as AppendArg. The two must stay in step, because scripted
// functions format through FormatCall and generic recorders through here, and tests compare both
// kinds of text alike.
template<typename T>
ArgText ArgOf(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return {ArgText::kPointer, value ? 1 : 0, 0.0};
    else if constexpr (std::is_floating_point_v<T>)
        return {ArgText::kReal, 0, static_cast<double>(value)};
    else
        return {ArgText::kInteger, static_cast<long long>(value), 0.0};
}

void RecordSlotCall(int slot, int variant, const ArgText* args, size_t count)
{
    std::string text = NameOf(slot, variant) + "(";
    for (size_t i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ",";
        if (args[i].kind == ArgText::kPointer)
            text += args[i].integer != 0 ? "p" : "0";
        else if (args[i].kind == ArgText::kReal)
            AppendArg(text, args[i].real);
        else
            AppendArg(text, args[i].integer);
    }
    Record(text + ")");
}

template<typename R, typename... A>
R RecordAs(int slot, int variant, A... args)
{
    // The extra element keeps the array legal for a call without arguments, where its size would
    // otherwise be zero. It is never read, as the count passed on leaves it out.
    const ArgText texts[sizeof...(A) + 1] = {ArgOf(args)...};
    RecordSlotCall(slot, variant, texts, sizeof...(A));
    // The result is zero, false or null by type. Output pointers are left unwritten, so an entry
    // point whose outputs a caller reads needs a scripted function instead.
    if constexpr (!std::is_void_v<R>)
        return R{};
}

template<int Slot, int Variant, typename F>
struct SlotRecorder;

// Matching on the pointer type recovers the return and parameter types, so Call has exactly the
// signature of the slot. Slot and Variant only make the functions distinct; the work goes to
// RecordAs, which slots of equal signature share.
template<int Slot, int Variant, typename R, typename... A>
struct SlotRecorder<Slot, Variant, R (*)(A...)>
{
    static R Call(A... args) { return RecordAs<R, A...>(Slot, Variant, args...); }
};

// One row per slot and one column per suffix, as untyped addresses because the signatures differ.
// It is empty until FillTable has run and only read after that.
void* s_Table[kGLSlotCount][kVariantCount];

template<int Slot, typename F, int... V>
void FillSlot(std::integer_sequence<int, V...>)
{
    // A constant table of the slot's recorders, copied in whole: the addresses as they are.
    static constexpr F kRecorders[] = {&SlotRecorder<Slot, V, F>::Call...};
    // Stops the build if function pointers and void* differ in size, or if the sequence does not
    // fill the row, since the copy below would then be wrong.
    static_assert(sizeof kRecorders == sizeof s_Table[Slot]);
    std::memcpy(s_Table[Slot], kRecorders, sizeof kRecorders);
}

bool FillTable()
{
// Takes each signature from the ApiFuncGLES member of the same name, so a new entry point in the
// list gets its eight recorders with no edit here. The member must be a plain function pointer,
// the only form SlotRecorder is defined for.
#define FAKE_GLES_FILL(name, ret, params)                                                                              \
    FillSlot<kGLSlot_##name, decltype(ApiFuncGLES::name)>(std::make_integer_sequence<int, kVariantCount>());
    ORVANE_GLES_ENTRY_POINTS(FAKE_GLES_FILL)
#undef FAKE_GLES_FILL
    return true;
}
} // namespace

// ---- Scripted answers ----

struct FakeDriverAccess
{
    // Unlike Record, this requires a current driver. The struct sits outside the unnamed
    // namespaces because the header befriends it by its global name, which opens m_NextName to it.
    static FakeDriverGLES& D() { return *FakeDriverGLES::Current(); }

    // The single-string form of the list that GetStringi serves by index: "A" and "B" become "A
    // B", with no space at either end.
    static std::string JoinedExtensions()
    {
        std::string joined;
        for (const std::string& extension : D().extensions)
            joined += (joined.empty() ? "" : " ") + extension;
        return joined;
    }

    static const GLubyte* GL_APIENTRY GetString(GLenum name)
    {
        Record(FormatCall("glGetString", name));
        // Static because the caller receives a bare pointer. The text lasts until the next
        // glGetString, whatever name that one asks for.
        static std::string s_Answer;
        switch (name)
        {
        case GL_VENDOR:
            s_Answer = D().vendor;
            break;
        case GL_RENDERER:
            s_Answer = D().renderer;
            break;
        case GL_VERSION:
            s_Answer = D().version;
            break;
        case GL_EXTENSIONS:
            s_Answer = JoinedExtensions();
            break;
        default:
            s_Answer.clear();
        }
        return reinterpret_cast<const GLubyte*>(s_Answer.c_str());
    }

    static const GLubyte* GL_APIENTRY GetStringi(GLenum name, GLuint index)
    {
        Record(FormatCall("glGetStringi", name, index));
        // With two extensions, indices 0 and 1 answer and 2 gives null. The pointer returned leads
        // into the driver's own list, so it holds only while that list is unchanged.
        if (name != GL_EXTENSIONS || index >= D().extensions.size())
            return nullptr;
        return reinterpret_cast<const GLubyte*>(D().extensions[index].c_str());
    }

    static void GL_APIENTRY GetIntegerv(GLenum name, GLint* value)
    {
        Record(FormatCall("glGetIntegerv", name, value));
        // The count is taken from the list itself so that it cannot disagree with GetStringi. An
        // entry in integers for this name or for GL_SAMPLE_BUFFERS has no effect.
        if (name == GL_NUM_EXTENSIONS)
            *value = static_cast<GLint>(D().extensions.size());
        else if (name == GL_SAMPLE_BUFFERS)
            *value = D().sampleBuffers;
        else
        {
            // A find, not operator[], so that a query does not add entries to the script. One
            // value is written, whatever the name.
            auto found = D().integers.find(name);
            *value = found != D().integers.end() ? found->second : 0;
        }
    }

    static void GL_APIENTRY GetShaderPrecisionFormat(GLenum shader, GLenum precision, GLint* range, GLint* bits)
    {
        Record(FormatCall("glGetShaderPrecisionFormat", shader, precision, range, bits));
        // The script holds a single range and precision, so every shader stage and precision asked
        // about gets the same answer.
        range[0] = D().highpRange[0];
        range[1] = D().highpRange[1];
        *bits = D().highpPrecision;
    }

    static GLenum GL_APIENTRY CheckFramebufferStatus(GLenum target)
    {
        Record(FormatCall("glCheckFramebufferStatus", target));
        return D().framebufferStatus;
    }

    static void GenNames(const char* function, GLsizei count, GLuint* names)
    {
        Record(FormatCall(function, count, names));
        // All kinds of object draw on one counter that starts at 1, so a name identifies one
        // object across kinds: two textures get 1 and 2, and the next buffer gets 3. ClearCalls
        // does not restart it.
        for (GLsizei i = 0; i < count; ++i)
            names[i] = D().m_NextName++;
    }
    static void GL_APIENTRY GenTextures(GLsizei n, GLuint* names) { GenNames("glGenTextures", n, names); }
    static void GL_APIENTRY GenBuffers(GLsizei n, GLuint* names) { GenNames("glGenBuffers", n, names); }
    static void GL_APIENTRY GenFramebuffers(GLsizei n, GLuint* names) { GenNames("glGenFramebuffers", n, names); }
    static void GL_APIENTRY GenRenderbuffers(GLsizei n, GLuint* names) { GenNames("glGenRenderbuffers", n, names); }
    static void GL_APIENTRY GenVertexArrays(GLsizei n, GLuint* names) { GenNames("glGenVertexArrays", n, names); }
    static void GL_APIENTRY GenSamplers(GLsizei n, GLuint* names) { GenNames("glGenSamplers", n, names); }

    static GLuint GL_APIENTRY CreateShader(GLenum type)
    {
        Record(FormatCall("glCreateShader", type));
        return D().m_NextName++;
    }
    static void GL_APIENTRY ShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                                         const GLint* lengths)
    {
        Record(FormatCall("glShaderSource", shader, count, strings, lengths));
        std::string text;
        // A null length array or a negative length means the piece ends at its terminator;
        // otherwise exactly that many characters are taken, as the piece may have no terminator.
        // The pieces are joined into one text per call.
        for (GLsizei i = 0; i < count; ++i)
            text += lengths && lengths[i] >= 0 ? std::string(strings[i], static_cast<size_t>(lengths[i])) : strings[i];
        D().shaderSources.push_back(text);
    }
    static GLuint GL_APIENTRY CreateProgram()
    {
        Record("glCreateProgram()");
        return D().m_NextName++;
    }
    // Only the compile status is scripted; any other query, such as the info log length, answers
    // 0.
    static void GL_APIENTRY GetShaderiv(GLuint shader, GLenum name, GLint* value)
    {
        Record(FormatCall("glGetShaderiv", shader, name, value));
        *value = name == GL_COMPILE_STATUS ? D().compileStatus : 0;
    }
    // Apart from the link status every answer is 0, so a linked program reports no active uniforms
    // or attributes.
    static void GL_APIENTRY GetProgramiv(GLuint program, GLenum name, GLint* value)
    {
        Record(FormatCall("glGetProgramiv", program, name, value));
        *value = name == GL_LINK_STATUS ? D().linkStatus : 0;
    }
    static GLboolean GL_APIENTRY IsVertexArray(GLuint array)
    {
        Record(FormatCall("glIsVertexArray", array));
        // Names are not tracked: any number but 0 counts as a vertex array, even one never
        // generated or already deleted.
        return array != 0 ? GL_TRUE : GL_FALSE;
    }
    static void GL_APIENTRY GetTexParameteriv(GLenum target, GLenum name, GLint* value)
    {
        Record(FormatCall("glGetTexParameteriv", target, name, value));
        // Reads the same map as glGetIntegerv, keyed by the parameter name alone; the target makes
        // no difference.
        auto found = D().integers.find(name);
        *value = found != D().integers.end() ? found->second : 0;
    }
    static void GL_APIENTRY GetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* value)
    {
        Record(FormatCall("glGetInternalformativ", target, format, name, count, value));
        auto found = D().integers.find(name);
        // With a count of 0 the caller may have no room, so nothing is written. A larger count
        // still receives just the first value.
        if (count > 0)
            *value = found != D().integers.end() ? found->second : 0;
    }
    static GLsync GL_APIENTRY FenceSync(GLenum condition, GLbitfield flags)
    {
        Record(FormatCall("glFenceSync", condition, flags));
        // The next number from the shared counter dressed as a pointer, which makes fences
        // distinct and non-null. It must not be dereferenced, and it is recorded as "p".
        return reinterpret_cast<GLsync>(static_cast<uintptr_t>(D().m_NextName++));
    }
    static GLenum GL_APIENTRY ClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
    {
        Record(FormatCall("glClientWaitSync", sync, flags, timeout));
        return D().clientWaitResult;
    }
    static void* GL_APIENTRY MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
    {
        Record(FormatCall("glMapBufferRange", target, offset, length, access));
        // The block only grows: after mapping 64 bytes, mapping 16 keeps all 64 and their
        // contents. Growth may move the storage, which ends pointers from earlier mappings. The
        // offset is recorded but not added to the address.
        if (D().mappedBytes.size() < static_cast<size_t>(length))
            D().mappedBytes.resize(static_cast<size_t>(length));
        return D().mappedBytes.data();
    }
    static void GL_APIENTRY LabelObject(GLenum type, GLuint object, GLsizei length, const GLchar* label)
    {
        Record(FormatCall("glLabelObjectEXT", type, object, length, label));
        if (label)
            D().labels[{type, object}] = length < 0 ? std::string(label) : std::string(label, length);
    }
    static void GL_APIENTRY GetObjectLabel(GLenum type, GLuint object, GLsizei bufSize, GLsizei* length, GLchar* label)
    {
        Record(FormatCall("glGetObjectLabelEXT", type, object, bufSize, length, label));
        auto found = D().labels.find({type, object});
        const std::string text = found != D().labels.end() ? found->second : std::string();
        // One byte is kept for the terminator: "albedo" with a bufSize of 4 gives "alb" and a
        // length of 3. With a bufSize of 0 the length is 0 and label is not touched.
        const size_t n = bufSize > 0 ? std::min(text.size(), static_cast<size_t>(bufSize - 1)) : 0;
        if (label && bufSize > 0)
        {
            std::memcpy(label, text.data(), n);
            label[n] = '\0';
        }
        if (length)
            *length = static_cast<GLsizei>(n);
    }
    static void GL_APIENTRY GetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum name,
                                                                GLint* value)
    {
        Record(FormatCall("glGetFramebufferAttachmentParameteriv", target, attachment, name, value));
        *value = 0;
    }
};

namespace
{
// The slots whose answers come from the script, in every name form.
void* OverrideFor(int slot)
{
    // The casts drop the signatures, so each function must match its slot's type exactly. A
    // scripted function without a case here is never handed out, and the plain recorder answers in
    // its place.
    switch (slot)
    {
    case kGLSlot_glGetString:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetString);
    case kGLSlot_glGetStringi:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetStringi);
    case kGLSlot_glGetIntegerv:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetIntegerv);
    case kGLSlot_glGetShaderPrecisionFormat:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetShaderPrecisionFormat);
    case kGLSlot_glCheckFramebufferStatus:
        return reinterpret_cast<void*>(&FakeDriverAccess::CheckFramebufferStatus);
    case kGLSlot_glGenTextures:
        return reinterpret_cast<void*>(&FakeDriverAccess::GenTextures);
    case kGLSlot_glGenBuffers:
        return reinterpret_cast<void*>(&FakeDriverAccess::GenBuffers);
    case kGLSlot_glGenFramebuffers:
        return reinterpret_cast<void*>(&FakeDriverAccess::GenFramebuffers);
    case kGLSlot_glGenRenderbuffers:
        return reinterpret_cast<void*>(&FakeDriverAccess::GenRenderbuffers);
    case kGLSlot_glGenVertexArrays:
        return reinterpret_cast<void*>(&FakeDriverAccess::GenVertexArrays);
    case kGLSlot_glGenSamplers:
        return reinterpret_cast<void*>(&FakeDriverAccess::GenSamplers);
    case kGLSlot_glCreateShader:
        return reinterpret_cast<void*>(&FakeDriverAccess::CreateShader);
    case kGLSlot_glShaderSource:
        return reinterpret_cast<void*>(&FakeDriverAccess::ShaderSource);
    case kGLSlot_glCreateProgram:
        return reinterpret_cast<void*>(&FakeDriverAccess::CreateProgram);
    case kGLSlot_glGetShaderiv:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetShaderiv);
    case kGLSlot_glGetProgramiv:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetProgramiv);
    case kGLSlot_glIsVertexArray:
        return reinterpret_cast<void*>(&FakeDriverAccess::IsVertexArray);
    case kGLSlot_glGetTexParameteriv:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetTexParameteriv);
    case kGLSlot_glGetInternalformativ:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetInternalformativ);
    case kGLSlot_glGetFramebufferAttachmentParameteriv:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetFramebufferAttachmentParameteriv);
    case kGLSlot_glFenceSync:
        return reinterpret_cast<void*>(&FakeDriverAccess::FenceSync);
    case kGLSlot_glClientWaitSync:
        return reinterpret_cast<void*>(&FakeDriverAccess::ClientWaitSync);
    case kGLSlot_glLabelObjectEXT:
        return reinterpret_cast<void*>(&FakeDriverAccess::LabelObject);
    case kGLSlot_glGetObjectLabelEXT:
        return reinterpret_cast<void*>(&FakeDriverAccess::GetObjectLabel);
    case kGLSlot_glMapBufferRange:
        return reinterpret_cast<void*>(&FakeDriverAccess::MapBufferRange);
    // Null means "use the recorder", not "not exported"; Resolve has settled the export question
    // before it asks.
    default:
        return nullptr;
    }
}

// The resolver is a plain function pointer, so the driver is looked up anew for every name.
void* ResolveCurrent(const char* name)
{
    return FakeDriverGLES::Current() ? FakeDriverGLES::Current()->Resolve(name) : nullptr;
}
} // namespace

FakeDriverGLES::FakeDriverGLES()
{
    // A function-local static runs the fill once per process; later drivers share the finished
    // table.
    static const bool s_Filled = FillTable();
    (void)s_Filled;
    s_Current = this;
    gles::SetProcAddressResolverForTests(&ResolveCurrent);
}

FakeDriverGLES::~FakeDriverGLES()
{
    gles::SetProcAddressResolverForTests(nullptr);
    // A driver constructed later may have taken the place, and its pointer has to survive this
    // destructor.
    if (s_Current == this)
        s_Current = nullptr;
}

void FakeDriverGLES::SetDefaultLimits()
{
    // The version agrees with the default version string, "OpenGL ES 3.2 Fake"; a test that
    // scripts another version should change both. Entries not named here keep their values.
    integers[GL_MAJOR_VERSION] = 3;
    integers[GL_MINOR_VERSION] = 2;
    integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 16;
    integers[GL_MAX_TEXTURE_SIZE] = 4096;
    integers[GL_MAX_CUBE_MAP_TEXTURE_SIZE] = 4096;
    integers[GL_MAX_RENDERBUFFER_SIZE] = 4096;
    integers[GL_MAX_COLOR_ATTACHMENTS] = 4;
    integers[GL_MAX_VERTEX_ATTRIBS] = 16;
    integers[GL_MAX_SAMPLES] = 4;
    integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 36;
    integers[GL_MAX_UNIFORM_BLOCK_SIZE] = 16384;
    // The two uniform limits describe the same space: 256 vectors of four components are 1024
    // components.
    integers[GL_MAX_VERTEX_UNIFORM_VECTORS] = 256;
    integers[GL_MAX_VERTEX_UNIFORM_COMPONENTS] = 1024;
    integers[ORVANE_GL_MAX_TRANSFORM_FEEDBACK_BUFFERS] = 4;
    integers[GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS] = 16;
    integers[GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS] = 8;
    integers[GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS] = 1;
    integers[GL_RED_BITS] = 8;
    integers[GL_GREEN_BITS] = 8;
    integers[GL_BLUE_BITS] = 8;
    integers[GL_ALPHA_BITS] = 8;
    integers[GL_DEPTH_BITS] = 24;
    integers[GL_STENCIL_BITS] = 8;
}

void* FakeDriverGLES::Resolve(const char* name) const
{
    // Tested first and on the full name, so `missing` wins even over a name that is also in
    // `exported`.
    if (!name || missing.count(name))
        return nullptr;
    const std::string wanted = name;
    // No slot name plus suffix spells this, so the loop below could not find it.
    if (wanted == "glDiscardFramebufferEXT")
        return exported.count(wanted) ? s_Table[kGLSlot_glInvalidateFramebuffer][1] : nullptr;
    for (int slot = 0; slot < kGLSlotCount; ++slot)
    {
        const std::string base = GetApiFuncSlotName(slot);
        // Only a quick filter. "glGetStringi" passes it for the slot glGetString, but the exact
        // length test below then turns it away.
        if (wanted.compare(0, base.size(), base) != 0)
            continue;
        // A slot whose own name ends in a suffix, such as glLabelObjectEXT, matches as variant 0.
        // It is thus available by default and needs no entry in `exported`.
        for (int variant = 0; variant < kVariantCount; ++variant)
        {
            if (wanted.size() != base.size() + std::strlen(kSuffixes[variant]) ||
                wanted.compare(base.size(), std::string::npos, kSuffixes[variant]) != 0)
                continue;
            // Not exported in this form; a slot of its own may still carry the whole name
            // (glGetObjectLabelEXT beside glGetObjectLabel).
            if (variant != 0 && !exported.count(wanted))
                break;
            // Scripted functions serve every form and record one fixed name: glGenVertexArraysOES,
            // once exported, still shows up in calls as glGenVertexArrays.
            if (void* scripted = OverrideFor(slot))
                return scripted;
            return s_Table[slot][variant];
        }
    }
    return nullptr;
}

int FakeDriverGLES::Count(const std::string& function) const
{
    int count = 0;
    for (const std::string& call : calls)
    {
        // The bracket has to follow directly, so counting "glGetString" skips "glGetStringi(...)".
        // The size test keeps the index inside the text.
        if (call.compare(0, function.size(), function) == 0 && call.size() > function.size() &&
            call[function.size()] == '(')
            ++count;
    }
    return count;
}

int FakeDriverGLES::CountExact(const std::string& call) const
{
    int count = 0;
    for (const std::string& made : calls)
        count += made == call ? 1 : 0;
    return count;
}

std::vector<std::string> FakeDriverGLES::CallsOf(const std::set<std::string>& functions) const
{
    std::vector<std::string> result;
    for (const std::string& call : calls)
    {
        // Compares the part before the bracket, "glUseProgram" for "glUseProgram(12)". Repeated
        // calls stay in the result, so a test can check a whole sequence.
        if (functions.count(call.substr(0, call.find('('))))
            result.push_back(call);
    }
    return result;
}
