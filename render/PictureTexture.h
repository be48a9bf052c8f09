#pragma once

#include "PictureTexel.h"

#include <array>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

// One picture on the GPU as half-float RGBA: its texture, the storage made
// ahead for the next picture while that one decodes, the upload, and reading
// one texel back. GL only; every call works in the context current now,
// which shares its objects with the other pane's.
class PictureTexture {
public:
    static constexpr GLuint kNoTexture = 0xFFFFFFFFu;

    PictureTexture() = default;
    PictureTexture(const PictureTexture &) = delete;
    PictureTexture &operator=(const PictureTexture &) = delete;

    // Whether the driver could hold a picture of this size and layout.
    static bool canHold(int width, int height, GLenum format, GLenum type);

    // Replaces the picture; false, with the picture as it was, when the
    // driver cannot hold it or the upload fails (out of graphics memory,
    // say). The caller has checked `canHold`.
    bool upload(int width, int height, const void *pixels, GLenum format, GLenum type);
    // Storage of that size for the next picture, beside the one held now,
    // which stays until upload. Nothing is made when the texture has that
    // size already or the driver cannot hold it; storage made for another
    // size goes. Returns whether storage of that size waits.
    bool prepare(int width, int height);
    // Rows of the next picture, `width` RGBA halves each, into the storage
    // made for it, in order from the top: `firstRow` is the first row not
    // yet filled. Nothing shows them before upload takes that picture, which
    // then uploads only the rows after them. false: they were not taken (no
    // such storage, another width, out of order, or the driver failed, and
    // then the storage goes).
    bool fillPrepared(int width, int firstRow, int rows, const void *pixels);
    void dropPrepared();
    // Lets the picture go.
    void clear();

    // The texel as the texture holds it, read with one small read; false
    // outside the picture or where `bCanReadParts` is false (the driver
    // cannot read part of a texture).
    bool readTexel(TexelPosition texel, bool bCanReadParts, std::array<float, 4> &rgba) const;
    // The whole picture as the texture holds it: four halves a texel, rows
    // from the top; false without a picture or the memory for it.
    bool readAll(std::vector<std::uint16_t> &halves) const;

    bool held() const { return nTexture != kNoTexture; }
    GLuint name() const { return nTexture; }
    GLuint preparedName() const { return nPrepared; }
    int width() const { return held() ? nWidth : 0; }
    int height() const { return held() ? nHeight : 0; }
    // How many pictures upload has taken: the texture object itself stays
    // when a new picture has the size of the last.
    unsigned taken() const { return nTaken; }

private:
    static GLuint newTexture(int width, int height, const void *pixels, GLenum format, GLenum type);

    GLuint nTexture = kNoTexture;
    int nWidth = 0;
    int nHeight = 0;
    GLuint nPrepared = kNoTexture;
    int nPreparedWidth = 0;
    int nPreparedHeight = 0;
    int nPreparedRows = 0;
    unsigned nTaken = 0;
};
