#pragma once

#include "CompareMode.h"
#include "DisplayControls.h"
#include "PictureTexel.h"
#include "PictureTexture.h"
#include "ShaderSources.h"
#include "ViewState.h"
#include "ViewMode.h"

#include <array>

#include <epoxy/gl.h>

// The one renderer both panes draw through: the shown picture and, to
// compare it with, a reference, one quad, one zoom and pan, one colour
// scale. It speaks GL only and draws in whatever context the caller made
// current; the two panes' contexts share its objects.
class zpvViewer {
public:
    zpvViewer();
    // Lets tests build the program from other sources, e.g. ones that fail.
    explicit zpvViewer(const ShaderSources &sources);
    virtual ~zpvViewer();
    zpvViewer(const zpvViewer &) = delete;
    zpvViewer &operator=(const zpvViewer &) = delete;

    void initGL(int width, int height);
    void resizeGL(int width, int height);
    void draw(int viewMode);
    float fitZoom() const;
    void zoomBy(float fDelta);
    void panBy(int dx, int dy);
    // Zoom 1 shows one texel per device pixel; the pane's centre keeps its
    // picture point, as with every zoom change below except zoomAt.
    void setZoom(float fNewZoom);
    // The whole picture, centred.
    void fitPicture();
    // Multiplies the zoom, never below fit nor above kMaxZoom.
    void scaleZoom(float fFactor);
    // Puts back a zoom and pan saved from zoom() and panX(), panY().
    void restoreView(float fSavedZoom, float fSavedPanX, float fSavedPanY);
    // The same about a point of a pane, in its device pixels from its
    // top-left corner: the picture point there stays there.
    void zoomAt(float fFactor, int paneWidth, int viewMode, double x, double y);
    // Replaces the picture; false, with the previous picture, zoom and pan
    // as they were, when the driver cannot hold it or the upload fails
    // (out of graphics memory, say).
    bool setImage(int width, int height, const void *pixels, GLenum format, GLenum type);
    // Makes texture storage of `width` x `height` ready for the next image of
    // that size, beside the texture shown now, which stays until setImage.
    // Nothing is made when the texture has that size already, or the driver
    // cannot hold it; storage made for another size goes. Returns whether
    // storage of that size waits for its image.
    bool prepareStorage(int width, int height);
    // Rows of the next image, RGBA halves from `firstRow` on, into the
    // storage made ahead for it (of the reference, if `bReference`), top
    // first; the panes draw none of them until setImage takes that image.
    // false: no such storage took them.
    bool fillPreparedRows(bool bReference, int width, int firstRow, int rows, const void *pixels);
    // Lets storage made ahead go, with no image to take it.
    void dropPreparedStorage();
    // The reference, laid with its top-left texel on the picture's, in the
    // picture's place, zoom and pan; the same as setImage and
    // prepareStorage for it.
    bool setReferenceImage(int width, int height, const void *pixels, GLenum format, GLenum type);
    bool prepareReferenceStorage(int width, int height);
    // The shown picture becomes the reference too.
    bool useImageAsReference();
    void clearReference();
    bool hasReference() const { return reference.held(); }
    int referenceWidth() const { return reference.width(); }
    int referenceHeight() const { return reference.height(); }
    bool readReferenceTexel(TexelPosition texel, std::array<float, 4> &rgba) const;
    // The whole picture, or the reference, as the texture holds it: four
    // halves a texel, rows from the top.
    bool readHalves(bool bReference, std::vector<std::uint16_t> &halves) const;
    // What both panes draw of the two; wipe: the picture left of texel
    // column `nColumn`, the reference from it on.
    void setCompareMode(CompareMode mode) { eCompare = mode; }
    CompareMode compareMode() const { return hasReference() ? eCompare : CompareMode::Picture; }
    void setWipeColumn(int nColumn) { nWipeColumn = nColumn; }
    int wipeColumn() const { return nWipeColumn; }
    // Whether the driver can hold an image of this size and layout as a
    // texture; asks the context current now.
    bool canHold(int width, int height, GLenum format, GLenum type);
    // The driver's GL_MAX_TEXTURE_SIZE, the longest side a texture can have;
    // 0 before GL is set up or where it is unusable.
    int maxTextureSize() const { return nMaxTextureSize; }
    void loadTestImage();
    void setScale(float fNewScale, float fNewThreshold);
    // Shown from the next draw on, in both panes alike.
    void setDisplayControls(const DisplayControls &newControls) { controls = newControls; }
    const DisplayControls &displayControls() const { return controls; }
    bool initShaders();
    // Builds the shader program in the context current now, unless a build
    // has been tried already; true when the program is ready. Only a picture
    // needs it, and a picture gets it before it is drawn: the start-up's grey
    // quad does not wait for the compiler.
    bool prepareProgram();

    // Where a pane `paneWidth` device pixels wide shows the texture in a view
    // mode; no texels while there is no image.
    PlacedTexture placedIn(int paneWidth, int viewMode) const;
    // The texel's value as the texture holds it, read with one small read in
    // the context current now; false without an image or where the driver
    // cannot read part of a texture.
    bool readTexel(TexelPosition texel, std::array<float, 4> &rgba) const;
    // Codes on texels: drawn over the picture by drawTexelValues once a
    // texel covers kTexelValuesZoom pixels a side, never by draw itself, so
    // that the picture can be read back before.
    void setTexelValues(bool bShown) { bTexelValues = bShown; }
    // Magnified texels as flat squares of their own value, to the picture's
    // edges; also while the codes are on texels. Off, they are blended.
    void setSharpTexels(bool bSharp) { bSharpTexels = bSharp; }
    bool sharpTexels() const { return bSharpTexels; }
    bool texelValues() const { return bTexelValues; }
    void drawTexelValues(int viewMode);

    // Read-only view of the state, for diagnostics and tests.
    bool glReady() const { return bGLUsable; }
    bool hasImage() const { return picture.held(); }
    bool shaderReady() const { return bProgramReady; }
    GLuint texture() const { return picture.name(); }
    // Storage made ahead for the next image, or kNoTexture.
    GLuint preparedTexture() const { return picture.preparedName(); }
    // How many images setImage has taken: the texture object itself stays
    // when a new image has the size of the last.
    unsigned imagesTaken() const { return picture.taken(); }
    int viewportWidth() const { return view.viewportWidth(); }
    int viewportHeight() const { return view.viewportHeight(); }
    float zoom() const { return view.zoom(); }
    float panX() const { return view.panX(); }
    float panY() const { return view.panY(); }
    float scale() const { return fScale; }
    float threshold() const { return fThreshold; }
    float quadRight() const { return view.quadRight(); }
    float quadTop() const { return view.quadTop(); }
    int textureWidth() const { return picture.width(); }
    int textureHeight() const { return picture.height(); }

    static constexpr GLuint kNoTexture = PictureTexture::kNoTexture;
    static constexpr float kMaxZoom = ViewState::kMaxZoom;

private:
    bool compileShader(GLuint shader, const char *source);
    static void setSharedUniform(GLint location, float value);
    void setCompareUniforms(const PicturePlace &place);

    bool bGLInitialised = false;
    GLint nMaxTextureSize = 0;
    PictureTexture picture;
    PictureTexture reference;
    ViewState view;
    CompareMode eCompare = CompareMode::Picture;
    int nWipeColumn = 0;
    GLuint nProgram = 0;
    GLint nBaseMapLoc = -1;
    GLint nScaleLoc = -1;
    GLint nThresholdLoc = -1;
    GLint nExposureGainLoc = -1;
    GLint nChannelLoc = -1;
    GLint nTransferLoc = -1;
    GLint nBlendedLoc = -1;
    GLint nTextureWidthLoc = -1;
    GLint nTextureHeightLoc = -1;
    GLint nReferenceMapLoc = -1;
    GLint nCompareModeLoc = -1;
    GLint nWipeXLoc = -1;
    GLint nReferenceWidthLoc = -1;
    GLint nReferenceHeightLoc = -1;
    float fScale = 1.0f;
    float fThreshold = 0.0f;
    DisplayControls controls;

    ShaderSources sources;
    // GL entry points are called only once the context is known to have
    // them all: a context-less or pre-2.0 driver leaves the renderer inert
    // instead of crashing.
    bool bGLUsable = false;
    // Whether a texel can be read back from the texture (GL 4.5 or
    // ARB_get_texture_sub_image).
    bool bTextureParts = false;
    bool bProgramReady = false;
    bool bProgramTried = false;
    bool bTexelValues = false;
    bool bSharpTexels = false;
};
