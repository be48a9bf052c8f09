// Start-up when the driver will not give a GL context. The window system's
// test hook refuses the contexts CORVANE_TEST_FAIL_CONTEXT names: those of
// 10-bit surfaces, of 8-bit ones, or every context made to share another's
// objects. A pane that cannot draw is named in a critical box before the
// window opens, never left black without a word; every other pane draws.
#include "MainWindowFixture.h"
#include "PaneProbe.h"

#include <QStringList>

#include <cstdlib>
#include <string>

namespace {

struct Expected {
    QStringList boxes;
    int leftBits;  // 0: the left pane does not draw
    bool rightDraws;
    bool shared;
};

Expected expectedFor(const std::string &failure)
{
    if (failure == "10bit")
        return {{"Could not get a 10 Bit visual!"}, 8, true, true};
    if (failure == "8bit")
        return {{"Could not get an 8 Bit visual for the right pane: it stays empty."}, 10, false, false};
    if (failure == "share")
        return {{"The two panes could not share the picture: the left pane stays empty."}, 0, true, false};
    return {};
}

class ContextFailure : public MainWindowFixture {
protected:
    void expectGreyQuad(zpvGLWidget *pane)
    {
        SCOPED_TRACE(pane->objectName().toStdString());
        pane->render();
        expectGreyQuadOnScreen(pane);
    }
};

TEST_F(ContextFailure, PanesThatCannotDrawAreNamedAndTheOthersDraw)
{
    const char *failure = std::getenv("CORVANE_TEST_FAIL_CONTEXT");
    ASSERT_TRUE(failure) << "run with CORVANE_TEST_FAIL_CONTEXT set";
    const Expected expected = expectedFor(failure);
    ASSERT_FALSE(expected.boxes.isEmpty()) << failure;

    QStringList texts;
    for (const ModalBoxWatcher::Seen &box : watcher->seen()) {
        texts << box.text;
        EXPECT_EQ(box.title, "Corvane");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_FALSE(box.parentVisible) << "before the main window opens";
    }
    EXPECT_EQ(texts, expected.boxes);

    EXPECT_EQ(left->hasRenderer(), expected.leftBits != 0);
    if (expected.leftBits != 0) {
        EXPECT_EQ(left->bitsPerChannel(), expected.leftBits);
        EXPECT_EQ(paneBits(left).red, expected.leftBits);
        expectGreyQuad(left);
    }
    EXPECT_EQ(right->hasRenderer() && right->makeCurrent(), expected.rightDraws);
    if (expected.rightDraws)
        expectGreyQuad(right);
    EXPECT_EQ(glws::WindowSystem::sharesObjectsWith(left->renderingContext, right->renderingContext),
              expected.shared);
}

} // namespace
