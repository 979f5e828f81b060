/*
 * Turns a buffer into cipher text or back in independent 8-byte blocks, all under one key schedule
 * that is built once per call. The data path runs from a zero-padded local block through an
 * initial permutation, sixteen Feistel rounds and a final permutation to the output. In between,
 * data and key are held as bool arrays with one element per bit, so each table lookup is a plain
 * array index. Encryption and decryption share the tables and the schedule and differ in the round
 * direction and the order in which subkeys are read.
 */
#include "LogicCpp/Plugin/NetCryptor/Des.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
// FIPS PUB 46-3 tables; entries are 1-based bit positions.
const unsigned char kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                               14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                               27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
// The inverse of kIP. For example, kIP[0] is 58, so input bit 58 moves to place 1, and kFP[57] is
// 1, which puts it back at place 58. Decryption depends on the two cancelling out.
const unsigned char kFP[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                               62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                               51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48 by using the outer bits of each group of four twice. The first group of six
// reads positions 32, 1, 2, 3, 4, 5.
const unsigned char kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                              12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                              22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                              2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Picks 56 of the 64 key bits and leaves out positions 8, 16, up to 64. With bits numbered from
// the least significant, those are the top bits of the key bytes, so keys that differ only there
// give the same schedule.
const unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries draw on positions 1 to 28 and the last 24 on 29 to 56, so each half of a
// subkey comes from one rotated key half.
const unsigned char kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The amounts add up to 28, the length of a key half, so after the sixteenth round both halves are
// back where they began.
const unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const unsigned char kS[8][64] = {
    // S1
    {
        14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
        13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
        3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13,
    },
    // S2
    {
        15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
        8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
        9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9,
    },
    // S3
    {
        10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9,  3, 4,
        6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1,  2, 12,
        5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12,
    },
    // S4
    {
        7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5,  6, 15,
        0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1,  3, 14,
        5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14,
    },
    // S5
    {
        2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
        13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
        6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3,
    },
    // S6
    {
        12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2,  7, 12,
        9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0,  4, 10,
        1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13,
    },
    // S7
    {
        4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
        1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
        0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12,
    },
    // S8
    {
        13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
        7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
        15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11,
    },
};

struct KeySchedule
{
    // Indexed by round in encryption order; decryption reads the same rows from 15 down to 0.
    bool subkeys[16][48];
};

// Bit 8k + j of a block is bit j of byte k, least significant first.
void BytesToBits(const unsigned char* bytes, bool* bits, int count)
{
    for (int i = 0; i < count; ++i)
        bits[i] = (bytes[i >> 3] >> (i & 7)) & 1;
}

// The inverse of BytesToBits. The count has to be a multiple of 8, because the number of bytes
// cleared is count / 8 rounded down.
void BitsToBytes(const bool* bits, unsigned char* bytes, int count)
{
    // The loop below only ORs bits in, so old contents of the output would otherwise show through.
    memset(bytes, 0, static_cast<size_t>(count) / 8);
    for (int i = 0; i < count; ++i)
        bytes[i >> 3] |= static_cast<unsigned char>(bits[i] << (i & 7));
}

// The count is the length of the output and of the table, not of the input, so one loop serves for
// reordering (64 to 64), selecting (64 to 56, 56 to 48) and widening (32 to 48). The two arrays
// must not overlap, since an element written early may still be needed as input later.
void Permute(bool* out, const bool* in, const unsigned char* table, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = in[table[i] - 1];
}

// Works on one 28-bit key half. With an amount of 2, element 0 takes old element 2 and element 27
// takes old element 1, since (27 + 2) % 28 is 1.
void RotateLeft(bool* half, int amount)
{
    bool rotated[28];
    for (int i = 0; i < 28; ++i)
        rotated[i] = half[(i + amount) % 28];
    memcpy(half, rotated, sizeof(rotated));
}

// Reads exactly 8 key bytes. The two key halves are rotated separately, so no bit crosses from one
// to the other.
void BuildKeySchedule(const unsigned char* key8, KeySchedule& schedule)
{
    bool keyBits[64];
    bool cd[56];
    BytesToBits(key8, keyBits, 64);
    Permute(cd, keyBits, kPC1, 56);
    for (int round = 0; round < 16; ++round)
    {
        // The rotation builds on the previous round's result, as cd is not reset. The third
        // subkey, for example, comes from halves turned by 1 + 1 + 2 = 4 places, so the rounds
        // cannot be computed out of order.
        RotateLeft(cd, kShifts[round]);
        RotateLeft(cd + 28, kShifts[round]);
        Permute(schedule.subkeys[round], cd, kPC2, 48);
    }
}

// Handles one 8-byte block. The whole input is unpacked before anything is written, so in and out
// may be the same memory.
void CryptBlock(const unsigned char* in, unsigned char* out, const KeySchedule& schedule, bool decrypt)
{
    bool bits[64];
    bool lr[64];
    BytesToBits(in, bits, 64);
    Permute(lr, bits, kIP, 64);
    bool* left = lr;
    bool* right = lr + 32;
    bool scratch[32];
    for (int step = 0; step < 16; ++step)
    {
        if (!decrypt)
        {
            // (L, R) <- (R, L ^ f(R, K))
            memcpy(scratch, right, sizeof(scratch));
            // F_FUNCTION overwrites its argument, and the right half is still needed as the next
            // left half, so it works on a copy.
            F_FUNCTION(scratch, schedule.subkeys[step]);
            for (int i = 0; i < 32; ++i)
            {
                // Computed before left[i] is replaced, because it needs the old left bit.
                bool newRight = left[i] ^ scratch[i];
                left[i] = right[i];
                right[i] = newRight;
            }
        }
        else
        {
            // (L, R) <- (f(L, K) ^ R, L), keys in reverse order
            memcpy(scratch, left, sizeof(scratch));
            // Step 0 uses subkey 15, the last one applied when encrypting. Each step takes back
            // one encryption round: the left half still holds the old right half, so the same f
            // value can be recomputed and XORed away.
            F_FUNCTION(scratch, schedule.subkeys[15 - step]);
            for (int i = 0; i < 32; ++i)
            {
                bool newLeft = scratch[i] ^ right[i];
                right[i] = left[i];
                left[i] = newLeft;
            }
        }
    }
    // No swap of the halves: the final permutation takes L followed by R.
    Permute(bits, lr, kFP, 64);
    BitsToBytes(bits, out, 64);
}
} // namespace

// Widens the half to 48 bits, mixes in the subkey, shrinks each group of six back to four through
// its S-box and scatters the result with kP. It need not be invertible, since both directions only
// XOR its result into the other half.
void F_FUNCTION(bool* half, const bool* subkey)
{
    bool expanded[48];
    Permute(expanded, half, kE, 48);
    for (int i = 0; i < 48; ++i)
        expanded[i] ^= subkey[i];
    bool substituted[32];
    for (int group = 0; group < 8; ++group)
    {
        const bool* b = expanded + 6 * group;
        // The outer two bits choose the row and the inner four the column. Bits 0,1,1,0,1,1 in
        // group 0 give row 1 and column 13, so entry 29 of S1, which is 5; it is stored as
        // 1,0,1,0.
        int row = 2 * b[0] + b[5];
        int column = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
        int value = kS[group][row * 16 + column];
        for (int k = 0; k < 4; ++k)
            substituted[4 * group + k] = (value >> k) & 1;
    }
    Permute(half, substituted, kP, 32);
}

// Because the padding is not recorded, a caller that needs the original length after decryption
// has to keep it elsewhere. Decryption expects whole blocks, as a partial one is filled with zeros
// before it is deciphered.
bool Using_DES(char* out, const char* in, long length, int keyLength, const char* key, bool decrypt)
{
    if (out == nullptr || in == nullptr || key == nullptr || length < 1)
        return false;
    unsigned char keyArea[24] = {};
    // Keeps the copy inside keyArea: a length of 30 becomes 24 and a negative one 0.
    int keyBytes = keyLength < 0 ? 0 : (keyLength > 24 ? 24 : keyLength);
    memcpy(keyArea, key, static_cast<size_t>(keyBytes));
    KeySchedule schedule;
    BuildKeySchedule(keyArea, schedule);

    const unsigned char* source = reinterpret_cast<const unsigned char*>(in);
    unsigned char* target = reinterpret_cast<unsigned char*>(out);
    for (long offset = 0; offset < length; offset += 8)
    {
        unsigned char block[8] = {};
        // For a length of 9 the second pass takes 1 byte, and the other 7 stay zero from the
        // initialisation of block.
        long take = length - offset < 8 ? length - offset : 8;
        memcpy(block, source + offset, static_cast<size_t>(take));
        // Writes a full 8 bytes even when fewer were taken, hence the rounded-up size the output
        // needs.
        CryptBlock(block, target + offset, schedule, decrypt);
    }
    // The key material does not outlive the call.
    volatile unsigned char* wipe = keyArea;
    for (size_t i = 0; i < sizeof(keyArea); ++i)
        wipe[i] = 0;
    return true;
}

} // namespace LogicCpp
