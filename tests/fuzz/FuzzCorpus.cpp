#include "FuzzCorpus.h"

#include "DecodeProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <numeric>
#include <string>
#include <cstdlib>

namespace {

constexpr DecodeOutcome kOutcomes[] = {DecodeOutcome::Loaded, DecodeOutcome::Undecodable, DecodeOutcome::Crashed,
                                       DecodeOutcome::TimedOut, DecodeOutcome::Unavailable,
                                       DecodeOutcome::Refused, DecodeOutcome::Unreadable,
                                       DecodeOutcome::OutOfMemory};

std::size_t slot(DecodeOutcome outcome)
{
    return static_cast<std::size_t>(std::find(std::begin(kOutcomes), std::end(kOutcomes), outcome)
                                    - std::begin(kOutcomes));
}

// The formats whose DevIL readers corrupt memory on damaged files, found by
// running the corpus: the decoder under a debugger, the sanitizer build's
// decoder, and the decoding code in a process of its own under Valgrind,
// which names the write that corrupts the heap where the crash comes only
// later. Each with the DevIL functions where the faults lie.
//
// Keyed by format, not by file: a heap overrun shows only when it lands on
// something the allocator checks, and that depends on the heap's layout,
// which changes with the environment, the path the test runs from, and the
// build. Which of a format's damaged files crash therefore differs from one
// machine to the next, while the format's reader stays the cause.
const std::map<QString, const char *> kDevilFaultyReaders = {
    {"cut", "iLoadCutInternal"},
    {"dds", "DecompressDXT1 and DecompressDXT5"},
    {"gif", "GifGetData and RemoveInterlace"},
    {"psd", "PsdGetData"},
};

} // namespace

void expectNoCrashOfOurs(const CorpusFile &file, DecodeOutcome outcome)
{
    if (outcome != DecodeOutcome::Crashed)
        return;
    const auto known = kDevilFaultyReaders.find(file.format);
    if (known != kDevilFaultyReaders.end()) {
        std::printf("fuzz: %s crashed the decoder; DevIL's %s reader is known to corrupt memory (%s)\n",
                    file.name.toUtf8().constData(), file.format.toUtf8().constData(), known->second);
        return;
    }
    ADD_FAILURE() << file.name.toStdString()
                  << " crashed the decoder, and its format's reader is not one of DevIL's known faulty ones: the "
                     "decoder's messages above say where";
}

std::vector<CorpusFile> writeCorpus(const QString &dir, unsigned seed, int count)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(QCoreApplication::applicationDirPath() + "/make_corpus",
                    {dir, QString::number(seed), QString::number(count)});
    if (!generator.waitForFinished(120000) || generator.exitStatus() != QProcess::NormalExit
        || generator.exitCode() != 0)
        return {};

    static const QRegularExpression validName("^seed-[a-z]+-.+-(\\d+)x(\\d+)\\.([a-z]+)$");
    static const QRegularExpression damagedName("^damaged-\\d+-[a-z]+-[a-z]+\\.([a-z]+)$");
    std::vector<CorpusFile> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files, QDir::Name)) {
        CorpusFile file;
        file.path = QDir(dir).filePath(name);
        file.name = name;
        if (const auto valid = validName.match(name); valid.hasMatch()) {
            file.valid = true;
            file.width = valid.captured(1).toInt();
            file.height = valid.captured(2).toInt();
            file.format = valid.captured(3);
        } else if (const auto damaged = damagedName.match(name); damaged.hasMatch()) {
            file.format = damaged.captured(1);
        } else {
            return {};   // something make_corpus should not have left
        }
        files.push_back(file);
    }
    std::stable_partition(files.begin(), files.end(), [](const CorpusFile &file) { return file.valid; });
    return files;
}

QString decoderPath()
{
    return QCoreApplication::applicationDirPath() + "/corvane-decode";
}

void setFuzzDecodeLimits()
{
    setenv("CORVANE_DECODE_TIME_LIMIT", "3", 0);
    setenv("CORVANE_DECODE_MEMORY_LIMIT", "1024", 0);
    // A sanitizer build runs the decoder with no address-space limit, which
    // its runtime could not start under. There the allocator's own cap stands
    // in for it: a request above it fails the way it would under the limit.
    if (DecodeLimits::fromEnvironment().memoryMiB == 0) {
        const char *given = std::getenv("ASAN_OPTIONS");
        std::string options = given && *given ? std::string(given) + ":" : std::string();
        options += "max_allocation_size_mb=1024:allocator_may_return_null=1";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
}

qint64 decodeBudgetMs()
{
    constexpr qint64 kViewerMarginSeconds = 5;
    constexpr qint64 kSlackSeconds = 5;
    return (DecodeLimits::fromEnvironment().timeSeconds + kViewerMarginSeconds + kSlackSeconds) * 1000;
}

const char *outcomeName(DecodeOutcome outcome)
{
    switch (outcome) {
    case DecodeOutcome::Loaded:
        return "Loaded";
    case DecodeOutcome::Undecodable:
        return "Undecodable";
    case DecodeOutcome::Crashed:
        return "Crashed";
    case DecodeOutcome::TimedOut:
        return "TimedOut";
    case DecodeOutcome::Unavailable:
        return "Unavailable";
    case DecodeOutcome::Refused:
        return "Refused";
    case DecodeOutcome::Unreadable:
        return "Unreadable";
    case DecodeOutcome::OutOfMemory:
        return "OutOfMemory";
    }
    return "?";
}

void OutcomeTally::add(const QString &format, DecodeOutcome outcome)
{
    static_assert(std::tuple_size<Counts>::value == std::size(kOutcomes), "one count per outcome");
    ++perFormat_[format][slot(outcome)];
}

int OutcomeTally::count(DecodeOutcome outcome) const
{
    int sum = 0;
    for (const auto &entry : perFormat_)
        sum += entry.second[slot(outcome)];
    return sum;
}

int OutcomeTally::total() const
{
    int sum = 0;
    for (const DecodeOutcome outcome : kOutcomes)
        sum += count(outcome);
    return sum;
}

std::string OutcomeTally::line(const std::string &label, const Counts &counts)
{
    std::string text = label;
    for (const DecodeOutcome outcome : kOutcomes)
        text += " " + std::string(outcomeName(outcome)) + " " + std::to_string(counts[slot(outcome)]);
    return text + "\n";
}

std::string OutcomeTally::summary(const std::string &title) const
{
    Counts all{};
    for (const DecodeOutcome outcome : kOutcomes)
        all[slot(outcome)] = count(outcome);
    std::string text = line(title + ": " + std::to_string(total()) + " files:", all);
    for (const auto &[format, counts] : perFormat_) {
        const int files = std::accumulate(counts.begin(), counts.end(), 0);
        text += line("  ." + format.toStdString() + " (" + std::to_string(files) + "):", counts);
    }
    return text;
}
