// Sources that do not build: the renderer must carry on and draw images
// unscaled through the fixed-function path.
#include "BlockImage.h"
#include "PanePair.h"
#include "PaneProbe.h"
#include "TestDisplay.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr int kPaneWidth = 128;
constexpr int kPaneHeight = 48;

const char *const kBrokenVertex = "varying vec2 Texcoord;\n"
                                  "void main( void )\n"
                                  "{\n"
                                  "    gl_Position = ftransform()\n"
                                  "    Texcoord = gl_MultiTexCoord0.xy;\n"
                                  "}\n";

const char *const kBrokenFragment = "uniform sampler2D baseMap;\n"
                                    "varying vec2 Texcoord;\n"
                                    "void main( void )\n"
                                    "{\n"
                                    "    gl_FragColor = texture2D( baseMap, Texcoord ) * undeclaredScale;\n"
                                    "}\n";

// Compiles, but a program needs a main.
const char *const kFragmentWithoutMain = "uniform float scale;\n"
                                         "vec4 scaled( vec4 c ) { return c * scale; }\n";

// Compiles, but declares `scale` as a vec2 while the fragment stage has a float.
const char *const kVertexWithClashingUniform = "uniform vec2 scale;\n"
                                               "varying vec2 Texcoord;\n"
                                               "void main( void )\n"
                                               "{\n"
                                               "    gl_Position = ftransform();\n"
                                               "    Texcoord = gl_MultiTexCoord0.xy * scale;\n"
                                               "}\n";

struct BrokenSources {
    const char *name;
    const char *what;
    ShaderSources sources;
    bool vertexCompiles;
    bool fragmentCompiles;
};

std::ostream &operator<<(std::ostream &out, const BrokenSources &b)
{
    return out << b.what;
}

BrokenSources make(const char *name, const char *what, const char *vertex, const char *fragment, bool vertexCompiles,
                   bool fragmentCompiles)
{
    ShaderSources sources;
    if (vertex)
        sources.vertex = vertex;
    if (fragment)
        sources.fragment = fragment;
    return {name, what, sources, vertexCompiles, fragmentCompiles};
}

// Whether the current context's compiler accepts `source`: proves each case
// fails where it means to, at compiling or only at linking.
bool compiles(GLenum type, const char *source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glDeleteShader(shader);
    return status != 0;
}

class ShaderBuildFailure : public ::testing::TestWithParam<BrokenSources> {
protected:
    void SetUp() override
    {
        viewer = std::make_unique<zpvViewer>(GetParam().sources);
        ASSERT_NO_FATAL_FAILURE(panes.open(*viewer, {kPaneWidth, kPaneWidth, kPaneHeight, testDisplayDepth() == 30}));
    }

    std::unique_ptr<zpvViewer> viewer;
    PanePair panes;
};

TEST_P(ShaderBuildFailure, ImagesAreDrawnUnscaled)
{
    const BrokenSources &broken = GetParam();
    ASSERT_TRUE(panes.right->makeCurrent());
    ASSERT_EQ(compiles(GL_VERTEX_SHADER, broken.sources.vertex), broken.vertexCompiles);
    ASSERT_EQ(compiles(GL_FRAGMENT_SHADER, broken.sources.fragment), broken.fragmentCompiles);
    EXPECT_FALSE(viewer->shaderReady());

    // Loaded in the right pane's context, whose texture environment then
    // replaces the quad's colour by the texture's; the left pane modulates.
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(*viewer, panes.right));
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        viewer->setScale(1.0f, 0.0f);
        const auto unscaled = readBlockCentres(pane, *viewer);
        viewer->setScale(2.0f, 0.0f);
        const auto asked = readBlockCentres(pane, *viewer);
        for (int block = 0; block < kBlockCount; ++block) {
            const Rgba16 &a = unscaled[std::size_t(block)];
            const Rgba16 &b = asked[std::size_t(block)];
            EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                << "block " << block << ", " << (pane == panes.left ? "left" : "right") << " pane";
        }
        // The grey quad is one colour across; the image differs from block to block.
        EXPECT_NE(asked[0].r, asked[1].r) << "the image is drawn";
    }
    // Block 0 is opaque, so the replacing environment shows its texture colour as it is.
    EXPECT_TRUE(showsColour(readBlockCentres(panes.right, *viewer)[0], kBlocks[0], paneBits(panes.right)));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenPrograms, ShaderBuildFailure,
    ::testing::Values(make("VertexDoesNotCompile", "vertex shader does not compile", kBrokenVertex, nullptr,
                           false, true),
                      make("FragmentDoesNotCompile", "fragment shader does not compile", nullptr,
                           kBrokenFragment, true, false),
                      make("NoMainDoesNotLink", "fragment shader without main does not link", nullptr,
                           kFragmentWithoutMain, true, true),
                      make("UniformClashDoesNotLink", "uniform types clash between the stages",
                           kVertexWithClashingUniform, nullptr, true, true)),
    [](const ::testing::TestParamInfo<BrokenSources> &param) { return std::string(param.param.name); });

} // namespace
