#pragma once

#include <QImage>

class QIODevice;

// Writes a picture as GIF through giflib (Qt reads GIF but cannot write it).
// GIF holds 256 colours: a page's most frequent colours are kept exactly
// (white, black, the fills), every other colour (the edges of smoothed text,
// shades of a graph) takes the nearest of them.
namespace GifWriter {

// Throws ReportError when giflib refuses; a failed write of the device is
// left to the device (the checked save reports it).
void write(const QImage &image, QIODevice &device);

} // namespace GifWriter
