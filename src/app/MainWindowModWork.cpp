// The whole mod in the window: "整个MOD" over the mod surveyed last, one state with the string list,
// one save of every changed class, a pack of the whole mod, and the question about unsaved classes
// before the work on a mod ends.

#include "MainWindow.h"

#include "ModWorkWindow.h"
#include "aids/WebTranslation.h"
#include "langpack/IniFile.h"
#include "modwork/ModWork.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QTableWidget>

namespace orvane
{

void MainWindow::connectModWorkCommands()
{
    wholeModAction_ = new QAction(QStringLiteral("整个MOD"), this);
    wholeModAction_->setObjectName(QStringLiteral("Action_wholemod"));
    wholeModAction_->setToolTip(QStringLiteral("在一个列表里翻译整个MOD所有class的字符串"));
    connect(wholeModAction_, &QAction::triggered, this, &MainWindow::openWholeMod);
    wholeModAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    wholeModAction_->setShortcutVisibleInContextMenu(true);
    modListMenu_->addAction(wholeModAction_);
    // The key works anywhere in the window, not only while the menu is open.
    addAction(wholeModAction_);
    for (QCheckBox *box : {replacedOnlyBox_, textsOnlyBox_, displayOnlyBox_})
        connect(box, &QCheckBox::toggled, this, &MainWindow::showModWorkFilters);
}

void MainWindow::startModWork()
{
    endModWork();
    if (!modSurvey_)
        return;
    modWork_ = std::make_unique<ModWork>(*this);
    modWork_->attach(&session_);
    modWork_->load(*modSurvey_);
    session_.setModWork(modWork_.get());
}

void MainWindow::endModWork()
{
    delete modWorkWindow_;
    modWorkWindow_ = nullptr;
    session_.setModWork(nullptr);
    if (modWork_)
        modWork_->attach(nullptr);
    modWork_.reset();
}

void MainWindow::showModWorkFilters()
{
    if (modWorkWindow_)
        modWorkWindow_->setFilters(replacedOnlyBox_->isChecked(), textsOnlyBox_->isChecked(),
                                   displayOnlyBox_->isChecked());
}

void MainWindow::openWholeMod()
{
    if (!modSurvey_) {
        // A list the pack named holds only the pack's classes, not the whole mod.
        setStatus(modList_->rowCount() > 0
                      ? QStringLiteral("整个MOD列出不导入语言包时打开的MOD：请先清空语言包，再打开MOD")
                      : QStringLiteral("还未打开MOD：请先打开MOD文件夹或MOD文件(jar)"));
        return;
    }
    if (!modWork_)
        startModWork();
    if (!modWorkWindow_) {
        modWorkWindow_ = new ModWorkWindow(*modWork_, *this, this);
        modWorkWindow_->setFont(font());
        modWorkWindow_->lookUp = [this](const QString &text) -> std::optional<QString> {
            const LookUpOutcome outcome = dictionary_.LookUpDictionary(dictionaryFilePath(), text);
            if (!outcome.panelText.isEmpty())
                modWorkWindow_->setStatus(outcome.panelText);
            if (outcome.openDownloadPage)
                OpenWebAddress(WebAddress::DictionaryPage);
            if (outcome.text == text)
                return std::nullopt;
            return outcome.text;
        };
        modWorkWindow_->translate = [this](const QString &text) -> std::optional<QString> {
            qint64 elapsed = 0;
            std::optional<QString> translation = requestWebTranslation(text, &elapsed);
            if (translation)
                modWorkWindow_->setStatus(TranslationDoneMessage(*translation != text, elapsed));
            return translation;
        };
        modWorkWindow_->saveAll = [this] { saveModWork(); };
        modWorkWindow_->savePack = [this] { saveModWorkPack(); };
        showModWorkFilters();
    }
    modWorkWindow_->show();
    modWorkWindow_->raise();
    modWorkWindow_->activateWindow();
}

Answer MainWindow::askModWorkChanges()
{
    if (!modWork_ || !modWork_->modified())
        return Answer::Yes;
    const Answer answer = ask(QStringLiteral("数据已修改，是否保存？"), QuestionKind::YesNoCancel);
    if (answer == Answer::Yes && !saveModWork())
        return Answer::Cancel;
    return answer;
}

bool MainWindow::saveModWork()
{
    if (!modWork_)
        return true;
    if (!modWork_->modified()) {
        const QString none = QStringLiteral("没有需要保存的class");
        setStatus(none);
        if (modWorkWindow_)
            modWorkWindow_->setStatus(none);
        return true;
    }
    const ModWork::SaveReport report = modWork_->saveAll([this](const QString &file) {
        return ask(QStringLiteral("【%1】在打开后已被其他程序修改，是否覆盖？")
                       .arg(QFileInfo(file).fileName()),
                   QuestionKind::YesNo) == Answer::Yes;
    });
    QString said = QStringLiteral("已保存%1个class").arg(report.classesWritten);
    if (!report.kept.isEmpty())
        said += QStringLiteral("；%1个文件已被其他程序修改，未保存").arg(report.kept.size());
    if (!report.failures.isEmpty()) {
        said += QStringLiteral("；%1处保存失败").arg(report.failures.size());
        showError(report.failures.join(u'\n'));
    }
    setStatus(said);
    if (modWorkWindow_)
        modWorkWindow_->setStatus(said);
    return report.kept.isEmpty() && report.failures.isEmpty();
}

void MainWindow::saveModWorkPack()
{
    if (!modWork_)
        return;
    const auto sections = modWork_->packSections();
    const auto tell = [this](const QString &text) {
        setStatus(text);
        if (modWorkWindow_)
            modWorkWindow_->setStatus(text);
    };
    if (sections.isEmpty()) {
        tell(QStringLiteral("还没有翻译过的行"));
        return;
    }
    const QString offered = QFileInfo(modWork_->source().path).completeBaseName() + QStringLiteral(".ini");
    QString path = chooseSaveFile(QStringLiteral("语言包文件(*.ini)|*.ini"), QStringLiteral("ini"), offered);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ini");
    if (QFileInfo::exists(path) &&
        ask(QStringLiteral("该文件已存在，是否覆盖？"), QuestionKind::YesNo) != Answer::Yes) {
        tell(QStringLiteral("保存语言包失败"));
        return;
    }
    if (const Outcome written = WriteFileAtomically(path, NewIniBytes(sections)); !written) {
        showError(QStringLiteral("无法写入【%1】：%2").arg(path, written.reason()));
        tell(QStringLiteral("保存语言包失败"));
        return;
    }
    tell(QStringLiteral("语言包保存成功"));
}

} // namespace orvane
