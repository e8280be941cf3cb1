// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the display-mode record the Windows backend hands to ChangeDisplaySettingsA, byte by byte at the
// offsets Windows reads them from, and the mode record its watcher is sent: built with the cross compiler, run
// on Windows or under wine.
// Exit code 0 when every case holds, 1 otherwise; each mismatch is printed.
#include "toolkit/platform/user32_display_backend.h"
#include "toolkit/platform/windows_display_watcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr std::size_t kRecordSize = 156;               // [bytes] the full DEVMODEA
constexpr std::size_t kSizeOffset = 36;                // dmSize, 16 bits
constexpr std::size_t kFieldsOffset = 40;              // dmFields, 32 bits
constexpr std::size_t kPelsWidthOffset = 108;          // dmPelsWidth, 32 bits
constexpr std::size_t kPelsHeightOffset = 112;         // dmPelsHeight, 32 bits
constexpr std::uint32_t kWidthAndHeight = 0x00180000;  // DM_PELSWIDTH | DM_PELSHEIGHT
// What the caller's storage holds before the call, so that a member left unset shows up as non-zero.
constexpr unsigned char kGarbage = 0xA5;

struct Case {
    std::uint16_t width;   // [px]
    std::uint16_t height;  // [px]
};

// The largest 16-bit width (a sign extension would set the upper half), the lab's own mode, and extremes
// in either member so that a swapped width and height cannot pass.
constexpr Case kCases[] = {{65535, 1}, {1600, 900}, {1, 65535}, {0, 0}, {32768, 32767}};

void putLittleEndian(unsigned char* bytes, std::size_t offset, std::uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

int checkCase(const Case& c)
{
    alignas(DEVMODEA) unsigned char storage[sizeof(DEVMODEA)];
    std::memset(storage, kGarbage, sizeof storage);
    // The result is constructed straight into the prepared storage.
    new (storage) DEVMODEA(toolkit::BuildDisplayModeRequest(c.width, c.height));

    unsigned char expected[kRecordSize] = {};
    putLittleEndian(expected, kSizeOffset, kRecordSize, 2);
    putLittleEndian(expected, kFieldsOffset, kWidthAndHeight, 4);
    putLittleEndian(expected, kPelsWidthOffset, c.width, 4);
    putLittleEndian(expected, kPelsHeightOffset, c.height, 4);

    int failures = 0;
    for (std::size_t i = 0; i < kRecordSize; ++i) {
        if (storage[i] != expected[i]) {
            std::printf("FAIL %ux%u: byte %zu is 0x%02x, expected 0x%02x\n", c.width, c.height, i, storage[i],
                        expected[i]);
            ++failures;
        }
    }
    return failures;
}

// Each member comes back in its place, the largest values too; a record cut short or with more in it is none.
int checkModeRecords()
{
    using toolkit::windows::DisplayMode;
    int failures = 0;
    for (const DisplayMode& mode : {DisplayMode{1600, 900, 32, 60}, DisplayMode{900, 1600, 16, 75},
                                    DisplayMode{0xFFFFFFFF, 0, 0xFFFFFFFF, 0}}) {
        const std::string record = mode.ToRecord();
        if (DisplayMode::FromRecord(record) != mode) {
            std::printf("FAIL mode record %s does not come back as sent\n", record.c_str());
            ++failures;
        }
        for (const std::string& bad : {record.substr(0, record.rfind(' ')), record + " 1"}) {
            if (DisplayMode::FromRecord(bad)) {
                std::printf("FAIL %s taken for a mode record\n", bad.c_str());
                ++failures;
            }
        }
    }
    return failures;
}

}  // namespace

int main()
{
    int failed = 0;
    int passed = 0;
    if (sizeof(DEVMODEA) != kRecordSize) {
        std::printf("FAIL DEVMODEA is %zu bytes, expected %zu\n", sizeof(DEVMODEA), kRecordSize);
        return 1;
    }
    for (const Case& c : kCases) {
        if (checkCase(c) == 0) {
            std::printf("ok %ux%u\n", c.width, c.height);
            ++passed;
        } else {
            ++failed;
        }
    }
    if (checkModeRecords() == 0) {
        std::printf("ok mode records\n");
        ++passed;
    } else {
        ++failed;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
