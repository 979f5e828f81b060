#pragma once
// The DES variant of the stored-login file: single DES in ECB mode with the standard tables,
// but with bits taken least significant first, S-box outputs written least significant bit
// first and no swap of the halves after the last round. Stored files are only readable with
// exactly this variant; it is not interchangeable with a library's DES.

namespace LogicCpp
{

// Encrypts or decrypts length bytes of in into out, block by block; out receives
// ceil(length / 8) * 8 bytes (the last block is padded with zero bytes). Only the first 8 of
// at most 24 key bytes form the key; a shorter key is padded with zero bytes. Returns false and
// writes nothing for a null pointer or a length below 1.
bool Using_DES(char* out, const char* in, long length, int keyLength, const char* key, bool decrypt);

// The round function f, in place on a 32-bit half held one bit per byte.
void F_FUNCTION(bool* half, const bool* subkey);

} // namespace LogicCpp
