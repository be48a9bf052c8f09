#pragma once

#include "TestPattern.h"

#include <QMenu>

#include <functional>

// View > Test Patterns: the built-in patterns, and "Pattern..." for a ramp
// of the user's own, which keeps the values last chosen.
class TestPatternMenu : public QMenu {
public:
    using ShowPattern = std::function<void(const TestPattern &)>;

    // `show` gets each pattern chosen; `window` is the dialog's parent.
    TestPatternMenu(QWidget *window, ShowPattern show);

private:
    void addPattern(const char *objectName, const TestPattern &pattern);
    void choosePattern();

    QWidget *pWindow = nullptr;
    ShowPattern showPattern;
    RampSpec lastRamp;
};
