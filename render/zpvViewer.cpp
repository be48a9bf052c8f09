#include "zpvViewer.h"

#include "PicturePlacement.h"
#include "TexelOverlay.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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
    view.setQuad(static_cast<float>(width), static_cast<float>(height));
}

void zpvViewer::resizeGL(int width, int height)
{
    if (bGLUsable)
        glViewport(0, 0, width, height);
    view.setViewport(width, height);
}

float zpvViewer::fitZoom() const
{
    return view.fitZoom();
}

void zpvViewer::zoomBy(float fDelta)
{
    view.zoomBy(fDelta);
}

void zpvViewer::panBy(int dx, int dy)
{
    view.panBy(dx, dy);
}

void zpvViewer::setZoom(float fNewZoom)
{
    view.setZoom(fNewZoom);
}

void zpvViewer::restoreView(float fSavedZoom, float fSavedPanX, float fSavedPanY)
{
    view.restoreView(fSavedZoom, fSavedPanX, fSavedPanY);
}

void zpvViewer::fitPicture()
{
    view.fitPicture();
}

void zpvViewer::scaleZoom(float fFactor)
{
    view.scaleZoom(fFactor);
}

void zpvViewer::zoomAt(float fFactor, int paneWidth, int viewMode, double x, double y)
{
    view.zoomAt(fFactor, paneWidth, viewMode, x, y);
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
    glBindTexture(GL_TEXTURE_2D, hasImage() ? picture.name() : 0);
    // At zoom 1 every pixel centre lies on a texel centre, where linear
    // filtering ought to return the texel alone; but rasterisers interpolate
    // texture coordinates with small errors (llvmpipe along the quad's
    // diagonal, where the error also tips magnification into minification),
    // and any error blends in a neighbour. Nearest sampling returns the
    // texel whatever the error.
    // Sharp, or with the codes on texels, a magnified texel is a flat square
    // of its own value, as a judge of single texels needs it: a blend shows
    // each texel's value at its centre alone. Elsewhere the program blends
    // the four nearest texels itself, from nearest samples: the texture
    // unit's own blend would carry a NaN texel into every pixel whose
    // footprint touches it, at weight 0 too.
    const float zoom = view.zoom();
    const bool blended = zoom < 1.0f || (zoom > 1.0f && !bSharpTexels && !bTexelValues);
    if (hasImage()) {
        const GLint filter = blended && !bProgramReady ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    if (hasImage() && bProgramReady) {
        glUseProgram(nProgram);
        setCompareUniforms(place);
        setSharedUniform(nBlendedLoc, blended ? 1.0f : 0.0f);
        setSharedUniform(nTextureWidthLoc, static_cast<float>(picture.width()));
        setSharedUniform(nTextureHeightLoc, static_cast<float>(picture.height()));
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
    return view.placedIn(paneWidth, viewMode, textureWidth(), textureHeight());
}

bool zpvViewer::readTexel(TexelPosition texel, std::array<float, 4> &rgba) const
{
    return bGLUsable && picture.readTexel(texel, bTextureParts, rgba);
}

bool zpvViewer::readReferenceTexel(TexelPosition texel, std::array<float, 4> &rgba) const
{
    return bGLUsable && reference.readTexel(texel, bTextureParts, rgba);
}

// The reference is sampled on unit 1, where nothing else is bound.
void zpvViewer::setCompareUniforms(const PicturePlace &place)
{
    const CompareMode mode = compareMode();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mode != CompareMode::Picture ? reference.name() : 0);
    if (mode != CompareMode::Picture) {
        // Each sample is its own texel's, blended by the program if at all.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glActiveTexture(GL_TEXTURE0);
    if (nReferenceMapLoc >= 0)
        glUniform1i(nReferenceMapLoc, 1);
    setSharedUniform(nCompareModeLoc, static_cast<float>(mode));
    // Where the texel column begins in the pane drawn now.
    const float texelWidth = (place.right - place.left) / static_cast<float>(picture.width());
    setSharedUniform(nWipeXLoc, place.left + static_cast<float>(nWipeColumn) * texelWidth);
    setSharedUniform(nReferenceWidthLoc, static_cast<float>(reference.width()));
    setSharedUniform(nReferenceHeightLoc, static_cast<float>(reference.height()));
}

void zpvViewer::drawTexelValues(int viewMode)
{
    if (!bGLUsable || !bTexelValues || !hasImage() || view.zoom() < kTexelValuesZoom)
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    drawTexelOverlay(placedIn(viewport[2], viewMode), viewport[2], viewport[3]);
}

bool zpvViewer::setImage(int width, int height, const void *pixels, GLenum format, GLenum type)
{
    // A refused upload would replace the previous picture with black.
    if (!pixels || !canHold(width, height, format, type))
        return false;
    prepareProgram();
    if (!picture.upload(width, height, pixels, format, type))
        return false;
    view.setPicture(static_cast<float>(width), static_cast<float>(height));
    // A new picture's wipe starts in its middle.
    nWipeColumn = width / 2;
    return true;
}

bool zpvViewer::prepareStorage(int width, int height)
{
    return bGLUsable && picture.prepare(width, height);
}

bool zpvViewer::fillPreparedRows(bool bReference, int width, int firstRow, int rows, const void *pixels)
{
    return bGLUsable && (bReference ? reference : picture).fillPrepared(width, firstRow, rows, pixels);
}

void zpvViewer::dropPreparedStorage()
{
    if (!bGLUsable)
        return;
    picture.dropPrepared();
    reference.dropPrepared();
}

bool zpvViewer::setReferenceImage(int width, int height, const void *pixels, GLenum format, GLenum type)
{
    if (!pixels || !canHold(width, height, format, type))
        return false;
    prepareProgram();
    return reference.upload(width, height, pixels, format, type);
}

bool zpvViewer::prepareReferenceStorage(int width, int height)
{
    return bGLUsable && reference.prepare(width, height);
}

bool zpvViewer::useImageAsReference()
{
    std::vector<std::uint16_t> halves;
    return readHalves(false, halves)
        && setReferenceImage(picture.width(), picture.height(), halves.data(), GL_RGBA, GL_HALF_FLOAT);
}

bool zpvViewer::readHalves(bool bReference, std::vector<std::uint16_t> &halves) const
{
    return bGLUsable && (bReference ? reference : picture).readAll(halves);
}

void zpvViewer::clearReference()
{
    if (bGLUsable)
        reference.clear();
    eCompare = CompareMode::Picture;
}

bool zpvViewer::canHold(int width, int height, GLenum format, GLenum type)
{
    return bGLUsable && PictureTexture::canHold(width, height, format, type);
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
    nReferenceMapLoc = glGetUniformLocation(nProgram, "referenceMap");
    nCompareModeLoc = glGetUniformLocation(nProgram, "compareMode");
    nWipeXLoc = glGetUniformLocation(nProgram, "wipeX");
    nReferenceWidthLoc = glGetUniformLocation(nProgram, "referenceWidth");
    nReferenceHeightLoc = glGetUniformLocation(nProgram, "referenceHeight");
    bProgramReady = true;
    return true;
}
