// Linked into every benchmark program; compiled without BenchFolder.h forced in, so the call
// below reaches the library's own registration.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace
{
// The library sets a row's name but keeps it private, with no getter. An explicit instantiation
// may name a private member: this one hands the member's pointer to NameField.
using NameMember = std::string benchmark::internal::Benchmark::*;
NameMember NameField();
template<NameMember Member>
struct NameAccess
{
    friend NameMember NameField() { return Member; }
};
template struct NameAccess<&benchmark::internal::Benchmark::name_>;

// The folder is the name of the directory that holds the source ("bench/text/TextBench.cpp":
// "text"). A path without one leaves the row unprefixed, which the smoke run reports as a row of
// no folder.
std::string_view BenchFolderOf(std::string_view source)
{
    const size_t fileStart = source.find_last_of('/');
    if (fileStart == std::string_view::npos || fileStart == 0)
        return {};
    const size_t folderStart = source.find_last_of('/', fileStart - 1);
    const size_t begin = folderStart == std::string_view::npos ? 0 : folderStart + 1;
    return source.substr(begin, fileStart - begin);
}
} // namespace

namespace benchmark::internal
{
Benchmark* RegisterBenchmarkInFolder(const char* source, Benchmark* benchmark)
{
    const std::string_view folder = BenchFolderOf(source != nullptr ? source : "");
    if (!folder.empty())
    {
        const std::string& name = benchmark->*NameField();
        benchmark->Name(std::string(folder) + "/" + name);
    }
    return RegisterBenchmarkInternal(benchmark);
}
} // namespace benchmark::internal
