#pragma once

#include <QImage>

class QIODevice;

// Writes a picture as an uncompressed BMP, straight from its lines: with a
// palette of its colours when it has at most 256 (a byte a pixel), else in
// 24-bit colour. Either way the picture is kept exactly. Qt's own writer
// writes 24 bits a pixel, pixel by pixel; a page of a report is a third of
// the size and written in a fraction of the time.
namespace BmpWriter {

// A failed write of the device is left to the device (the checked save
// reports it).
void write(const QImage &image, QIODevice &device);

} // namespace BmpWriter
