#pragma once

class QFrame;

// Gives a frame (a memo, any scroll area) an outline drawn as filled
// rectangles in the style's outline colour. The style's own frame is a
// one-pixel line that a fractional scale (QT_SCALE_FACTOR=1.5) drops on some
// sides; filled rectangles are rounded to whole device pixels and always show.
void useSolidFrame(QFrame *frame);
