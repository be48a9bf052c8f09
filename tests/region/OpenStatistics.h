#pragma once

// View > Statistics... chosen as a user does, by clicks on the menus.
#include "StatisticsWindow.h"
#include "Xdotool.h"
#include "zpvViewerWin.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

// Reports failures through gtest: call it inside ASSERT_NO_FATAL_FAILURE.
inline void openStatistics(zpvViewerWin &window, StatisticsWindow *&statistics)
{
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window.menuBar(), {window.findChild<QMenu *>("menuView")->menuAction(),
                                                               window.findChild<QAction *>("actionStatistics")}));
    // The window is made when it is first asked for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            statistics = window.findChild<StatisticsWindow *>("StatisticsWindow");
            return statistics && statistics->isVisible();
        },
        10000));
}
