#pragma once
// Two-Level Segregated Fit heap: one control structure and one pool inside a single
// caller-supplied region. Allocation and release are constant time (two find-first-set
// searches, one list link or unlink, at most two merges). Not thread-safe: the owner holds
// a lock around every call.
//
// 64-bit layout: blocks and returned pointers are 8-byte aligned, a used block costs an
// 8-byte size word, the smallest block holds 24 bytes, and the largest 2^32 bytes.
#include <cstddef>

using tlsf_t = void*;

// Called for every physical block in address order by tlsf_walk_heap.
using tlsf_walker = void (*)(void* ptr, size_t size, int used, void* user);

enum : size_t
{
    kTlsfAlignSize = 8,
    kTlsfBlockSizeMin = 24,
    kTlsfBlockSizeMax = size_t(1) << 32,
};

// The handle (the memory pointer), or null with a console message when bytes is outside
// [tlsf_create_size_min(), tlsf_create_size_max()]. memory must be 8-byte aligned.
tlsf_t tlsf_create(void* memory, size_t bytes);
// No effect: the region belongs to the caller.
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size);
// Null pointer: tlsf_memalign. Size 0: frees and returns null. On failure returns null and
// leaves the old block untouched.
void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t alignment, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);
// Payload size of a block (0 for null).
size_t tlsf_block_size(void* ptr);

// Without a walker, prints every block to the console.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
// 0 when consistent, otherwise minus the number of violated conditions.
int tlsf_check_heap(tlsf_t tlsf);

// Sizes of the region around the pool: the control structure, and the bytes a region needs
// beyond the pool itself.
size_t tlsf_size();
size_t tlsf_pool_overhead();
size_t tlsf_create_size_min();
size_t tlsf_create_size_max();

// The free list (first level, second level) a free block of size bytes is filed in, and the
// list a request of size bytes starts searching from.
void tlsf_mapping_insert(size_t size, int* fl, int* sl);
void tlsf_mapping_search(size_t size, int* fl, int* sl);
