#!/usr/bin/env python3
"""Independent reference for the stored-login DES variant and the 64-bit key exchange.

Written from the algorithm descriptions alone (FIPS 46-3 tables, the variant's bit order,
the modular arithmetic), not from the library's sources. It first checks its DES core in the
standard configuration against the classic FIPS worked example, then prints the vectors the
unit tests compare with:

    python3 LogicCpp/Tests/tools/crypto_reference.py > LogicCpp/Plugin/NetCryptor/Tests/ReferenceVectors.inc
"""
import random

IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
      62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
      57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
# The final permutation is the inverse of IP; derive it rather than copy a second table.
FP = [0] * 64
for i, src in enumerate(IP):
    FP[src - 1] = i + 1
E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
     16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1]
P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
     2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25]
PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3,
       60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6,
       61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4]
PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
S_TEXT = """
14 4 13 1 2 15 11 8 3 10 6 12 5 9 0 7 | 0 15 7 4 14 2 13 1 10 6 12 11 9 5 3 8
4 1 14 8 13 6 2 11 15 12 9 7 3 10 5 0 | 15 12 8 2 4 9 1 7 5 11 3 14 10 0 6 13
15 1 8 14 6 11 3 4 9 7 2 13 12 0 5 10 | 3 13 4 7 15 2 8 14 12 0 1 10 6 9 11 5
0 14 7 11 10 4 13 1 5 8 12 6 9 3 2 15 | 13 8 10 1 3 15 4 2 11 6 7 12 0 5 14 9
10 0 9 14 6 3 15 5 1 13 12 7 11 4 2 8 | 13 7 0 9 3 4 6 10 2 8 5 14 12 11 15 1
13 6 4 9 8 15 3 0 11 1 2 12 5 10 14 7 | 1 10 13 0 6 9 8 7 4 15 14 3 11 5 2 12
7 13 14 3 0 6 9 10 1 2 8 5 11 12 4 15 | 13 8 11 5 6 15 0 3 4 7 2 12 1 10 14 9
10 6 9 0 12 11 7 13 15 1 3 14 5 2 8 4 | 3 15 0 6 10 1 13 8 9 4 5 11 12 7 2 14
2 12 4 1 7 10 11 6 8 5 3 15 13 0 14 9 | 14 11 2 12 4 7 13 1 5 0 15 10 3 9 8 6
4 2 1 11 10 13 7 8 15 9 12 5 6 3 0 14 | 11 8 12 7 1 14 2 13 6 15 0 9 10 4 5 3
12 1 10 15 9 2 6 8 0 13 3 4 14 7 5 11 | 10 15 4 2 7 12 9 5 6 1 13 14 0 11 3 8
9 14 15 5 2 8 12 3 7 0 4 10 1 13 11 6 | 4 3 2 12 9 5 15 10 11 14 1 7 6 0 8 13
4 11 2 14 15 0 8 13 3 12 9 7 5 10 6 1 | 13 0 11 7 4 9 1 10 14 3 5 12 2 15 8 6
1 4 11 13 12 3 7 14 10 15 6 8 0 5 9 2 | 6 11 13 8 1 4 10 7 9 5 0 15 14 2 3 12
13 2 8 4 6 15 11 1 10 9 3 14 5 0 12 7 | 1 15 13 8 10 3 7 4 12 5 6 11 0 14 9 2
7 11 4 1 9 12 14 2 0 6 10 13 15 3 5 8 | 2 1 14 7 4 10 8 13 15 12 9 0 3 5 6 11
"""
SBOX = []
_rows = [int(v) for v in S_TEXT.replace("|", " ").split()]
for b in range(8):
    SBOX.append([_rows[b * 64 + r * 16:b * 64 + r * 16 + 16] for r in range(4)])


def to_bits(data, lsb_first):
    bits = []
    for byte in data:
        for j in range(8):
            bits.append((byte >> (j if lsb_first else 7 - j)) & 1)
    return bits


def from_bits(bits, lsb_first):
    out = bytearray(len(bits) // 8)
    for n, bit in enumerate(bits):
        j = n % 8
        out[n // 8] |= bit << (j if lsb_first else 7 - j)
    return bytes(out)


def subkeys(key8, lsb_first):
    kb = to_bits(key8, lsb_first)
    cd = [kb[t - 1] for t in PC1]
    c, d = cd[:28], cd[28:]
    keys = []
    for s in SHIFTS:
        c = c[s:] + c[:s]
        d = d[s:] + d[:s]
        keys.append([(c + d)[t - 1] for t in PC2])
    return keys


def f(half, key, sbox_lsb_first):
    x = [half[t - 1] ^ k for t, k in zip(E, key)]
    out = []
    for i in range(8):
        b = x[6 * i:6 * i + 6]
        v = SBOX[i][2 * b[0] + b[5]][8 * b[1] + 4 * b[2] + 2 * b[3] + b[4]]
        nibble = [(v >> k) & 1 for k in range(4)]
        out += nibble if sbox_lsb_first else nibble[::-1]
    return [out[t - 1] for t in P]


def des_block(block, key8, decrypt, variant):
    """variant=True: the stored-login variant; False: FIPS DES."""
    keys = subkeys(key8, variant)
    bits = to_bits(block, variant)
    perm = [bits[t - 1] for t in IP]
    left, right = perm[:32], perm[32:]
    order = range(15, -1, -1) if decrypt else range(16)
    if variant and decrypt:
        for i in order:
            left, right = [a ^ b for a, b in zip(f(left, keys[i], True), right)], left
    else:
        for i in order:
            left, right = right, [a ^ b for a, b in zip(left, f(right, keys[i], variant))]
    pre = left + right if variant else right + left
    return from_bits([pre[t - 1] for t in FP], variant)


def using_des(data, key, decrypt):
    area = (bytes(key[:24]) + bytes(24))[:24]
    key8 = area[:8]
    padded = bytes(data) + bytes((-len(data)) % 8)
    return b"".join(des_block(padded[i:i + 8], key8, decrypt, True) for i in range(0, len(padded), 8))


# FIPS worked example: key 133457799BBCDFF1, plaintext 0123456789ABCDEF -> 85E813540F0AB405.
assert des_block(bytes.fromhex("0123456789ABCDEF"), bytes.fromhex("133457799BBCDFF1"), False, False) \
    == bytes.fromhex("85E813540F0AB405")
assert des_block(bytes.fromhex("85E813540F0AB405"), bytes.fromhex("133457799BBCDFF1"), True, False) \
    == bytes.fromhex("0123456789ABCDEF")

PRIME = 2 ** 64 - 59


def dh_secret(private, public):
    if private == 0 or public == 0:
        return 1
    if public > PRIME:
        public %= PRIME
    if private == 1:
        return public
    return pow(public, private, PRIME)


def c_bytes(data):
    return "{" + ", ".join("0x%02X" % b for b in data) + "}"


def main():
    rng = random.Random(20261217)
    print("// Printed by LogicCpp/Tests/tools/crypto_reference.py; do not edit by hand.")
    print("struct DesVector { const char* key; int keyLength; const char* plain; int length; unsigned char cipher[40]; int cipherLength; };")
    print("static const DesVector kDesVectors[] = {")
    cases = [
        (b"12345678", b"session|13800138000"),
        (b"k", b"A"),
        (b"", b"\x00\x00\x00\x00\x00\x00\x00\x00"),
        (b"7f3a9c1e5d2b8e4f-LongerKeyText", b"|13912345678"),
        (b"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", b"\x01\x23\x45\x67\x89\xab\xcd\xef\x10"),
        (b"F3B2C1D0-AAAA-4BBB-8CCC-0123456789AB42Zq1", b"0123456789abcdef0123456789abcdef|18600001111"[:40]),
    ]
    for key, plain in cases:
        cipher = using_des(plain, key, False)
        assert using_des(cipher, key, True)[:len(plain)] == plain
        kl = min(len(key), 24)
        key_c = "".join("\\x%02x" % b for b in key)
        plain_c = "".join("\\x%02x" % b for b in plain)
        print('    {"%s", %d, "%s", %d, %s, %d},' % (key_c, len(key), plain_c, len(plain), c_bytes(cipher), len(cipher)))
    print("};")
    # Standard DES output for the same key and block, to show the variant differs.
    std = des_block(bytes.fromhex("0123456789ABCDEF"), bytes.fromhex("133457799BBCDFF1"), False, False)
    var = des_block(bytes.fromhex("0123456789ABCDEF"), bytes.fromhex("133457799BBCDFF1"), False, True)
    print("static const unsigned char kFipsKey[8] = %s;" % c_bytes(bytes.fromhex("133457799BBCDFF1")))
    print("static const unsigned char kFipsPlain[8] = %s;" % c_bytes(bytes.fromhex("0123456789ABCDEF")))
    print("static const unsigned char kFipsStandardCipher[8] = %s;" % c_bytes(std))
    print("static const unsigned char kFipsVariantCipher[8] = %s;" % c_bytes(var))

    print("struct PowVector { unsigned long long base, exponent, result; };")
    print("static const PowVector kPowVectors[] = {")
    for _ in range(24):
        base = rng.randrange(0, PRIME)
        exponent = rng.randrange(1, 2 ** 64)
        print("    {0x%016XULL, 0x%016XULL, 0x%016XULL}," % (base, exponent, pow(base, exponent, PRIME)))
    for base, exponent in [(5, 2), (PRIME - 1, 2), (PRIME - 1, 3), (2, 63), (2, 64), (3, 2 ** 64 - 1)]:
        print("    {0x%016XULL, 0x%016XULL, 0x%016XULL}," % (base, exponent, pow(base, exponent, PRIME)))
    print("};")
    print("struct ExchangeVector { unsigned long long privateA, publicA, privateB, publicB, secret; };")
    print("static const ExchangeVector kExchangeVectors[] = {")
    for _ in range(8):
        a = rng.randrange(1, 2 ** 64)
        b = rng.randrange(1, 2 ** 64)
        pa, pb = dh_secret(a, 5), dh_secret(b, 5)
        s = dh_secret(a, pb)
        assert s == dh_secret(b, pa)
        print("    {0x%016XULL, 0x%016XULL, 0x%016XULL, 0x%016XULL, 0x%016XULL}," % (a, pa, b, pb, s))
    print("};")


if __name__ == "__main__":
    main()
