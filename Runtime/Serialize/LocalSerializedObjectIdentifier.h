#pragma once
// Where a referenced object lives as seen from one serialized file: the file's index of the
// file that holds it (0: this file, i: its external i - 1) and the object's identifier in
// that file. References of a file stream are stored as this pair (m_FileID, m_PathID).
#include <cstdint>

struct LocalSerializedObjectIdentifier
{
    int localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;

    bool operator==(const LocalSerializedObjectIdentifier& o) const
    {
        return localSerializedFileIndex == o.localSerializedFileIndex &&
               localIdentifierInFile == o.localIdentifierInFile;
    }
};
