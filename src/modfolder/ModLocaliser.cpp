#include "modfolder/ModLocaliser.h"

#include "common/FileLock.h"

#include <QFileInfo>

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

ClassResult ModLocaliser::localise(const QString &path)
{
    ClassResult result;
    result.Path = path;
    const QString name = QFileInfo(path).fileName();
    // Rows of another section are never applied: a class its pack does not name stays as it is.
    if (!pack_->LanguageSections.contains(name)) {
        result.Step = ClassStep::NoSection;
        result.Reason = QStringLiteral("【%1】语言包中没有这个class的语言文本，未修改").arg(name);
        runPort_->appendLog(result.Reason);
        return result;
    }

    // Another run on this class waits from the read to the end of the save.
    const FileLock lock(path);
    runPort_->holdErrors(true);
    const OpenOutcome opened = session_->OpenClassFile(path);
    const QString openError = runPort_->heldError();
    runPort_->holdErrors(false);
    if (opened == OpenOutcome::Failed) {
        result.Step = ClassStep::Unreadable;
        result.Reason = openError;
    } else if (opened == OpenOutcome::NotAClass) {
        const QFileInfo info(path);
        const bool there = info.exists() || info.isSymLink();
        result.Step = there ? ClassStep::NotAClass : ClassStep::Missing;
        result.Reason =
            there ? QStringLiteral("不是class文件（为空或不含 CA FE BA BE）") : QStringLiteral("文件不存在");
    } else if (!pack_->LanguageTextMatched) {
        // The pack changed on disk and cannot be read now: its rows on show are not this class's.
        result.Step = ClassStep::PackUnreadable;
        result.Reason = openError;
    }
    if (opened != OpenOutcome::Loaded || !pack_->LanguageTextMatched) {
        skip(result);
        return result;
    }

    lastClassRow_ = -1;
    lastTextRow_ = -1;
    result.Counts = pack_->ApplyAllRows();
    // A class without any candidate string has nothing the rows could change; it is neither backed
    // up nor written.
    if (session_->StringEntries.isEmpty()) {
        result.Step = ClassStep::NotWritten;
        return result;
    }
    // The save refuses to write a class whose backup it cannot make.
    if (!session_->SaveClassFile(SaveCaller::SaveButton)) {
        const bool kept = session_->lastSaveOutcome() == SaveOutcome::KeptChanged;
        result.Step = kept ? ClassStep::KeptChanged : ClassStep::SaveFailed;
        result.Reason = runPort_->status();
        return result;
    }
    result.Step = ClassStep::Saved;
    return result;
}

LocaliseTotals ModLocaliser::run(const QStringList &paths)
{
    LocaliseTotals totals;
    totals.ClassCount = int(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        if (cancelled_.load(std::memory_order_relaxed)) {
            totals.Cancelled = true;
            break;
        }
        if (progress_) {
            progress_(i, int(paths.size()), paths[i]);
            if (cancelled_.load(std::memory_order_relaxed)) {
                totals.Cancelled = true;
                break;
            }
        }
        const ClassResult result = localise(paths[i]);
        switch (result.Step) {
        case ClassStep::Saved:
        case ClassStep::NotWritten:
            totals.LanguageTextTotal += result.Counts.Rows;
            totals.LocalisedTotal += result.Counts.Localised;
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
        if (finished_)
            finished_(result);
        if (totals.Ended)
            break;
    }
    return totals;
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
    return text + QStringLiteral("\r\r") + credit;
}

} // namespace orvane
