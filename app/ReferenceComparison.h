#pragma once

#include "CompareMode.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CompareMenu;
class DecodedImage;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class RegionSelection;
class zpvGLWidget;
class zpvViewer;

// The window's side of comparing the picture with a reference: the
// reference's commands and the modes of the compare menu, the figures
// dialog, and the status bar's summary of what is compared with what.
class ReferenceComparison : public QObject {
public:
    struct Parts {
        QMainWindow *window = nullptr;
        zpvViewer *viewer = nullptr;
        // The pane whose context holds the textures the panes share.
        zpvGLWidget *contextPane = nullptr;
        RegionSelection *region = nullptr;
        QMenu *fileMenu = nullptr;
        QAction *fileBefore = nullptr;
        QMenu *viewMenu = nullptr;
        std::function<void()> render;
        // Passing news in the status bar.
        std::function<void(const QString &)> say;
        // The opener's: an open of the reference now, or once the open
        // under way has ended; and the file the picture shown came from.
        std::function<void(const QString &)> open;
        std::function<void(const QString &)> openNext;
        std::function<QString()> shownFile;
    };

    explicit ReferenceComparison(Parts parts);

    void openReference(const QString &fileName);
    // Once the open under way has ended, to be shown in `mode` when it has come.
    void openReferenceNext(const QString &fileName, CompareMode mode);
    void setCompareMode(CompareMode mode);
    // Takes a decoded reference into the renderer; false where the driver
    // could not hold it, which changes nothing.
    bool showReference(const QString &fileName, DecodedImage &image);
    // Names the reference and the mode in the status bar, so that nobody
    // judges a difference by mistake.
    void showSummary();

private:
    void openReferenceDialogue();
    void useShownPictureAsReference();
    void clearReference();
    void showFigures();

    Parts parts;
    QLabel *pSummary = nullptr;
    CompareMenu *pMenu = nullptr;
    QString strReferenceName;
    std::optional<CompareMode> referenceMode;
};
