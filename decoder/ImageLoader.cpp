#include "ImageLoader.h"

#include "DecodeProtocol.h"
#include "HalfFloatRange.h"
#include "OtherDecoders.h"
#include "RadianceRows.h"
#include "ReadPastEndWatch.h"
#include "WholeFile.h"

#include <QByteArray>
#include <QFile>

#include <IL/il.h>

#include <limits>

// DevIL names layouts by the numbers the rest of the program uses.
static_assert(IL_ALPHA == Pixels::kFormatAlpha && IL_RGB == Pixels::kFormatRgb && IL_RGBA == Pixels::kFormatRgba
              && IL_LUMINANCE == Pixels::kFormatLuminance && IL_LUMINANCE_ALPHA == Pixels::kFormatLuminanceAlpha
              && IL_BGR == Pixels::kFormatBgr && IL_BGRA == Pixels::kFormatBgra);
static_assert(IL_BYTE == Pixels::kTypeByte && IL_UNSIGNED_BYTE == Pixels::kTypeUnsignedByte
              && IL_SHORT == Pixels::kTypeShort && IL_UNSIGNED_SHORT == Pixels::kTypeUnsignedShort
              && IL_INT == Pixels::kTypeInt && IL_UNSIGNED_INT == Pixels::kTypeUnsignedInt
              && IL_FLOAT == Pixels::kTypeFloat && IL_DOUBLE == Pixels::kTypeDouble && IL_HALF == Pixels::kTypeHalf);

namespace {

bool currentIsUploadable()
{
    const ILint type = ilGetInteger(IL_IMAGE_TYPE);
    const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    return isUploadable(static_cast<unsigned>(format), static_cast<unsigned>(type));
}

// Palette images, and anything else a texture upload cannot take as it is,
// become RGBA floats; the result is checked rather than assumed.
bool makeCurrentUploadable()
{
    if (currentIsUploadable())
        return true;
    return ilConvertImage(IL_RGBA, IL_FLOAT) && currentIsUploadable();
}

bool currentHasPixels()
{
    return ilGetInteger(IL_IMAGE_WIDTH) > 0 && ilGetInteger(IL_IMAGE_HEIGHT) > 0
        && ilGetData() != nullptr;
}

// The file is decoded straight into image 0. A file that is no image leaves
// image 0 as it was; one that fails part way through leaves image 0 holding
// what was decoded of it. Keeping image 0 intact in that case too would mean
// decoding every file into an image of its own and copying the result over
// (DevIL cannot hand an image to name 0 other than by copying its pixels),
// which doubles the memory a large image needs.
bool decodeIntoImage0(const QByteArray &encodedName, const QByteArray &bytes)
{
    ilBindImage(0);
    const bool decoded = decodeWithEveryDecoder(encodedName, bytes) && makeCurrentUploadable() && currentHasPixels();
    if (decoded)
        clampCurrentToHalfRange();
    return decoded;
}

} // namespace

// BMP and TGA files go to the program's own readers; every other file to
// DevIL first and, should DevIL turn it down, to the other decoders. A file
// one of the own readers knows as its format but finds damaged goes nowhere
// else.
bool decodeWithEveryDecoder(const QByteArray &encodedName, const QByteArray &bytes, const ReadProgress &progress)
{
    ilBindImage(0);
    const ByteSpan file(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
    ReadResult result = readInsteadOfDevil(file, encodedName);
    if (result == ReadResult::NotMine) {
        if (decodeImageBytes(encodedName, bytes, progress)) {
            mendDevilResult(file);
            result = ReadResult::Decoded;
        } else {
            result = readWhereDevilFailed(file);
        }
    }
    ilBindImage(0);
    return result == ReadResult::Decoded;
}

void initImageLibrary()
{
    static const bool initialised = [] {
        ilInit();
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        // ilInit leaves DevIL's own temporary image bound; the viewer only
        // ever looks at image 0.
        ilBindImage(0);
        return true;
    }();
    static_cast<void>(initialised);
}

// A known extension decides the type, as when DevIL opens a file by its
// name; the contents decide for any other name.
bool decodeImageBytes(const QByteArray &encodedName, const QByteArray &bytes, const ReadProgress &progress)
{
    // DevIL tells positions as int.
    if (bytes.size() > std::numeric_limits<ILint>::max())
        return false;
    ReadPastEndWatch watch(bytes, progress);
    ILenum type = ilTypeFromExt(encodedName.constData());
    if (type == IL_TYPE_UNKNOWN)
        type = ilDetermineTypeF(watch.handle());
    // DevIL's Radiance reader writes past its image where it misreads the
    // size, and spins on a row it cannot start; such a file goes no further.
    const ByteSpan file(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
    RadianceSize size;
    if (type == IL_HDR && !(radianceSizeLine(file, size) && devilGetsThroughRadianceRows(file, size)))
        return false;
    return type != IL_TYPE_UNKNOWN && ilLoadF(type, watch.handle()) && !watch.ranPastEnd();
}

bool loadImageFile(const QString &fileName, PixelUpload &upload)
{
    const QByteArray encodedName = QFile::encodeName(fileName);
    WholeFile file;
    return isOpenableFileName(encodedName) && file.open(encodedName)
        && loadImageBytes(encodedName, file.bytes(), upload);
}

bool loadImageBytes(const QByteArray &encodedName, const QByteArray &bytes, PixelUpload &upload)
{
    const bool decoded = decodeIntoImage0(encodedName, bytes);
    ilBindImage(0);
    if (!decoded)
        return false;
    upload = currentImageUpload();
    return true;
}

PixelUpload currentImageUpload()
{
    PixelUpload upload;
    upload.width = ilGetInteger(IL_IMAGE_WIDTH);
    upload.height = ilGetInteger(IL_IMAGE_HEIGHT);
    upload.pixels = ilGetData();
    upload.format = static_cast<unsigned>(ilGetInteger(IL_IMAGE_FORMAT));
    upload.type = static_cast<unsigned>(ilGetInteger(IL_IMAGE_TYPE));
    return upload;
}
