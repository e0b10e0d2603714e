#include "bmpwriter.h"

#include "pagecolours.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>

namespace BmpWriter {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int PaletteSize = 256;
// Lines gathered before a write: a few hundred kilobytes.
constexpr qsizetype ChunkBytes = 256 * 1024;

void put16(char *at, quint16 value)
{
    qToLittleEndian(value, at);
}

void put32(char *at, quint32 value)
{
    qToLittleEndian(value, at);
}

} // namespace

void write(const QImage &source, QIODevice &device)
{
    const QImage image = source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();

    // A page of at most 256 colours (text smoothed in greys, the fills) is
    // written with a palette, a byte a pixel: the same picture in a third of
    // the bytes. Any more, and it is written in full colour.
    PageColours::Colours colours;
    bool palette = true;
    for (int y = 0; y < height && palette; ++y)
        PageColours::forEachRun(image, y, [&](QRgb colour, int, int) {
            if (palette && colours.id(colour) >= PaletteSize)
                palette = false;
        });
    const int paletteSize = palette ? int(colours.all().size()) : 0;
    const int bytesPerPixel = palette ? 1 : 3;

    const qsizetype lineBytes = (qsizetype(width) * bytesPerPixel + 3) / 4 * 4;
    const qsizetype pixelBytes = lineBytes * height;
    const qsizetype headerBytes = FileHeaderSize + InfoHeaderSize + 4 * qsizetype(paletteSize);
    QByteArray header(headerBytes, '\0');
    char *at = header.data();
    at[0] = 'B';
    at[1] = 'M';
    put32(at + 2, quint32(headerBytes + pixelBytes));
    put32(at + 10, quint32(headerBytes));
    char *info = at + FileHeaderSize;
    put32(info, InfoHeaderSize);
    put32(info + 4, quint32(width));
    put32(info + 8, quint32(height)); // positive: the bottom line first
    put16(info + 12, 1);              // planes
    put16(info + 14, quint16(bytesPerPixel * 8));
    put32(info + 20, quint32(pixelBytes));
    put32(info + 24, quint32(std::max(0, image.dotsPerMeterX())));
    put32(info + 28, quint32(std::max(0, image.dotsPerMeterY())));
    put32(info + 32, quint32(paletteSize));
    // The palette: blue, green, red and a zero byte per colour.
    for (int i = 0; i < paletteSize; ++i) {
        const QRgb colour = colours.all()[std::size_t(i)];
        char *entry = info + InfoHeaderSize + 4 * i;
        entry[0] = char(qBlue(colour));
        entry[1] = char(qGreen(colour));
        entry[2] = char(qRed(colour));
    }
    device.write(header);

    const int linesPerChunk =
        int(std::max<qsizetype>(1, ChunkBytes / std::max<qsizetype>(1, lineBytes)));
    QByteArray chunk;
    for (int y = height - 1; y >= 0;) {
        const int lines = std::min(linesPerChunk, y + 1);
        chunk.fill('\0', lineBytes * lines);
        for (int i = 0; i < lines; ++i, --y) {
            auto *out = reinterpret_cast<uchar *>(chunk.data() + lineBytes * i);
            if (palette) {
                PageColours::forEachRun(image, y, [&](QRgb colour, int from, int to) {
                    std::fill(out + from, out + to, uchar(colours.id(colour)));
                });
                continue;
            }
            const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = pixels[x];
                out[0] = uchar(qBlue(pixel));
                out[1] = uchar(qGreen(pixel));
                out[2] = uchar(qRed(pixel));
                out += 3;
            }
        }
        device.write(chunk);
    }
}

} // namespace BmpWriter
