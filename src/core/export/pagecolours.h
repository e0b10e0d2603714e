#pragma once

#include <QHash>
#include <QImage>
#include <vector>

// The colours of a page picture, for the writers that store a palette.
namespace PageColours {

// The distinct colours of a picture, numbered as first met. A small cache
// in front of the hash answers most pixels: neighbours repeat a few colours.
class Colours
{
public:
    int id(QRgb colour)
    {
        Slot &slot = m_slots[(colour * 0x9E3779B1u) >> (32 - SlotBits)];
        if (slot.id >= 0 && slot.colour == colour)
            return slot.id;
        auto it = m_ids.constFind(colour);
        if (it == m_ids.constEnd()) {
            it = m_ids.insert(colour, int(m_colours.size()));
            m_colours.push_back(colour);
        }
        slot = {colour, *it};
        return *it;
    }

    const std::vector<QRgb> &all() const { return m_colours; }

private:
    static constexpr int SlotBits = 12;
    struct Slot {
        QRgb colour = 0;
        int id = -1;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(std::size_t(1) << SlotBits);
    QHash<QRgb, int> m_ids;
    std::vector<QRgb> m_colours;
};

// Calls take(colour, from, to) for each run of one colour along line y of a
// 32-bit picture, the colour opaque: a page is mostly long runs of white,
// and its text a few colours, so most pixels need no look-up.
template <typename Take> void forEachRun(const QImage &image, int y, const Take &take)
{
    const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    const int width = image.width();
    for (int x = 0; x < width;) {
        const QRgb colour = pixels[x];
        int end = x + 1;
        while (end < width && pixels[end] == colour)
            ++end;
        take(colour | 0xff000000u, x, end);
        x = end;
    }
}

} // namespace PageColours
