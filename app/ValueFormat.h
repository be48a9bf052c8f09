#pragma once

#include <QString>

// Writes a value the way printf's "%.Nf" does in the C locale: `decimals`
// decimals, rounded from the value's exact binary value, and always a full
// stop. It never consults the process locale, which QApplication takes from
// the environment, so a German desktop still reads "2.50" and not "2,50".
QString formatFixed(double value, int decimals);

// A scale or threshold value: two decimals.
QString formatScaleValue(float fValue);
