#include "zpvViewer.h"

#include "PicturePlacement.h"
#include "TexelOverlay.h"

#include <memory>
#include <new>
#include <utility>

namespace {

// Half a level apart at 8 bits: a ramp too shallow to see unless the pane
// has more than 8 bits, darker along the top edge.
constexpr float kQuadTopGrey = 0.4961f;
constexpr float kQuadBottomGrey = 0.5118f;

constexpr int kTestImageSize = 512;
constexpr float kTestImageFirstRow = 0.05f;
constexpr float kTestImageRowStep = 1.0f / 512.0f;

// libepoxy resolves every entry point on its first call, through GLX or EGL
// as the current context is; what it cannot promise is that the driver has
// it. With no context current the version reads as 0.
bool contextHasWhatTheRendererCalls(int glVersion)
{
    return glVersion >= 20 && (glVersion >= 30 || epoxy_has_gl_extension("GL_ARB_texture_float"));
}

bool contextReadsTextureParts(int glVersion)
{
    return glVersion >= 45 || epoxy_has_gl_extension("GL_ARB_get_texture_sub_image");
}


} // namespace

zpvViewer::zpvViewer() = default;

zpvViewer::zpvViewer(const ShaderSources &shaderSources) : sources(shaderSources) {}

zpvViewer::~zpvViewer() = default;

void zpvViewer::initGL(int width, int height)
{
    if (bGLInitialised)
        return;
    const int glVersion = epoxy_gl_version();
    bGLUsable = contextHasWhatTheRendererCalls(glVersion);
    bGLInitialised = true;
    if (!bGLUsable)
        return;
    bTextureParts = contextReadsTextureParts(glVersion);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxTextureSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    sizeQuad(static_cast<float>(width), static_cast<float>(height));
}

void zpvViewer::resizeGL(int width, int height)
{
    if (bGLUsable)
        glViewport(0, 0, width, height);
    nViewportWidth = width;
    nViewportHeight = height;
    fZoom = fitZoom();
}

float zpvViewer::fitZoom() const
{
    const float w = static_cast<float>(nViewportWidth / (2.0 * fQuadRight));
    const float h = static_cast<float>(nViewportHeight / (2.0 * fQuadTop));
    return h < w ? h : w;
}

void zpvViewer::zoomBy(float fDelta)
{
    fZoom += fDelta;
    const float fit = fitZoom();
    if (fit > fZoom)
        fZoom = fit;
}

void zpvViewer::panBy(int dx, int dy)
{
    // A pane squeezed to nothing fits at zoom 0; dividing by it would leave
    // the pan at infinity for good.
    if (!(fZoom > 0.0f))
        return;
    fPanX += static_cast<float>(dx) / fZoom;
    fPanY -= static_cast<float>(dy) / fZoom;
}

float zpvViewer::boundedZoom(float fWanted) const
{
    // Zoom 1 may lie below fit for a small picture; stepping out from there
    // stays there rather than jumping in.
    const float fit = fitZoom();
    const float lowest = fZoom < fit ? fZoom : fit;
    if (!(fWanted > lowest))
        return lowest;
    return fWanted < kMaxZoom ? fWanted : kMaxZoom;
}

void zpvViewer::setZoom(float fNewZoom)
{
    fZoom = fNewZoom < kMaxZoom ? fNewZoom : kMaxZoom;
}

void zpvViewer::restoreView(float fSavedZoom, float fSavedPanX, float fSavedPanY)
{
    setZoom(fSavedZoom);
    fPanX = fSavedPanX;
    fPanY = fSavedPanY;
}

void zpvViewer::fitPicture()
{
    fZoom = fitZoom();
    fPanX = 0.0f;
    fPanY = 0.0f;
}

void zpvViewer::scaleZoom(float fFactor)
{
    fZoom = boundedZoom(fZoom * fFactor);
}

void zpvViewer::zoomAt(float fFactor, int paneWidth, int viewMode, double x, double y)
{
    const float fOld = fZoom;
    fZoom = boundedZoom(fZoom * fFactor);
    if (!(fOld > 0.0f) || !(fZoom > 0.0f))
        return;
    // The point at (dx, dy) from the anchor shows picture point
    // dx / zoom - panX (y upward): it stays put when the pan takes up the
    // difference between the old and the new zoom.
    const PaneAnchor anchor = paneAnchor({paneWidth, nViewportWidth, nViewportHeight}, viewMode);
    const double dx = x - anchor.x;
    const double dy = y - anchor.y;
    fPanX = static_cast<float>(fPanX + dx / fZoom - dx / fOld);
    fPanY = static_cast<float>(fPanY - dy / fZoom + dy / fOld);
}

void zpvViewer::setScale(float fNewScale, float fNewThreshold)
{
    fScale = fNewScale;
    fThreshold = fNewThreshold;
}

void zpvViewer::draw(int viewMode)
{
    if (!bGLUsable)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Each context keeps the viewport its own pane last set: this is the
    // pane being drawn, where the stored size is that of the pane resized last.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const PicturePlace place = placedIn(viewport[2], viewMode).place;
    // Pane pixels, origin at the top-left corner, y downward.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, viewport[2], viewport[3], 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    // Each pane's context keeps its own state, and only the first one set
    // up has dithering off: dithering in the other would hide the very
    // banding that the 8-bit pane is there to show.
    glDisable(GL_DITHER);
    glActiveTexture(GL_TEXTURE0);
    // Name 0 rather than the "no texture" marker: binding a never-generated
    // name would quietly create a stray object in the shared namespace.
    glBindTexture(GL_TEXTURE_2D, hasImage() ? nTexture : 0);
    // At zoom 1 every pixel centre lies on a texel centre, where linear
    // filtering ought to return the texel alone; but rasterisers interpolate
    // texture coordinates with small errors (llvmpipe along the quad's
    // diagonal, where the error also tips magnification into minification),
    // and any error blends in a neighbour. Nearest sampling returns the
    // texel whatever the error.
    // Away from zoom 1 the program blends the four nearest texels itself,
    // from nearest samples: the texture unit's own blend would carry a NaN
    // texel into every pixel whose footprint touches it, at weight 0 too.
    const bool blended = fZoom != 1.0f;
    if (hasImage()) {
        const GLint filter = blended && !bProgramReady ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    if (hasImage() && bProgramReady) {
        glUseProgram(nProgram);
        setSharedUniform(nBlendedLoc, blended ? 1.0f : 0.0f);
        setSharedUniform(nTextureWidthLoc, static_cast<float>(nTextureWidth));
        setSharedUniform(nTextureHeightLoc, static_cast<float>(nTextureHeight));
        setSharedUniform(nScaleLoc, fScale);
        setSharedUniform(nThresholdLoc, fThreshold);
        setSharedUniform(nExposureGainLoc, controls.exposureGain());
        setSharedUniform(nChannelLoc, static_cast<float>(controls.channel));
        setSharedUniform(nTransferLoc, static_cast<float>(controls.transfer));
    }

    // The texture's first row lies along the top edge.
    const struct {
        float x, y, s, t, grey;
    } corners[] = {
        {place.left, place.top, 0.0f, 0.0f, kQuadTopGrey},
        {place.right, place.top, 1.0f, 0.0f, kQuadTopGrey},
        {place.right, place.bottom, 1.0f, 1.0f, kQuadBottomGrey},
        {place.left, place.bottom, 0.0f, 1.0f, kQuadBottomGrey},
    };
    glBegin(GL_QUADS);
    for (const auto &corner : corners) {
        glColor4f(corner.grey, corner.grey, corner.grey, 1.0f);
        glTexCoord2f(corner.s, corner.t);
        glVertex3f(corner.x, corner.y, 0.0f);
    }
    glEnd();
    glFinish();
}

PlacedTexture zpvViewer::placedIn(int paneWidth, int viewMode) const
{
    PlacedTexture placed;
    placed.place = placePicture({paneWidth, nViewportWidth, nViewportHeight}, viewMode,
                                {fZoom, fPanX, fPanY, fQuadLeft, fQuadTop, fQuadRight, fQuadBottom});
    placed.width = textureWidth();
    placed.height = textureHeight();
    return placed;
}

bool zpvViewer::readTexel(TexelPosition texel, std::array<float, 4> &rgba) const
{
    if (!bGLUsable || !bTextureParts || !hasImage() || texel.x < 0 || texel.y < 0
        || texel.x >= nTextureWidth || texel.y >= nTextureHeight)
        return false;
    // The texture's rows run top first, as the file's do.
    glGetTextureSubImage(nTexture, 0, texel.x, texel.y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(float) * 4,
                         rgba.data());
    return true;
}

void zpvViewer::drawTexelValues(int viewMode)
{
    if (!bGLUsable || !bTexelValues || !hasImage() || fZoom < kTexelValuesZoom)
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    drawTexelOverlay(placedIn(viewport[2], viewMode), viewport[2], viewport[3]);
}

namespace {
// Errors left by earlier calls, which are not the next call's.
void clearGLErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool glFailed()
{
    const bool failed = glGetError() != GL_NO_ERROR;
    clearGLErrors();
    return failed;
}
} // namespace

bool zpvViewer::setImage(int width, int height, const void *pixels, GLenum format, GLenum type)
{
    // A refused upload would replace the previous picture with black.
    if (!pixels || !canHold(width, height, format, type))
        return false;
    prepareProgram();
    clearGLErrors();
    glActiveTexture(GL_TEXTURE0);
    // Rows arrive tightly packed whatever their length; the default alignment
    // of 4 would shear e.g. a 3-pixel-wide RGB byte image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (hasImage() && width == nTextureWidth && height == nTextureHeight) {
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
        if (nPreparedTexture != kNoTexture && width == nPreparedWidth && height == nPreparedHeight) {
            made = std::exchange(nPreparedTexture, kNoTexture);
            glBindTexture(GL_TEXTURE_2D, made);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
        } else {
            dropPreparedStorage();
            made = newTexture(width, height, pixels, format, type);
        }
        if (glFailed()) {
            glDeleteTextures(1, &made);
            dropPreparedStorage();
            glBindTexture(GL_TEXTURE_2D, hasImage() ? nTexture : 0);
            return false;
        }
        if (hasImage())
            glDeleteTextures(1, &nTexture);
        nTexture = made;
        nTextureWidth = width;
        nTextureHeight = height;
    }
    // Made for a picture that did not come.
    dropPreparedStorage();
    ++nImagesTaken;

    sizeQuad(static_cast<float>(width), static_cast<float>(height));
    fZoom = fitZoom();
    fPanX = 0.0f;
    fPanY = 0.0f;
    return true;
}

// Left bound to GL_TEXTURE_2D.
GLuint zpvViewer::newTexture(int width, int height, const void *pixels, GLenum format, GLenum type)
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

bool zpvViewer::prepareStorage(int width, int height)
{
    if (nPreparedTexture != kNoTexture && width == nPreparedWidth && height == nPreparedHeight)
        return true;
    dropPreparedStorage();
    if ((hasImage() && width == nTextureWidth && height == nTextureHeight)
        || !canHold(width, height, GL_RGBA, GL_HALF_FLOAT))
        return false;
    glActiveTexture(GL_TEXTURE0);
    nPreparedTexture = newTexture(width, height, nullptr, GL_RGBA, GL_HALF_FLOAT);
    // The texture drawn stays the one bound.
    glBindTexture(GL_TEXTURE_2D, hasImage() ? nTexture : 0);
    nPreparedWidth = width;
    nPreparedHeight = height;
    return true;
}

void zpvViewer::dropPreparedStorage()
{
    if (nPreparedTexture != kNoTexture)
        glDeleteTextures(1, &nPreparedTexture);
    nPreparedTexture = kNoTexture;
    nPreparedWidth = 0;
    nPreparedHeight = 0;
}

bool zpvViewer::canHold(int width, int height, GLenum format, GLenum type)
{
    if (!bGLUsable || width <= 0 || height <= 0)
        return false;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA16F_ARB, width, height, 0, format, type, nullptr);
    GLint proxyWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
    return proxyWidth != 0;
}

void zpvViewer::loadTestImage()
{
    constexpr std::size_t kFloats = std::size_t(kTestImageSize) * kTestImageSize * 4;
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[kFloats]);
    if (!buffer)
        return;
    float value = kTestImageFirstRow;
    float *pixel = buffer.get();
    for (int row = 0; row < kTestImageSize; ++row) {
        for (int column = 0; column < kTestImageSize; ++column) {
            *pixel++ = value;
            *pixel++ = value;
            *pixel++ = value;
            *pixel++ = 1.0f;
        }
        value += kTestImageRowStep;
    }
    setImage(kTestImageSize, kTestImageSize, buffer.get(), GL_RGBA, GL_FLOAT);
}

// Uniform values belong to the program, which both contexts share. Some
// drivers skip a store of the value already held and so never refresh the
// second context's copy: the pane drawn second would keep the old scale.
// Storing a different value first makes every context see the change.
void zpvViewer::setSharedUniform(GLint location, float value)
{
    if (location < 0)
        return;
    glUniform1f(location, value + 1.0f);
    glUniform1f(location, value);
}

bool zpvViewer::compileShader(GLuint shader, const char *source)
{
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != 0;
}

bool zpvViewer::prepareProgram()
{
    if (bGLUsable && !bProgramTried) {
        bProgramTried = true;
        initShaders();
    }
    return bProgramReady;
}

bool zpvViewer::initShaders()
{
    if (!bGLUsable)
        return false;
    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (!compileShader(vertexShader, sources.vertex))
        return false;
    if (!compileShader(fragmentShader, sources.fragment))
        return false;
    nProgram = glCreateProgram();
    glAttachShader(nProgram, vertexShader);
    glAttachShader(nProgram, fragmentShader);
    glLinkProgram(nProgram);
    GLint status = 0;
    glGetProgramiv(nProgram, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
        return false;
    nScaleLoc = glGetUniformLocation(nProgram, "scale");
    nBaseMapLoc = glGetUniformLocation(nProgram, "baseMap");
    nThresholdLoc = glGetUniformLocation(nProgram, "threshold");
    nExposureGainLoc = glGetUniformLocation(nProgram, "exposureGain");
    nChannelLoc = glGetUniformLocation(nProgram, "channel");
    nTransferLoc = glGetUniformLocation(nProgram, "transfer");
    nBlendedLoc = glGetUniformLocation(nProgram, "blended");
    nTextureWidthLoc = glGetUniformLocation(nProgram, "textureWidth");
    nTextureHeightLoc = glGetUniformLocation(nProgram, "textureHeight");
    bProgramReady = true;
    return true;
}

void zpvViewer::sizeQuad(float width, float height)
{
    fQuadLeft = -width / 2.0f;
    fQuadRight = width / 2.0f;
    fQuadBottom = -height / 2.0f;
    fQuadTop = height / 2.0f;
}
