/*
 * Reads an object whose stored layout may differ from the one the code asks for, by finding each
 * requested field by name in the stored type tree. Init sets the tree and the object's byte range;
 * BeginTransfer then finds a child of the current node, works out its byte position and pushes it
 * on a stack that EndTransfer pops. Walk computes where a skipped field ends, reading array counts
 * from the data when sizes are not fixed. Stored trees and counts may be corrupt, so positions are
 * clamped, counts are checked against the bytes left and each Walk step is charged to a budget.
 */
#include "Runtime/Serialize/SafeBinaryRead.h"

#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <map>

namespace
{
using ConverterKey = std::pair<const char*, const char*>;
// Compares the text and not the pointers, so a lookup works with type names held at any address.
struct ConverterKeyLess
{
    bool operator()(const ConverterKey& a, const ConverterKey& b) const
    {
        const int first = std::strcmp(a.first, b.first);
        return first != 0 ? first < 0 : std::strcmp(a.second, b.second) < 0;
    }
};
using ConverterTable = std::map<ConverterKey, SafeBinaryRead::ConversionFunction, ConverterKeyLess>;

// Built on first use, so converters can be registered during static initialization, whatever the
// order of the source files.
ConverterTable& GetConverterTable()
{
    static ConverterTable table;
    return table;
}

// When this holds, element i starts at i times the byte size. Alignment flags rule it out, as
// padding depends on where an element happens to lie.
bool IsFixedWithoutAlignment(const TypeTreeNode& node)
{
    return node.m_ByteSize != -1 && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
}

// Walk steps an object may take per node of its stored tree and per byte of its data, on top
// of a fixed allowance. A sound object needs a few steps per field and per array element
// (each element takes at least a byte); a hostile tree needs far more.
constexpr uint64_t kWorkPerNodeOrByte = 64;
constexpr uint64_t kWorkAllowance = 1 << 20;
// Drawing from its file's allowance, an object keeps for itself its bytes' share and a small
// fixed part (an object of no bytes still visits its root).
constexpr uint64_t kOwnWorkPerObject = 1024;

bool InRenameSet(const AllowNameConversions::OldNames* names, const char* stored)
{
    return names != nullptr && stored != nullptr && names->count(stored) != 0;
}
} // namespace

SafeBinaryRead::SafeBinaryRead() : m_StackInfo(kMemSerialization), m_PositionInArray(kMemSerialization)
{
    m_StackInfo.reserve(64);
    m_PositionInArray.reserve(64);
}

CachedReader& SafeBinaryRead::Init(const TypeTreeIterator& oldBaseType, int64_t basePosition, int64_t baseSize,
                                   TransferInstructionFlags flags, MemLabelIdentifier label)
{
    m_OldBaseType = oldBaseType;
    m_BaseBytePosition = basePosition;
    m_BaseByteSize = baseSize;
    m_Flags = flags;
    m_MemLabel = label;
    m_AllowNameConversions = nullptr;
    m_StackInfo.clear();
    m_PositionInArray.clear();
    m_CurrentStackInfo = nullptr;
    m_CurrentArrayPosition = nullptr;
    m_DidReadLastProperty = false;
    // Has to come before the budget, which uses m_SubtreeCount. A 100-byte object with a 20-node
    // tree gets 1048576 + 64 * 120 = 1056256 steps.
    ComputeSubtreeEnds();
    m_WorkDone = 0;
    m_WorkBudget =
        kWorkAllowance + kWorkPerNodeOrByte * (uint64_t(m_SubtreeCount) + uint64_t(baseSize > 0 ? baseSize : 0));
    // Without a later DrawWorkFrom the whole budget is the object's own and nothing is charged to
    // a file.
    m_OwnWork = m_WorkBudget;
    m_FileAllowance = nullptr;
    return m_Cache;
}

uint64_t SafeBinaryRead::FileWorkAllowance(uint64_t storedTreeNodes)
{
    return kWorkAllowance + kWorkPerNodeOrByte * storedTreeNodes;
}

// Call it after Init, which resets these fields, and before reading. For 100 bytes the object's
// own part is 1024 + 6400 = 7424 steps; if the file has 5000 left, the budget is 12424. Nothing is
// reserved here: the steps actually used are taken off in SettleSharedWork.
void SafeBinaryRead::DrawWorkFrom(std::atomic<uint64_t>& fileAllowance)
{
    const uint64_t bytes = uint64_t(m_BaseByteSize > 0 ? m_BaseByteSize : 0);
    m_OwnWork = kOwnWorkPerObject + kWorkPerNodeOrByte * bytes;
    const uint64_t extra = kWorkAllowance + kWorkPerNodeOrByte * uint64_t(m_SubtreeCount);
    m_WorkBudget = m_OwnWork + std::min(extra, fileAllowance.load(std::memory_order_relaxed));
    m_FileAllowance = &fileAllowance;
}

void SafeBinaryRead::SettleSharedWork()
{
    if (m_FileAllowance == nullptr)
        return;
    // SpendWork counts on past the budget, so the excess is cut off. Only steps beyond the
    // object's own part are charged to the file.
    const uint64_t spent = std::min(m_WorkDone, m_WorkBudget);
    const uint64_t extra = spent > m_OwnWork ? spent - m_OwnWork : 0;
    uint64_t left = m_FileAllowance->load(std::memory_order_relaxed);
    // Other objects may draw on the same allowance at once. A failed exchange reloads left, so the
    // subtraction is worked out again and stops at 0 instead of wrapping around.
    while (extra > 0 && !m_FileAllowance->compare_exchange_weak(left, left - std::min(left, extra)))
    {
    }
    // Makes a second call do nothing, so the work is charged once.
    m_FileAllowance = nullptr;
}

void SafeBinaryRead::ComputeSubtreeEnds()
{
    m_SubtreeEnds = nullptr;
    m_SubtreeCount = 0;
    m_SubtreeBase = m_OldBaseType.IsNull() ? 0 : m_OldBaseType.GetIndex();
    if (m_OldBaseType.IsNull())
        return;
    // Made once per stored tree and shared by every object read against it.
    m_SubtreeEnds = m_OldBaseType.GetTree()->GetSubtreeEnds();
    // The array is indexed by position in the whole tree and holds the index just past each node's
    // subtree, so the difference is the number of nodes below and including the base.
    m_SubtreeCount = m_SubtreeEnds[m_SubtreeBase] - m_SubtreeBase;
}

TypeTreeIterator SafeBinaryRead::NextSibling(const TypeTreeIterator& node) const
{
    if (node.IsNull())
        return TypeTreeIterator();
    const size_t index = node.GetIndex();
    // The shared ends are used just for nodes within this object's subtree; others take the tree's
    // own way to the next sibling.
    if (node.GetTree() != m_OldBaseType.GetTree() || index < m_SubtreeBase || index - m_SubtreeBase >= m_SubtreeCount)
        return node.Next();
    const TypeTree& tree = *node.GetTree();
    const size_t next = m_SubtreeEnds[index];
    // For nodes with levels 0, 1, 2, 2, 1, the subtree of node 1 ends at node 4, which has the
    // same level and is its sibling. Node 3 also ends at 4, but that is a level higher, so node 3
    // is the last child.
    if (next < tree.GetNodeCount() && tree.GetNode(next).m_Level == node.GetNode().m_Level)
        return TypeTreeIterator(&tree, next);
    return TypeTreeIterator();
}

bool SafeBinaryRead::SpendWork()
{
    if (++m_WorkDone <= m_WorkBudget)
        return true;
    // True for exactly one call, so the message is logged once however many steps follow.
    if (m_WorkDone == m_WorkBudget + 1)
    {
        ErrorString("The stored type tree takes more work to read than the object's size allows; the object is "
                    "not read further");
        // Asks for one byte more than the object has, a range that cannot fit, so the failure
        // shows up as an out-of-bounds read.
        m_Cache.OutOfBoundsError(uint64_t(m_BaseBytePosition), uint64_t(m_BaseByteSize) + 1);
    }
    return false;
}

void SafeBinaryRead::RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter)
{
    // The table keeps the pointers and not copies of the names, so both strings must outlive their
    // entry. Registering the same pair again replaces the converter.
    GetConverterTable()[ConverterKey(storedType, requestedType)] = converter;
}

void SafeBinaryRead::CleanupConverterTable()
{
    GetConverterTable().clear();
}

SafeBinaryRead::ConversionFunction SafeBinaryRead::FindConverter(const char* storedType, const char* requestedType)
{
    if (storedType == nullptr || requestedType == nullptr)
        return nullptr;
    const ConverterTable& table = GetConverterTable();
    ConverterTable::const_iterator found = table.find(ConverterKey(storedType, requestedType));
    return found == table.end() ? nullptr : found->second;
}

// Gives 0 at or past the end, never a negative number, so callers can compare and divide without a
// further check.
int64_t SafeBinaryRead::BytesLeftFrom(int64_t position) const
{
    const int64_t end = m_BaseBytePosition + m_BaseByteSize;
    return position < end ? end - position : 0;
}

// Positions past the object only lead to out-of-bounds reads; keeping them just past its end
// means no sum of hostile sizes can overflow.
int64_t SafeBinaryRead::Clamp(int64_t position) const
{
    const int64_t limit = m_BaseBytePosition + m_BaseByteSize + 4;
    if (position > limit)
        return limit;
    // Any negative position is refused by ReadBytesAt, so -1 is enough to mark one.
    if (position < -1)
        return -1;
    return position;
}

void SafeBinaryRead::ReadBytesAt(void* data, int64_t position, size_t size)
{
    if (size == 0)
        return;
    if (position < 0)
    {
        // A negative position has no valid unsigned form, so the largest offset is reported. The
        // output is zeroed on each failure, and the caller never sees leftover memory.
        m_Cache.OutOfBoundsError(UINT64_MAX, size);
        std::memset(data, 0, size);
        return;
    }
    // The range check of the positioned read, then one sequential read.
    m_Cache.OutOfBoundsError(uint64_t(position), size);
    if (m_Cache.IsOutOfBounds())
    {
        std::memset(data, 0, size);
        return;
    }
    m_Cache.SetPosition(size_t(position));
    m_Cache.Read(data, size);
}

// Returns the position just after the node's data when it starts at the given position. A spent
// budget gives a position past the object's end, which also ends the loops of the calling walks
// quickly.
int64_t SafeBinaryRead::Walk(const TypeTreeIterator& node, int64_t position)
{
    if (!SpendWork())
        return Clamp(m_BaseBytePosition + m_BaseByteSize + 4);
    const TypeTreeNode& record = node.GetNode();
    // Just the children's padding matters here, as the node's own is added at the end: a fixed
    // 5-byte node at 8 ends at 13 and, if aligned, at 16.
    if (record.m_ByteSize != -1 && (record.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
        position = Clamp(position + record.m_ByteSize);
    else if (record.m_IsArray)
    {
        int32_t count = 0;
        ReadAt(count, position);
        if (ConvertEndianess())
            SwapEndianBytes(count);
        position = Clamp(position + 4);
        // An array node has the count as its first child and a single description of its elements
        // as the second. At position 20, three fixed 8-byte elements end at 24 + 24 = 48. A
        // negative count is walked as empty.
        const TypeTreeIterator sizeNode = node.Children();
        const TypeTreeIterator element = NextSibling(sizeNode);
        if (count > 0 && !element.IsNull())
        {
            const TypeTreeNode& elementRecord = element.GetNode();
            if (!IsFixedWithoutAlignment(elementRecord))
            {
                // Every variable element takes at least one byte: a larger count is corrupt.
                if (count > BytesLeftFrom(position))
                {
                    m_Cache.OutOfBoundsError(uint64_t(position < 0 ? 0 : position), uint64_t(count));
                    return Clamp(position + count);
                }
                for (int32_t i = 0; i < count; ++i)
                {
                    // A walk from the same position ends at the same position: an element
                    // that took no bytes says every following one takes none.
                    const int64_t next = Walk(element, position);
                    if (next == position)
                        break;
                    position = next;
                }
            }
            else
                position = Clamp(position + int64_t(count) * elementRecord.m_ByteSize);
        }
    }
    else
    {
        // The size of a node with variable or padded children is known only by walking them in
        // stored order.
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && !IsWorkBudgetSpent();
             child = NextSibling(child))
            position = Walk(child, position);
    }
    if (record.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~int64_t(3);
    return position;
}

// Finds a stored field and opens it. On kNotFound nothing has been pushed, so EndTransfer must not
// be called; each other result, including kNeedConversion without a converter, needs a matching
// EndTransfer.
int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter,
                                  bool tolerateTypeMismatch)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_StackInfo.empty())
    {
        // A different root name is only logged; reading goes on, and the root counts as matching.
        if (!TypeTreeStringEquals(m_OldBaseType.Name(), name))
            DebugStringToFile("name != m_OldBaseType.Name ()", 0, "", __LINE__, kLogModeError);
        StackedInfo& root = m_StackInfo.push_back();
        root.type = m_OldBaseType;
        root.currentTypeName = typeName;
        root.bytePosition = m_BaseBytePosition;
        root.version = 1;
        root.currentChild = m_OldBaseType.Children();
        root.childBytePosition = m_BaseBytePosition;
        m_CurrentStackInfo = &root;
        return kMatchesType;
    }

    StackedInfo& parent = *m_CurrentStackInfo;
    // The search resumes at the child found last and not after it. Fields asked for in stored
    // order are thus found in one pass, and an array's "data" node is found again for each
    // element.
    TypeTreeIterator child = parent.currentChild;
    int64_t position = parent.childBytePosition;
    if (IsWorkBudgetSpent())
        return kNotFound;
    bool found = false;
    for (; !child.IsNull(); child = NextSibling(child))
    {
        if (TypeTreeStringEquals(child.Name(), name))
        {
            found = true;
            break;
        }
        position = Walk(child, position);
    }
    if (!found)
    {
        const AllowNameConversions::OldNames* own =
            GetAllowNameConversions(m_AllowNameConversions, parent.currentTypeName, name);
        const AllowNameConversions::OldNames* global =
            GetAllowNameConversions(GetGlobalAllowNameConversions(), parent.currentTypeName, name);
        // The second pass starts over from the first child, for fields requested out of stored
        // order and for those stored under an older name. It accepts names from this reader's
        // conversions as well as the global ones.
        position = parent.bytePosition;
        for (child = parent.type.Children(); !child.IsNull(); child = NextSibling(child))
        {
            const char* stored = child.Name();
            if (TypeTreeStringEquals(stored, name) || InRenameSet(own, stored) || InRenameSet(global, stored))
            {
                found = true;
                break;
            }
            position = Walk(child, position);
        }
        if (!found)
            return kNotFound;
    }
    // A position found past a spent budget is not trusted: the field keeps its value.
    if (IsWorkBudgetSpent())
        return kNotFound;
    parent.currentChild = child;
    // Kept before the array offset is added, so for an array it stays at the first element and
    // each request adds its own distance.
    parent.childBytePosition = position;

    const TypeTreeNode& record = child.GetNode();
    // The first child is the count, which is stored once; other children of an array are elements
    // and move with the index. Element 2 of 12-byte elements starting at 24 lies at 48.
    if (parent.type.GetNode().m_IsArray && child != parent.type.Children() && m_CurrentArrayPosition != nullptr)
    {
        ArrayPositionInfo& info = m_PositionInArray.back();
        const int64_t index = info.arrayIndex;
        if (IsFixedWithoutAlignment(record))
            position = Clamp(position + index * int64_t(record.m_ByteSize));
        else
        {
            int64_t at = position;
            int64_t from = 0;
            // Variable elements have to be walked one by one, so the last position found is
            // remembered: after element 4, element 5 costs one walk and not five. The initial
            // INT_MAX is above the index, which makes the first request start from element 0.
            if (info.cachedArrayPosition <= index)
            {
                at = info.cachedBytePosition;
                from = info.cachedArrayPosition;
            }
            for (; from < index; ++from)
            {
                const int64_t next = Walk(child, at);
                if (next == at)
                    break; // every further element takes no bytes either
                at = next;
            }
            info.cachedArrayPosition = index;
            info.cachedBytePosition = at;
            position = at;
        }
        ++info.arrayIndex;
    }

    // The push may move the stack's storage, so parent is not used from here on and
    // m_CurrentStackInfo is set anew.
    StackedInfo& entry = m_StackInfo.push_back();
    entry.type = child;
    entry.currentTypeName = typeName;
    entry.bytePosition = position;
    entry.version = 1;
    entry.currentChild = child.Children();
    entry.childBytePosition = position;
    m_CurrentStackInfo = &entry;

    // The fast path is reported only for fields of fixed size without padding, whose bytes can be
    // located without walking.
    if (TypeTreeStringEquals(child.Type(), typeName) || tolerateTypeMismatch)
        return IsFixedWithoutAlignment(record) ? kFastPathMatchesType : kMatchesType;
    if (converter != nullptr)
        *converter = FindConverter(child.Type(), typeName);
    return kNeedConversion;
}

void SafeBinaryRead::EndTransfer()
{
    m_StackInfo.pop_back();
    m_CurrentStackInfo = m_StackInfo.empty() ? nullptr : &m_StackInfo.back();
    // BeginTransfer clears this, so after a field it tells whether the field was found and
    // completed.
    m_DidReadLastProperty = true;
}

int SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    // Only a missing array stops here; a differing type name is accepted, since the children
    // decide how it is read.
    if (BeginTransfer(name, typeName, nullptr, false) == kNotFound)
        return kNotFound;
    const TypeTreeIterator arrayNode = m_CurrentStackInfo->type;
    const int64_t arrayPosition = m_CurrentStackInfo->bytePosition;

    ConversionFunction converter;
    const int found = BeginTransfer("size", "int", &converter, false);
    // A count stored as another type goes through its converter.
    if (found > 0)
        TransferBasicData(size);
    else if (found < 0 && converter != nullptr)
        converter(&size, *this);
    if (found != kNotFound)
    {
        EndTransfer();
        // A stored count must fit in what is left of the object before anything is sized by it.
        const TypeTreeIterator sizeNode = arrayNode.Children();
        const TypeTreeIterator element = NextSibling(sizeNode);
        // Elements of variable size count as one byte, the least they can take.
        const int64_t minimum =
            element.IsNull() || element.GetNode().m_ByteSize <= 0 ? 1 : int64_t(element.GetNode().m_ByteSize);
        const int64_t left = BytesLeftFrom(arrayPosition + 4);
        // Dividing avoids an overflowing product. With 40 bytes left and 12-byte elements at most
        // 40 / 12 = 3 fit, so a count of 4 is reported and becomes 0. The array is still opened,
        // and EndArrayTransfer is still due.
        if (size < 0 || (size > 0 && size > left / minimum))
        {
            const int64_t dataPosition = arrayPosition + 4;
            m_Cache.OutOfBoundsError(uint64_t(dataPosition < 0 ? 0 : dataPosition),
                                     size < 0 ? UINT64_MAX : uint64_t(size) * uint64_t(minimum));
            size = 0;
        }
    }

    ArrayPositionInfo& info = m_PositionInArray.push_back();
    info.arrayIndex = 0;
    info.cachedBytePosition = -1;
    info.cachedArrayPosition = INT_MAX;
    m_CurrentArrayPosition = &info.arrayIndex;
    return kMatchesType;
}

void SafeBinaryRead::EndArrayTransfer()
{
    // The pointer leads into this stack, so it is set anew after the pop and the enclosing array
    // carries on at its own index.
    m_PositionInArray.pop_back();
    m_CurrentArrayPosition = m_PositionInArray.empty() ? nullptr : &m_PositionInArray.back().arrayIndex;
    EndTransfer();
}

void SafeBinaryRead::SetVersion(int version)
{
    // This is the version the code expects, 1 unless set. IsCurrentVersion compares it with the
    // stored one, so it has to be set first.
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->version == m_CurrentStackInfo->type.GetNode().m_Version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    // Looks at the stored version alone, whatever SetVersion was given. Outside a transfer the
    // version queries answer false.
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type.GetNode().m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type.GetNode().m_Version <= version;
}

void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    // Changes the name under which renamed fields of the open node are looked up, so it has to be
    // called before those fields are transferred.
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->currentTypeName = typeName;
}

void SafeBinaryRead::TransferTypeless(unsigned int* byteSize, const char* name, TransferMetaFlags)
{
    int32_t size = 0;
    if (BeginArrayTransfer(name, "TypelessData", size) == kNotFound)
    {
        *byteSize = 0;
        return;
    }
    *byteSize = unsigned(size);
    // Closed at once: only the checked size is wanted here, and the bytes are read by
    // TransferTypelessData.
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(unsigned int byteSize, void* data, int)
{
    // Reads on from wherever the reader stands, without seeking, so no other read may come between
    // the size and the bytes. A null target reads nothing and leaves the reader where it is.
    if (byteSize > 0 && data != nullptr)
        m_Cache.Read(data, byteSize);
}
