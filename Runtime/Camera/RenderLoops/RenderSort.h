#pragma once
// The sort the render loops use for their per-frame records: an introsort on the calling
// thread that hands large partitions to job workers (at most four, none under 64 records).
// The caller gets a fence and waits on it before reading the array; the comparison must only
// read the records (and what they point to) until then.
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace qsort_internal
{
enum
{
    kMaxSortJobs = 4,
    // Ranges this small are insertion-sorted; ranges this size or larger may go to a job.
    kInsertionSortLimit = 32,
};

inline int FloorLog2(uint32_t n)
{
    int r = -1;
    while (n != 0)
    {
        n >>= 1;
        ++r;
    }
    return r;
}

// No job below 64 records, one from 64, two from 128, three from 256, four from 512.
inline int SortJobLimit(int count)
{
    if (count <= 0)
        return 0;
    return std::min<int>(kMaxSortJobs, std::max(0, FloorLog2(static_cast<uint32_t>(count)) - 5));
}

// 2 * floor(log2 n): past that depth a range is heap-sorted instead.
inline int SortDepthBudget(int count)
{
    return count <= 1 ? 0 : 2 * FloorLog2(static_cast<uint32_t>(count));
}

template<class T, class Less>
class _QSortMT
{
public:
    struct Header;
    struct Slot
    {
        Header* header = nullptr;
        T* first = nullptr;
        T* last = nullptr;
        int budget = 0;
        const Less* less = nullptr;
        JobFence fence;
        // Set once the fence names the slot's job, so the clean-up may wait on it.
        std::atomic<bool> ready{false};
    };
    struct alignas(16) Header
    {
        Slot slots[kMaxSortJobs];
        std::atomic<int> slotCounter{-1};
        int slotLimit = 0;
        Less less;
        explicit Header(const Less& l) : less(l) {}
    };

    static void SortMTInternal(Header* header, T* first, T* last, int budget, const Less& less)
    {
        while (last - first > kInsertionSortLimit - 1 && budget >= 1)
        {
            T* pivot = FindAndMovePivotToLastPosition(first, last, less);
            T* mid = Partition(first, last, pivot, less);
            budget = budget / 4 + budget / 2;
            // The smaller part is handed off, the larger one stays in this loop.
            T* leftFirst = first;
            T* leftLast = mid;
            T* rightFirst = mid + 1;
            T* rightLast = last;
            if (leftLast - leftFirst < rightLast - rightFirst)
            {
                HandOff(header, leftFirst, leftLast, budget, less);
                first = rightFirst;
            }
            else
            {
                HandOff(header, rightFirst, rightLast, budget, less);
                last = leftLast;
            }
        }
        if (last - first > kInsertionSortLimit - 1)
        {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        InsertionSort(first, last, less);
    }

    static void ThreadedSort(void* data)
    {
        Slot& slot = *static_cast<Slot*>(data);
        SortMTInternal(slot.header, slot.first, slot.last, slot.budget, *slot.less);
    }

    // Waits for every slot's job, then frees the header. Slots are taken in index order and
    // only by running sorts, so once slots 0..i-1 are done no new slot below the counter can
    // appear.
    static void CleanupJob(void* data)
    {
        Header* header = static_cast<Header*>(data);
        for (int i = 0; i < kMaxSortJobs; ++i)
        {
            const int taken = std::min(header->slotCounter.load(std::memory_order_acquire) + 1, header->slotLimit);
            if (i >= taken)
                break;
            Slot& slot = header->slots[i];
            while (!slot.ready.load(std::memory_order_acquire))
                ExecuteOneJobQueueJob();
            CompleteFenceInternal(slot.fence);
        }
        delete header;
    }

    // Sorts [first, last) and schedules the clean-up into `out`.
    static void Sort(JobFence& out, T* first, T* last, const Less& less)
    {
        const int count = static_cast<int>(last - first);
        Header* header = new Header(less);
        header->slotLimit = JobQueueCreated() ? SortJobLimit(count) : 0;
        SortMTInternal(header, first, last, SortDepthBudget(count), header->less);
        ScheduleJobInternal(out, &CleanupJob, header);
    }

    static T* FindAndMovePivotToLastPosition(T* first, T* last, const Less& less)
    {
        const ptrdiff_t n = last - first;
        T* lastElement = last - 1;
        T* middle = first + n / 2;
        T* median;
        if (n <= 64)
        {
            median = MedianOfThree(first, middle, lastElement, less);
        }
        else
        {
            const ptrdiff_t step = n / 8;
            T* a = MedianOfThree(first, first + step, first + 2 * step, less);
            T* b = MedianOfThree(middle - step, middle, middle + step, less);
            T* c = MedianOfThree(lastElement - 2 * step, lastElement - step, lastElement, less);
            median = MedianOfThree(a, b, c, less);
        }
        if (median != lastElement)
            std::iter_swap(median, lastElement);
        return lastElement;
    }

private:
    static T* MedianOfThree(T* a, T* b, T* c, const Less& less)
    {
        if (less(*a, *b))
        {
            if (less(*b, *c))
                return b;
            return less(*a, *c) ? c : a;
        }
        if (less(*a, *c))
            return a;
        return less(*b, *c) ? c : b;
    }

    // Hoare-style partition around *pivot (the last element): the pivot's final place.
    static T* Partition(T* first, T* last, T* pivot, const Less& less)
    {
        T* left = first;
        T* right = last - 1; // the pivot's place
        for (;;)
        {
            while (left < right && less(*left, *pivot))
                ++left;
            do
                --right;
            while (right > left && less(*pivot, *right));
            if (left >= right)
                break;
            std::iter_swap(left, right);
            ++left;
        }
        std::iter_swap(left, pivot);
        return left;
    }

    static void InsertionSort(T* first, T* last, const Less& less)
    {
        if (last - first < 2)
            return;
        for (T* i = first + 1; i < last; ++i)
        {
            T value = std::move(*i);
            T* j = i;
            while (j > first && less(value, *(j - 1)))
            {
                *j = std::move(*(j - 1));
                --j;
            }
            *j = std::move(value);
        }
    }

    static void HandOff(Header* header, T* first, T* last, int budget, const Less& less)
    {
        if (last - first >= kInsertionSortLimit && header->slotLimit > 0)
        {
            const int index = header->slotCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
            if (index < header->slotLimit)
            {
                Slot& slot = header->slots[index];
                slot.header = header;
                slot.first = first;
                slot.last = last;
                slot.budget = budget;
                slot.less = &header->less;
                ScheduleJobInternal(slot.fence, &ThreadedSort, &slot);
                slot.ready.store(true, std::memory_order_release);
                return;
            }
            header->slotCounter.store(header->slotLimit, std::memory_order_release);
        }
        SortMTInternal(header, first, last, budget, less);
    }
};
} // namespace qsort_internal

// Sorts count records; wait on `out` before reading them.
template<class T, class Less>
void SortRecordsMT(JobFence& out, T* data, int count, const Less& less)
{
    qsort_internal::_QSortMT<T, Less>::Sort(out, data, data + std::max(count, 0), less);
}
