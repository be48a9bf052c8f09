/*
 * Builds the key help as plain text from the key bindings, the display control tables and the
 * pointer gestures, and tells whether an action is already covered there. A caller adding further
 * lines can use that test to avoid listing an action twice.
 */
#include "ViewerKeys.h"

#include "DisplayControlKeys.h"

#include <algorithm>
#include <iterator>

namespace {
const char *const kPointerGestures[][2] = {
    {"Left drag", "pan"},
    {"Wheel", "zoom by 1/30 a notch"},
    {"Ctrl+Wheel", "zoom by 1.25 a notch about the pointer"},
};
} // namespace

QString keyHelpLine(const QString &keys, const QString &what)
{
    // Keys longer than 17 characters are not cut but push the description right, and the extra
    // space still parts the two. "F11" gets 14 blanks of padding, then that space.
    return keys.leftJustified(17) + QLatin1Char(' ') + what + QLatin1Char('\n');
}

QString keyHelpTable(const QString &indent)
{
    QString table;
    const auto line = [&](const QString &keys, const char *what) {
        table += indent + keyHelpLine(keys, QLatin1String(what));
    };
    // "Ctrl+0; 1" is shown as "Ctrl+0, 1".
    for (const KeyBinding &binding : kKeyBindings)
        line(QString::fromLatin1(binding.keys).replace(QLatin1String("; "), QLatin1String(", ")), binding.help);
    for (const DisplayControlKeys &keys : kDisplayControlKeyTables)
        for (const DisplayControlKey &key : keys)
            line(QLatin1String(key.keys), key.help);
    for (const auto &gesture : kPointerGestures)
        line(QLatin1String(gesture[0]), gesture[1]);
    return table;
}

bool inKeyHelpTable(const QString &objectName)
{
    const auto named = [&objectName](const char *name) { return objectName == QLatin1String(name); };
    if (std::any_of(std::begin(kKeyBindings), std::end(kKeyBindings),
                    [&named](const KeyBinding &binding) { return named(binding.objectName); }))
        return true;
    // The gestures are left out of the search, as they have no action name to match.
    return std::any_of(std::begin(kDisplayControlKeyTables), std::end(kDisplayControlKeyTables),
                       [&named](const DisplayControlKeys &keys) {
                           return std::any_of(keys.begin(), keys.end(),
                                              [&named](const DisplayControlKey &key) { return named(key.objectName); });
                       });
}
