/*
 * Builds the host and both panes, stopping at the first failed step.
 */
#include "PanePair.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QTest>
#include <gtest/gtest.h>

void PanePair::open(zpvViewer &viewer, const PaneLayout &layout)
{
    host = std::make_unique<QWidget>();
    host->resize(layout.leftWidth + layout.rightWidth + 20, layout.height + 20);
    left = new zpvGLWidget(host.get());
    right = new zpvGLWidget(host.get());
    left->setGeometry(0, 0, layout.leftWidth, layout.height);
    // One pixel too narrow on purpose: resizing to the same size would do nothing, and the resize
    // after showing must be a real one.
    right->setGeometry(layout.leftWidth + 10, 0, layout.rightWidth - 1, layout.height);
    ASSERT_TRUE(left->initialize(&viewer, layout.leftWants10Bit));
    ASSERT_TRUE(right->initialize(&viewer, false));
    ASSERT_TRUE(left->shareLists(right->renderingContext));
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    right->resize(layout.rightWidth, layout.height);
    ASSERT_TRUE(viewer.glReady());
}
