#include "PictureTexture.h"

#include <new>
#include <utility>

namespace {
// Errors left by earlier calls, which are not the next call's.
void clearGLErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A row of RGBA half texels, tightly packed.
std::size_t halfRowBytes(int width)
{
    return std::size_t(width) * 4 * sizeof(std::uint16_t);
}

bool glFailed()
{
    const bool failed = glGetError() != GL_NO_ERROR;
    clearGLErrors();
    return failed;
}

// The texture bound to GL_TEXTURE_2D on unit 0 is the one drawn there: what
// is bound while uploading is bound back afterwards.
class BoundTextureKept {
public:
    BoundTextureKept() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound); }
    ~BoundTextureKept() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound)); }
    BoundTextureKept(const BoundTextureKept &) = delete;
    BoundTextureKept &operator=(const BoundTextureKept &) = delete;

private:
    GLint bound = 0;
};
} // namespace

bool PictureTexture::canHold(int width, int height, GLenum format, GLenum type)
{
    if (width <= 0 || height <= 0)
        return false;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA16F_ARB, width, height, 0, format, type, nullptr);
    GLint proxyWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
    return proxyWidth != 0;
}

bool PictureTexture::upload(int width, int height, const void *pixels, GLenum format, GLenum type)
{
    clearGLErrors();
    glActiveTexture(GL_TEXTURE0);
    // Rows arrive tightly packed whatever their length; the default alignment
    // of 4 would shear e.g. a 3-pixel-wide RGB byte image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (held() && width == nWidth && height == nHeight) {
        // Same size: the storage the driver already allocated and touched
        // takes the new pixels, which costs a fraction of fresh storage. A
        // failed call leaves the texture as it was.
        glBindTexture(GL_TEXTURE_2D, nTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
        if (glFailed())
            return false;
    } else {
        // The new texture is filled before the old one goes, so that a
        // failure leaves the old picture.
        GLuint made = kNoTexture;
        if (nPrepared != kNoTexture && width == nPreparedWidth && height == nPreparedHeight) {
            // The rows filled ahead are halves; a picture in another layout
            // is not the one they were filled for.
            const int filled = format == GL_RGBA && type == GL_HALF_FLOAT ? nPreparedRows : 0;
            made = std::exchange(nPrepared, kNoTexture);
            glBindTexture(GL_TEXTURE_2D, made);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, filled, width, height - filled, format, type,
                            static_cast<const char *>(pixels) + std::size_t(filled) * halfRowBytes(width));
        } else {
            dropPrepared();
            made = newTexture(width, height, pixels, format, type);
        }
        if (glFailed()) {
            glDeleteTextures(1, &made);
            dropPrepared();
            glBindTexture(GL_TEXTURE_2D, held() ? nTexture : 0);
            return false;
        }
        if (held())
            glDeleteTextures(1, &nTexture);
        nTexture = made;
        nWidth = width;
        nHeight = height;
    }
    // Made for a picture that did not come.
    dropPrepared();
    ++nTaken;
    return true;
}

// Left bound to GL_TEXTURE_2D.
GLuint PictureTexture::newTexture(int width, int height, const void *pixels, GLenum format, GLenum type)
{
    GLuint texture = kNoTexture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F_ARB, width, height, 0, format, type, pixels);
    return texture;
}

bool PictureTexture::prepare(int width, int height)
{
    if (nPrepared != kNoTexture && width == nPreparedWidth && height == nPreparedHeight) {
        // Rows filled for a picture that did not come are not the next one's.
        nPreparedRows = 0;
        return true;
    }
    dropPrepared();
    if ((held() && width == nWidth && height == nHeight) || !canHold(width, height, GL_RGBA, GL_HALF_FLOAT))
        return false;
    glActiveTexture(GL_TEXTURE0);
    const BoundTextureKept kept;
    nPrepared = newTexture(width, height, nullptr, GL_RGBA, GL_HALF_FLOAT);
    nPreparedWidth = width;
    nPreparedHeight = height;
    return true;
}

bool PictureTexture::fillPrepared(int width, int firstRow, int rows, const void *pixels)
{
    if (nPrepared == kNoTexture || !pixels || width != nPreparedWidth || firstRow != nPreparedRows || rows < 1
        || rows > nPreparedHeight - firstRow)
        return false;
    clearGLErrors();
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    {
        const BoundTextureKept kept;
        glBindTexture(GL_TEXTURE_2D, nPrepared);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, nPreparedWidth, rows, GL_RGBA, GL_HALF_FLOAT, pixels);
    }
    if (glFailed()) {
        dropPrepared();
        return false;
    }
    nPreparedRows += rows;
    return true;
}

void PictureTexture::dropPrepared()
{
    if (nPrepared != kNoTexture)
        glDeleteTextures(1, &nPrepared);
    nPrepared = kNoTexture;
    nPreparedWidth = 0;
    nPreparedHeight = 0;
    nPreparedRows = 0;
}

void PictureTexture::clear()
{
    dropPrepared();
    if (held())
        glDeleteTextures(1, &nTexture);
    nTexture = kNoTexture;
    nWidth = 0;
    nHeight = 0;
}

bool PictureTexture::readTexel(TexelPosition texel, bool bCanReadParts, std::array<float, 4> &rgba) const
{
    if (!bCanReadParts || !held() || texel.x < 0 || texel.y < 0 || texel.x >= nWidth || texel.y >= nHeight)
        return false;
    // The texture's rows run top first, as the file's do.
    glGetTextureSubImage(nTexture, 0, texel.x, texel.y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(float) * 4,
                         rgba.data());
    return true;
}

bool PictureTexture::readAll(std::vector<std::uint16_t> &halves) const
{
    if (!held())
        return false;
    try {
        halves.resize(std::size_t(nWidth) * std::size_t(nHeight) * 4);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const BoundTextureKept kept;
    glBindTexture(GL_TEXTURE_2D, nTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_HALF_FLOAT, halves.data());
    return true;
}
