#include "rotatebitmap.h"

#include <QImage>
#include <cstring>
#include <vector>

void RotateBitmap(QImage &ABitmap)
{
    if (ABitmap.isNull())
        return;
    const QImage source = ABitmap.convertToFormat(QImage::Format_BGR888);
    const int width = source.width();
    const int height = source.height();
    QImage rotated(height, width, QImage::Format_BGR888);
    rotated.setDotsPerMeterX(source.dotsPerMeterY());
    rotated.setDotsPerMeterY(source.dotsPerMeterX());

    // Entry i is source row H - 1 - i.
    std::vector<const uchar *> rows(static_cast<std::size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[std::size_t(i)] = source.constScanLine(height - 1 - i);

    // Destination pixel (column i, row r) is source pixel (column r, row H - 1 - i).
    for (int r = 0; r < width; ++r) {
        uchar *target = rotated.scanLine(r);
        const std::size_t column = std::size_t(r) * 3;
        for (int i = 0; i < height; ++i)
            std::memcpy(target + std::size_t(i) * 3, rows[std::size_t(i)] + column, 3);
    }
    ABitmap = rotated;
}
