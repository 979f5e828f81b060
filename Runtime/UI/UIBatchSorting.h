#pragma once
// Depth sorting for batching: each renderable instruction gets the lowest layer at which it
// can be drawn given every earlier instruction it overlaps; then the instructions are sorted
// by layer, material and texture. A grid of cells limits the overlap tests to neighbours; a
// non-flat instruction or a nested canvas never moves and restarts the grid after it.
#include "Runtime/UI/UIInstruction.h"

#include <cstdint>
#include <vector>

namespace UI
{
// One drawn sub-mesh of an instruction: what sorting and batching compare, kept small so that
// the stages stream few bytes. What only an unusual element needs (a full matrix, a tint,
// texture parameters) is read from the source instruction, which outlives the generation.
struct RenderableUIInstruction
{
    // What the depth sort reads of every record comes first, in the record's first 64 bytes.
    VectorizedBox packedBox;
    int material = 0;
    TextureID texture;
    int index = 0;
    bool nestedCanvas = false;
    bool flat = true;
    bool alphaOnlyTexture = false;
    bool clippingEnabled = false;
    // The usual element, translated only and untinted, needs nothing more from its source.
    bool translationOnly = false;
    bool plainColor = false; // colour white and inherited alpha 1
    bool cull = false;
    bool valid = false;
    uint8_t subMeshIndex = 0;
    Rectf clipRect;
    MinMaxAABB bounds;
    const UIInstruction* source = nullptr;
    SharedMeshData* meshData = nullptr; // one reference held by a valid element
    // The drawn sub-mesh's ranges (zero when none is drawn).
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    float translation[3] = {0, 0, 0};
};

struct DepthSortEntry
{
    int index;
    int depth;
    int material;
    TextureID texture;
    bool operator<(const DepthSortEntry& o) const;
};

// One grid cell: the boxes registered in it, four to a block with each packed lane stored
// across the four entries, so one block is tested against a box in four vector compares.
// Each block also keeps the lane-wise largest high of its boxes, stored four blocks to a group
// in the same transposed way: a box that does not overlap a block's bound overlaps none of its
// boxes, so four compares pass over the blocks of a group that the box misses, and only the
// blocks whose bounds it overlaps are tested box by box.
struct DepthSortCell
{
    static constexpr int kBlocksPerGroup = 4;
    struct Block
    {
        // A fresh block's entries are unused: their highs are -infinity, so they overlap nothing.
        // Written out here: the zeroing a defaulted constructor would add runs as a string store,
        // which costs more than the block's own few stores.
        Block();
        float high[4][4]; // [lane][entry]
        int depth[4];
        int index[4];
    };
    struct alignas(16) GroupBound
    {
        float high[4][4]; // [lane][block of the group]
    };
    std::vector<Block> blocks;
    std::vector<GroupBound> groups;
    int count = 0;

    int GetDepthFor(const RenderableUIInstruction& r, const RenderableUIInstruction* all) const;
    void AddWithDepth(const RenderableUIInstruction& r, int depth);
};

class DepthSortGrid
{
public:
    explicit DepthSortGrid(int baseDepth = 0);
    int AddAndGetDepthFor(const RenderableUIInstruction& r, const RenderableUIInstruction* all, int bucketSize);
    // The same, given the box's cells inside the grid as (first x, first y, last x, last y);
    // none when last x < first x.
    int AddAndGetDepthForCells(const RenderableUIInstruction& r, const RenderableUIInstruction* all,
                               const int span[4]);
    void Reset(int baseDepth);

private:
    // The slot of grid cell (x, y), taking a fresh cell on first use.
    int CellSlotFor(int x, int y);

    // Cells are taken from m_Cells in first-use order; m_CellSlot maps a grid cell to its slot
    // (-1: unused). Reset keeps the cells' storage for the next run of the sort.
    std::vector<int> m_CellSlot;
    std::vector<DepthSortCell> m_Cells;
    std::vector<int> m_UsedGridCells; // the grid cell of each slot in use
    std::vector<int> m_Touched;
    int m_BaseDepth;
};

// What a sort keeps from one run to the next: the grid's cells and the entry arrays keep their
// memory, so a canvas sorted every frame allocates nothing once it has been sorted.
struct BatchSortScratch
{
    DepthSortGrid grid;
    std::vector<int> cellRanges; // the cells of each instruction, four ints apiece
    std::vector<DepthSortEntry> entries;
    std::vector<DepthSortEntry> buffer;
    std::vector<uint32_t> counts;
};

bool BreaksBatch(const RenderableUIInstruction& a, const RenderableUIInstruction& b);
// Writes the positions in input of the count instructions, in their order for batching.
void SortOrderForBatching(const RenderableUIInstruction* input, int count, int* order, int bucketSize);
void SortOrderForBatching(const RenderableUIInstruction* input, int count, int* order, int bucketSize,
                          BatchSortScratch& scratch);
// The same with each instruction's grid cells given, four ints each as GridCellSpanFor writes
// them for this bucket size (a canvas keeps them for its unchanged elements), and, when depths
// is given, each instruction's depth written at its position.
void SortOrderForBatching(const RenderableUIInstruction* input, int count, int* order, int bucketSize,
                          BatchSortScratch& scratch, const int* cellSpans, int* depths = nullptr);
// The grid cells a box covers at the bucket size, folded into the grid, as (first x, first y,
// last x, last y), or (1, 0, 0, 0) for a box that covers none.
void GridCellSpanFor(const VectorizedBox& box, int bucketSize, int out[4]);
// The order of a canvas's records kept from one sort to the next, for a canvas whose records
// keep their positions and are all flat: when a few records changed, only those whose depth the
// changes can reach get a new depth, and only records whose depth, material or texture changed
// get a new place in the order. A record's depth depends only on the earlier records it
// overlaps (their depths, and whether they break its batch), so a change reaches the later
// records its old and new boxes overlap, and from each whose depth changed, the later records
// that one overlaps. The result is the order a sort of all records gives.
class KeptBatchOrder
{
public:
    // A record changed since the last sort, and what it was then.
    struct Change
    {
        int index;
        RenderableUIInstruction before;
    };

    // Forgets the order: the next update refuses, so the next order comes from a whole sort.
    void Invalidate() { m_Valid = false; }
    bool IsValid() const { return m_Valid; }
    // Sorts all count records as SortOrderForBatching does (cells as it takes them) and keeps
    // what a later update needs. The order is kept for updates only when every record is flat
    // and no placeholder, and each record's index is its position.
    void Sort(const RenderableUIInstruction* records, int count, int bucketSize, BatchSortScratch& scratch,
              const int* cellSpans);
    // Brings the order up to date with the records as they are now, given every record that
    // changed since the last sort or update (one may be given more than once; its first change
    // holds what it was). Refuses, leaving the order invalid, when the last sort kept none, the
    // count or cell size differs, a changed record is not flat or is a placeholder, or the
    // changes reach so many records that a whole sort costs less; then Sort is needed.
    bool Update(const RenderableUIInstruction* records, int count, int bucketSize, const int* cellSpans,
                const Change* changes, size_t changeCount);
    // The positions of the records in their order for batching (count of them).
    const int* Order() const { return m_Order.data(); }

private:
    int DepthOf(const RenderableUIInstruction* records, int i, const int span[4]) const;
    // Queues every later record in the span's cells whose box overlaps the given one.
    void QueueLaterOverlapping(const RenderableUIInstruction* records, int i, const VectorizedBox& box,
                               const int span[4]);
    void Queue(int i);
    void Mark(int i, uint8_t bits);
    void ClearMarks();
    bool Refuse();
    void MoveBetweenCells(int i, const int from[4], const int to[4]);
    int CellSlotFor(int gridCell);
    void BuildCells(const int* cellSpans);
    void ClearCells();
    bool EntryLess(const RenderableUIInstruction* records, int a, int b) const;

    bool m_Valid = false;
    bool m_CellsBuilt = false;
    int m_Count = 0;
    int m_Bucket = 0;
    std::vector<int> m_Order;
    std::vector<int> m_Depth;
    // Each grid cell's records, in position order: m_CellSlot maps a grid cell to its list
    // (-1: none yet), as the sort's grid does.
    std::vector<int> m_CellSlot;
    std::vector<std::vector<int>> m_CellLists;
    std::vector<int> m_UsedGridCells;
    // An update's work: the queued records (a heap, smallest position first), each record's
    // marks (zero between updates) and the records marked, the records whose place in the
    // order changed, and the new order as it is merged.
    std::vector<int> m_Queue;
    std::vector<uint8_t> m_Mark;
    std::vector<int> m_Marked;
    std::vector<int> m_Moved;
    std::vector<int> m_Merged;
};

// Writes the count instructions of input, reordered for batching, into output.
void SortForBatching(const RenderableUIInstruction* input, int count, RenderableUIInstruction* output, int bucketSize);
// The grid cell size for geometry of these bounds (at least 1).
int CalculateBucketSize(const MinMaxAABB& bounds, float normalizedBucketSize, int minBucketSize);
} // namespace UI
