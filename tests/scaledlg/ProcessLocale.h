#pragma once

#include <QLocale>

#include <clocale>

// Switches the process to another C locale (and Qt's default locale with it)
// for one scope, and back to "C" afterwards even if an assertion fails.
class ProcessLocale
{
public:
    explicit ProcessLocale(const char *name, const QLocale &qtLocale)
        : previousQt(QLocale()), active(std::setlocale(LC_ALL, name) != nullptr)
    {
        QLocale::setDefault(qtLocale);
    }
    ~ProcessLocale()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(previousQt);
    }
    ProcessLocale(const ProcessLocale &) = delete;
    ProcessLocale &operator=(const ProcessLocale &) = delete;

    bool isActive() const { return active; }

private:
    QLocale previousQt;
    bool active;
};
