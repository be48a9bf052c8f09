#pragma once

#include "CompareMode.h"
#include "TestPattern.h"

#include <QString>
#include <QStringList>

// How the picture starts out: at fit, as every new picture does by default,
// or at zoom 1.
enum class StartZoom { Fit, One };

// What the command line asks for. Read before the toolkit starts, so that
// --help, --version and a bad option need no display.
struct CommandLineOptions {
    bool run = true;         // false: print and exit with exitCode
    int exitCode = 0;
    QString output;          // for stdout
    QString error;           // for stderr
    bool fullScreen = false;
    StartZoom zoom = StartZoom::Fit;
    QStringList files;       // absolute, in the order given; the first is shown
    QString reference;       // absolute, or empty: compared with the picture
    CompareMode compare = CompareMode::Picture;
    bool hasPattern = false; // shown instead of a file
    TestPattern pattern;
    bool compareReport = false; // print the figures of files[0] against files[1] instead
    double threshold = 0;       // the largest error the report lets pass
    bool checkDepth = false;    // print whether the desktop shows 10 bits instead
    QString exportPanes;        // a folder: write both panes' files there once shown, and exit
};

// `arguments` as main got them, the program first. Options count wherever
// they stand; a file named like an option follows "--". The toolkit's own
// options, values included, are left to it.
CommandLineOptions parseCommandLine(const QStringList &arguments);
