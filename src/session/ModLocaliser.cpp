#include "session/ModLocaliser.h"

#include "archive/JarArchive.h"
#include "classfile/ClassStore.h"
#include "common/FileLock.h"

#include <QFileInfo>

#include <optional>

namespace orvane
{

// What the run's own session and pack say goes on to the caller's port, except that an error of the
// open is held for the run to word as a skipped row, and nothing clears the caller's log.
class ModLocaliser::RunPort : public UserPort
{
  public:
    explicit RunPort(UserPort &outer) : outer_(outer) {}

    void holdErrors(bool hold)
    {
        holding_ = hold;
        heldError_.clear();
    }
    QString heldError() const { return heldError_; }

    void setStatus(const QString &text) override
    {
        status_ = text;
        outer_.setStatus(text);
    }
    QString status() const override { return status_; }
    void appendLog(const QString &line) override { outer_.appendLog(line); }
    void clearLog() override {}
    Answer ask(const QString &text, QuestionKind kind) override { return outer_.ask(text, kind); }
    void inform(const QString &text, const QString &title) override { outer_.inform(text, title); }
    void showError(const QString &text) override
    {
        if (holding_)
            heldError_ = text;
        else
            outer_.showError(text);
    }
    // A run names every file itself.
    QString chooseOpenFile(const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &) override { return {}; }

  private:
    UserPort &outer_;
    QString status_;
    bool holding_ = false;
    QString heldError_;
};

ModLocaliser::ModLocaliser(UserPort &port)
    : runPort_(std::make_unique<RunPort>(port)), session_(std::make_unique<ClassSession>(*runPort_)),
      pack_(std::make_unique<LanguagePack>(*session_, *runPort_))
{
    // The selections the window ends with are those the last class's rows asked for.
    QObject::connect(session_.get(), &ClassSession::rowSelectionRequested, session_.get(),
                     [this](int row) { lastClassRow_ = row; });
    QObject::connect(pack_.get(), &LanguagePack::textRowSelectionRequested, pack_.get(),
                     [this](int row) { lastTextRow_ = row; });
}

ModLocaliser::~ModLocaliser() = default;

bool ModLocaliser::importPack(const QString &path)
{
    return pack_->ImportLanguagePackFile(path);
}

void ModLocaliser::sharePack(const LanguagePack &imported)
{
    pack_->SharePackOf(imported);
}

void ModLocaliser::moveToThread(QThread *thread)
{
    session_->moveToThread(thread);
    pack_->moveToThread(thread);
}

void ModLocaliser::skip(ClassResult &result)
{
    if (skipReport_ == SkipReport::Error) {
        // The words orvane-cli apply has always used for these.
        if (result.Step == ClassStep::Missing || result.Step == ClassStep::NotAClass)
            runPort_->showError(
                QStringLiteral("【%1】不是class文件（文件不存在、为空或不含 CA FE BA BE）").arg(result.Path));
        else
            runPort_->showError(result.Reason);
        return;
    }
    runPort_->appendLog(QStringLiteral("已跳过【%1】：%2").arg(result.Path, result.Reason));
}

ClassResult ModLocaliser::localise(const ClassLocation &where, const JarArchive *jar,
                                   const QByteArray &changedBytes)
{
    ClassResult result;
    result.Path = where.path();
    const QString name = where.fileName();
    // Rows of another section are never applied: a class its pack does not name stays as it is. A
    // module names a class by the name the class gives itself, which is read when it is opened.
    const auto noSection = [&] {
        result.Step = ClassStep::NoSection;
        result.Reason = QStringLiteral("【%1】语言包中没有这个class的语言文本，未修改").arg(name);
        runPort_->appendLog(result.Reason);
        return result;
    };
    const bool module = pack_->isModule();
    if (!module && pack_->lastSectionIndex(name) < 0)
        return noSection();

    // Another run on this class waits from the read to the end of the save; a jar's run holds the
    // jar's lock for the whole run.
    std::optional<FileLock> lock;
    if (!jar)
        lock.emplace(where.File);
    runPort_->holdErrors(true);
    const OpenOutcome opened =
        jar ? session_->OpenJarClass(*jar, where.Entry, changedBytes) : session_->OpenClassFile(where.File);
    const QString openError = runPort_->heldError();
    runPort_->holdErrors(false);
    if (opened == OpenOutcome::Failed) {
        result.Step = ClassStep::Unreadable;
        result.Reason = openError;
    } else if (opened == OpenOutcome::NotAClass) {
        bool there = false;
        if (jar) {
            there = jar->indexOf(where.Entry) >= 0;
        } else {
            const QFileInfo info(where.File);
            there = info.exists() || info.isSymLink();
        }
        result.Step = there ? ClassStep::NotAClass : ClassStep::Missing;
        result.Reason = there ? QStringLiteral("不是class文件（为空或不含 CA FE BA BE）")
                        : jar ? QStringLiteral("jar中没有这个文件")
                              : QStringLiteral("文件不存在");
    } else if (!pack_->LanguageTextMatched && !module) {
        // The pack changed on disk and cannot be read now: its rows on show are not this class's.
        result.Step = ClassStep::PackUnreadable;
        result.Reason = openError;
    }
    if (opened != OpenOutcome::Loaded || (!pack_->LanguageTextMatched && !module)) {
        skip(result);
        return result;
    }
    if (!pack_->LanguageTextMatched)
        return noSection();

    lastClassRow_ = -1;
    lastTextRow_ = -1;
    result.Counts = pack_->ApplyAllRows();
    // A class whose bytes came out as they were (none of the rows matched, or they had been applied
    // by an earlier run) is neither backed up nor written: its backup keeps the original, which a
    // second run of the same pack would otherwise replace with the localised class.
    if (!session_->ChangedSinceOpen()) {
        result.Step = ClassStep::NotWritten;
        if (!jar) {
            // Rows that replaced a string by the same bytes leave nothing to save.
            session_->MarkUnchanged();
            const QString unchanged = QStringLiteral("【%1】没有变化，未保存").arg(name);
            runPort_->appendLog(unchanged);
            runPort_->setStatus(unchanged);
        }
        return result;
    }
    if (jar) {
        result.Step = ClassStep::Saved;
        return result;
    }
    // The save refuses to write a class whose backup it cannot make.
    if (const Saved saved = session_->SaveClassFile(SaveCaller::SaveButton); !saved) {
        result.Step =
            saved.failure() == SaveStop::KeptChanged ? ClassStep::KeptChanged : ClassStep::SaveFailed;
        result.Reason = runPort_->status();
        return result;
    }
    result.Step = ClassStep::Saved;
    return result;
}

bool ModLocaliser::stopsBefore(int row, int rows, const QString &path)
{
    if (cancelled_.load(std::memory_order_relaxed))
        return true;
    if (progress_) {
        progress_(row, rows, path);
        if (cancelled_.load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

void ModLocaliser::tally(LocaliseTotals &totals, const ClassResult &result)
{
    switch (result.Step) {
    case ClassStep::Saved:
    case ClassStep::NotWritten:
        totals.LanguageTextTotal += result.Counts.Rows;
        totals.LocalisedTotal += result.Counts.Localised;
        totals.RefusedTotal += result.Counts.Refused;
        ++totals.ClassesDone;
        break;
    case ClassStep::NoSection:
        ++totals.ClassesDone;
        break;
    case ClassStep::Missing:
    case ClassStep::NotAClass:
    case ClassStep::Unreadable:
    case ClassStep::PackUnreadable:
        ++totals.ClassesSkipped;
        break;
    case ClassStep::SaveFailed:
    case ClassStep::KeptChanged:
        totals.Ended = true;
        break;
    }
}

LocaliseTotals ModLocaliser::run(const QStringList &paths)
{
    LocaliseTotals totals;
    totals.ClassCount = int(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        if (stopsBefore(i, int(paths.size()), paths[i])) {
            totals.Cancelled = true;
            break;
        }
        const ClassResult result = localise({paths[i], {}}, nullptr, {});
        tally(totals, result);
        if (finished_)
            finished_(result);
        if (totals.Ended)
            break;
    }
    return totals;
}

LocaliseTotals ModLocaliser::runJar(const QString &jar, const QStringList &entries)
{
    // Other runs on this jar wait until this one has written it.
    FileLock lock(jar);
    JarArchive archive;
    if (const Outcome error = archive.open(jar); !error) {
        LocaliseTotals totals;
        totals.ClassCount = int(entries.size());
        runPort_->showError(error.reason());
        totals.Ended = true;
        return totals;
    }
    return runOpenJar(archive, entries, lock);
}

LocaliseTotals ModLocaliser::runJar(JarArchive &&opened, const QStringList &entries)
{
    JarArchive archive = std::move(opened);
    if (!archive.isOpen()) {
        LocaliseTotals totals;
        totals.ClassCount = int(entries.size());
        runPort_->showError(QStringLiteral("无法汉化jar：jar没有打开"));
        totals.Ended = true;
        return totals;
    }
    FileLock lock(archive.path());
    return runOpenJar(archive, entries, lock);
}

LocaliseTotals ModLocaliser::runOpenJar(JarArchive &archive, const QStringList &entries, FileLock &lock)
{
    LocaliseTotals totals;
    totals.ClassCount = int(entries.size());
    const QString jar = archive.path();
    QHash<QString, QByteArray> changed;
    for (int i = 0; i < entries.size(); ++i) {
        const ClassLocation where = ClassLocation::inJarFile(jar, entries[i]);
        if (stopsBefore(i, int(entries.size()), where.path())) {
            totals.Cancelled = true;
            break;
        }
        // A section named twice applies to the class as the run left it the first time, as in a folder.
        const ClassResult result = localise(where, &archive, changed.value(entries[i]));
        if (result.Step == ClassStep::Saved)
            changed.insert(entries[i], session_->ClassHexText.bytes());
        tally(totals, result);
        if (finished_)
            finished_(result);
    }
    // A damaged class was skipped with its reason; the write below finds those the run did not read.
    totals.DamagedEntries = archive.damagedEntries();
    if (changed.isEmpty()) {
        // The class the run ends with is in the jar as it is.
        if (classLoaded() && session_->location().File == archive.path())
            session_->MarkSavedInJar(archive.stateAtOpen());
    } else {
        // What was done before a Cancel is kept, as in a folder, where each class is saved as it is done.
        writeJar(archive, changed, totals, lock);
    }
    tellDamaged(jar, totals.DamagedEntries);
    return totals;
}

void ModLocaliser::tellDamaged(const QString &jar, const QStringList &damaged)
{
    if (damaged.isEmpty())
        return;
    runPort_->appendLog(
        QStringLiteral("【%1】中有%2个条目已损坏（数据无法解压，或与声明的大小、CRC校验值不符）："
                       "%3。这些条目未汉化，在jar中保持原样")
            .arg(QFileInfo(jar).fileName())
            .arg(damaged.size())
            .arg(damaged.join(QStringLiteral("、"))));
}

void ModLocaliser::writeJar(JarArchive &archive, const QHash<QString, QByteArray> &changed,
                            LocaliseTotals &totals, FileLock &lock)
{
    const QString jar = archive.path();
    const QString name = QFileInfo(jar).fileName();
    QStringList removedSignature;
    // The archive the run read from, unless another program changed the jar meanwhile: it is not
    // opened and checked a second time. The entries copied as they were are checked on the way: the
    // new jar must not pass on a damaged one without a word.
    QStringList damagedCopies;
    bool sameArchive = true;
    const FileWriter write = [&](const FileState &) -> Result<FileState> {
        JarWriteOptions options;
        options.damagedCopies = &damagedCopies;
        options.removedSignature = &removedSignature;
        sameArchive = archive.isOpen();
        const Outcome error =
            sameArchive ? WriteJar(std::move(archive), changed, options) : WriteJar(jar, changed, options);
        const FileState written = FileState::of(jar);
        if (!error)
            return error.failure();
        return written;
    };
    Result<FileState, WriteStop> written =
        GuardedWrite(lock, jar, archive.stateAtOpen(), Overwrite::Ask, false, write);
    if (!written && written.failure().kind == WriteStop::ChangedOnDisk) {
        const Answer answer = runPort_->ask(
            QStringLiteral("【%1】在打开后已被其他程序修改，是否覆盖？").arg(name), QuestionKind::YesNo);
        // The other entries are then copied from the jar as it is by now, not as the run opened it.
        archive.close();
        if (answer != Answer::Yes) {
            runPort_->setStatus(
                QStringLiteral("未保存【%1】：jar文件已被其他程序修改，本次汉化的%2个class都未写入")
                    .arg(name)
                    .arg(changed.size()));
            totals.Ended = true;
            totals.JarKeptChanged = true;
            return;
        }
        written = GuardedWrite(lock, jar, {}, Overwrite::Yes, false, write);
    }
    if (!written && written.failure().kind == WriteStop::Gone) {
        // A jar deleted (or moved away) during the run is not written anew from the copy the run read:
        // the user took it away, and the question about another program's change would not fit.
        runPort_->setStatus(
            QStringLiteral("【%1】写入失败，本次汉化的%2个class都未保存").arg(name).arg(changed.size()));
        runPort_->showError(QStringLiteral("无法写入【%1】：jar文件已不存在\n本次一键汉化的%2个class都未保存")
                                .arg(jar)
                                .arg(changed.size()));
        totals.Ended = true;
        return;
    }
    if (!written) {
        runPort_->setStatus(
            QStringLiteral("【%1】写入失败，本次汉化的%2个class都未保存").arg(name).arg(changed.size()));
        runPort_->showError(written.failure().reason +
                            QStringLiteral("\n本次一键汉化的%1个class都未保存，【%2】保持原样")
                                .arg(changed.size())
                                .arg(name));
        totals.Ended = true;
        return;
    }
    totals.ClassesWritten = int(changed.size());
    if (!removedSignature.isEmpty()) {
        totals.SignatureRemoved.append(name);
        runPort_->appendLog(SignatureRemovedLine(name));
    }
    // A damaged class the run read was copied as it was, and is found again; one the jar another program
    // left meanwhile no longer holds is not the written jar's.
    if (sameArchive) {
        for (const QString &entry : std::as_const(totals.DamagedEntries)) {
            if (!damagedCopies.contains(entry))
                damagedCopies.append(entry);
        }
    }
    totals.DamagedEntries = damagedCopies;
    // The class the run ends with is in the jar as written: its bytes, or the bytes it was opened with.
    if (classLoaded() && session_->location().File == jar)
        session_->MarkSavedInJar(written.value());
    runPort_->setStatus(QStringLiteral("保存【%1】文件成功！写入了%2个class").arg(name).arg(changed.size()));
}

QString LocaliseTotalsLine(const LocaliseTotals &totals)
{
    return QStringLiteral("语言文本总计%1处，其中汉化成功%2处！")
        .arg(totals.LanguageTextTotal)
        .arg(totals.LocalisedTotal);
}

QString LocaliseSummaryText(const LocaliseTotals &totals, const QString &credit)
{
    QString text = QStringLiteral("           ") +
                   (totals.Cancelled ? QStringLiteral("一键汉化已取消") : QStringLiteral("一键汉化完成")) +
                   QStringLiteral("\r\r") + LocaliseTotalsLine(totals);
    if (totals.Cancelled) {
        const int processed = totals.ClassesDone + totals.ClassesSkipped;
        text += QStringLiteral("\r已处理%1个class，其余%2个未改动")
                    .arg(processed)
                    .arg(totals.ClassCount - processed);
    }
    if (totals.ClassesSkipped > 0)
        text += QStringLiteral("\r%1个class无法读取，已跳过，详见记录").arg(totals.ClassesSkipped);
    for (const QString &jar : totals.SignatureRemoved)
        text += u'\r' + SignatureRemovedLine(jar);
    if (const QStringList &damaged = totals.DamagedEntries; !damaged.isEmpty()) {
        // A jar damaged throughout would fill the box: the record names them all.
        constexpr int shown = 5;
        text += QStringLiteral("\rjar中有%1个条目已损坏，未汉化，保持原样：%2")
                    .arg(damaged.size())
                    .arg(damaged.mid(0, shown).join(QStringLiteral("、")) +
                         (damaged.size() > shown ? QStringLiteral("等") : QString()));
        if (damaged.size() > shown)
            text += QStringLiteral("，详见记录");
    }
    return text + QStringLiteral("\r\r") + credit;
}

} // namespace orvane
