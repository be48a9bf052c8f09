// The form's texts go through the translation system under the form's name;
// the view-mode command's text is the window's own and is not translated.
#include "zpvViewerWin.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Marks every text asked for in the form's context, and would rename the
// view-mode text in any context, noting what it was asked.
class MarkingTranslator : public QTranslator {
public:
    // Returns a form text in angle brackets, so "Exit" becomes "<Exit>", and a null string for
    // other texts, which Qt takes as no translation found. The method is const in QTranslator, so
    // the sets it records into are mutable.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(n);
        if (qstrcmp(context, "MainWindow") == 0) {
            asked.insert(sourceText);
            if (disambiguation && *disambiguation)
                withDisambiguation.insert(sourceText);
            return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
        }
        // If the window did pass this text through translation under some other context, the
        // action would read "Translated View" and the test would fail.
        if (qstrcmp(sourceText, "Continuous View") == 0)
            return QStringLiteral("Translated View");
        return {};
    }
    // A QTranslator with no file loaded reports itself empty; this one answers from code, so it
    // says otherwise.
    bool isEmpty() const override { return false; }

    mutable std::set<std::string> asked;
    mutable std::set<std::string> withDisambiguation;
};

// Keeps the translator installed for one scope and removes it even when a fatal assertion returns
// early. Qt holds a pointer to the member, hence no copying.
class InstalledTranslator {
public:
    InstalledTranslator() { QCoreApplication::installTranslator(&translator); }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&translator); }
    InstalledTranslator(const InstalledTranslator &) = delete;
    InstalledTranslator &operator=(const InstalledTranslator &) = delete;

    MarkingTranslator translator;
};

TEST(MainWindowTranslation, FormTextsPassThroughTheFormContext)
{
    // Must precede the window, whose texts are looked up during construction. Being declared
    // first, it also outlives the window.
    InstalledTranslator installed;
    const auto window = std::make_unique<zpvViewerWin>();

    EXPECT_EQ(window->windowTitle(), "<Veltra Corvane>");
    const struct {
        const char *action;
        const char *text;
    } actions[] = {
        {"actionOpen_Image", "<Open Image...>"},
        {"actionExit", "<Exit>"},
        {"actionImage_Information", "<Image Information...>"},
        {"actionTest_Image", "<Test Image>"},
        {"actionScaleImage", "<Scale Color ...>"},
        {"actionAbout", "<About ...>"},
        {"actionView_mode", "Continuous View"},
    };
    for (const auto &a : actions) {
        const QAction *action = window->findChild<QAction *>(a.action);
        ASSERT_NE(action, nullptr) << a.action;
        EXPECT_EQ(action->text(), a.text) << a.action;
    }
    const struct {
        const char *menu;
        const char *title;
    } menus[] = {{"menuFile", "<File>"}, {"menuView", "<View>"}, {"menuHelp", "<Help>"}};
    for (const auto &m : menus) {
        const QMenu *menu = window->findChild<QMenu *>(m.menu);
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_EQ(menu->title(), m.title) << m.menu;
    }

    // Compared as a whole, so a form text added or dropped must be changed here too. "View_mode"
    // is asked for although the action ends up reading "Continuous View". Shortcuts such as
    // "Ctrl+G" are looked up as well.
    const std::set<std::string> formTexts = {"Veltra Corvane", "Open Image...", "Exit", "Image Information...",
                                             "Test Image", "Scale Color ...", "About ...", "View_mode",
                                             "File", "Help", "View", "Edit", "Copy Pixel Values",
                                             "Ctrl+Shift+C", "Values on Texels", "Ctrl+G", "Pane Levels..."};
    EXPECT_EQ(installed.translator.asked, formTexts);
    EXPECT_TRUE(installed.translator.withDisambiguation.empty());
}

} // namespace
