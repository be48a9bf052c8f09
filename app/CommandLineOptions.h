#pragma once

#include "TestPattern.h"

#include <QString>
#include <QStringList>

// What the command line asks for, once the toolkit has taken its own
// options out of it.
struct CommandLineOptions {
    enum Outcome {
        Run,        // start the viewer
        ShowHelp,   // print `message` to standard output and exit with 0
        Refuse,     // print `message` to standard error and exit with 2
    };
    Outcome outcome = Run;
    QString message;
    // The file to open: the first argument that is not an option, or the
    // first after "--"; empty if none.
    QString file;
    bool hasPattern = false;
    TestPattern pattern;
};

// `arguments` as QCoreApplication::arguments() gives them, program first.
CommandLineOptions parseCommandLine(const QStringList &arguments);

// The exit code of a refused command line.
constexpr int kCommandLineRefused = 2;
