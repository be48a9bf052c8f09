/*
 * Turns the program's arguments into one CommandLineOptions, or into one that only carries a text
 * and an exit code. The toolkit's options are dropped first, because the parser refuses names it
 * does not know. The rest goes through the parser, then the values are checked and copied, and
 * last come the checks on which options go together, which read the fields filled before them. The
 * first thing found wrong ends the parse with code 2. Nothing is printed here: `run` tells the
 * caller whether to go on.
 */
#include "CommandLineOptions.h"

#include "PatternArgument.h"
#include "ViewerKeys.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cmath>

namespace {

// The toolkit's options (QGuiApplication and its X11 platform) that take a
// value as the next argument, and those that stand alone. Both may also be
// written with two dashes or as -option=value.
const char *const kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowtitle",
    "title", "qwindowicon", "icon", "display", "name", "session", "style", "stylesheet", "dialogs", "fontengine",
    "qmljsdebugger",
};
// A toolkit option missing from both tables reaches the parser and ends as an unknown option. One
// in the wrong table either swallows the argument after it or leaves its value behind, to be taken
// for a file.
const char *const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// Expects an argument that starts with a dash. "--style=x" and "-style=x" both give "style";
// without an equals sign indexOf() gives -1, and left(-1) returns the whole name.
QString optionName(const QString &argument)
{
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

// Matches the whole name, case included. The count is passed along because a table handed over as
// a pointer no longer knows its length.
bool listed(const QString &name, const char *const *names, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (name == QLatin1String(names[i]))
            return true;
    return false;
}

// The arguments without the toolkit's options.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The program's name stays in front whatever it looks like, as the parser skips the first
        // argument. "--" is kept for the parser, and what follows it is copied unread, so a file
        // named "-sync" can still be opened.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            kept << argument;
            if (argument == QLatin1String("--"))
                return kept + arguments.mid(i + 1);
            continue;
        }
        // The tables are asked before the parser sees anything: an option of the viewer's own
        // under a name listed there would never arrive.
        const QString name = optionName(argument);
        const bool inlineValue = argument.contains(QLatin1Char('='));
        if (listed(name, kToolkitOptionsWithValue, std::size(kToolkitOptionsWithValue))) {
            // "-display :0 a.png" skips two arguments and keeps a.png; "-display=:0 a.png" carries
            // its value along and skips one. With the value missing at the end, the index just
            // runs past the list and the loop stops.
            if (!inlineValue)
                ++i;
        } else if (!listed(name, kToolkitFlags, std::size(kToolkitFlags))) {
            kept << argument;
        }
    }
    return kept;
}

QString helpText(const QString &program)
{
    QString text = QStringLiteral("Usage: %1 [options] [file...]\n"
                                  "       %1 --compare-report A B [--threshold T]\n"
                                  "       %1 --check-depth\n"
                                  "Shows an image on a 10-bit and an 8-bit pane side by side. Given\n"
                                  "several files, it shows the first, and the next and previous file\n"
                                  "keys step through them in their order instead of the folder.\n\n"
                                  "Options:\n"
                                  "  -h, --help         show this help and exit\n"
                                  "  -v, --version      show the version and exit\n"
                                  "  --fullscreen       start in full screen\n"
                                  "  --zoom <1|fit>     show each new picture at zoom 1 (one texel per\n"
                                  "                     device pixel) or fitted to the pane (the default)\n"
                                  "  --reference <FILE>\n"
                                  "                     compare the picture with FILE\n"
                                  "  --compare <MODE>   what the panes draw of the two: picture (the\n"
                                  "                     default), reference, wipe, difference, absolute\n"
                                  "                     or relative\n"
                                  "  --pattern <NAME[:ARGS]>\n"
                                  "                     show a test pattern at start-up, instead of a file\n"
                                  "  --compare-report <A> <B>\n"
                                  "                     print the error figures of picture A against\n"
                                  "                     reference B and exit, with no display: 0 when no\n"
                                  "                     channel's largest error exceeds the threshold, 1\n"
                                  "                     when one does, 2 when a file cannot be read\n"
                                  "  --threshold <T>    the largest error --compare-report lets pass\n"
                                  "                     (default 0)\n"
                                  "  --export-panes <DIR>\n"
                                  "                     once the picture is shown, write what each pane\n"
                                  "                     holds to DIR/left.png (16 bits holding 10) and\n"
                                  "                     DIR/right.png and exit; 2 when DIR cannot be\n"
                                  "                     written or already holds them\n"
                                  "  --check-depth      show the narrow ramp at zoom 1, read both panes\n"
                                  "                     back, print what each holds and a verdict, and\n"
                                  "                     exit: 0 when the left pane shows 10 bits, 1 when\n"
                                  "                     it does not, 2 when there is no display\n"
                                  "The toolkit's own options, such as -display or -platform, are taken too.\n\n"
                                  "Test patterns for --pattern:\n")
                       .arg(program);
    // The pattern and key tables are joined on after arg() has filled in the program's name, so a
    // percent sign in them is left as it is.
    return text + QString::fromStdString(patternArgumentHelp()) + QStringLiteral("\n\nKeys:\n")
         + keyHelpTable(QStringLiteral("  "));
}

// What is wrong with the report's arguments, or nothing.
QString compareReportError(const QCommandLineParser &parser, const QCommandLineOption &compare,
                           const QCommandLineOption &threshold, CommandLineOptions &options)
{
    // Without a report only a stray --threshold is wrong. An empty string means no error, here and
    // in the returns below.
    if (!options.compareReport)
        return parser.isSet(threshold) ? QStringLiteral("--threshold goes with --compare-report.") : QString();
    if (options.files.size() != 2)
        return QStringLiteral("--compare-report takes two files, the picture and its reference.");
    // --compare is looked up in the parser because "--compare picture" leaves options.compare at
    // its default, as if it had not been given.
    if (options.fullScreen || options.zoom != StartZoom::Fit || options.hasPattern || !options.reference.isEmpty()
        || parser.isSet(compare))
        return QStringLiteral("--compare-report shows nothing: it takes none of --fullscreen, --zoom, --pattern, "
                              "--reference and --compare.");
    if (!parser.isSet(threshold))
        return QString();
    if (parser.values(threshold).size() > 1)
        return QStringLiteral("Give --threshold once.");
    bool number = false;
    const QString value = parser.value(threshold);
    options.threshold = value.toDouble(&number);
    if (!number || !std::isfinite(options.threshold) || options.threshold < 0)
        return QStringLiteral("--threshold takes a number of 0 or more, not '%1'.").arg(value);
    return QString();
}

// For results that end the program: `run` is false and the remaining fields keep their defaults,
// so whatever was parsed up to then is dropped.
CommandLineOptions exitWith(int code, const QString &output, const QString &error)
{
    CommandLineOptions options;
    options.run = false;
    options.exitCode = code;
    options.output = output;
    options.error = error;
    return options;
}

} // namespace

CommandLineOptions parseCommandLine(const QStringList &arguments)
{
    // Only messages use this name, without its folder: "/usr/bin/viewer" becomes "viewer".
    const QString program = arguments.isEmpty() ? QStringLiteral("corvane") : QFileInfo(arguments[0]).fileName();
    const QString tryHelp = QStringLiteral("Try '%1 --help' for more information.\n").arg(program);
    QCommandLineParser parser;
    // Makes "-fullscreen" mean the same as "--fullscreen"; by default the parser would read it as
    // a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are declared as plain options, so that they come back as results and do not
    // end the process inside the parser. The descriptions are not what the user reads: a new
    // option also needs its lines in helpText().
    const QCommandLineOption help({"h", "help"}, "help");
    const QCommandLineOption version({"v", "version"}, "version");
    const QCommandLineOption fullScreen("fullscreen", "full screen");
    const QCommandLineOption zoom("zoom", "zoom", "1|fit");
    const QCommandLineOption pattern("pattern", "pattern", "NAME[:ARGS]");
    const QCommandLineOption reference("reference", "reference", "FILE");
    const QCommandLineOption compare("compare", "compare", "MODE");
    // Takes no value of its own: A and B arrive as positional arguments, so they may stand on
    // either side of it.
    const QCommandLineOption compareReport("compare-report", "compare report");
    const QCommandLineOption threshold("threshold", "threshold", "T");
    const QCommandLineOption checkDepth("check-depth", "check depth");
    const QCommandLineOption exportPanes("export-panes", "export panes", "DIR");
    parser.addOptions({help, version, fullScreen, zoom, pattern, reference, compare, compareReport, threshold,
                       checkDepth, exportPanes});
    // parse() reports an error where process() would exit by itself. Passing both texts to one
    // arg() call fills them in a single pass, so a "%1" typed by the user is not replaced in turn.
    if (!parser.parse(withoutToolkitOptions(arguments)))
        return exitWith(2, QString(), QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + tryHelp);
    // Asked before any value is checked: "--help --zoom 3" still prints the help and exits with 0,
    // while an unknown option beside --help has already failed above.
    if (parser.isSet(help))
        return exitWith(0, helpText(program), QString());
    if (parser.isSet(version))
        return exitWith(0, QStringLiteral("Veltra Corvane %1\n").arg(QStringLiteral(CORVANE_VERSION)), QString());
    CommandLineOptions options;
    options.fullScreen = parser.isSet(fullScreen);
    if (parser.isSet(zoom)) {
        // value() gives the last one when an option is repeated, so "--zoom 1 --zoom fit" starts
        // at fit. "fit" needs no assignment, being the default.
        const QString value = parser.value(zoom);
        if (value == QLatin1String("1"))
            options.zoom = StartZoom::One;
        else if (value != QLatin1String("fit"))
            return exitWith(2, QString(),
                            QStringLiteral("%1: --zoom takes 1 or fit, not '%2'.\n").arg(program, value) + tryHelp);
    }
    if (parser.isSet(reference) && !parser.value(reference).isEmpty())
        options.reference = QFileInfo(parser.value(reference)).absoluteFilePath();
    if (parser.isSet(compare)) {
        // The position in this list is cast to CompareMode, so the names must stand in the enum's
        // order: "wipe" is found at 2 and becomes the mode with value 2. Running off the end, at
        // 6, means that no name matched.
        static const char *const kModes[] = {"picture", "reference", "wipe", "difference", "absolute", "relative"};
        const QString value = parser.value(compare);
        int mode = 0;
        while (mode < int(std::size(kModes)) && value != QLatin1String(kModes[mode]))
            ++mode;
        if (mode == int(std::size(kModes)))
            return exitWith(2, QString(),
                            QStringLiteral("%1: --compare takes picture, reference, wipe, difference, absolute or "
                                           "relative, not '%2'.\n")
                                    .arg(program, value)
                                + tryHelp);
        options.compare = static_cast<CompareMode>(mode);
    }
    // Relative names are resolved against the current folder now, so a later change of folder does
    // not matter. Empty arguments do not count as files: --compare-report with "a.png" and "" has
    // one file and is refused.
    for (const QString &file : parser.positionalArguments())
        if (!file.isEmpty())
            options.files << QFileInfo(file).absoluteFilePath();
    if (parser.isSet(pattern)) {
        // Whether the pattern was accepted is read from `error` staying empty. hasPattern is set
        // only after that, and the files must be collected before, for the first test.
        std::string error;
        if (!options.files.isEmpty())
            error = "Give a file or --pattern, not both.";
        else if (parser.values(pattern).size() > 1)
            error = "Give --pattern once.";
        else
            parsePatternArgument(parser.value(pattern).toStdString(), options.pattern, error);
        if (!error.empty())
            return exitWith(2, QString(),
                            QStringLiteral("%1: %2\n").arg(program, QString::fromStdString(error)) + tryHelp);
        options.hasPattern = true;
    }
    // Has to come after the files, zoom, reference and pattern are filled in, since the check
    // reads them from `options`; it also stores the threshold there.
    options.compareReport = parser.isSet(compareReport);
    const QString reportError = compareReportError(parser, compare, threshold, options);
    if (!reportError.isEmpty())
        return exitWith(2, QString(), QStringLiteral("%1: %2\n").arg(program, reportError) + tryHelp);
    if (parser.isSet(exportPanes)) {
        if (parser.values(exportPanes).size() > 1 || options.compareReport)
            return exitWith(2, QString(),
                            QStringLiteral("%1: Give --export-panes once, and not with --compare-report.\n")
                                    .arg(program)
                                + tryHelp);
        options.exportPanes = QFileInfo(parser.value(exportPanes)).absoluteFilePath();
    }
    options.checkDepth = parser.isSet(checkDepth);
    if (options.checkDepth && !options.exportPanes.isEmpty())
        return exitWith(2, QString(),
                        QStringLiteral("%1: --check-depth shows its own ramp: it takes no file and none of the "
                                       "other options.\n")
                                .arg(program)
                            + tryHelp);
    // --threshold needs no test of its own: without --compare-report it has been refused above,
    // and with it the report flag is caught here.
    if (options.checkDepth
        && (!options.files.isEmpty() || options.hasPattern || options.compareReport || options.fullScreen
            || options.zoom != StartZoom::Fit || !options.reference.isEmpty() || parser.isSet(compare)))
        return exitWith(2, QString(),
                        QStringLiteral("%1: --check-depth shows its own ramp: it takes no file and none of the "
                                       "other options.\n")
                                .arg(program)
                            + tryHelp);
    return options;
}
