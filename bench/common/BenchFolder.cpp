// Linked into every benchmark program; compiled without BenchFolder.h forced in, so the call
// below reaches the library's own registration.
#include <benchmark/benchmark.h>

#include <string>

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
} // namespace

namespace benchmark::internal
{
Benchmark* RegisterBenchmarkInFolder(const char* folder, Benchmark* benchmark)
{
    const std::string& name = benchmark->*NameField();
    benchmark->Name(std::string(folder) + "/" + name);
    return RegisterBenchmarkInternal(benchmark);
}
} // namespace benchmark::internal
