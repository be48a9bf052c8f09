#include "CommandLineOptions.h"

#include "PatternArgument.h"

#include <QCommandLineParser>
#include <QFileInfo>

CommandLineOptions parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Shows an image in a 10-bit and an 8-bit pane side by side.");
    // A file named like an option still opens when it follows another file.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    const QCommandLineOption pattern("pattern", "Show the test pattern NAME at start-up, instead of a file.",
                                     "NAME[:ARGS]");
    parser.addOption(help);
    parser.addOption(pattern);
    parser.addPositionalArgument("file", "The image to open.", "[file]");

    CommandLineOptions options;
    if (!parser.parse(arguments)) {
        options.outcome = CommandLineOptions::Refuse;
        options.message = parser.errorText();
        return options;
    }
    if (parser.isSet(help)) {
        options.outcome = CommandLineOptions::ShowHelp;
        options.message = parser.helpText() + "\nTest patterns for --pattern:\n"
                        + QString::fromStdString(patternArgumentHelp()) + "\n";
        return options;
    }
    for (const QString &file : parser.positionalArguments()) {
        if (!file.isEmpty()) {
            options.file = QFileInfo(file).absoluteFilePath();
            break;
        }
    }
    if (parser.isSet(pattern)) {
        std::string error;
        if (!options.file.isEmpty())
            error = "Give a file or --pattern, not both.";
        else if (parser.values(pattern).size() > 1)
            error = "Give --pattern once.";
        else
            parsePatternArgument(parser.value(pattern).toStdString(), options.pattern, error);
        if (!error.empty()) {
            options.outcome = CommandLineOptions::Refuse;
            options.message = QString::fromStdString(error);
            return options;
        }
        options.hasPattern = true;
    }
    return options;
}
