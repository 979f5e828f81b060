#pragma once
// libFuzzer flags a target chooses for itself, from its LLVMFuzzerInitialize (which libFuzzer
// calls before it reads the command line). They go in front of the command line's own, so a flag
// given there still wins.
#include <initializer_list>
#include <vector>

namespace FuzzFlags
{
inline void PrependDefaults(int* argc, char*** argv, std::initializer_list<const char*> flags)
{
    static std::vector<char*> args;
    std::vector<char*> made;
    made.push_back((*argv)[0]);
    for (const char* flag : flags)
        made.push_back(const_cast<char*>(flag));
    for (int i = 1; i < *argc; ++i)
        made.push_back((*argv)[i]);
    made.push_back(nullptr);
    args.swap(made);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

// The targets whose every input runs a text layout, a mixer or a bundle load reach tens of
// thousands of features an input. This libFuzzer's entropic schedule looks each hit feature up
// in its list of rare features by a linear search, and that list holds every feature seen fewer
// than 256 times: those targets spent over half of each input there. In paired 20 s runs from
// their seeds, each ran 2-4 times the inputs without it and reached more edges.
inline void WithoutEntropicSchedule(int* argc, char*** argv)
{
    PrependDefaults(argc, argv, {"-entropic=0"});
}
} // namespace FuzzFlags
