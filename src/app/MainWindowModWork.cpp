// The whole mod in the window: "整个MOD" over the mod surveyed last and its language files, one state
// with the string list, one save of every change (a jar written once, the language files into the mod
// or a resource pack), a pack of the whole mod, and the question about unsaved work before the work on
// a mod ends.

#include "MainWindow.h"

#include "LongRun.h"
#include "ModWorkWindow.h"
#include "aids/WebTranslation.h"
#include "common/Settings.h"
#include "langfile/LangWork.h"
#include "langpack/IniFile.h"
#include "langpack/LanguagePack.h"
#include "langpack/PatchModule.h"
#include "modfolder/ModIndex.h"
#include "modwork/ModWork.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <atomic>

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
    // The language files are read on a worker thread, as the survey is: a mods folder holds hundreds
    // of jars, and one language file may hold megabytes of texts.
    // The survey is held here: the window takes steps meanwhile.
    const std::shared_ptr<const ModSurveyResult> survey = modSurvey_;
    const ModSource &source = survey->source;
    const QStringList places = source.kind == ModSource::ModsFolder ? source.jars : QStringList{source.path};
    QList<ModLanguages> mods;
    QStringList unread, passedOver;
    int readCount = 0;
    {
        const QScopedValueRollback<bool> running(longRunActive_, true);
        LongRun run(this, QStringLiteral("读取语言文件"));
        std::atomic<bool> cancelled = false;
        run.setOnStep([this](int done, int total, const QString &) {
            setStatus(QStringLiteral("正在读取语言文件：%1 / %2 个MOD").arg(done).arg(total));
        });
        run.setOnCancel([&cancelled] { cancelled = true; });
        run.exec([&] {
            for (const QString &place : places) {
                // A step waits for the window, so a Cancel pressed meanwhile is seen before the next mod.
                run.step(readCount, int(places.size()),
                         QStringLiteral("正在读取语言文件 %1 / %2\n%3")
                             .arg(readCount)
                             .arg(places.size())
                             .arg(QDir::toNativeSeparators(place)),
                         true);
                if (cancelled)
                    break;
                Result<ModLanguages> read = ReadModLanguages(place);
                ++readCount;
                if (!read) {
                    unread.append(read.failure().reason);
                    continue;
                }
                for (const FolderSearch::Skipped &skipped : read.value().skipped)
                    passedOver.append(SkippedPlaceLine(skipped));
                if (!read.value().files.isEmpty())
                    mods.append(std::move(read.value()));
            }
        });
    }
    for (const QString &reason : std::as_const(unread))
        appendLog(QStringLiteral("语言文件未读取：") + reason);
    for (const QString &line : std::as_const(passedOver))
        appendLog(line);
    if (readCount < places.size()) {
        const QString skipped =
            QStringLiteral("已取消读取语言文件：%1个MOD的语言文件未读取，整个MOD中不含它们")
                .arg(places.size() - readCount);
        appendLog(skipped);
        setStatus(skipped);
    }
    modWork_ = std::make_unique<ModWork>(*this);
    modWork_->attach(&session_);
    modWork_->load(*survey);
    session_.setModWork(modWork_.get());
    langWork_ = std::make_unique<LangWork>();
    langWork_->load(std::move(mods));
}

void MainWindow::endModWork()
{
    delete modWorkWindow_;
    modWorkWindow_ = nullptr;
    session_.setModWork(nullptr);
    if (modWork_)
        modWork_->attach(nullptr);
    modWork_.reset();
    langWork_.reset();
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
        modWorkWindow_ = new ModWorkWindow(*modWork_, *langWork_, *this, this);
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

namespace
{

// Whether the language files' translations go into the mod rather than a resource pack.
bool languageIntoMod(const ModWorkWindow *window)
{
    return window ? window->languageIntoMod() : settings::languageIntoMod().value();
}

// Whether a save has language translations to write: into the mod, every one given and not in it
// yet; into a resource pack, those not written into one since they were given.
bool languageToSave(const LangWork *lang, bool intoMod)
{
    if (!lang)
        return false;
    if (!intoMod)
        return lang->modified();
    for (int m = 0; m < lang->mods().size(); ++m) {
        if (lang->givenIn(m))
            return true;
    }
    return false;
}

} // namespace

Answer MainWindow::askModWorkChanges()
{
    if (!modWork_ || (!modWork_->modified() && !(langWork_ && langWork_->modified())))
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
    const bool intoMod = languageIntoMod(modWorkWindow_);
    const bool language = languageToSave(langWork_.get(), intoMod);
    const auto tell = [this](const QString &text) {
        setStatus(text);
        if (modWorkWindow_)
            modWorkWindow_->setStatus(text);
    };
    if (!modWork_->modified() && !language) {
        tell(QStringLiteral("没有需要保存的class"));
        return true;
    }
    const bool classes = modWork_->modified();
    QStringList failures;
    QStringList languageSaid;
    // A resource pack is chosen first: cancelling its dialog writes nothing at all.
    QString packPath;
    if (language && !intoMod) {
        const QString offered =
            QFileInfo(modWork_->source().path).completeBaseName() + QStringLiteral("-zh_cn.zip");
        packPath = chooseSaveFile(QStringLiteral("资源包(*.zip)|*.zip"), QStringLiteral("zip"), offered);
        if (packPath.isEmpty()) {
            tell(QStringLiteral("未选择资源包，未保存"));
            return false;
        }
        if (QFileInfo(packPath).suffix().isEmpty())
            packPath += QStringLiteral(".zip");
        if (QFileInfo::exists(packPath) &&
            ask(QStringLiteral("该文件已存在，是否覆盖？"), QuestionKind::YesNo) != Answer::Yes) {
            tell(QStringLiteral("资源包未生成，未保存"));
            return false;
        }
    }
    // The Chinese files of a jar go into the jar's one write with its classes.
    QHash<QString, ModWork::JarFiles> jarFiles;
    QHash<QString, int> modOfJar;
    int languageFiles = 0;
    if (language && intoMod) {
        for (int m = 0; m < langWork_->mods().size(); ++m) {
            const ModLanguages &mod = langWork_->mods()[m];
            if (!mod.isJar || !langWork_->givenIn(m))
                continue;
            LangApplyReport report;
            Result<QList<std::pair<QString, QByteArray>>> files =
                ChangedChineseFiles(mod, langWork_->translations(m), report);
            if (!files) {
                failures.append(files.failure().reason);
                continue;
            }
            if (files.value().isEmpty()) {
                langWork_->markWritten(m, std::nullopt);
                continue;
            }
            jarFiles.insert(mod.path, {mod.jarState, files.value()});
            modOfJar.insert(mod.path, m);
        }
    }
    const ModWork::SaveReport report = modWork_->saveAll(
        [this](const QString &file) {
            return ask(QStringLiteral("【%1】在打开后已被其他程序修改，是否覆盖？")
                           .arg(QFileInfo(file).fileName()),
                       QuestionKind::YesNo) == Answer::Yes;
        },
        jarFiles);
    for (auto it = modOfJar.cbegin(); it != modOfJar.cend(); ++it) {
        if (!report.jars.contains(it.key()))
            continue;
        languageFiles += int(jarFiles[it.key()].entries.size());
        langWork_->markWritten(it.value(), report.jars[it.key()]);
    }
    for (const QString &jar : report.signatureRemoved)
        appendLog(SignatureRemovedLine(QFileInfo(jar).fileName()));
    if (language && intoMod) {
        for (int m = 0; m < langWork_->mods().size(); ++m) {
            const ModLanguages &mod = langWork_->mods()[m];
            if (mod.isJar || !langWork_->givenIn(m))
                continue;
            const Result<LangApplyReport> applied = ApplyTranslations(mod, langWork_->translations(m));
            if (!applied) {
                failures.append(applied.failure().reason);
                continue;
            }
            languageFiles += int(applied.value().written.size());
            langWork_->markWritten(m, std::nullopt);
        }
        if (languageFiles > 0)
            languageSaid.append(QStringLiteral("语言文件已写入%1个").arg(languageFiles));
    }
    if (language && !intoMod) {
        QList<ModTranslations> mods;
        for (int m = 0; m < langWork_->mods().size(); ++m) {
            if (langWork_->givenIn(m))
                mods.append({&langWork_->mods()[m], langWork_->translations(m)});
        }
        const int format = modWorkWindow_ ? modWorkWindow_->packFormat() : [] {
            const QString versions = settings::resourcePackVersions().value();
            for (const PackFormat &f : ResourcePackFormats()) {
                if (f.versions == versions)
                    return f.format;
            }
            return 15;
        }();
        const Result<LangApplyReport> written = WriteResourcePack(mods, packPath, format);
        if (written) {
            langWork_->markWrittenToPack();
            languageSaid.append(QStringLiteral("资源包已生成【%1】").arg(QDir::toNativeSeparators(packPath)));
        } else {
            failures.append(written.failure().reason);
        }
    }
    // Only the language files changed: the status line says nothing of classes.
    QStringList parts = languageSaid;
    if (classes || languageSaid.isEmpty())
        parts.prepend(QStringLiteral("已保存%1个class").arg(report.classesWritten));
    QString said = parts.join(QStringLiteral("；"));
    if (!report.kept.isEmpty())
        said += QStringLiteral("；%1个文件已被其他程序修改，未保存").arg(report.kept.size());
    failures = report.failures + failures;
    if (!failures.isEmpty()) {
        said += QStringLiteral("；%1处保存失败").arg(failures.size());
        showError(failures.join(u'\n'));
    }
    tell(said);
    return report.kept.isEmpty() && failures.isEmpty();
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
    QString path = chooseSaveFile(LanguagePack::PackSaveFilter(), QStringLiteral("ini"), offered);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ini");
    // A module there takes the mod's classes in; an INI pack would be written over.
    if (IsModuleFileName(path)) {
        tell(saveModWorkModule(path) ? QStringLiteral("语言包保存成功") : QStringLiteral("保存语言包失败"));
        return;
    }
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

bool MainWindow::saveModWorkModule(const QString &path)
{
    // A module already there keeps its information (offered again) and the translations of the
    // classes this mod does not have; one that cannot be read is not written over.
    const ModSource &source = modWork_->source();
    Result<PatchModule> into = ModuleToSaveInto(
        path, source.kind == ModSource::Jar ? QFileInfo(source.path).completeBaseName() : QString());
    if (!into) {
        showError(into.reason());
        return false;
    }
    PatchModule module = std::move(into).value();
    if (!AskModuleInfo(module.info, *this))
        return false;
    // Each class by the name it gives itself, its translated rows placed as a pack's would be.
    for (int c = 0; c < modWork_->classCount(); ++c) {
        IniPairs pairs;
        for (const StringEntry &e : modWork_->entries(c)) {
            if (e.Replaced)
                pairs.append({e.Text, e.Replacement});
        }
        if (pairs.isEmpty())
            continue;
        const QByteArray &bytes = modWork_->openedBytes(c);
        const QString className = QualifiedClassName(bytes);
        if (className.isEmpty()) {
            appendLog(QStringLiteral("【%1】的结构无法读取，不知道它的类名，未写入模块")
                          .arg(modWork_->classPath(c)));
            continue;
        }
        QStringList unwritable;
        const QList<ModuleTranslation> translations =
            ClassModuleTranslations(bytes, modWork_->entries(c), pairs, nullptr, &unwritable);
        for (const QString &note : std::as_const(unwritable))
            appendLog(QStringLiteral("【%1】").arg(modWork_->location(c).fileName()) + note);
        module.translations.removeIf([&](const ModuleTranslation &t) { return t.className == className; });
        module.translations.append(translations);
    }
    if (const Outcome written = WriteModule(path, module); !written) {
        showError(written.reason());
        return false;
    }
    return true;
}

} // namespace orvane
