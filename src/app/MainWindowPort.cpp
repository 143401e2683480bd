// How the window answers the core: the status panel, the log, message boxes and file dialogs.

#include "MainWindow.h"

#include "FileFilter.h"
#include "common/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvane
{

namespace
{

// The buttons of the product's boxes carry Chinese captions whatever the toolkit's language is. Their
// texts name classes, packs, jar entries and web pages, so every box shows its text as plain text: a
// name that looks like markup is never rendered, and nothing it names is loaded or opened.
void nameButtons(QMessageBox &box)
{
    const struct {
        QMessageBox::StandardButton which;
        const char16_t *caption;
    } kCaptions[] = {
        {QMessageBox::Yes, u"是(&Y)"},
        {QMessageBox::No, u"否(&N)"},
        {QMessageBox::Cancel, u"取消"},
        {QMessageBox::Ok, u"确定"},
    };
    for (const auto &c : kCaptions) {
        if (QAbstractButton *button = box.button(c.which))
            button->setText(QString::fromUtf16(c.caption));
    }
}

// Class files, jars and language packs live in different folders, so each kind of dialog remembers its
// own.
SettingValue<QString> lastFolderFor(const QString &filter)
{
    if (filter.contains(QStringLiteral("*.class")))
        return settings::classFolder();
    return filter.contains(QStringLiteral("*.jar")) ? settings::jarFolder() : settings::packFolder();
}

// Where a dialog of this kind opens: the caller's file or folder, a bare name in the folder the kind last
// used (while that folder still exists), or that folder alone.
QString startOf(const QString &start, const SettingValue<QString> &lastFolder)
{
    if (!start.isEmpty() && QFileInfo(start).isAbsolute())
        return start;
    QString folder = lastFolder.value();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    if (start.isEmpty())
        return folder;
    return folder.isEmpty() ? start : QDir(folder).filePath(start);
}

void startDialogAt(QFileDialog &dialog, const QString &start)
{
    if (start.isEmpty())
        return;
    const QFileInfo info(start);
    if (info.isDir()) {
        dialog.setDirectory(start);
        return;
    }
    if (info.isAbsolute() && info.absoluteDir().exists())
        dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

// The chosen file, empty when none was chosen.
QString chosenFile(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The chosen file's folder is where the next dialog of its kind opens, as the system's dialogs do.
QString remembered(const QString &path, const SettingValue<QString> &lastFolder)
{
    if (!path.isEmpty())
        lastFolder.setValue(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

void MainWindow::setStatus(const QString &text)
{
    messagePanel_->setText(text);
    if (modalPort_)
        modalPort_->setStatus(text);
}

QString MainWindow::status() const
{
    return messagePanel_->text();
}

void MainWindow::appendLog(const QString &line)
{
    logView_->appendPlainText(line);
    if (modalPort_)
        modalPort_->appendLog(line);
}

void MainWindow::clearLog()
{
    logView_->clear();
    if (modalPort_)
        modalPort_->clearLog();
}

Answer MainWindow::ask(const QString &text, QuestionKind kind)
{
    if (modalPort_)
        return modalPort_->ask(text, kind);
    QMessageBox box(this);
    box.setWindowTitle(ReminderTitle());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (kind != QuestionKind::YesNoCancel) {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (kind == QuestionKind::YesNoDefaultNo)
            box.setDefaultButton(QMessageBox::No);
    } else {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
    nameButtons(box);
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    if (pressed == QMessageBox::Yes)
        return Answer::Yes;
    if (pressed == QMessageBox::No || kind != QuestionKind::YesNoCancel)
        return Answer::No;
    return Answer::Cancel;
}

void MainWindow::inform(const QString &text, const QString &title)
{
    if (modalPort_) {
        modalPort_->inform(text, title);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    nameButtons(box);
    box.exec();
}

void MainWindow::showError(const QString &text)
{
    if (modalPort_) {
        modalPort_->showError(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvane"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    nameButtons(box);
    box.exec();
}

QString MainWindow::chooseOpenFile(const QString &filter, const QString &start)
{
    const SettingValue<QString> lastFolder = lastFolderFor(filter);
    const QString at = startOf(start, lastFolder);
    if (modalPort_)
        return remembered(modalPort_->chooseOpenFile(filter, at), lastFolder);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(filter));
    startDialogAt(dialog, at);
    return remembered(chosenFile(dialog), lastFolder);
}

QString MainWindow::chooseSaveFile(const QString &filter, const QString &defaultSuffix, const QString &start)
{
    const SettingValue<QString> lastFolder = lastFolderFor(filter);
    const QString at = startOf(start, lastFolder);
    if (modalPort_)
        return remembered(modalPort_->chooseSaveFile(filter, defaultSuffix, at), lastFolder);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    // Whoever saves asks its own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    startDialogAt(dialog, at);
    return remembered(chosenFile(dialog), lastFolder);
}

QString MainWindow::chooseFolder(const QString &prompt)
{
    if (modalPort_)
        return modalPort_->chooseFolder(prompt);
    // No folder is preselected, and the whole file system can be chosen.
    return QFileDialog::getExistingDirectory(this, prompt, QString());
}

std::optional<QString> MainWindow::askText(const QString &prompt, const QString &initial)
{
    if (modalPort_)
        return modalPort_->askText(prompt, initial);
    QInputDialog dialog(this);
    dialog.setWindowTitle(ReminderTitle());
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace orvane
