// The dialog as the form and the constructor build it: window settings, the
// children, their texts through translation, and the meta-object that the
// main window's string-based connections rely on.
#include "DialogRig.h"

#include <QApplication>
#include <QFile>
#include <QMetaMethod>
#include <QPixmap>
#include <QTest>
#include <QTranslator>

#include <iterator>
#include <map>
#include <utility>

// Both a larger and a smaller resize must leave the size alone, since a minimum by itself would
// still let the window grow and a maximum would still let it shrink.
TEST_F(DialogTest, WindowHasFixedSizeTitleAndIcon)
{
    EXPECT_EQ(dlg->objectName(), "ScaleDlg");
    EXPECT_EQ(dlg->size(), QSize(382, 254));
    EXPECT_EQ(dlg->minimumSize(), QSize(382, 254));
    EXPECT_EQ(dlg->maximumSize(), QSize(382, 254));
    dlg->resize(600, 400);
    EXPECT_EQ(dlg->size(), QSize(382, 254));
    dlg->resize(100, 50);
    EXPECT_EQ(dlg->size(), QSize(382, 254));

    EXPECT_EQ(dlg->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(dlg->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(dlg->sizePolicy().horizontalStretch(), 0);
    EXPECT_EQ(dlg->sizePolicy().verticalStretch(), 0);

    EXPECT_EQ(dlg->windowTitle(), "Image Scaling");
    EXPECT_EQ(dlg->windowType(), Qt::Dialog);
    EXPECT_EQ(dlg->parentWidget(), parent.get());

    // The resource is checked by path first, because a QIcon built from a file that can't be read
    // may still report itself non-null; rendering a 32 x 32 pixmap then proves that the image
    // decodes.
    ASSERT_TRUE(QFile::exists(":/VeltraIcon.PNG"));
    EXPECT_FALSE(dlg->windowIcon().isNull());
    EXPECT_FALSE(dlg->windowIcon().pixmap(QSize(32, 32)).isNull());
}

TEST_F(DialogTest, ChildrenAreCreatedInOrderWithTheirNamesClassesAndGeometry)
{
    struct Expected
    {
        const char *name;
        const char *className;
        QRect geometry;
    };
    // The rows stand in creation order, which is the order children() keeps. Creating a widget
    // earlier or later in the form therefore means moving its row here.
    const Expected expected[] = {
        {"ScaleSlider", "QSlider", QRect(20, 170, 341, 26)},
        {"CloseScaleDlgBtn", "QPushButton", QRect(290, 210, 75, 23)},
        {"ScaleValue", "QLabel", QRect(20, 140, 46, 21)},
        {"ThresholdSlider", "QSlider", QRect(19, 80, 341, 20)},
        {"ThresholdValue", "QLabel", QRect(20, 50, 46, 14)},
        {"SCaleTitle", "QLabel", QRect(160, 120, 101, 20)},
        {"ThresholdTitle", "QLabel", QRect(160, 20, 101, 18)},
    };

    QList<QWidget *> children;
    // Children that aren't widgets are skipped, so the count covers widgets alone and the
    // static_cast is valid.
    for (QObject *child : dlg->children()) {
        if (child->isWidgetType())
            children.append(static_cast<QWidget *>(child));
    }
    // A wrong count ends the test here, before children.at(i) could run past the end of the list.
    ASSERT_EQ(children.size(), static_cast<qsizetype>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const QWidget *child = children.at(static_cast<qsizetype>(i));
        EXPECT_EQ(child->objectName(), expected[i].name);
        // This compares the most derived class name, so replacing a child with a subclass that has
        // its own meta-object fails too.
        EXPECT_STREQ(child->metaObject()->className(), expected[i].className);
        EXPECT_EQ(child->geometry(), expected[i].geometry);
    }
}

TEST_F(DialogTest, TitlesUseTheApplicationFontAtTenPointBold)
{
    // The expected font starts from the application's, so family and other attributes follow the
    // machine the test runs on, and only size and weight are fixed. The whole-font comparison
    // below then catches an attribute that the form changes by accident.
    QFont titleFont = QApplication::font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    for (const char *name : {"SCaleTitle", "ThresholdTitle"}) {
        SCOPED_TRACE(name);
        const QLabel *title = dlg->findChild<QLabel *>(name);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->font().pointSize(), 10);
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(title->font().weight(), QFont::Bold);
        EXPECT_EQ(title->font(), titleFont);
        // The bold title must fit its label whole, not end in "Color Scal".
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    }
    EXPECT_EQ(dlg->findChild<QLabel *>("SCaleTitle")->text(), "Color Scale");
    EXPECT_EQ(dlg->findChild<QLabel *>("ThresholdTitle")->text(), "Threshold");
    EXPECT_EQ(closeButton->text(), "Close");
    // The value labels must have no font of their own; the bold ten points belong to the two
    // titles alone.
    EXPECT_EQ(scaleValue->font(), QApplication::font());
    EXPECT_EQ(thresholdValue->font(), QApplication::font());
}

TEST_F(DialogTest, SlidersAreHorizontalWithTheConstructorsRangesAndSteps)
{
    // ValueFormatTest.cpp walks the same positions, 0 to 10000, so a change of range here has to
    // be made there as well.
    for (QSlider *slider : {scaleSlider, thresholdSlider}) {
        SCOPED_TRACE(slider->objectName().toStdString());
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 10000);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), 10);
        EXPECT_TRUE(slider->hasTracking());
        // An interval of 0 leaves the tick spacing to Qt, which picks it from the single and page
        // steps.
        EXPECT_EQ(slider->tickInterval(), 0);
    }
    // Tick position is the one setting in which the two sliders differ, so it is checked outside
    // the loop.
    EXPECT_EQ(scaleSlider->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(thresholdSlider->tickPosition(), QSlider::NoTicks);
}

TEST_F(DialogTest, TabMovesFocusInCreationOrder)
{
    // Focus is given only within an active window, so the dialog must be shown and activated
    // before setFocus() can take effect.
    showAndActivate();
    scaleSlider->setFocus();
    ASSERT_TRUE(scaleSlider->hasFocus());
    // keyClick() sends the key to the widget it is given, not to the one in focus, so each step
    // names the widget that the previous step proved to have focus. The labels are passed over and
    // the third Tab closes the circle.
    QTest::keyClick(scaleSlider, Qt::Key_Tab);
    EXPECT_TRUE(closeButton->hasFocus());
    QTest::keyClick(closeButton, Qt::Key_Tab);
    EXPECT_TRUE(thresholdSlider->hasFocus());
    QTest::keyClick(thresholdSlider, Qt::Key_Tab);
    EXPECT_TRUE(scaleSlider->hasFocus());
    // Moving the focus alone must leave the parent's record of calls empty.
    EXPECT_TRUE(parent->calls.empty());
}

TEST_F(DialogTest, MetaObjectDeclaresTheSignalThenTheThreeSlots)
{
    const QMetaObject *meta = dlg->metaObject();
    EXPECT_STREQ(meta->className(), "zpvViewerScaleDlg");
    EXPECT_EQ(meta->superClass(), &QDialog::staticMetaObject);
    // A count equal to its offset means that the class adds none of its own to what it inherits.
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
    EXPECT_EQ(meta->enumeratorCount(), meta->enumeratorOffset());
    EXPECT_EQ(meta->classInfoCount(), meta->classInfoOffset());

    struct Expected
    {
        QMetaMethod::MethodType type;
        const char *signature;
        QList<QByteArray> parameterNames;
    };
    // Signatures are in normalised form, without spaces or parameter names, as string-based
    // connections look them up. Order matters because the loop indexes by position, and moc lists
    // signals ahead of slots.
    const Expected expected[] = {
        {QMetaMethod::Signal, "scaleChanged(float,float)", {"fScale", "fThreshold"}},
        {QMetaMethod::Slot, "scaleValChanged(int)", {"nScale"}},
        {QMetaMethod::Slot, "thresholdValChanged(int)", {"nVal"}},
        {QMetaMethod::Slot, "hideDlg()", {}},
    };
    // Subtracting methodOffset() leaves out the methods inherited from QDialog and its bases.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), static_cast<int>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + static_cast<int>(i));
        SCOPED_TRACE(expected[i].signature);
        EXPECT_EQ(method.methodSignature(), expected[i].signature);
        EXPECT_EQ(method.methodType(), expected[i].type);
        EXPECT_EQ(method.parameterNames(), expected[i].parameterNames);
        EXPECT_EQ(method.returnType(), QMetaType::Void);
        if (expected[i].type == QMetaMethod::Slot) {
            EXPECT_EQ(method.access(), QMetaMethod::Public);
        }
    }
}

namespace {

// Answers a few texts in the dialog's context with German ones and records
// every lookup, so the test sees which texts went through translation.
class RecordingTranslator : public QTranslator
{
public:
    // A lookup is recorded before the context is examined, so texts requested in other contexts
    // are seen as well. A null QString means "no translation here", and Qt then falls back to the
    // source text.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        (void)disambiguation;
        (void)n;
        lookups.emplace_back(QString::fromUtf8(context), QString::fromUtf8(sourceText));
        if (qstrcmp(context, "ScaleDlg") != 0)
            return QString();
        const auto found = texts.find(QString::fromUtf8(sourceText));
        return found == texts.end() ? QString() : found->second;
    }

    // The base class calls itself empty when no translation file has been loaded, so this override
    // declares that there are texts to offer.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const in the base class and still has to record.
    mutable std::vector<std::pair<QString, QString>> lookups;
    // "TextLabel" has a translation too, so a placeholder left standing would show up as
    // "Platzhalter". The "Close" literal is split because the "e" after the hex escape is itself a
    // hex digit and would be read as part of it.
    const std::map<QString, QString> texts = {
        {"Image Scaling", QString::fromUtf8("Bildskalierung")},
        {"Close", QString::fromUtf8("Schlie\xc3\x9f" "en")},
        {"Color Scale", QString::fromUtf8("Farbskala")},
        {"Threshold", QString::fromUtf8("Schwelle")},
        {"TextLabel", QString::fromUtf8("Platzhalter")},
    };
};

// Keeps a translator installed for one scope only, whatever the test does.
class InstalledTranslator
{
public:
    // Takes no ownership: the translator must outlive this object.
    explicit InstalledTranslator(QTranslator *translator) : installed(translator)
    {
        QCoreApplication::installTranslator(installed);
    }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(installed); }
    // A copy would uninstall the translator at its own end, while the first scope was still
    // running.
    InstalledTranslator(const InstalledTranslator &) = delete;
    InstalledTranslator &operator=(const InstalledTranslator &) = delete;

private:
    QTranslator *installed;
};

} // namespace

TEST_F(DialogTest, FormTextsPassThroughTranslationInTheDialogsContext)
{
    // Declared outside the inner block, so that it outlives its installation and its lookups can
    // be read afterwards.
    RecordingTranslator translator;
    zpvViewerScaleDlg *translated = nullptr;
    {
        // The translator is in force only while the constructor runs, so the texts checked below
        // are those set at construction. The parent owns the new dialog and deletes it.
        InstalledTranslator scope(&translator);
        translated = new zpvViewerScaleDlg(parent.get());
    }

    EXPECT_EQ(translated->windowTitle(), "Bildskalierung");
    EXPECT_EQ(translated->findChild<QPushButton *>("CloseScaleDlgBtn")->text(),
              QString::fromUtf8("Schlie\xc3\x9f" "en"));
    EXPECT_EQ(translated->findChild<QLabel *>("SCaleTitle")->text(), "Farbskala");
    EXPECT_EQ(translated->findChild<QLabel *>("ThresholdTitle")->text(), "Schwelle");
    // The value labels are the constructor's own, untranslated texts.
    EXPECT_EQ(translated->findChild<QLabel *>("ScaleValue")->text(), "1.0");
    EXPECT_EQ(translated->findChild<QLabel *>("ThresholdValue")->text(), "0.00");

    // Only the dialog's own context is compared in order, as Qt may look up texts of its own. The
    // two numbers must not be looked up in any context.
    std::vector<QString> dialogLookups;
    for (const auto &[context, source] : translator.lookups) {
        if (context == "ScaleDlg")
            dialogLookups.push_back(source);
        EXPECT_NE(source, "1.0") << "in context " << context.toStdString();
        EXPECT_NE(source, "0.00") << "in context " << context.toStdString();
    }
    // "TextLabel" comes twice, once for each value label: the form's placeholder is translated
    // first and then replaced by "1.0" or "0.00".
    const std::vector<QString> expected = {"Image Scaling", "Close",       "TextLabel",
                                           "TextLabel",     "Color Scale", "Threshold"};
    EXPECT_EQ(dialogLookups, expected);

    // The dialog built before the translator keeps its source texts.
    EXPECT_EQ(closeButton->text(), "Close");
}
