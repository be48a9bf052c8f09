#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Runs `act` once, on the first modal dialog of type Box that shows while
// this lives: a modal dialog runs its own loop, out of the test's reach
// otherwise.
template <class Box>
class FirstModal {
public:
    FirstModal(int intervalMs, std::function<void(Box &)> act) : act_(std::move(act))
    {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = dynamic_cast<Box *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || seen_)
                return;
            seen_ = true;
            act_(*box);
        });
        timer_.start();
    }

    bool seen() const { return seen_; }

private:
    std::function<void(Box &)> act_;
    QTimer timer_;
    bool seen_ = false;
};
