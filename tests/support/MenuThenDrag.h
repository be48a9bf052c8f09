#pragma once

// A command chosen from a menu, then, a good second later, a drag over a
// pane: the most ordinary sequence a user makes, in the ways users make it.
// The X and the Wayland pointer tests both run these rows with xdotool on
// the X server whose pointer they drive.
#include <QPoint>
#include <QStringList>

#include <functional>
#include <ostream>

class QAction;
class QMenu;
class zpvViewer;

enum class MenuChoice { Return, Click };
enum class DragPace { Fast, Slow, AfterAClick };

struct MenuThenDrag {
    const char *name;
    MenuChoice choice;
    DragPace pace;
};

inline std::ostream &operator<<(std::ostream &out, const MenuThenDrag &row)
{
    return out << row.name;
}

inline const MenuThenDrag kMenuThenDragRows[] = {
    {"ReturnFast", MenuChoice::Return, DragPace::Fast},
    {"ReturnSlow", MenuChoice::Return, DragPace::Slow},
    {"ReturnThenClickFirst", MenuChoice::Return, DragPace::AfterAClick},
    {"ClickFast", MenuChoice::Click, DragPace::Fast},
    {"ClickSlow", MenuChoice::Click, DragPace::Slow},
    {"ClickThenClickFirst", MenuChoice::Click, DragPace::AfterAClick},
};

// How far down the drag goes, in pixels of the seat's screen.
constexpr int kMenuThenDragDistance = 60;

struct MenuThenDragPlaces {
    const QMenu *menu = nullptr;
    const QAction *command = nullptr;
    QPoint commandAt; // on the seat's screen, as dragFrom
    QPoint dragFrom;
};
using XdotoolRunner = std::function<bool(const QStringList &)>;

// Runs one row on a menu already open: chooses the command, waits until it
// has run, clicks where the drag will start for AfterAClick, then drags
// kMenuThenDragDistance straight down, and expects the picture to have moved
// by exactly that and nothing else.
void expectChoiceThenDragToPan(const MenuThenDrag &row, const MenuThenDragPlaces &places, const zpvViewer &viewer,
                               const XdotoolRunner &xdotool);
