/*
 * Tries the readers around DevIL in turn: NotMine alone passes a file on, so Decoded and Damaged
 * both end the search.
 */
#include "OtherDecoders.h"

#include "BmpReader.h"
#include "ExrReader.h"
#include "GifReader.h"
#include "QtImageReaders.h"
#include "RadianceScale.h"
#include "TgaReader.h"

ReadResult readInsteadOfDevil(const ByteSpan &file, const QByteArray &encodedName)
{
    const ReadResult bmp = readBmpIntoImage0(file);
    if (bmp != ReadResult::NotMine)
        return bmp;
    const ReadResult gif = readGifIntoImage0(file);
    // TGA comes last and is given the name, as the format has no signature at its start.
    return gif != ReadResult::NotMine ? gif : readTgaIntoImage0(file, encodedName);
}

// Called only once DevIL has decoded the file, not after the other readers.
void mendDevilResult(const ByteSpan &file)
{
    mendRadianceScale(file);
}

ReadResult readWhereDevilFailed(const ByteSpan &file)
{
    const ReadResult exr = readExrIntoImage0(file);
    return exr != ReadResult::NotMine ? exr : readWithQtIntoImage0(file);
}

void loadOtherDecoders()
{
    // OpenEXR is linked in and needs nothing more; Qt's readers are plugins.
    loadQtImagePlugins();
}
