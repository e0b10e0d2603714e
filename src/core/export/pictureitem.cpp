#include "pictureitem.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>

namespace PictureItem {

QImage visible(const PreparedItem &item)
{
    const QImage picture = item.image();
    if (picture.isNull())
        return {};
    const int width = std::min(picture.width(), int(std::ceil(item.rect.width())));
    const int height = std::min(picture.height(), int(std::ceil(item.rect.height())));
    if (width <= 0 || height <= 0)
        return {};
    if (width == picture.width() && height == picture.height())
        return picture;
    return picture.copy(0, 0, width, height);
}

QByteArray png(const PreparedItem &item)
{
    const QImage image = visible(item);
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return data;
}

} // namespace PictureItem
