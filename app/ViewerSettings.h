#pragma once

#include <QSettings>

// Where the viewer remembers what it remembers between runs: the recent
// files and whether files are watched for changes. On Linux a file under
// $XDG_CONFIG_HOME (or ~/.config).
inline QSettings viewerSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltra"),
                     QStringLiteral("Corvane"));
}
