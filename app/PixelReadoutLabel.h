#pragma once

#include <QLabel>

// The pixel readout's place under the panes, in a fixed-pitch font: always
// as wide and as tall as the widest reading needs. No reading is ever cut
// short, and the panes never change size as the pointer moves: a change of
// size would refit their zoom.
class PixelReadoutLabel : public QLabel {
public:
    explicit PixelReadoutLabel(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
