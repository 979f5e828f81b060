#pragma once
// Test images for the QR decode entry: QR codes drawn by libqrencode into 32-bit pixels
// (black on white, every channel alike; or in two colours, to check the byte order), and a
// hand-drawn EAN-13 barcode.
#include <cstdint>
#include <string>
#include <vector>

struct TestImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes, rows top-down
};

// A white image.
TestImage BlankTestImage(int width, int height);
// The payload's bytes (zeros allowed) as an 8-bit QR code, `scale` pixels a module, with the
// four-module quiet zone, centred in an image of at least width x height (grown to fit).
TestImage QRTestImage(const std::string& payload, int scale = 4, int width = 0, int height = 0);
// The same code with its dark modules in `dark` and the rest in `light`, each four bytes in the
// order the decode entry's callers hand them over (alpha, red, green, blue: ARGB32 data).
TestImage ColouredQRTestImage(const std::string& payload, const uint8_t dark[4], const uint8_t light[4], int scale = 4);
// An EAN-13 barcode of the 13 digits, 3 pixels a module, 80 pixels tall with a quiet zone.
TestImage EAN13TestImage(const std::string& digits);
