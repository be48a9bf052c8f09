#pragma once

// Image files the loading tests write for themselves.
#include "FileBytes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

// Four blocks of block x block pixels, each its own colour, so that a flip,
// a mirror or a channel swap all show: top left, top right, bottom left,
// bottom right.
struct Quadrants {
    QColor topLeft{230, 20, 30};
    QColor topRight{20, 200, 40};
    QColor bottomLeft{30, 40, 220};
    QColor bottomRight{240, 220, 20};
    QColor at(int column, int row) const;
};
QImage quadrantImage(const Quadrants &colours, int block);

// The same quadrants as an 8-bit palette image.
QImage quadrantPaletteImage(const Quadrants &colours, int block);

// A 16-bit grey picture whose rows run from `first` to `last` (0..1).
QImage greyRamp16(int width, int height, double first, double last);

// An RGB picture of noise with a gradient under it: compresses like a photograph.
QImage noisyRgb(int width, int height, unsigned seed);

// Uncompressed true-colour TGA from an RGB image, rows stored either way.
QByteArray tgaBytes(const QImage &image, bool topRowFirst);

// A file written by DevIL's own encoder (fileType: IL_PSD, IL_HDR, ...) from
// an RGB image. Leaves DevIL's image 0 bound.
bool saveWithDevil(const QString &path, unsigned fileType, const QImage &image);
