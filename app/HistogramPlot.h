#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

// Bars of a histogram of one pane's codes, a bar a bin from the lowest code
// on the left, their heights linear or logarithmic in the counts.
class HistogramPlot : public QWidget {
public:
    explicit HistogramPlot(const QString &title, QWidget *parent = nullptr);

    void setBins(std::vector<std::uint64_t> counts);
    void setLogarithmic(bool bOn);
    const std::vector<std::uint64_t> &bins() const { return counts; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString strTitle;
    std::vector<std::uint64_t> counts;
    bool bLogarithmic = false;
};
