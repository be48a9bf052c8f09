// Linked into a test build of the viewer that aborts when the key named in
// CORVANE_ABORT_ON_KEY (as a key sequence reads it: "L", "F7") is pressed:
// the broken viewer the random-input driver must catch.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include <cstdlib>

namespace {

class AbortOnKey : public QObject {
public:
    explicit AbortOnKey(int abortKey) : key(abortKey) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key bound to a shortcut reaches the widgets only as a shortcut
        // override: the shortcut takes the press itself.
        const bool pressed = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        if (pressed && static_cast<QKeyEvent *>(event)->key() == key)
            std::abort();
        return QObject::eventFilter(watched, event);
    }

private:
    int key;
};

void installAbortOnKey()
{
    const QKeySequence sequence(qEnvironmentVariable("CORVANE_ABORT_ON_KEY"));
    if (sequence.isEmpty())
        return;
    auto *filter = new AbortOnKey(sequence[0].key());
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAbortOnKey)
