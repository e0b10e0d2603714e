#include "rotatebitmap.h"

#include <QImage>
#include <new>
#include <vector>

void RotateBitmap(QImage &ABitmap)
{
    if (ABitmap.isNull())
        return;
    // The pixels are read one by one, not through QImage::convertToFormat:
    // Qt converts a large picture on helper threads and waits for ever for
    // one the system could not start (short of memory).
    QImage source = ABitmap;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    QImage rotated(height, width, QImage::Format_BGR888);
    if (source.isNull() || rotated.isNull())
        throw std::bad_alloc();
    rotated.setDotsPerMeterX(source.dotsPerMeterY());
    rotated.setDotsPerMeterY(source.dotsPerMeterX());

    // Entry i is source row H - 1 - i.
    std::vector<const QRgb *> rows(static_cast<std::size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[std::size_t(i)] = reinterpret_cast<const QRgb *>(source.constScanLine(height - 1 - i));

    // Destination pixel (column i, row r) is source pixel (column r, row H - 1 - i),
    // stored blue, green, red.
    for (int r = 0; r < width; ++r) {
        uchar *target = rotated.scanLine(r);
        for (int i = 0; i < height; ++i) {
            const QRgb pixel = rows[std::size_t(i)][r];
            uchar *out = target + std::size_t(i) * 3;
            out[0] = uchar(qBlue(pixel));
            out[1] = uchar(qGreen(pixel));
            out[2] = uchar(qRed(pixel));
        }
    }
    ABitmap = rotated;
}
