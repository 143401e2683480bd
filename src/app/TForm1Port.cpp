// How the window answers the core: the status panel, the log, message boxes and file dialogs.

#include "TForm1.h"

#include "FileFilter.h"
#include "common/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvane
{

namespace
{

// The buttons of the product's boxes carry Chinese captions whatever the toolkit's language is.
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

// Starts the dialog in the folder its kind last used, while that folder still exists.
void startInLastFolder(QFileDialog &dialog, const SettingValue<QString> &lastFolder)
{
    const QString folder = lastFolder.value();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
}

// The chosen file, its folder remembered for the next dialog of its kind; empty when none was chosen.
QString chosenFile(QFileDialog &dialog, const SettingValue<QString> &lastFolder)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty())
        lastFolder.setValue(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

void TForm1::setStatus(const QString &text)
{
    StatusMessagePanel->setText(text);
    if (modalPort_)
        modalPort_->setStatus(text);
}

QString TForm1::status() const
{
    return StatusMessagePanel->text();
}

void TForm1::appendLog(const QString &line)
{
    Memo1->appendPlainText(line);
    if (modalPort_)
        modalPort_->appendLog(line);
}

void TForm1::clearLog()
{
    Memo1->clear();
    if (modalPort_)
        modalPort_->clearLog();
}

Answer TForm1::ask(const QString &text, QuestionKind kind)
{
    if (modalPort_)
        return modalPort_->ask(text, kind);
    QMessageBox box(this);
    box.setWindowTitle(ReminderTitle());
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

void TForm1::inform(const QString &text, const QString &title)
{
    if (modalPort_) {
        modalPort_->inform(text, title);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    nameButtons(box);
    box.exec();
}

void TForm1::showError(const QString &text)
{
    if (modalPort_) {
        modalPort_->showError(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvane"), text, QMessageBox::Ok, this);
    nameButtons(box);
    box.exec();
}

QString TForm1::chooseOpenFile(const QString &filter)
{
    if (modalPort_)
        return modalPort_->chooseOpenFile(filter);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(filter));
    const SettingValue<QString> lastFolder = lastFolderFor(filter);
    startInLastFolder(dialog, lastFolder);
    return chosenFile(dialog, lastFolder);
}

QString TForm1::chooseSaveFile(const QString &filter, const QString &defaultSuffix)
{
    if (modalPort_)
        return modalPort_->chooseSaveFile(filter, defaultSuffix);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    // Whoever saves asks its own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const SettingValue<QString> lastFolder = lastFolderFor(filter);
    startInLastFolder(dialog, lastFolder);
    return chosenFile(dialog, lastFolder);
}

QString TForm1::chooseFolder(const QString &prompt)
{
    if (modalPort_)
        return modalPort_->chooseFolder(prompt);
    // No folder is preselected, and the whole file system can be chosen.
    return QFileDialog::getExistingDirectory(this, prompt, QString());
}

void TForm1::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace orvane
