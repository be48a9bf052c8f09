// What the main window offers to string-based connections: its slots, in
// index order, and no signals or properties of its own.
#include "zpvViewerWin.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <gtest/gtest.h>

namespace {

TEST(MainWindowMetaObject, SlotsInIndexOrder)
{
    const QMetaObject &meta = zpvViewerWin::staticMetaObject;
    EXPECT_STREQ(meta.className(), "zpvViewerWin");
    EXPECT_EQ(meta.superClass(), &QMainWindow::staticMetaObject);
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_EQ(meta.enumeratorCount(), meta.enumeratorOffset());
    EXPECT_EQ(meta.classInfoCount(), meta.classInfoOffset());

    QStringList own;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        own << QString::fromLatin1(method.methodSignature());
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << method.methodSignature().constData();
        EXPECT_EQ(method.access(), QMetaMethod::Public) << method.methodSignature().constData();
        EXPECT_EQ(method.returnType(), QMetaType::Void) << method.methodSignature().constData();
    }
    // Slots added since (the About command's) come after these, so these keep their indexes.
    EXPECT_EQ(own.mid(0, 7), QStringList({"openFileDialogue()", "showImageInfo()", "showTestImage()",
                                          "toggleViewMode()", "exitApp()", "showScaleDlg()",
                                          "updateScale(float,float)"}))
        << qPrintable(own.join(", "));

    const int updateScale = meta.indexOfSlot("updateScale(float,float)");
    ASSERT_GE(updateScale, 0);
    EXPECT_EQ(meta.method(updateScale).parameterNames(), QList<QByteArray>({"fScale", "fThreshold"}));
}

} // namespace
