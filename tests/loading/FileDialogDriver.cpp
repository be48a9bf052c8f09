/*
 * A 20 ms timer looks for a visible modal QFileDialog, records what it offers and answers it from
 * the queue that answerNext() fills. The timer also fires inside the dialog's own event loop, so a
 * caller blocked in the dialog still gets its answer. Queue an answer before the dialog opens,
 * since an empty queue cancels it.
 */
#include "FileDialogDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

FileDialogDriver::FileDialogDriver()
{
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

void FileDialogDriver::answerNext(Answer answer, const QString &path)
{
    answers_.push_back({answer, path});
}

// selectFile goes to the file's folder, but leaves the name field alone once
// it has the keyboard focus; then the name is typed in, as a user would.
void FileDialogDriver::choose(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (dialog->selectedFiles() == QStringList{path})
        return;
    auto *nameField = dialog->findChild<QLineEdit *>("fileNameEdit");
    if (nameField)
        nameField->setText(path);
}

void FileDialogDriver::poll()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog->property("corvaneTestAnswered").toBool())
        return;
    // Set before answering, so that a later tick, even one during accept(), does not record or
    // answer this dialog twice.
    dialog->setProperty("corvaneTestAnswered", true);

    Seen seen;
    seen.title = dialog->windowTitle();
    seen.directory = dialog->directory().absolutePath();
    seen.nameFilters = dialog->nameFilters();
    seen.selectedNameFilter = dialog->selectedNameFilter();
    seen.fileMode = dialog->fileMode();
    seen.acceptMode = dialog->acceptMode();
    seen.busyCursorShown = QApplication::overrideCursor() != nullptr;
    seen.answered = !answers_.empty();
    seen_.push_back(seen);

    if (answers_.empty()) {
        dialog->reject();
        return;
    }
    const Queued next = answers_.front();
    answers_.pop_front();
    if (next.answer != Answer::Cancel)
        choose(dialog, next.path);
    switch (next.answer) {
    // accept() is protected in QFileDialog but public and virtual in QDialog, so the cast reaches
    // the file dialog's override.
    case Answer::Choose:
        // What the Open button does, the dialog's own checks included.
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible()) {
            seen_.back().refused = true;
            dialog->reject();
        }
        break;
    case Answer::ChooseUnchecked:
        // The qualified call bypasses that override and its checks.
        dialog->QDialog::accept();
        break;
    case Answer::Cancel:
        dialog->reject();
        break;
    }
}
