#pragma once

#include <QString>

// Writes a scale or threshold value the way printf's "%.2f" does in the C
// locale: two decimals, rounded from the float's exact value, and always a full
// stop. It never consults the process locale, which QApplication takes from
// the environment, so a German desktop still reads "2.50" and not "2,50".
QString formatScaleValue(float fValue);
