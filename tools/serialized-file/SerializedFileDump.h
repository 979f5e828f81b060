#pragma once
// The text of `serialized-file dump`: the reader's result and log lines, the header, the
// types with their trees, the script types, the externals and every object with its fields
// decoded along its stored tree (bounds-checked: a forged count or a short object ends the
// field list with a note, never a read past the object).
#include <string>
#include <vector>

class SerializedFile;

// file is null when the open failed; result is the open's code.
std::string DumpSerializedFile(SerializedFile* file, int result, const std::vector<std::string>& log, bool json);
