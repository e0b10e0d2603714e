#pragma once

class QImage;

// Turns the bitmap a quarter turn clockwise in place and leaves it with 24 bits
// per pixel (blue, green, red): a W x H bitmap becomes H x W, the source's
// bottom-left corner becomes the top-left corner and its left edge the top
// edge. Works on raw pixel rows: a table of source rows in reverse order, then
// three-byte copies.
void RotateBitmap(QImage &ABitmap);
