#pragma once

// The damaged-image corpus as the fuzz tests use it: written by make_corpus
// into a directory of the test's own, listed, and the outcomes of loading it
// counted overall and per format.
#include "IsolatedDecode.h"

#include <QString>

#include <array>
#include <map>
#include <string>
#include <vector>

struct CorpusFile {
    QString path;
    QString name;
    QString format;      // the extension, as in the open dialog's filter
    bool valid = false;  // a seed image as its format's writer made it
    int width = 0;       // of a valid file: what its decoder should report
    int height = 0;
};

constexpr unsigned kCorpusSeed = 20240611;
constexpr int kDamagedFiles = 1036;   // 74 for each of the 14 formats

// Runs make_corpus, found next to the test, into dir. Valid files come
// first, then the damaged ones in the order they were made, which takes
// turns between the formats. Empty when make_corpus failed.
std::vector<CorpusFile> writeCorpus(const QString &dir, unsigned seed = kCorpusSeed, int count = kDamagedFiles);

QString decoderPath();

// A short CPU limit, so that a decoder caught in a loop costs seconds, and a
// modest memory limit, so that headers claiming gigapixels cannot take the
// machine's memory; either only where the caller has not chosen one.
void setFuzzDecodeLimits();

// The longest one decode may take under the current limits: the decoder's
// CPU limit, the viewer's wall-clock margin on top, and slack for a loaded
// machine.
qint64 decodeBudgetMs();

const char *outcomeName(DecodeOutcome outcome);

// Fails the test when the decoder crashed on `file` and the crash is not one
// of DevIL's own. A crash on a file of a format the program reads itself
// (BMP, TGA, OpenEXR) is always a fault of this program; so is one on any
// other file, unless DevIL's reader of its format is one known to corrupt
// memory on damaged input.
void expectNoCrashOfOurs(const CorpusFile &file, DecodeOutcome outcome);

class OutcomeTally {
public:
    void add(const QString &format, DecodeOutcome outcome);
    int count(DecodeOutcome outcome) const;
    int total() const;
    // One line for the whole run, then one per format.
    std::string summary(const std::string &title) const;

private:
    using Counts = std::array<int, 8>;
    static std::string line(const std::string &label, const Counts &counts);
    std::map<QString, Counts> perFormat_;
};
