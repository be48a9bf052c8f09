#pragma once

#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

// Plays the user at the real open dialog: notes what each dialog offered and
// answers it with the next queued answer (cancel when none is queued).
class FileDialogDriver : public QObject {
public:
    enum class Answer {
        Choose,     // select the file and press Open, as a user would
        // Select and accept without the dialog's own check that the file
        // exists: stands for a file that is gone or replaced by the time the
        // viewer reads it.
        ChooseUnchecked,
        Cancel,
    };

    struct Seen {
        QString title;
        QString directory;
        QStringList nameFilters;
        QString selectedNameFilter;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
        bool busyCursorShown = false;
        bool answered = false;  // false: nothing was queued, so it was cancelled
        bool refused = false;   // the dialog would not take the choice and was cancelled
    };

    FileDialogDriver();
    void answerNext(Answer answer, const QString &path = QString());
    const std::vector<Seen> &seen() const { return seen_; }
    std::size_t pendingAnswers() const { return answers_.size(); }

private:
    struct Queued {
        Answer answer;
        QString path;
    };
    void poll();
    static void choose(QFileDialog *dialog, const QString &path);

    QTimer timer_;
    std::deque<Queued> answers_;
    std::vector<Seen> seen_;
};
