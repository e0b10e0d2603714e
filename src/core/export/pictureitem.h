#pragma once

#include "preparedreport.h"

#include <QByteArray>
#include <QImage>

// The picture of a picture item as it prints: drawn at one unit a pixel from
// the item's top-left corner and cut at its edges.
namespace PictureItem {

QImage visible(const PreparedItem &item);

// The visible picture as PNG; empty when the item holds no picture.
QByteArray png(const PreparedItem &item);

} // namespace PictureItem
