#pragma once

#include "CompareMode.h"
#include "DisplayControlKeys.h"

#include <QObject>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

// Comparing the picture with a reference: File > "Open Reference...",
// "Use Shown Picture as Reference" and "Clear Reference", and View >
// Compare, a choice of the modes and Flip, each with its keys, and
// "Compare Figures...". Without a
// reference the modes are the window's to turn down, saying why.
class CompareMenu : public QObject {
public:
    struct Commands {
        std::function<void()> openReference;
        std::function<void()> useShownPicture;
        std::function<void()> clearReference;
        // The mode chosen, by menu, key or flip.
        std::function<void(CompareMode)> choose;
        std::function<void()> showFigures;
    };

    CompareMenu(QWidget *window, QMenu *fileMenu, QAction *fileBefore, QMenu *viewMenu, Commands commands);

    // Shows the mode as checked, and whether there is a reference to clear.
    void show(CompareMode mode, bool bHaveReference);
    CompareMode mode() const { return eMode; }

private:

    QWidget *pWindow;
    Commands run;
    QActionGroup *pModes = nullptr;
    QAction *pFlip = nullptr;
    QAction *pClear = nullptr;
    CompareMode eMode = CompareMode::Picture;
};
