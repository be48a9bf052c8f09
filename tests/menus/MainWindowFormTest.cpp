// The main window's own settings, menus, actions and status bar as the form
// builds them, checked on a constructed window before it is first shown.
#include "zpvViewerWin.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One expected row of a menu. The struct is an aggregate, so a row written with two values gets
// kind Form from the default initializer, and only the added commands and submenus have to spell
// theirs out.
struct MenuEntry {
    const char *action;  // null for a separator
    // Compared character for character with the action's text, so a mnemonic ampersand in the
    // window's own text would make the row fail.
    const char *text;
    // Entries added to the form's menus: a command, or a submenu named by
    // its object name and titled by the text.
    enum { Form, Added, Submenu } kind = Form;
};

// One menu of the bar. MenuTree checks the title twice, on the menu and on the action that stands
// for it on the bar.
struct MenuSpec {
    const char *objectName;
    const char *title;
    std::vector<MenuEntry> entries;
};

// The null action is what marks the row; its kind stays Form, so a reader of the table has to test
// for null before looking at the kind.
const MenuEntry kSeparator = {nullptr, nullptr};

// The first key of each command that has keys.
const QMap<QString, QString> kShortcuts = {
    {"actionCopy_Pixel_Values", "Ctrl+Shift+C"}, {"actionTexel_Values", "Ctrl+G"}, {"actionZoom_One", "Ctrl+0"},
    {"actionFit", "F"}, {"actionZoom_In", "+"}, {"actionZoom_Out", "-"}, {"actionPan_Left", "Left"},
    {"actionPan_Right", "Right"}, {"actionPan_Up", "Up"}, {"actionPan_Down", "Down"}, {"actionFull_Screen", "F11"},
    {"actionEscape", "Esc"}, {"actionNext_File", "PgDown"}, {"actionPrevious_File", "PgUp"},
    {"actionFirst_File", "Home"}, {"actionLast_File", "End"}, {"actionReload", "F5"}};

// Left to right on the menu bar, entries top to bottom.
const std::vector<MenuSpec> kMenus = {
    {"menuFile",
     "File",
     {{"actionOpen_Image", "Open Image..."},
      {"actionOpen_Reference", "Open Reference...", MenuEntry::Added},
      {"actionUse_As_Reference", "Use Shown Picture as Reference", MenuEntry::Added},
      {"actionClear_Reference", "Clear Reference", MenuEntry::Added},
      kSeparator,
      {"menuOpen_Recent", "Open Recent", MenuEntry::Submenu},
      {"actionWatch_for_Changes", "Watch for Changes"},
      {"actionCancel_Open", "Cancel Open"},
      kSeparator,
      {"actionExport_Panes", "Export Panes...", MenuEntry::Added},
      {"actionSave_Displayed_Picture", "Save Displayed Picture...", MenuEntry::Added},
      kSeparator,
      {"actionNext_File", "Next File"},
      {"actionPrevious_File", "Previous File"},
      {"actionFirst_File", "First File"},
      {"actionLast_File", "Last File"},
      {"actionReload", "Reload"},
      kSeparator,
      {"actionExit", "Exit"}}},
    {"menuEdit", "Edit", {{"actionCopy_Pixel_Values", "Copy Pixel Values"}}},
    {"menuView",
     "View",
     {{"actionImage_Information", "Image Information..."},
      kSeparator,
      {"actionTest_Image", "Test Image"},
      {"menuTest_Patterns", "Test Patterns", MenuEntry::Submenu},
      kSeparator,
      {"actionScaleImage", "Scale Color ..."},
      {"actionExposure", "Exposure...", MenuEntry::Added},
      {"menuExposure_Steps", "Exposure Steps", MenuEntry::Submenu},
      {"menuTransfer", "Transfer", MenuEntry::Submenu},
      {"menuChannel", "Channel", MenuEntry::Submenu},
      kSeparator,
      {"actionView_mode", "Continuous View"},
      kSeparator,
      {"actionTexel_Values", "Values on Texels"},
      {"actionSharp_Texels", "Sharp Texels", MenuEntry::Added},
      {"actionPane_Levels", "Pane Levels..."},
      {"actionStatistics", "Statistics...", MenuEntry::Added},
      {"menuCompare", "Compare", MenuEntry::Submenu},
      kSeparator,
      {"actionZoom_One", "Zoom 1"},
      {"actionFit", "Fit"},
      {"actionZoom_In", "Zoom In"},
      {"actionZoom_Out", "Zoom Out"},
      {"actionFull_Screen", "Full Screen"}}},
    {"menuHelp", "Help", {{"actionAbout", "About ..."}, {"actionKeyboard_Shortcuts", "Keyboard Shortcuts"}}},
};

// Gives every test a freshly made window that is not shown yet. A test that depends on the window
// being on screen shows it and waits for it itself.
class MainWindowForm : public ::testing::Test {
protected:
    // Qt refuses to make a widget before a QApplication exists, so the application object must be
    // there by the time this runs.
    void SetUp() override { window = std::make_unique<zpvViewerWin>(); }

    std::unique_ptr<zpvViewerWin> window;
};

TEST_F(MainWindowForm, WindowSettings)
{
    EXPECT_EQ(window->objectName(), "MainWindow");
    EXPECT_EQ(window->windowTitle(), "Veltra Corvane");
    // Read before any show(), so this is the size the constructor left, not one negotiated with
    // the window system.
    EXPECT_EQ(window->size(), QSize(763, 610));

    // Preferred both ways without stretch is also what a plain QWidget starts with, so these
    // checks notice a change away from it but not whether the policy was set explicitly.
    const QSizePolicy policy = window->sizePolicy();
    EXPECT_EQ(policy.horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(policy.verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(policy.horizontalStretch(), 0);
    EXPECT_EQ(policy.verticalStretch(), 0);
    EXPECT_FALSE(policy.hasHeightForWidth());

    // The arrow is also the default; the attribute tells that it was set.
    EXPECT_TRUE(window->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    // The expected picture is loaded on its own and its size pinned first: a missing resource
    // stops the test here, and asking the icon for 32 x 32 below needs no scaling that would alter
    // pixels.
    const QImage resource(":/VeltraIcon.PNG");
    ASSERT_FALSE(resource.isNull());
    ASSERT_EQ(resource.size(), QSize(32, 32));
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    // QImage compares unequal when the formats differ, and a pixmap may hand back another format
    // than the file's, so both sides are brought to ARGB32 first.
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
              resource.convertToFormat(QImage::Format_ARGB32));
}

// Showing can change a size, through layout limits or the window system, so the size is read again
// once the window is exposed.
TEST_F(MainWindowForm, OpensAtItsFormSize)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->size(), QSize(763, 610));
}

TEST_F(MainWindowForm, MenuTree)
{
    auto *menubar = window->findChild<QMenuBar *>("menubar", Qt::FindDirectChildrenOnly);
    ASSERT_NE(menubar, nullptr);
    // menuWidget() just reports what is installed, whereas menuBar() would create an empty bar if
    // there were none.
    EXPECT_EQ(window->menuWidget(), menubar);

    const QList<QAction *> titles = menubar->actions();
    // Fatal, because the loop indexes the bar's actions by position in kMenus.
    ASSERT_EQ(titles.size(), qsizetype(kMenus.size()));
    for (std::size_t m = 0; m < kMenus.size(); ++m) {
        const MenuSpec &spec = kMenus[m];
        QMenu *menu = titles[qsizetype(m)]->menu();
        ASSERT_NE(menu, nullptr) << spec.title;
        EXPECT_EQ(menu->objectName(), spec.objectName);
        EXPECT_EQ(menu->title(), spec.title);
        EXPECT_EQ(titles[qsizetype(m)]->text(), spec.title);
        EXPECT_EQ(menu->parent(), menubar) << spec.title;

        const QList<QAction *> entries = menu->actions();
        // Separators count as entries: the File menu needs 19, four of them separators. A surplus
        // or missing entry stops the test before the two lists are walked side by side.
        ASSERT_EQ(entries.size(), qsizetype(spec.entries.size())) << spec.title;
        for (std::size_t e = 0; e < spec.entries.size(); ++e) {
            const MenuEntry &want = spec.entries[e];
            const QAction *got = entries[qsizetype(e)];
            if (!want.action) {
                EXPECT_TRUE(got->isSeparator()) << spec.title << " entry " << e;
                continue;
            }
            EXPECT_FALSE(got->isSeparator()) << spec.title << " entry " << e;
            EXPECT_EQ(got->text(), want.text) << spec.title << " entry " << e;
            // A submenu's entry is the action belonging to the submenu, and the table holds the
            // menu's object name, so the name is looked up on the menu. What is inside the submenu
            // is not compared.
            if (want.kind == MenuEntry::Submenu) {
                ASSERT_NE(got->menu(), nullptr) << want.action;
                EXPECT_EQ(got->menu()->objectName(), want.action);
                continue;
            }
            EXPECT_EQ(got->objectName(), want.action) << spec.title << " entry " << e;
            // Added entries are free to have another parent, but need not: actionStatistics is
            // marked Added and still appears among the window's direct children in the action
            // test.
            if (want.kind == MenuEntry::Form) {
                EXPECT_EQ(got->parent(), window.get()) << want.action;
            }
        }
    }

    // The menus are made File, Help, View, Edit and only put on the bar in reading order.
    QStringList made;
    // QObject lists children in the order they were given their parent, which reveals the creation
    // order that the bar's own action list hides.
    for (const QMenu *menu : menubar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        made << menu->objectName();
    EXPECT_EQ(made, QStringList({"menuFile", "menuHelp", "menuView", "menuEdit"}));
}

// Looks at the window's direct children, so actions owned by a menu or another object are not
// covered. A new named action on the window must be entered in the list below at its place in
// creation order.
TEST_F(MainWindowForm, ActionsAreMadeInFormOrderAndArePlain)
{
    QStringList made;
    for (QAction *action : window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        // An action without a name could not be matched to the table or the list, so it is passed
        // over.
        if (action->objectName().isEmpty())
            continue;
        made << action->objectName();
        const QString name = action->objectName();
        // The pixel inspector's commands have keys; "Values on Texels" is a switch.
        const QString key = kShortcuts.value(name);
        // A name absent from kShortcuts yields an empty string, so such a command must have no
        // key: actionExit, for one. shortcut() gives the first key where an action has several.
        EXPECT_EQ(action->shortcut().toString(), key) << qPrintable(name);
        EXPECT_TRUE(action->icon().isNull()) << qPrintable(name);
        EXPECT_TRUE(action->statusTip().isEmpty()) << qPrintable(name);
        // actionView_mode switches modes yet is expected to be an ordinary command without a check
        // mark.
        EXPECT_EQ(action->isCheckable(), name == "actionTexel_Values" || name == "actionWatch_for_Changes")
            << qPrintable(name);
        EXPECT_FALSE(action->isChecked()) << qPrintable(name);
        // Without a tool tip of its own an action offers its text as one.
        const QAction plain(action->text());
        // Qt derives the fallback tip by stripping the text, so "Open Image..." offers "Open
        // Image". Comparing with a throwaway action of the same text follows that rule without
        // repeating it here.
        EXPECT_EQ(action->toolTip(), plain.toolTip()) << qPrintable(name);
    }
    EXPECT_EQ(made, QStringList({"actionOpen_Image", "actionExit", "actionImage_Information", "actionTest_Image",
                                 "actionScaleImage", "actionAbout", "actionView_mode", "actionCopy_Pixel_Values",
                                 "actionTexel_Values", "actionPane_Levels", "actionStatistics",
                                 "actionWatch_for_Changes", "actionCancel_Open", "actionExport_Panes",
                                 "actionSave_Displayed_Picture",
                                 "actionZoom_One", "actionFit", "actionZoom_In", "actionZoom_Out",
                                 "actionPan_Left", "actionPan_Right", "actionPan_Up", "actionPan_Down",
                                 "actionFull_Screen", "actionEscape", "actionNext_File", "actionPrevious_File",
                                 "actionFirst_File", "actionLast_File", "actionReload",
                                 "actionKeyboard_Shortcuts"}));
    // This search goes through the whole widget tree, unlike the direct-children search for
    // actions above.
    for (const QWidget *widget : window->findChildren<QWidget *>())
        EXPECT_TRUE(widget->toolTip().isEmpty()) << qPrintable(widget->objectName());
}

TEST_F(MainWindowForm, StatusBarIsPresentAndStaysEmpty)
{
    auto *statusbar = window->findChild<QStatusBar *>("statusbar", Qt::FindDirectChildrenOnly);
    ASSERT_NE(statusbar, nullptr);
    // statusBar() creates a bar when there is none, so the search by name has to come first to
    // prove that the window already had one.
    EXPECT_EQ(window->statusBar(), statusbar);
    EXPECT_EQ(statusbar->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(statusbar->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(statusbar->sizePolicy().horizontalStretch(), 0);
    EXPECT_EQ(statusbar->sizePolicy().verticalStretch(), 0);
    EXPECT_FALSE(statusbar->sizePolicy().hasHeightForWidth());

    // A child widget counts as visible only once its window is shown.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(statusbar->isVisible());
    // currentMessage() covers temporary messages alone; labels placed in the bar do not show up in
    // it.
    EXPECT_TRUE(statusbar->currentMessage().isEmpty());
    // Commands that change the picture leave it alone too.
    window->findChild<QAction *>("actionTest_Image")->trigger();
    // trigger() runs directly connected slots before it returns, so a message they showed would
    // already be there for the check that follows.
    window->findChild<QAction *>("actionView_mode")->trigger();
    EXPECT_TRUE(statusbar->currentMessage().isEmpty());
}

} // namespace
