// The mod folder commands of the window: indexing a mod folder or a mod's jar by the pack's sections, or
// without a pack surveying every class of a mod, opening a listed class, the one-click run, extracting
// classes and showing files in the file manager. The long ones run in the core on a worker thread
// (LongRun); the window draws what they found and takes over the class the run left.

#include "MainWindow.h"

#include "LongRun.h"
#include "PlainToolTip.h"
#include "ReportList.h"
#include "ThreadRelayPort.h"
#include "classfile/ClassLocation.h"
#include "common/Settings.h"
#include "modfolder/ClassExtraction.h"
#include "modwork/ModSurvey.h"
#include "session/ModLocaliser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QThread>

#include <optional>

namespace orvane
{

namespace
{

// How often a walk of a big folder tree redraws its progress.
constexpr qint64 kIndexStepMs = 50;

// The status of a mod folder or jar whose class files the pack names none of: an empty list alone
// looks like a search that found nothing, or did not run.
QString NoNamedClassStatus(const QString &mod)
{
    return QStringLiteral("语言包中没有【%1】内任何class的语言文本，列表已清空")
        .arg(QDir::toNativeSeparators(mod));
}

// A mod's list follows the pack's sections only when the pack has class sections: a pack without
// any names no class, so the mod is opened as without a pack.
bool PackNamesClasses(const LanguagePack &pack)
{
    // A module names its classes by their own names, read when the mod is listed.
    return pack.isModule() || !pack.LanguageSections.isEmpty();
}

// The classes a module selects, by the names they give themselves.
ClassNameFilter SelectedBy(const LanguagePack &pack)
{
    return [&pack](const QString &className) { return ModuleSelects(*pack.module(), className); };
}

// Why the one-click run does not start: it applies the pack's sections, so it needs a pack and a list
// the pack filled. Empty when it may run.
QString OneClickRefusal(const LanguagePack &pack, const ModSurveyResult *survey)
{
    if (survey || !PackNamesClasses(pack))
        return QStringLiteral("一键汉化需要语言包：请先导入语言包，再打开MOD");
    return {};
}

// What the extraction folder is named after: the pack, or without one the mod itself, named as a
// pack of the mod's name would name it ("mod-1.2.jar" and the folder "mod-1.2" both give "mod-1.2").
QString ExtractionNameOf(const LanguagePack &pack, const ModSurveyResult *survey)
{
    if (!survey)
        return pack.LanguagePackFileName;
    const QFileInfo mod(QDir::cleanPath(survey->source.path));
    return (survey->source.kind == ModSource::Jar ? mod.completeBaseName() : mod.fileName()) +
           QStringLiteral(".ini");
}

// The counts column is as wide as a big class's counts and its own caption need.
int CountsColumnWidth(const QTableWidget *list)
{
    const QFontMetrics metrics = list->fontMetrics();
    const QString caption = list->horizontalHeaderItem(MainWindow::kModCountsColumn)->text();
    const QFontMetrics headerMetrics = list->horizontalHeader()->fontMetrics();
    constexpr int kCellMargins = 12;
    return std::max(metrics.horizontalAdvance(QStringLiteral("界面 123 / 文本 4567")),
                    headerMetrics.horizontalAdvance(caption)) +
           kCellMargins;
}

} // namespace

void MainWindow::connectModCommands()
{
    connect(openModFolderButton_, &QPushButton::clicked, this, &MainWindow::openModFolder);
    connect(openModJarButton_, &QPushButton::clicked, this, &MainWindow::openModJar);
    // A jar dropped on the list fills it (eventFilter).
    modList_->viewport()->installEventFilter(this);
    connect(revealClassButton_, &QPushButton::clicked, this, &MainWindow::revealClassInFileManager);
    WatchDoubleClicks(modList_->viewport(), [this] { openSelectedModClass(); });
    connect(localiseModAction_, &QAction::triggered, this, &MainWindow::askAndLocaliseModClasses);
    connect(extractSelectedClassAction_, &QAction::triggered, this, &MainWindow::extractSelectedClass);
    connect(extractAllClassesAction_, &QAction::triggered, this, &MainWindow::extractAllClasses);
    connect(revealInFileManagerAction_, &QAction::triggered, this, &MainWindow::revealModClassInFileManager);
}

void MainWindow::setDesktopPort(DesktopPort *port)
{
    desktop_ = port ? port : desktopShell_.get();
}

QList<ModClassEntry> MainWindow::modClassList() const
{
    QList<ModClassEntry> list;
    list.reserve(modList_->rowCount());
    for (int row = 0; row < modList_->rowCount(); ++row) {
        const QTableWidgetItem *name = modList_->item(row, 0);
        const QTableWidgetItem *path = modList_->item(row, 1);
        list.append({name ? name->text() : QString(), path ? path->text() : QString()});
    }
    return list;
}

void MainWindow::showModClassList(const QList<ModClassEntry> &list, const QString &jar)
{
    // A list the pack fills (or empties) holds no survey and shows no counts, and no work on a mod.
    endModWork();
    modSurvey_.reset();
    modList_->setColumnHidden(kModCountsColumn, true);
    modJar_ = jar;
    modList_->clearContents();
    modList_->setRowCount(int(list.size()));
    QList<std::pair<QString, QString>> selected;
    for (int row = 0; row < list.size(); ++row) {
        modList_->setItem(row, 0, new QTableWidgetItem(list[row].FileName));
        modList_->setItem(row, 1, new QTableWidgetItem(list[row].Path));
        if (!list[row].ClassName.isEmpty())
            selected.append({list[row].FileName, list[row].ClassName});
    }
    // A module gets the section of each class it selects in the mod, so its rows can be looked at
    // before the class is opened.
    langpack_->AddModuleClasses(selected);
}

int MainWindow::selectedModRow() const
{
    return SelectedRow(modList_);
}

void MainWindow::openModFolder()
{
    const QString folder = chooseFolder(PackNamesClasses(*langpack_)
                                            ? QStringLiteral("请选择语言包对应的Mod文件夹")
                                            : QStringLiteral("请选择MOD文件夹，或放有MOD jar文件的文件夹"));
    if (!folder.isEmpty())
        openModFolderAt(folder);
}

void MainWindow::openModFolderAt(const QString &folder)
{
    // Another mod ends the work on this one: its classes not yet saved are asked about first.
    if (askModWorkChanges() == Answer::Cancel)
        return;
    if (!PackNamesClasses(*langpack_)) {
        surveyMod(folder, QStringLiteral("打开MOD文件夹"));
        return;
    }
    const QStringList sections = langpack_->LanguageSections;
    ModFolderIndexer indexer;
    ModIndexResult index;
    {
        const QScopedValueRollback<bool> running(longRunActive_, true);
        LongRun run(this, QStringLiteral("打开MOD文件夹"));
        QElapsedTimer sinceStep;
        indexer.setProgress([&run, &sinceStep](int read, int known, int found, const QString &at) {
            if (sinceStep.isValid() && sinceStep.elapsed() < kIndexStepMs)
                return;
            sinceStep.start();
            run.step(read, 0,
                     QStringLiteral("已搜索 %1 / %2 个文件夹，找到 %3 个class\n%4")
                         .arg(read)
                         .arg(known)
                         .arg(found)
                         .arg(at),
                     false);
        });
        run.setOnCancel([&indexer] { indexer.cancel(); });
        run.exec([&] {
            index = langpack_->isModule() ? indexer.runSelecting(folder, SelectedBy(*langpack_))
                                          : indexer.run(folder, sections);
        });
    }
    if (index.cancelled) {
        setStatus(QStringLiteral("已取消打开MOD文件夹，列表未改变"));
        return;
    }
    // What the search passed over may hold classes of the mod: each place is named in the log.
    for (const FolderSearch::Skipped &place : index.skipped)
        appendLog(SkippedPlaceLine(place));
    const QString passedOver =
        index.skipped.isEmpty() ? QString()
                                : QStringLiteral("%1处无法搜索，已跳过，详见记录").arg(index.skipped.size());
    if (!index.foundClassFiles) {
        if (!passedOver.isEmpty())
            setStatus(passedOver);
        inform(QStringLiteral("该文件夹内未找到class文件，请检查后再打开！"), ReminderTitle());
        return;
    }
    showModClassList(index.ModClassList);
    if (index.ModClassList.isEmpty())
        setStatus(passedOver.isEmpty() ? NoNamedClassStatus(folder)
                                       : NoNamedClassStatus(folder) + QStringLiteral("；") + passedOver);
    else if (!passedOver.isEmpty())
        setStatus(passedOver);
}

void MainWindow::openModJar()
{
    const QString jar = chooseOpenFile(QStringLiteral("MOD文件(*.jar;*.zip)|*.jar;*.zip"), QString());
    if (!jar.isEmpty())
        openModJarFile(jar);
}

void MainWindow::openDroppedModJar(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Only the first file counts, as on classList_.
    const QFileInfo dropped(paths.first());
    if (!dropped.isFile() || !HasJarSuffix(dropped.fileName())) {
        setStatus(QStringLiteral("您拖拽的文件不是jar或zip格式文件"));
        return;
    }
    openModJarFile(paths.first());
}

bool MainWindow::takeModListDrop(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (openModJarButton_->isEnabled() && drag->mimeData() && drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!openModJarButton_->isEnabled() || !drop->mimeData() || !drop->mimeData()->hasUrls()) {
            drop->ignore();
            return true;
        }
        QStringList paths;
        for (const QUrl &url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        drop->acceptProposedAction();
        // A box about the jar must not hold the file manager's drag open.
        QMetaObject::invokeMethod(
            this, [this, paths] { openDroppedModJar(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

void MainWindow::openModJarFile(const QString &jar)
{
    if (askModWorkChanges() == Answer::Cancel)
        return;
    if (!PackNamesClasses(*langpack_)) {
        surveyMod(jar, QStringLiteral("打开MOD文件(jar)"));
        return;
    }
    const Result<ModIndexResult> indexed = langpack_->isModule()
                                               ? IndexModJarSelecting(jar, SelectedBy(*langpack_))
                                               : IndexModJar(jar, langpack_->LanguageSections);
    if (!indexed) {
        showError(indexed.reason());
        return;
    }
    const ModIndexResult &index = indexed.value();
    if (!index.foundClassFiles) {
        inform(QStringLiteral("该jar文件内未找到class文件，请检查后再打开！"), ReminderTitle());
        return;
    }
    showModClassList(index.ModClassList, jar);
    if (index.ModClassList.isEmpty())
        setStatus(NoNamedClassStatus(jar));
}

void MainWindow::openSelectedModClass()
{
    const int row = selectedModRow();
    if (row < 0)
        return;
    const QString path = modClassList().value(row).Path;
    // Unsaved replacements are asked about first; Cancel, or a Yes whose save failed, keeps them.
    if (session_.AskUnsavedChanges() == Answer::Cancel)
        return;
    if (!modJar_.isEmpty())
        session_.OpenClassAt(ClassLocation::inJarFile(modJar_, path.mid(JarEntryPath(modJar_, {}).size())));
    else if (modSurvey_)
        // The rows of a mods folder are entries of its several jars, each row naming its own.
        session_.OpenClassAt(ClassLocation::fromPath(path));
    else
        session_.OpenClassFile(path);
}

void MainWindow::surveyMod(const QString &path, const QString &title)
{
    const Result<ModSource> source = ModSourceOf(path);
    if (!source) {
        showError(source.reason());
        return;
    }
    ModSurveyor surveyor;
    // The mod-wide list works on the classes as the survey read them.
    surveyor.setKeepClasses(true);
    std::optional<Result<ModSurveyResult>> surveyed;
    {
        const QScopedValueRollback<bool> running(longRunActive_, true);
        LongRun run(this, title);
        QElapsedTimer sinceStep;
        // A step waits for the window, so a Cancel pressed meanwhile is seen before the survey goes on.
        surveyor.setProgress([&run, &sinceStep](int done, int total, const QString &at) {
            if (sinceStep.isValid() && sinceStep.elapsed() < kIndexStepMs)
                return;
            sinceStep.start();
            run.step(done, total, QStringLiteral("已读取 %1 / %2 个class\n%3").arg(done).arg(total).arg(at),
                     true);
        });
        // The status line follows too: the dialog shows only after a moment.
        const QString modName = QFileInfo(path).fileName();
        run.setOnStep([this, modName](int done, int total, const QString &) {
            setStatus(QStringLiteral("正在读取【%1】：%2 / %3 个class").arg(modName).arg(done).arg(total));
        });
        run.setOnCancel([&surveyor] { surveyor.cancel(); });
        run.exec([&] { surveyed.emplace(surveyor.run(source.value())); });
    }
    // A jar the archive refuses is refused whole, as with a pack.
    if (!*surveyed) {
        showError(surveyed->reason());
        return;
    }
    auto survey = std::make_shared<ModSurveyResult>(std::move(surveyed->value()));
    if (survey->cancelled) {
        setStatus(QStringLiteral("已取消%1，列表未改变").arg(title));
        return;
    }
    // What could not be read may hold texts of the mod: each is named in the log.
    for (const QString &line : std::as_const(survey->problems))
        appendLog(line);
    const QString passedOver =
        survey->problems.isEmpty()
            ? QString()
            : QStringLiteral("%1处无法读取，已跳过，详见记录").arg(survey->problems.size());
    if (!survey->foundClassFiles) {
        if (!passedOver.isEmpty())
            setStatus(passedOver);
        inform(source.value().kind == ModSource::Jar
                   ? QStringLiteral("该jar文件内未找到class文件，请检查后再打开！")
                   : QStringLiteral("该文件夹内未找到class文件或jar文件，请检查后再打开！"),
               ReminderTitle());
        return;
    }
    const QString mod = QDir::toNativeSeparators(path);
    const int classes = int(survey->classes.size());
    showSurveyedClasses(std::move(survey));
    const QString listed =
        modList_->rowCount() == 0
            ? QStringLiteral("【%1】的%2个class中没有界面文本，列表已清空").arg(mod).arg(classes)
            : QStringLiteral("已列出【%1】中含界面文本的%2个class（共%3个class）")
                  .arg(mod)
                  .arg(modList_->rowCount())
                  .arg(classes);
    setStatus(passedOver.isEmpty() ? listed : listed + QStringLiteral("；") + passedOver);
}

void MainWindow::showSurveyedClasses(std::shared_ptr<const ModSurveyResult> survey)
{
    const QList<int> order = DisplayListOrder(survey->classes);
    QList<ModClassEntry> rows;
    rows.reserve(order.size());
    for (const int i : order) {
        const QString &path = survey->classes[i].path;
        rows.append({ClassLocation::fromPath(path).fileName(), path});
    }
    showModClassList(rows, survey->source.kind == ModSource::Jar ? survey->source.path : QString());
    for (int row = 0; row < order.size(); ++row) {
        const QString counts = CountsText(survey->classes[order[row]].counts);
        modList_->setItem(row, kModCountsColumn, new QTableWidgetItem(counts));
        // The path column is too narrow to read: the name's hint tells where the class is.
        modList_->item(row, 0)->setToolTip(plainToolTip(rows[row].Path + u'\n' + counts));
    }
    modSurvey_ = std::move(survey);
    startModWork();
    modList_->setColumnHidden(kModCountsColumn, false);
    modList_->setColumnWidth(kModCountsColumn, CountsColumnWidth(modList_));
}

void MainWindow::askAndLocaliseModClasses()
{
    if (modList_->rowCount() == 0 || selectedModRow() < 0) {
        setStatus(QStringLiteral("还未打开MOD文件夹"));
        return;
    }
    if (const QString refusal = OneClickRefusal(*langpack_, modSurvey_.get()); !refusal.isEmpty()) {
        setStatus(refusal);
        return;
    }
    if (ask(QStringLiteral("     确定一键汉化么？"), QuestionKind::YesNo) != Answer::Yes)
        return;
    // The run ends with its last class open in place of this one: unsaved replacements are asked
    // about first, as opening another class asks. Cancel, or a Yes whose save failed, keeps them. The
    // run writes the mod's classes on disk: the work on the whole mod ends before it.
    // A class of the mod on show was asked about with the mod.
    const bool askedWithMod = modWork_ && modWork_->heldClass() >= 0;
    if (askModWorkChanges() == Answer::Cancel)
        return;
    endModWork();
    if (!askedWithMod && session_.AskUnsavedChanges() == Answer::Cancel)
        return;
    localiseModClasses();
}

void MainWindow::localiseModClasses()
{
    // A list the survey filled names classes the pack may have no section for: it is not run.
    if (const QString refusal = OneClickRefusal(*langpack_, modSurvey_.get()); !refusal.isEmpty()) {
        setStatus(refusal);
        return;
    }
    clearLog();
    const QList<ModClassEntry> rows = modClassList();
    QStringList paths;
    paths.reserve(rows.size());
    for (const ModClassEntry &row : rows)
        paths.append(row.Path);

    // The run works in a session and pack of its own on the worker thread; what it says reaches the
    // window through the relay, in order.
    ThreadRelayPort relay(*this, this);
    ModLocaliser localiser(relay);
    localiser.sharePack(*langpack_);
    LocaliseTotals totals;
    {
        const QScopedValueRollback<bool> running(longRunActive_, true);
        LongRun run(this, QStringLiteral("一键汉化"));
        localiser.setProgress([&run](int row, int count, const QString &path) {
            run.step(row, count,
                     QStringLiteral("%1 / %2\n%3").arg(row + 1).arg(count).arg(QFileInfo(path).fileName()),
                     true);
        });
        run.setOnStep(
            [this](int row, int, const QString &) { SelectAndShowRow(modList_, row, 0, RowFocus::Take); });
        run.setOnCancel([&localiser] { localiser.cancel(); });
        QThread *const windowThread = thread();
        localiser.moveToThread(run.thread());
        const QString jar = modJar_;
        const QStringList entries = jar.isEmpty() ? QStringList() : JarEntriesOf(rows, jar);
        run.exec([&] {
            totals = jar.isEmpty() ? localiser.run(paths) : localiser.runJar(jar, entries);
            localiser.moveToThread(windowThread);
        });
    }
    // Lines the run posted last are shown before its end state.
    QCoreApplication::sendPostedEvents(this);

    // The row of the last class the run worked on stays selected.
    const int processed = totals.ClassesDone + totals.ClassesSkipped + (totals.Ended ? 1 : 0);
    if (processed > 0)
        SelectAndShowRow(modList_, processed - 1, 0, RowFocus::Take);
    if (localiser.classLoaded()) {
        session_.AdoptClass(localiser.session());
        langpack_->AdoptLanguageText(localiser.pack());
        if (localiser.lastClassRow() >= 0)
            selectClassRow(localiser.lastClassRow());
        if (localiser.lastTextRow() >= 0)
            selectTextRow(localiser.lastTextRow());
        setStatus(relay.status());
    }
    // A class that could not be written ended the run with its error box; there is no summary.
    if (totals.Ended)
        return;

    const QString summary = LocaliseSummaryText(totals, settings::summaryCredit().value());
    if (modalPort_) {
        modalPort_->inform(summary, ReminderTitle());
        return;
    }
    // The box has no owner window. Its lines are parted by carriage returns alone, which a Qt label
    // does not break at.
    QString shown = summary;
    shown.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::NoIcon, ReminderTitle(), shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    box.exec();
}

void MainWindow::extractSelectedClass()
{
    ExtractSelectedClass(modClassList(), selectedModRow(), ExtractionNameOf(*langpack_, modSurvey_.get()),
                         programFolder_, *this, *desktop_);
}

void MainWindow::extractAllClasses()
{
    ExtractAllClasses(modClassList(), selectedModRow(), ExtractionNameOf(*langpack_, modSurvey_.get()),
                      programFolder_, *this, *desktop_);
}

void MainWindow::revealModClassInFileManager()
{
    const int row = selectedModRow();
    if (modList_->rowCount() == 0 || row < 0) {
        setStatus(QStringLiteral("还未打开MOD文件夹"));
        return;
    }
    RevealInFileManager(*desktop_, modClassList().value(row).Path);
}

void MainWindow::openPath(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        setStatus(QStringLiteral("【%1】不存在").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QString absolute = file.absoluteFilePath();
    if (file.isDir()) {
        openModFolderAt(absolute);
        return;
    }
    if (HasJarSuffix(file.fileName())) {
        openModJarFile(absolute);
        return;
    }
    // Unsaved replacements are asked about first; Cancel, or a Yes whose save failed, keeps them.
    if (session_.AskUnsavedChanges() == Answer::Cancel)
        return;
    if (session_.OpenClassFile(absolute) == OpenOutcome::NotAClass)
        setStatus(QStringLiteral("【%1】不是class文件").arg(QDir::toNativeSeparators(absolute)));
}

void MainWindow::openCommandLine(const QStringList &arguments)
{
    // The program's name comes first; one file is opened, as "Open with" hands over one.
    if (arguments.size() > 1)
        openPath(arguments.at(1));
}

void MainWindow::revealClassInFileManager()
{
    if (session_.ClassFileName.isEmpty()) {
        setStatus(QStringLiteral("还未打开class文件"));
        return;
    }
    RevealInFileManager(*desktop_, session_.ClassFileName);
}

} // namespace orvane
