#pragma once
// The index a walk over a list goes on at after a call that may have changed the list: after
// the item just handled, where it now stands, or at its old place when it left the list (the
// list's next item, or whatever filled the place, is then handled there).
#include <algorithm>
#include <cstddef>
#include <vector>

namespace OrvaneEngine::UI
{
template<class T>
size_t ResumeIndex(const std::vector<T>& list, size_t index, const T& handled)
{
    if (index < list.size() && list[index] == handled)
        return index + 1;
    const auto at = std::find(list.begin(), list.end(), handled);
    return at != list.end() ? static_cast<size_t>(at - list.begin()) + 1 : index;
}
} // namespace OrvaneEngine::UI
