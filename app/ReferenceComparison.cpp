/*
 * Keeps the renderer's reference, the compare menu and the status bar label in step. Opening a
 * reference is only requested here, through the callbacks in parts; the decoded picture enters by
 * showReference, which hands it to the viewer. A command that changes the reference or the mode
 * then calls showSummary and render. Uploads, clearing and read-backs first make contextPane's
 * context current, since GL calls act on whichever context is current.
 */
#include "ReferenceComparison.h"

#include "CompareFigures.h"
#include "CompareMenu.h"
#include "IsolatedDecode.h"
#include "OpenDialogFilters.h"
#include "RegionSelection.h"
#include "ReportDlg.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <cstdint>
#include <utility>
#include <vector>

namespace {
// A compare mode or the figures asked for before there is a reference.
const char *const kNoReference = "There is no reference to compare with: File > Open Reference... first.";
} // namespace

// The base class is initialised before the members, so theParts.window is read before theParts is
// moved from. The body must use parts, not the emptied parameter.
ReferenceComparison::ReferenceComparison(Parts theParts) : QObject(theParts.window), parts(std::move(theParts))
{
    pSummary = new QLabel(parts.window);
    pSummary->setObjectName("CompareSummary");
    parts.window->statusBar()->addPermanentWidget(pSummary);
    CompareMenu::Commands commands;
    commands.openReference = [this] { openReferenceDialogue(); };
    commands.useShownPicture = [this] { useShownPictureAsReference(); };
    commands.clearReference = [this] { clearReference(); };
    commands.choose = [this](CompareMode mode) { setCompareMode(mode); };
    commands.showFigures = [this] { showFigures(); };
    pMenu = new CompareMenu(parts.window, parts.fileMenu, parts.fileBefore, parts.viewMenu, std::move(commands));
}

void ReferenceComparison::openReference(const QString &fileName)
{
    parts.open(fileName);
}

void ReferenceComparison::openReferenceNext(const QString &fileName, CompareMode mode)
{
    // Held until showReference succeeds, which applies it once and resets it; set before the
    // request so that it is in place however soon the picture comes.
    referenceMode = mode;
    parts.openNext(fileName);
}

void ReferenceComparison::openReferenceDialogue()
{
    openReference(QFileDialog::getOpenFileName(parts.window, QStringLiteral("Open Reference"), QStringLiteral("/"),
                                               openDialogFilters().join(";;"), nullptr));
}

bool ReferenceComparison::showReference(const QString &fileName, DecodedImage &image)
{
    const PixelUpload &upload = image.upload();
    // The order of the two tests matters: the upload runs only once the context is current. A
    // failure of either returns before the name, the mode or the summary is touched.
    if (!parts.contextPane->makeCurrent()
        || !parts.viewer->setReferenceImage(upload.width, upload.height, upload.pixels, upload.format, upload.type))
        return false;
    // Only after the upload, which reads the pixels that upload describes; upload must not be used
    // below this line.
    image.releaseInBackground();
    strReferenceName = QFileInfo(fileName).fileName();
    // Without a requested mode, as after a plain openReference, the viewer keeps the mode it has.
    if (referenceMode)
        parts.viewer->setCompareMode(*referenceMode);
    referenceMode.reset();
    showSummary();
    parts.render();
    return true;
}

void ReferenceComparison::useShownPictureAsReference()
{
    if (!parts.contextPane->makeCurrent() || !parts.viewer->useImageAsReference()) {
        parts.say(QStringLiteral("There is no picture to take as the reference."));
        return;
    }
    const QString shown = parts.shownFile();
    // The summary and the figures' title show this name, so it is never left empty: "/pics/a.png"
    // gives "a.png", and a picture with no file gets a phrase instead.
    strReferenceName = shown.isEmpty() ? QStringLiteral("the picture as it was") : QFileInfo(shown).fileName();
    showSummary();
    parts.render();
}

void ReferenceComparison::clearReference()
{
    if (parts.contextPane->makeCurrent())
        parts.viewer->clearReference();
    strReferenceName.clear();
    showSummary();
    parts.render();
}

void ReferenceComparison::setCompareMode(CompareMode mode)
{
    if (!parts.viewer->hasReference()) {
        parts.say(QLatin1String(kNoReference));
        return;
    }
    parts.viewer->setCompareMode(mode);
    showSummary();
    parts.render();
}

void ReferenceComparison::showFigures()
{
    zpvViewer *viewer = parts.viewer;
    if (!viewer->hasReference()) {
        parts.say(QLatin1String(kNoReference));
        return;
    }
    std::vector<std::uint16_t> picture;
    std::vector<std::uint16_t> reference;
    // false reads the shown picture and true the reference. Both must succeed, as the figures need
    // the two together.
    if (!parts.contextPane->makeCurrent() || !viewer->readHalves(false, picture)
        || !viewer->readHalves(true, reference)) {
        parts.say(QStringLiteral("The pictures could not be read back for their figures."));
        return;
    }
    // The figures are given bare pointers into the two vectors, which therefore have to outlive
    // this call. The region may be empty, when nothing is selected.
    const CompareFigures figures =
        compareFigures({viewer->textureWidth(), viewer->textureHeight(), picture.data()},
                       {viewer->referenceWidth(), viewer->referenceHeight(), reference.data()},
                       parts.region->region());
    // The names in the title: the text is the report's, to the letter.
    const QString shownFile = parts.shownFile();
    const QString shown = shownFile.isEmpty() ? QStringLiteral("the picture") : QFileInfo(shownFile).fileName();
    ReportDlg dialog(QStringLiteral("Compare Figures: %1 against %2").arg(shown, strReferenceName),
                     QString::fromStdString(compareFiguresText(figures)), QStringLiteral("CompareFigures"),
                     QStringLiteral("CopyFiguresBtn"), parts.window);
    // Blocks until the dialog is closed; its text is already made, so it does not follow later
    // changes of picture or region.
    dialog.exec();
}

void ReferenceComparison::showSummary()
{
    zpvViewer *viewer = parts.viewer;
    const bool bReference = viewer->hasReference();
    // Before the early return, so that the menu also hears that the reference has gone.
    pMenu->show(viewer->compareMode(), bReference);
    if (!bReference) {
        pSummary->clear();
        return;
    }
    // Both strings go into one arg() call, which fills the places in a single pass: a file name
    // holding "%2" stays as it is. The result reads like "against a.png: absolute difference".
    QString text = QStringLiteral("against %1: %2")
                       .arg(strReferenceName, QLatin1String(compareModeName(viewer->compareMode())));
    // One differing side is enough: 800 x 600 against 800 x 601 gets the note. Without a picture
    // there is no size to compare.
    if (viewer->hasImage()
        && (viewer->referenceWidth() != viewer->textureWidth() || viewer->referenceHeight() != viewer->textureHeight()))
        text += QStringLiteral(" (sizes differ: the reference is %1 x %2)")
                    .arg(viewer->referenceWidth())
                    .arg(viewer->referenceHeight());
    pSummary->setText(text);
}
