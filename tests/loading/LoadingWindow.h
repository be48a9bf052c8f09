#pragma once

// The real main window with the real open dialog, played by a driver, and
// the message boxes noted and closed by a watcher.
#include "FileDialogDriver.h"
#include "ModalBoxWatcher.h"
#include "PaneProbe.h"
#include "zpvViewerWin.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class zpvGLWidget;
class zpvViewer;

// One pane's back buffer, top row first, 16 bits a channel.
struct PaneImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba16> pixels;

    Rgba16 at(int x, int y) const { return pixels.at(std::size_t(y) * width + x); }
    bool operator==(const PaneImage &other) const;
};

// The filters the open dialog must offer, word for word, the first chosen.
extern const char *const kImageFilter;
extern const char *const kMoreImageFilter;

class LoadingWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // SetUp for tests that press keys: nothing remembered from another
    // test, and the keyboard the window's.
    void setUpForKeys();

    zpvViewer *viewer() const;
    void trigger(const char *actionName);
    // "Open Image..." with the dialog answered as given; checks what the
    // dialog offered. Call inside ASSERT_NO_FATAL_FAILURE.
    void openThroughDialog(FileDialogDriver::Answer answer, const QString &path = QString());
    // "Image Information...": the text of the box it showed.
    QString imageInformation();
    // Boxes seen since the window was built (start-up's own box excluded).
    std::size_t boxesSinceStart() const;

    PaneImage readBack(zpvGLWidget *pane);
    // The pane pixel under the centre of image pixel (x, y), for the whole
    // image drawn centred at the current zoom with no pan.
    Rgba16 underImagePixel(const PaneImage &pane, int imageWidth, int imageHeight, double x, double y) const;

    QString save(const QImage &image, const QString &name, const char *format = nullptr);
    QString write(const QString &name, const QByteArray &bytes);
    // A PNG of one colour that tells itself apart by its size.
    QString picture(const QString &name, int width, int height, const QColor &colour = Qt::red);
    // Opens `path` as the user's open and waits for its picture.
    void openAndWait(const QString &path);
    // Presses keys and waits until `done`, or fails saying what stands.
    void pressUntil(const QString &keys, const std::function<bool()> &done);
    // A status bar label's text, by its object name, and the bar's news.
    QString fact(const char *label) const;
    QString news() const;
    bool showing(int width) const;
    QAction *action(const char *name) const;
    QMenu *menu(const char *name) const;

    QTemporaryDir dir;
    std::unique_ptr<ModalBoxWatcher> watcher;
    std::unique_ptr<FileDialogDriver> driver;
    std::unique_ptr<zpvViewerWin> window;
    zpvGLWidget *left = nullptr;
    zpvGLWidget *right = nullptr;
    std::size_t startupBoxes = 0;
};

// Whether a pane pixel shows the colour, within `tolerance` of full scale
// (a 10-bit pane rounds 8-bit colours to its own levels).
bool nearColour(const Rgba16 &pixel, const QColor &colour, double tolerance);
::testing::AssertionResult showsColour(const Rgba16 &pixel, const QColor &colour, double tolerance = 0.01);
