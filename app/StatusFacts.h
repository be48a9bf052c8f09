#pragma once

#include <QString>

class QLabel;
class QStatusBar;

// The shown file's facts in the status bar, as permanent labels that other
// parts of the window can sit beside: name, W x H, format and type, zoom and
// the file's place in its folder. Passing news goes in the bar's message.
// The name takes the room the bar has left and no more: however long, it
// never widens the window.
class StatusFacts {
public:
    explicit StatusFacts(QStatusBar *bar);

    // The name shown is the path's last part, the whole path its tooltip.
    void showFile(const QString &path, int nWidth, int nHeight, const QString &formatAndType);
    void showZoom(float fZoom);
    // k of n, "k of n given" among the files the command line gave;
    // nothing with k 0.
    void showPlace(int nIndex, int nCount, bool bGiven = false);
    // Passing news, until the next or until it times out, beside the facts.
    void say(const QString &message, int nMilliseconds = kNewsMs);
    static constexpr int kNewsMs = 6000;
    void clearNews();

private:
    class NameLabel;

    QStatusBar *pBar;
    NameLabel *pName;
    QLabel *pSize;
    QLabel *pFormat;
    QLabel *pZoom;
    QLabel *pPlace;
};
