/*
 * Paints one pane's counts as filled bars standing on the widget's lower edge, below a title line.
 * The setters only store what they are given and ask for a repaint. All scaling is worked out anew
 * in the paint event, so bars follow the widget's size and the current highest count.
 */
#include "HistogramPlot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

HistogramPlot::HistogramPlot(const QString &title, QWidget *parent) : QWidget(parent), strTitle(title)
{
    setMinimumSize(512, 120);
}

void HistogramPlot::setBins(std::vector<std::uint64_t> newCounts)
{
    counts = std::move(newCounts);
    update();
}

void HistogramPlot::setLogarithmic(bool bOn)
{
    bLogarithmic = bOn;
    update();
}

void HistogramPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignTop | Qt::AlignLeft, strTitle);
    if (counts.empty())
        return;
    const std::uint64_t highest = *std::max_element(counts.begin(), counts.end());
    // With every count zero there is nothing to divide by, so only the title is drawn.
    if (highest == 0)
        return;
    const auto height = [this, highest](std::uint64_t count) {
        if (count == 0)
            return 0.0;
        // A count of 1 beside a highest of 1000, in 100 pixels of room, rounds to no bar when
        // linear but gets 10 pixels when logarithmic.
        return bLogarithmic ? std::log1p(double(count)) / std::log1p(double(highest)) : double(count) / highest;
    };
    const double barWidth = double(width()) / double(counts.size());
    const int top = painter.fontMetrics().height() + 4;
    const int room = std::max(1, this->height() - top);
    for (std::size_t bin = 0; bin < counts.size(); ++bin) {
        const int bar = int(std::lround(height(counts[bin]) * room));
        if (bar == 0)
            continue;
        const int x = int(bin * barWidth);
        // Each bar ends where the next begins, so rounding leaves no gaps. With 1024 bins in 512
        // pixels bin 0 would span 0 to 0, hence the minimum of one pixel.
        const int w = std::max(1, int((bin + 1) * barWidth) - x);
        painter.fillRect(x, this->height() - bar, w, bar, palette().text());
    }
}
