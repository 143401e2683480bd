/*
 * Turns the string-list commands into calls on ClassModel, asking and reporting through port_.
 * Every open passes through load, which reports a failed read, lets the mod at work supply the
 * class when it holds it, and otherwise loads it. Every save passes through SaveClassFile, which
 * retries once with Overwrite::Yes after the user agrees to overwrite a file changed on disk.
 * Commands that replace the loaded class run AskUnsavedChanges first, whose Yes saves before
 * switching. The search keeps its place in SearchKeyword and SearchNextIndex between calls.
 */
#include "session/ClassSession.h"

#include "classfile/ClassLocation.h"
#include "classfile/ClassStore.h"
#include "common/AsciiText.h"
#include "text/TranslationCheck.h"

#include <QFileInfo>

namespace orvane
{

ClassSession::ClassSession(UserPort &port, QObject *parent) : ClassModel(port, parent)
{
}

OpenOutcome ClassSession::load(OpenedClass &&opened)
{
    // A failed read is reported here; a null value means the file is no class, and that stays
    // silent.
    if (!opened) {
        port_.showError(opened.failure().reason);
        return OpenOutcome::Failed;
    }
    if (!opened.value())
        return OpenOutcome::NotAClass;
    if (modWork_) {
        // The class on show goes back to the mod's work with its changes; a class the work holds is
        // taken as it is there, not read again from disk.
        modWork_->takeBackFromSession();
        // When the work holds the class at that location it becomes the session's class and the
        // status is set here, because loadClass is skipped.
        if (modWork_->handOutToSession(opened.value()->location)) {
            port_.setStatus(QStringLiteral("打开【") + ClassName() + QStringLiteral("】文件成功！"));
            return OpenOutcome::Loaded;
        }
    }
    loadClass(std::move(*opened.value()));
    return OpenOutcome::Loaded;
}

OpenOutcome ClassSession::OpenClassFile(const QString &path)
{
    return load(orvane::OpenClassFile(path));
}

OpenOutcome ClassSession::OpenClassAt(const ClassLocation &where)
{
    return load(orvane::OpenClassAt(where));
}

OpenOutcome ClassSession::OpenJarClass(const JarArchive &jar, const QString &entry,
                                       const QByteArray &changedBytes)
{
    return load(orvane::OpenJarClass(jar, entry, changedBytes));
}

QString SignatureRemovedLine(const QString &jarName)
{
    return QStringLiteral("【%1】已签名：改动的class在签名范围内，已移除签名文件（原文件保存在.bak）")
        .arg(jarName);
}

Saved ClassSession::SaveClassFile(SaveCaller caller)
{
    const bool inJar = location().inJar();
    QStringList removedSignature;
    // The first try stops on a change on disk instead of overwriting; removedSignature collects
    // signature files dropped from a jar across both tries.
    Result<FileState, WriteStop> written = SaveLoadedClass(loaded(), Overwrite::Ask, &removedSignature);
    // Only ChangedOnDisk leads to the question; every other failure falls through to the error box
    // below.
    if (!written && written.failure().kind == WriteStop::ChangedOnDisk) {
        // Inside a jar the question names the location's short name, while the status line names
        // the class.
        const QString named = inJar ? location().shortName() : ClassName();
        const Answer answer = port_.ask(
            QStringLiteral("【%1】在打开后已被其他程序修改，是否覆盖？").arg(named), QuestionKind::YesNo);
        if (answer != Answer::Yes) {
            port_.setStatus(inJar ? QStringLiteral("未保存【%1】：jar文件已被其他程序修改").arg(ClassName())
                                  : QStringLiteral("未保存【%1】：文件已被其他程序修改").arg(ClassName()));
            return SaveStop::KeptChanged;
        }
        // The retry overwrites without checking again; if it fails, the error box below reports
        // it.
        written = SaveLoadedClass(loaded(), Overwrite::Yes, &removedSignature);
    }
    if (!written) {
        port_.showError(written.failure().reason);
        return SaveStop::Failed;
    }
    // The log line comes only after a successful write and names the jar by its file name.
    if (!removedSignature.isEmpty())
        port_.appendLog(SignatureRemovedLine(QFileInfo(location().File).fileName()));
    // Only a successful write reaches markSaved, with the new file state.
    markSaved(written.value(), caller);
    return {};
}

Answer ClassSession::AskUnsavedChanges()
{
    // The changes of a class of the mod at work stay there when another class is opened.
    if (!DataModified || (modWork_ && modWork_->keeps(location())))
        return Answer::Yes;
    const Answer answer = port_.ask(QStringLiteral("数据已修改，是否保存？"), QuestionKind::YesNoCancel);
    // A save that failed ends the command like Cancel: going on would drop the replacements.
    if (answer == Answer::Yes && !SaveClassFile(SaveCaller::UnsavedQuestion))
        return Answer::Cancel;
    return answer;
}

void ClassSession::OpenClassByDialog()
{
    if (AskUnsavedChanges() == Answer::Cancel)
        return;
    const QString path =
        port_.chooseOpenFile(QStringLiteral("class或jar格式文件(*.class *.jar)|*.class;*.jar"), QString());
    if (path.isEmpty())
        return;
    // A jar holds no class to edit in place: it is a mod, whose classes are listed.
    if (jarOpener_ && HasJarSuffix(path))
        jarOpener_(path);
    else if (OpenClassFile(path) == OpenOutcome::NotAClass)
        port_.setStatus(QStringLiteral("所选文件不是class文件，未打开"));
}

void ClassSession::SaveByButton()
{
    if (ShownRows.isEmpty()) {
        port_.inform(QStringLiteral("没有内容，请不要点击保存噢！"), ReminderTitle());
        return;
    }
    // A save that stops has said why in its box or on the status line; the button has nothing to add.
    (void)SaveClassFile(SaveCaller::SaveButton);
}

bool ClassSession::DropNameTest(const QString &path)
{
    // right(5) takes the last five characters, so "Foo.CLASS" passes, and so does "Myclass" with
    // no dot; a shorter path never matches.
    return foldAsciiCase(path.right(5)) == u"class";
}

void ClassSession::OpenDroppedFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Only the first file counts, with its whole path however long.
    const QString path = paths.first();
    // Taken before asking, since the Yes save may change DataModified.
    const bool wasModified = DataModified;
    Answer answer = Answer::No;
    if (wasModified) {
        answer = AskUnsavedChanges();
        if (answer == Answer::Cancel)
            return;
    }
    if (DropNameTest(path))
        OpenClassFile(path);
    else if (answer != Answer::Yes || !wasModified)
        port_.setStatus(QStringLiteral("您拖拽的文件不是class格式文件"));
}

void ClassSession::ReplaceCommand(int row, const QString &text)
{
    if (ShownRows.isEmpty()) {
        port_.setStatus(QStringLiteral("请先打开Class文件"));
        return;
    }
    const int entry = EntryOfRow(row);
    if (entry < 0) {
        port_.setStatus(QStringLiteral("还未选择需要替换的项目"));
        return;
    }
    ReplaceTyped(*this, entry, text);
}

bool ReplaceTyped(ClassModel &model, int entry, const QString &text)
{
    UserPort &port = model.port();
    // A refused text ends here before any question is asked.
    const QString refusal = ClassModel::TypedTextRefusal(text);
    if (!refusal.isEmpty()) {
        port.setStatus(refusal);
        return false;
    }
    // A name is asked about only when the text would be taken; No is the answer that keeps the class
    // running.
    const StringEntry &e = model.StringEntries[entry];
    // checkReplacement runs before ask and && short-circuits, so no question is asked about a text
    // the model would not take anyway.
    if (e.Kind == StringKind::Name && model.checkReplacement(entry, text).ok() &&
        port.ask(ClassModel::NameQuestion(), QuestionKind::YesNoDefaultNo) != Answer::Yes)
        return false;
    // A name that is also guarded gets both questions in turn; No to either stops the replacement.
    if (model.isGuarded(entry) && model.checkReplacement(entry, text).ok() &&
        port.ask(ClassModel::GuardedUseQuestion(), QuestionKind::YesNoDefaultNo) != Answer::Yes)
        return false;
    // A difference from the original only warns: the translator may mean it.
    const QString findings = FindingsText(CheckTranslation(e.Text, text));
    if (!model.ReplaceEntry(entry, text))
        return false;
    // Only when there are findings is the status rewritten, as the replaced status plus the
    // warning in brackets.
    if (!findings.isEmpty())
        port.setStatus(model.replacedStatus(entry, text) + QStringLiteral("（警告：") + findings + u'）');
    return true;
}

void ClassSession::UndoRowCommand(int row)
{
    const int entry = EntryOfRow(row);
    // Both failing cases share the not-open message.
    if (ShownRows.isEmpty() || entry < 0) {
        port_.setStatus(QStringLiteral("class文件未打开"));
        return;
    }
    if (!StringEntries[entry].Replaced) {
        port_.setStatus(QStringLiteral("本次打开，该行未汉化"));
        return;
    }
    // A failed restore adds nothing here; on success the status shows the entry's text as it is
    // after the restore.
    if (!RestoreEntry(entry))
        return;
    port_.setStatus(QStringLiteral("该行已还原为【") + StringEntries[entry].Text + QStringLiteral("】"));
}

void ClassSession::UndoAllCommand(int row)
{
    if (ShownRows.isEmpty() || EntryOfRow(row) < 0) {
        port_.setStatus(QStringLiteral("class文件未打开"));
        return;
    }
    if (port_.ask(QStringLiteral("确定撤销本class文件的全部汉化操作？"), QuestionKind::YesNo) != Answer::Yes)
        return;
    // Both flags gather across the two passes: the last failure's reason is the one shown, and any
    // failure replaces the success message.
    bool restoredAny = false;
    QString failure;
    // The split strings last: by then every name replaced is back, so each join finds every reference.
    for (const bool splitOnes : {false, true}) {
        for (int r = 0; r < ShownRows.size(); ++r) {
            const int entry = ShownRows[r];
            if (!StringEntries[entry].Replaced || isSplit(entry) != splitOnes)
                continue;
            // The selection is requested for every row tried, so the last row touched ends up
            // selected.
            Q_EMIT rowSelectionRequested(r);
            if (const Outcome restored = RestoreEntry(entry); restored)
                restoredAny = true;
            else
                failure = restored.reason();
        }
    }
    if (!failure.isEmpty())
        port_.setStatus(failure);
    else
        port_.setStatus(restoredAny ? QStringLiteral("撤销全部汉化完成")
                                    : QStringLiteral("本次打开，还未进行过汉化操作"));
}

bool ClassSession::ReplacedOnlyCommand(bool ticked)
{
    // Unticking always shows the full list. Ticking with no replaced row shown falls back to the
    // full list and returns false, so the box is unticked.
    if (!ticked) {
        FillClassList(false);
        return false;
    }
    FillClassList(true);
    if (!ShownRows.isEmpty())
        return true;
    port_.setStatus(QStringLiteral("没有替换过的项目"));
    FillClassList(false);
    return false;
}

bool ClassSession::TextsOnlyCommand(bool ticked)
{
    // The flag is set before refillFiltered rebuilds the list under it.
    ShowTextsOnly = ticked;
    return refillFiltered();
}

bool ClassSession::DisplayOnlyCommand(bool ticked)
{
    ShowDisplayOnly = ticked;
    return refillFiltered();
}

bool ClassSession::refillFiltered()
{
    // With the replaced-only view off, the list is simply refilled; with it on,
    // ReplacedOnlyCommand(true) refills and may turn the view off when no replaced row remains.
    if (!ShowReplacedOnly) {
        FillClassList(false);
        return false;
    }
    return ReplacedOnlyCommand(true);
}

void ClassSession::SearchCommand(const QString &keyword, bool caseSensitive)
{
    if (ShownRows.isEmpty()) {
        port_.setStatus(QStringLiteral("请先打开Class文件"));
        return;
    }
    if (keyword.isEmpty()) {
        port_.setStatus(QStringLiteral("请输入关键词"));
        return;
    }
    // The same keyword continues after the last hit. SearchKeyword is stored only on a hit, so a
    // new word that was not found still counts as new next time.
    const bool continued = keyword == SearchKeyword;
    // Case-insensitive search folds only A-Z, on both the key and the text.
    const QString key = caseSensitive ? keyword : foldAsciiCase(keyword);
    for (int r = continued ? SearchNextIndex : 0; r < ShownRows.size(); ++r) {
        const StringEntry &e = StringEntries[ShownRows[r]];
        const QString text = toVisible(e.Text, VisibleModeOf(e));
        const bool hit = caseSensitive ? text.contains(key) : foldAsciiCase(text).contains(key);
        if (hit) {
            SearchNextIndex = r + 1;
            SearchKeyword = keyword;
            Q_EMIT rowSelectionRequested(r);
            return;
        }
    }
    // With hits at rows 2 and 5, successive searches select 2, then 5, then report the last row,
    // then select 2 again; a fresh word with no hit reports not found.
    SearchNextIndex = 0;
    port_.setStatus(continued ? QStringLiteral("已经搜索到最后一行") : QStringLiteral("未找到关键词"));
}

} // namespace orvane
