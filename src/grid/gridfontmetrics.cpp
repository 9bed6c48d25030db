/*
 * Reads a font's ascent and descent from its raw head and OS/2 tables, scaling the stored 16-bit
 * big-endian values from font units to pixels. If the tables are missing or too short, or the
 * result has no height, it uses Qt's font metrics instead.
 */
#include "grid/gridfontmetrics.h"

#include <QFontMetrics>
#include <QRawFont>
#include <cmath>

namespace grid {
namespace {

// Big-endian: the byte at offset is the high byte, so bytes 0x01 0x02 read as 258.
unsigned readU16(const QByteArray& table, int offset) {
    return (static_cast<unsigned char>(table[offset]) << 8) |
           static_cast<unsigned char>(table[offset + 1]);
}

}  // namespace

TextMetrics textMetrics(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid()) {
        const QByteArray head = raw.fontTable("head");
        const QByteArray os2 = raw.fontTable("OS/2");
        const double pixels = raw.pixelSize();
        // The size checks keep every two-byte read in bounds: head is read at bytes 18..19 and
        // OS/2 at 74..77.
        if (head.size() >= 20 && os2.size() >= 78) {
            const unsigned unitsPerEm = readU16(head, 18);
            if (unitsPerEm > 0 && pixels > 0) {
                TextMetrics m;
                // Example: at 11 pixels and 2048 units per em, a stored 2000 gives 11 * 2000 /
                // 2048 = 10.74, rounded to 11.
                m.ascent = static_cast<int>(std::lround(pixels * readU16(os2, 74) / unitsPerEm));
                m.descent = static_cast<int>(std::lround(pixels * readU16(os2, 76) / unitsPerEm));
                if (m.height() > 0) return m;
            }
        }
    }
    const QFontMetrics metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

}  // namespace grid
