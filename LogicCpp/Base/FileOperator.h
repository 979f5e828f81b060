#pragma once
// Whole small files for the library (the stored login).
#include <string>

namespace LogicCpp
{

class FileOperator
{
public:
    // Reads up to n bytes of the start of a file into buffer. Returns the bytes read; 0 for a
    // missing, unreadable or empty file, which leaves the buffer untouched. Otherwise the whole
    // buffer is cleared before the read.
    int ReadFileByte(const std::string& path, unsigned char* buffer, int n);
    // Replaces a file with n bytes in one step (private to the user, mode 0600): a failed
    // write leaves the previous file whole. Failures are logged and reported (false).
    bool SaveFileByte(const std::string& path, const unsigned char* data, int n);
};

} // namespace LogicCpp
