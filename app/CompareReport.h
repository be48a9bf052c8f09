#pragma once

#include <QString>

// `corvane --compare-report`: decodes the picture and its reference in the
// confined decoder, prints their error figures on standard output and
// returns the exit code: 0 when no channel's largest error is above
// `threshold`, 1 when one is, 2 when a file cannot be read (why, on
// standard error). Needs a QCoreApplication, to find the decoder, and no
// display.
int runCompareReport(const QString &picture, const QString &reference, double threshold);
