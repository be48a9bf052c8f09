/*
 * Offers test patterns as menu entries and hands the chosen one to the callback given at
 * construction. The built-in patterns go straight there, while the last entry first asks for a
 * ramp.
 */
#include "TestPatternMenu.h"

#include "PatternDialog.h"

#include <QAction>

TestPatternMenu::TestPatternMenu(QWidget *window, ShowPattern show)
    : QMenu("Test Patterns", window), pWindow(window), showPattern(std::move(show))
{
    setObjectName("menuTest_Patterns");
    addPattern("actionFull_Ramp", fullRamp());
    addPattern("actionNarrow_Ramp", narrowRamp());
    addPattern("actionChannel_Ramps", channelRamps());
    addPattern("actionEight_Against_Ten", eightAgainstTen());
    addSeparator();
    QAction *custom = addAction("Pattern...");
    custom->setObjectName("actionPattern");
    connect(custom, &QAction::triggered, this, &TestPatternMenu::choosePattern);
}

void TestPatternMenu::addPattern(const char *objectName, const TestPattern &pattern)
{
    QAction *action = addAction(QString::fromStdString(patternTitle(pattern.kind)));
    action->setObjectName(objectName);
    // The lambda holds its own copy: the constructor passes temporaries, which are gone before the
    // action fires.
    connect(action, &QAction::triggered, this, [this, pattern] { showPattern(pattern); });
}

void TestPatternMenu::choosePattern()
{
    PatternDialog dialog(pWindow);
    dialog.setRamp(lastRamp);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Reached only on acceptance, so a cancelled dialog leaves the remembered ramp alone.
    lastRamp = dialog.ramp();
    showPattern(customRamp(lastRamp));
}
