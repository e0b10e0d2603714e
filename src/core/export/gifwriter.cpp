#include "gifwriter.h"

#include "pagecolours.h"
#include "reporterror.h"

#include <QHash>
#include <QIODevice>
#include <algorithm>
#include <gif_lib.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int PaletteSize = 256;

// The device is a checked save: it remembers a failed write and reports it
// when committed, so giflib goes on as if every write succeeded.
int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    device->write(reinterpret_cast<const char *>(data), length);
    return length;
}

[[noreturn]] void gifFailed(int code)
{
    throw ReportError(QStringLiteral("Рисунок GIF не записан: %1")
                          .arg(QString::fromLatin1(GifErrorString(code))));
}

struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

// Palette index of every distinct colour: the PaletteSize most frequent
// colours stand for themselves, every other takes the nearest of them.
std::vector<GifPixelType> paletteFor(const std::vector<QRgb> &colours,
                                     const std::vector<qint64> &counts, std::vector<QRgb> &palette)
{
    std::vector<int> order(colours.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const std::size_t kept = std::min<std::size_t>(order.size(), PaletteSize);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(kept), order.end(),
                      [&](int a, int b) {
                          return counts[std::size_t(a)] != counts[std::size_t(b)]
                                     ? counts[std::size_t(a)] > counts[std::size_t(b)]
                                     : a < b;
                      });
    std::vector<GifPixelType> index(colours.size(), 0);
    std::vector<bool> inPalette(colours.size(), false);
    palette.clear();
    for (std::size_t i = 0; i < kept; ++i) {
        const auto id = std::size_t(order[i]);
        index[id] = GifPixelType(i);
        inPalette[id] = true;
        palette.push_back(colours[id]);
    }
    for (std::size_t id = 0; id < colours.size(); ++id) {
        if (inPalette[id])
            continue;
        const QRgb colour = colours[id];
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const int dr = qRed(colour) - qRed(palette[i]);
            const int dg = qGreen(colour) - qGreen(palette[i]);
            const int db = qBlue(colour) - qBlue(palette[i]);
            // Weighted as the eye weighs the three.
            const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        index[id] = GifPixelType(best);
    }
    return index;
}

} // namespace

namespace GifWriter {

void write(const QImage &source, QIODevice &device)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw ReportError(QStringLiteral("Рисунок GIF не записан: пустой рисунок"));
    const int width = image.width();
    const int height = image.height();
    // The distinct colours, counted; then the palette.
    PageColours::Colours colours;
    std::vector<qint64> counts;
    for (int y = 0; y < height; ++y)
        PageColours::forEachRun(image, y, [&](QRgb colour, int from, int to) {
            const int id = colours.id(colour);
            if (std::size_t(id) >= counts.size())
                counts.resize(std::size_t(id) + 1, 0);
            counts[std::size_t(id)] += to - from;
        });
    std::vector<QRgb> palette;
    const std::vector<GifPixelType> index = paletteFor(colours.all(), counts, palette);
    std::vector<GifColorType> entries(PaletteSize, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        entries[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                  GifByteType(qBlue(palette[i]))};
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> map(
        GifMakeMapObject(PaletteSize, entries.data()), GifFreeMapObject);
    if (!map)
        gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);

    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&device, writeToDevice, &error));
    if (!gif)
        gifFailed(error);
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        gifFailed(gif->Error);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        PageColours::forEachRun(image, y, [&](QRgb colour, int from, int to) {
            std::fill(line.begin() + from, line.begin() + to,
                      index[std::size_t(colours.id(colour))]);
        });
        if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR)
            gifFailed(gif->Error);
    }
    GifFileType *open = gif.release();
    if (EGifCloseFile(open, &error) == GIF_ERROR)
        gifFailed(error);
}

} // namespace GifWriter
