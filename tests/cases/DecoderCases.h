#pragma once

// Small image files, one for each way of storing a picture that a decoder
// has got wrong or refused: header versions, origins, bit layouts, masks,
// run-length codes, colour maps, value ranges and formats. Each comes with
// the values the file holds, so that what is shown can be checked against
// the file rather than against a decoder.
#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

struct LinearRgb {
    float r, g, b;
};

struct DecoderCase {
    std::string what;
    QString fileName;
    // Makes the file's bytes; the directory is there for encoders that
    // insist on writing to a path, and is left as it was.
    std::function<QByteArray(const QString &directory)> bytes;
    int width;
    int height;
    std::vector<LinearRgb> pixels;  // top row first, as the file holds them
    std::string information;        // what "Image Information..." says
};

std::vector<DecoderCase> decoderCases();

// Two of the table's files, for tests that damage them.
QByteArray floatTiffFile(const QString &directory);
QByteArray halfExrFile(const QString &directory);
