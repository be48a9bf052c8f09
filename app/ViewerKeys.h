#pragma once

#include <QString>

// Every command the viewer binds to keys of its own. Pointer gestures are
// listed beside them in the help, but belong to the window's event handlers.
enum class ViewerCommand {
    ZoomOne,
    Fit,
    ZoomIn,
    ZoomOut,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    FullScreen,
    Escape,
    NextFile,
    PreviousFile,
    FirstFile,
    LastFile,
    Reload,
};

// Where a command's action is offered besides its keys.
enum class CommandMenu { None, File, View };

struct KeyBinding {
    ViewerCommand command;
    const char *objectName;
    const char *text;       // the action's text
    const char *keys;       // the shortcuts, in the portable key sequence text, "; " between them
    const char *help;       // what the keys do, for the help and Help > Keyboard Shortcuts
    CommandMenu menu;
};

// In the order the help lists them.
inline constexpr KeyBinding kKeyBindings[] = {
    {ViewerCommand::ZoomOne, "actionZoom_One", "Zoom 1", "Ctrl+0; 1", "zoom 1: one texel per device pixel",
     CommandMenu::View},
    {ViewerCommand::Fit, "actionFit", "Fit", "F; Ctrl+9", "fit the whole picture", CommandMenu::View},
    {ViewerCommand::ZoomIn, "actionZoom_In", "Zoom In", "+; =", "double the zoom about the centre",
     CommandMenu::View},
    {ViewerCommand::ZoomOut, "actionZoom_Out", "Zoom Out", "-", "halve the zoom about the centre, down to fit",
     CommandMenu::View},
    {ViewerCommand::PanLeft, "actionPan_Left", "Pan Left", "Left", "look a tenth of the pane further left",
     CommandMenu::None},
    {ViewerCommand::PanRight, "actionPan_Right", "Pan Right", "Right", "look a tenth of the pane further right",
     CommandMenu::None},
    {ViewerCommand::PanUp, "actionPan_Up", "Pan Up", "Up", "look a tenth of the pane further up", CommandMenu::None},
    {ViewerCommand::PanDown, "actionPan_Down", "Pan Down", "Down", "look a tenth of the pane further down",
     CommandMenu::None},
    {ViewerCommand::FullScreen, "actionFull_Screen", "Full Screen", "F11", "full screen, or back from it",
     CommandMenu::View},
    {ViewerCommand::Escape, "actionEscape", "Leave", "Esc", "cancel a running open, or leave full screen",
     CommandMenu::None},
    {ViewerCommand::NextFile, "actionNext_File", "Next File", "PgDown; Space", "next image in the folder",
     CommandMenu::File},
    {ViewerCommand::PreviousFile, "actionPrevious_File", "Previous File", "PgUp; Backspace",
     "previous image in the folder", CommandMenu::File},
    {ViewerCommand::FirstFile, "actionFirst_File", "First File", "Home", "first image in the folder",
     CommandMenu::File},
    {ViewerCommand::LastFile, "actionLast_File", "Last File", "End", "last image in the folder", CommandMenu::File},
    {ViewerCommand::Reload, "actionReload", "Reload", "F5; Ctrl+R", "reload the file from disk", CommandMenu::File},
};

// One line per key binding, display control key and pointer gesture, the
// keys in a column of their own, each line ending in a newline.
QString keyHelpTable(const QString &indent);
// Whether the action of that name has its line in keyHelpTable.
bool inKeyHelpTable(const QString &objectName);
// One such line.
QString keyHelpLine(const QString &keys, const QString &what);
