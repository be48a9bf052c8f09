#pragma once

// A shown main window with its two panes looked up by name. Message boxes are
// dismissed while it lives: on a display without 10-bit configs a critical box
// comes up during construction and would otherwise hang the test.
#include "ModalBoxWatcher.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        watcher = std::make_unique<ModalBoxWatcher>();
        window = std::make_unique<zpvViewerWin>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Exposure can come before the last resize of the panes; a late
        // resize refits the zoom behind a test's back.
        QTest::qWait(100);
        left = window->findChild<zpvGLWidget *>("Image10BWidget");
        right = window->findChild<zpvGLWidget *>("Image8BWidget");
        ASSERT_TRUE(left && right);
    }

    zpvViewer *viewer() const { return window->viewer(); }

    std::unique_ptr<ModalBoxWatcher> watcher;
    std::unique_ptr<zpvViewerWin> window;
    zpvGLWidget *left = nullptr;
    zpvGLWidget *right = nullptr;
};
