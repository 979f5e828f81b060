#pragma once
// The standard conversions of the safe reader between the numeric and boolean types: a field
// stored as one of them and requested as another is read and converted (integers keep their
// low bits or extend by the stored type's sign, any nonzero value is true, int and double to
// float round to nearest).
class SafeBinaryRead;

void InitializeStdConverters();
void CleanupStdConverters();

// One conversion from Stored to Expected, as registered.
template<class Stored, class Expected>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer);
