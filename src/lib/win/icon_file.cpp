/*
 * Reads an ICO image directory from memory, chooses one entry by its width, and gives that image's
 * bytes to the system to build an icon drawn at size x size. Each entry is bounds-checked before
 * it can be chosen.
 */
#include "lib/win/icon_file.h"

namespace kwz {

namespace {

// Little-endian: the bytes 0x34 0x12 give 0x1234.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t DWord(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(Word(b, at)) | (static_cast<uint32_t>(Word(b, at + 2)) << 16);
}

}  // namespace

TIcon IconFromFileBytes(const std::vector<uint8_t>& bytes, int size) {
    // ICONDIR: reserved 0, type 1, count; then 16-byte entries.
    constexpr size_t kHeader = 6, kEntry = 16;
    if (bytes.size() < kHeader || Word(bytes, 0) != 0 || Word(bytes, 2) != 1) return TIcon();
    const size_t count = Word(bytes, 4);
    // Checked before any entry is read, so every entry read below lies inside the bytes.
    if (count == 0 || bytes.size() < kHeader + count * kEntry) return TIcon();
    size_t best = count;
    int bestWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeader + i * kEntry;
        // A width byte of 0 stands for 256 in the directory.
        const int width = bytes[entry] == 0 ? 256 : bytes[entry];
        const uint32_t length = DWord(bytes, entry + 8), offset = DWord(bytes, entry + 12);
        // Written as length > size - offset, after offset <= size is known, so that offset +
        // length cannot wrap around.
        if (offset > bytes.size() || length > bytes.size() - offset || length == 0) continue;
        // The smallest image at least as large as asked for, else the largest.
        const bool better = best == count || (width >= size && (bestWidth < size || width < bestWidth)) ||
                            (width < size && bestWidth < size && width > bestWidth);
        // For size 32 and widths 16, 48, 32 in that order: 16 is taken first, 48 replaces it, then
        // 32 replaces 48.
        if (better) {
            best = i;
            bestWidth = width;
        }
    }
    if (best == count) return TIcon();
    const size_t entry = kHeader + best * kEntry;
    const uint32_t length = DWord(bytes, entry + 8), offset = DWord(bytes, entry + 12);
    // The image bytes are what an icon resource holds.
    HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(bytes.data() + offset), length, TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    return TIcon(icon);
}

}  // namespace kwz
