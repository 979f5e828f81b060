#include "Platform/CrashReports/CrashCapture.h"

#include "Platform/ManagedRuntime/UnhandledException.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace CrashCapture
{
namespace
{
// ---- the executable's identity ---------------------------------------------------------

constexpr size_t kIdentifierBytes = 16;

struct ImageInfo
{
    uint64_t start = 0;
    uint64_t end = 0;
    char name[64] = {};
    char path[256] = {};
    char identifier[kIdentifierBytes * 2 + 1] = {};
};

void HexIdentifier(const unsigned char* bytes, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const size_t used = count < kIdentifierBytes ? count : kIdentifierBytes;
    for (size_t i = 0; i < used; ++i)
    {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xf];
    }
    out[2 * used] = '\0';
}

// The GNU build-ID note among the object's note segments, as hexadecimal digits.
void ReadBuildId(const dl_phdr_info& info, char* out)
{
    out[0] = '\0';
    for (int i = 0; i < info.dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info.dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const auto* at = reinterpret_cast<const unsigned char*>(info.dlpi_addr + header.p_vaddr);
        size_t left = header.p_memsz;
        while (left >= sizeof(ElfW(Nhdr)))
        {
            ElfW(Nhdr) note;
            memcpy(&note, at, sizeof(note));
            const size_t nameSize = (note.n_namesz + 3u) & ~size_t(3);
            const size_t descSize = (note.n_descsz + 3u) & ~size_t(3);
            const size_t total = sizeof(note) + nameSize + descSize;
            if (total > left)
                break;
            const auto* name = at + sizeof(note);
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && memcmp(name, "GNU", 4) == 0)
            {
                HexIdentifier(name + nameSize, note.n_descsz, out);
                return;
            }
            at += total;
            left -= total;
        }
    }
}

// snprintf("%s") without the C library: FillImage also runs inside the signal handler.
void CopyText(char* out, size_t capacity, const char* text)
{
    size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < capacity; ++i)
        out[i] = text[i];
    out[i] = '\0';
}

void FillImage(const dl_phdr_info& info, const char* path, ImageInfo& image)
{
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (int i = 0; i < info.dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info.dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const uint64_t begin = info.dlpi_addr + header.p_vaddr;
        if (begin < low)
            low = begin;
        if (begin + header.p_memsz > high)
            high = begin + header.p_memsz;
    }
    // A log line names the image's base, the address its first load segment is mapped at.
    image.start = low == UINT64_MAX ? info.dlpi_addr : low;
    image.end = high;
    CopyText(image.path, sizeof(image.path), path);
    const char* slash = strrchr(path, '/');
    CopyText(image.name, sizeof(image.name), slash != nullptr ? slash + 1 : path);
    // Backtrace lines split on blanks, so an image name is one word.
    for (char* c = image.name; *c != '\0'; ++c)
        if (*c == ' ' || *c == '\t')
            *c = '_';
    if (image.name[0] == '\0')
        CopyText(image.name, sizeof(image.name), "???");
    ReadBuildId(info, image.identifier);
}

std::string ExecutablePath()
{
    char path[4096];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (got <= 0)
        return "???";
    path[got] = '\0';
    return path;
}

ImageInfo ExecutableImage()
{
    ImageInfo image;
    // The first object the dynamic linker lists is the executable itself.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int
        {
            FillImage(*info, ExecutablePath().c_str(), *static_cast<ImageInfo*>(data));
            return 1;
        },
        &image);
    return image;
}

// ---- uncaught exceptions ----------------------------------------------------------------

std::terminate_handler s_PreviousTerminate = nullptr;
std::once_flag s_TerminateInstalled;

std::string CurrentExceptionTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr)
        return std::string();
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    free(demangled);
    return name;
}

[[noreturn]] void LogUncaughtException()
{
    const std::string type = CurrentExceptionTypeName();
    if (!type.empty())
    {
        std::string what;
        if (std::exception_ptr current = std::current_exception())
        {
            try
            {
                std::rethrow_exception(current);
            }
            catch (const std::exception& exception)
            {
                what = exception.what();
            }
            catch (...)
            {
            }
        }
        void* frames[64];
        const int count = backtrace(frames, 64);
        char** symbols = backtrace_symbols(frames, count);
        std::string stack;
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                stack += '\n';
            stack += symbols != nullptr ? symbols[i] : "???";
        }
        free(symbols);
        fprintf(stderr, "Uncaught exception: %s: %s\n%s\n", type.c_str(), what.c_str(), stack.c_str());
        fflush(stderr);
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    std::abort();
}

// ---- fatal signals ----------------------------------------------------------------------

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxImages = 256;
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared by Enable: it may neither allocate nor lock.
struct CaptureState
{
    bool enabled = false;
    char folder[1024] = {};
    ImageInfo images[kMaxImages];
    int imageCount = 0;
    struct sigaction previous[kSignalCount];
    stack_t previousStack = {};
    void* stackMemory = nullptr;
};
CaptureState s_State;

// The thread writing the crash log (its kernel id), 0 while none is.
std::atomic<long> s_HandlerThread{0};

constexpr size_t kSignalStackBytes = 64 * 1024;

// Each thread's own alternate stack, without which a stack overflow has nowhere to run the
// handler. Freed when the thread ends, after it is switched off.
struct ThreadSignalStack
{
    void* memory = nullptr;
    ~ThreadSignalStack()
    {
        if (memory == nullptr)
            return;
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        free(memory);
    }
};
thread_local ThreadSignalStack t_SignalStack;

// The shared objects mapped now, read from the dynamic linker's list without its lock, so that
// libraries loaded after Enable are named too. The executable keeps the entry Enable made.
void RefreshImages()
{
    if (_r_debug.r_state != r_debug::RT_CONSISTENT)
        return; // a load or unload is under way: keep the list from Enable
    int count = s_State.imageCount > 0 ? 1 : 0;
    for (const link_map* map = _r_debug.r_map; map != nullptr && count < kMaxImages; map = map->l_next)
    {
        if (map->l_name == nullptr || map->l_name[0] == '\0')
            continue; // the executable, and nameless objects that say nothing useful
        const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(map->l_addr);
        if (header == nullptr || memcmp(header->e_ident, ELFMAG, SELFMAG) != 0)
            continue; // not mapped at its load bias (a prelinked object): no headers to read
        dl_phdr_info info = {};
        info.dlpi_addr = map->l_addr;
        info.dlpi_name = map->l_name;
        info.dlpi_phdr = reinterpret_cast<const ElfW(Phdr)*>(map->l_addr + header->e_phoff);
        info.dlpi_phnum = header->e_phnum;
        FillImage(info, map->l_name, s_State.images[count++]);
    }
    s_State.imageCount = count;
}

// A bounded text built without the C library's formatting.
struct LogBuffer
{
    char data[32 * 1024];
    size_t size = 0;

    void Append(const char* text)
    {
        while (*text != '\0' && size < sizeof(data))
            data[size++] = *text++;
    }
    void Char(char c)
    {
        if (size < sizeof(data))
            data[size++] = c;
    }
    void Padded(const char* text, size_t width)
    {
        size_t length = strlen(text);
        Append(text);
        for (; length < width; ++length)
            Char(' ');
    }
    void Decimal(uint64_t value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        do
        {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (; count < minDigits; ++count)
            digits[count] = '0';
        while (count > 0)
            Char(digits[--count]);
    }
    void Hex(uint64_t value, int minDigits)
    {
        static const char kDigits[] = "0123456789abcdef";
        char digits[20];
        int count = 0;
        do
        {
            digits[count++] = kDigits[value & 0xf];
            value >>= 4;
        } while (value != 0);
        for (; count < minDigits; ++count)
            digits[count] = '0';
        Append("0x");
        while (count > 0)
            Char(digits[--count]);
    }
};
LogBuffer s_Log;

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "SIGNAL";
    }
}

// Civil date of a day count since 1970 (proleptic Gregorian), without the C library.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

void AppendDate(LogBuffer& log, const timespec& now, bool forFileName)
{
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    const int64_t seconds = now.tv_sec;
    CivilFromDays(seconds / 86400, year, month, day);
    const int64_t inDay = seconds % 86400;
    log.Decimal(static_cast<uint64_t>(year), 4);
    log.Char('-');
    log.Decimal(month, 2);
    log.Char('-');
    log.Decimal(day, 2);
    log.Char(forFileName ? '-' : ' ');
    log.Decimal(static_cast<uint64_t>(inDay / 3600), 2);
    if (!forFileName)
        log.Char(':');
    log.Decimal(static_cast<uint64_t>(inDay / 60 % 60), 2);
    if (!forFileName)
        log.Char(':');
    log.Decimal(static_cast<uint64_t>(inDay % 60), 2);
    if (forFileName)
        return;
    log.Char('.');
    log.Decimal(static_cast<uint64_t>(now.tv_nsec / 1000000), 3);
    log.Append(" +0000");
}

const ImageInfo* ImageAt(uint64_t address)
{
    for (int i = 0; i < s_State.imageCount; ++i)
        if (address >= s_State.images[i].start && address < s_State.images[i].end)
            return &s_State.images[i];
    return nullptr;
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
}

void WriteCrashLog(int signal)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const ImageInfo& executable = s_State.images[0];

    LogBuffer& log = s_Log;
    log.size = 0;
    log.Append(s_State.folder);
    log.Char('/');
    log.Append(executable.name);
    log.Char('_');
    AppendDate(log, now, true);
    log.Char('_');
    log.Decimal(static_cast<uint64_t>(getpid()));
    log.Append(".crash");
    log.Char('\0');
    if (log.size >= sizeof(log.data))
        return;
    const int fd = open(log.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    log.size = 0;
    log.Append("Process:         ");
    log.Append(executable.name);
    log.Append(" [");
    log.Decimal(static_cast<uint64_t>(getpid()));
    log.Append("]\nPath:            ");
    log.Append(executable.path);
    log.Append("\nDate/Time:       ");
    AppendDate(log, now, false);
    log.Append("\nException Type:  ");
    log.Append(SignalName(signal));
    // The main thread is thread 0; another is named by its kernel thread id.
    const long thread = syscall(SYS_gettid);
    log.Append("\n\nThread ");
    log.Decimal(thread == getpid() ? 0 : static_cast<uint64_t>(thread));
    log.Append(" Crashed:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(frames[i]);
        const ImageInfo* image = ImageAt(address);
        const size_t lineStart = log.size;
        log.Decimal(static_cast<uint64_t>(i));
        while (log.size < lineStart + 4 && log.size < sizeof(log.data))
            log.Char(' ');
        log.Padded(image != nullptr ? image->name : "???", 36);
        log.Hex(address, 16);
        if (image != nullptr)
        {
            log.Char(' ');
            log.Hex(image->start, 1);
            log.Append(" + ");
            log.Decimal(address - image->start);
        }
        log.Char('\n');
    }
    RefreshImages();
    log.Append("\nBinary Images:\n");
    for (int i = 0; i < s_State.imageCount; ++i)
    {
        const ImageInfo& image = s_State.images[i];
        log.Hex(image.start, 1);
        log.Append(" - ");
        log.Hex(image.end > 0 ? image.end - 1 : 0, 1);
        log.Char(' ');
        log.Append(image.name);
        log.Append(" <");
        log.Append(image.identifier);
        log.Append("> ");
        log.Append(image.path);
        log.Char('\n');
    }
    WriteAll(fd, log.data, log.size);
    close(fd);
}

void OnFatalSignal(int signal, siginfo_t*, void*)
{
    const int savedErrno = errno;
    const long self = syscall(SYS_gettid);
    long expected = 0;
    if (s_HandlerThread.compare_exchange_strong(expected, self))
        WriteCrashLog(signal);
    else if (expected != self)
    {
        // Another thread is writing its log and ends the process when done: this one waits
        // rather than ending it half-way through (bounded, should that thread be stuck).
        for (int i = 0; i < 500; ++i)
        {
            const timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    // expected == self: a fault inside the handler itself takes the default course at once.
    errno = savedErrno;
    // The default action ends the process (with a core where configured) once we return and
    // the fault repeats, or at once for a raised signal.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

int CollectImage(dl_phdr_info* info, size_t, void*)
{
    if (s_State.imageCount >= kMaxImages)
        return 1;
    const bool first = s_State.imageCount == 0;
    const std::string path = first ? ExecutablePath() : std::string(info->dlpi_name);
    // The vDSO and other nameless objects after the executable say nothing useful.
    if (!first && path.empty())
        return 0;
    FillImage(*info, path.c_str(), s_State.images[s_State.imageCount++]);
    return 0;
}
} // namespace

void InstallUncaughtExceptionLogging()
{
    // The scripting runtime's handler (which raises the scripts' unhandled-exception event and
    // may end the process there) goes in first, so that ours logs before it runs.
    mono_orvane_install_terminate_handler();
    std::call_once(s_TerminateInstalled, [] { s_PreviousTerminate = std::set_terminate(&LogUncaughtException); });
}

bool Enable(const std::string& folder)
{
    if (folder.empty() || folder.size() >= sizeof(s_State.folder))
        return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (s_State.enabled)
        DisableForTests();
    snprintf(s_State.folder, sizeof(s_State.folder), "%s", folder.c_str());
    s_State.imageCount = 0;
    dl_iterate_phdr(&CollectImage, nullptr);
    // The first call loads the unwinder; inside the handler that would allocate.
    void* warm[1];
    backtrace(warm, 1);

    if (s_State.stackMemory == nullptr)
        s_State.stackMemory = malloc(kSignalStackBytes);
    stack_t stack = {};
    stack.ss_sp = s_State.stackMemory;
    stack.ss_size = kSignalStackBytes;
    if (s_State.stackMemory == nullptr || sigaltstack(&stack, &s_State.previousStack) != 0)
        return false;
    s_HandlerThread.store(0);

    struct sigaction action = {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &s_State.previous[i]);
    s_State.enabled = true;
    return true;
}

bool PrepareThread()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return true; // one is set already (by the enabling call, or by a sanitizer's runtime)
    if (t_SignalStack.memory == nullptr)
        t_SignalStack.memory = malloc(kSignalStackBytes);
    if (t_SignalStack.memory == nullptr)
        return false;
    stack_t stack = {};
    stack.ss_sp = t_SignalStack.memory;
    stack.ss_size = kSignalStackBytes;
    return sigaltstack(&stack, nullptr) == 0;
}

void DisableForTests()
{
    if (!s_State.enabled)
        return;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &s_State.previous[i], nullptr);
    sigaltstack(&s_State.previousStack, nullptr);
    s_State.enabled = false;
}

std::string ExecutableImageIdentifier()
{
    return ExecutableImage().identifier;
}

uint64_t ExecutableLoadAddress()
{
    return ExecutableImage().start;
}
} // namespace CrashCapture
