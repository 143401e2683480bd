// The mod folder commands of the window: indexing a mod folder or a mod's jar, opening a listed class,
// the one-click run, extracting classes and showing files in the file manager. The long ones run in the core
// on a worker thread (LongRun); the window draws what they found and takes over the class the run left.

#include "MainWindow.h"

#include "LongRun.h"
#include "ReportList.h"
#include "ThreadRelayPort.h"
#include "classfile/ClassLocation.h"
#include "common/Settings.h"
#include "modfolder/ClassExtraction.h"
#include "session/ModLocaliser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QThread>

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
    modJar_ = jar;
    modList_->clearContents();
    modList_->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        modList_->setItem(row, 0, new QTableWidgetItem(list[row].FileName));
        modList_->setItem(row, 1, new QTableWidgetItem(list[row].Path));
    }
}

int MainWindow::selectedModRow() const
{
    return SelectedRow(modList_);
}

void MainWindow::openModFolder()
{
    const QString folder = chooseFolder(QStringLiteral("请选择语言包对应的Mod文件夹"));
    if (folder.isEmpty())
        return;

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
        run.exec([&] { index = indexer.run(folder, sections); });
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
    const Result<ModIndexResult> indexed = IndexModJar(jar, langpack_->LanguageSections);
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
    if (modJar_.isEmpty())
        session_.OpenClassFile(path);
    else
        session_.OpenClassAt(ClassLocation::inJarFile(modJar_, path.mid(JarEntryPath(modJar_, {}).size())));
}

void MainWindow::askAndLocaliseModClasses()
{
    if (modList_->rowCount() == 0 || selectedModRow() < 0) {
        setStatus(QStringLiteral("还未打开MOD文件夹"));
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
    ExtractSelectedClass(modClassList(), selectedModRow(), langpack_->LanguagePackFileName, programFolder_,
                         *this, *desktop_);
}

void MainWindow::extractAllClasses()
{
    ExtractAllClasses(modClassList(), selectedModRow(), langpack_->LanguagePackFileName, programFolder_,
                      *this, *desktop_);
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

void MainWindow::revealClassInFileManager()
{
    if (session_.ClassFileName.isEmpty()) {
        setStatus(QStringLiteral("还未打开class文件"));
        return;
    }
    RevealInFileManager(*desktop_, session_.ClassFileName);
}

} // namespace orvane
