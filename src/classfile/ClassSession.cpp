#include "classfile/ClassSession.h"

#include "classfile/StringCodec.h"
#include "common/FileIO.h"
#include "common/FileLock.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvane
{

ClassSession::ClassSession(UserPort &port, QObject *parent) : QObject(parent), port_(port)
{
}

QString ClassSession::ClassName() const
{
    return QFileInfo(ClassFileName).fileName();
}

int ClassSession::EntryOfRow(int row) const
{
    return row >= 0 && row < ShownRows.size() ? ShownRows[row] : -1;
}

int ClassSession::RowOfEntry(int entry) const
{
    // ShownRows ascends under every filter.
    const auto it = std::lower_bound(ShownRows.begin(), ShownRows.end(), entry);
    return it != ShownRows.end() && *it == entry ? int(it - ShownRows.begin()) : -1;
}

bool ClassSession::ReadClassHexText(const QString &path, HexImage &image, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        image = HexImage();
        return true;
    }
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    if (info.isDir()) {
        error = QStringLiteral("无法打开【%1】：这是一个文件夹，不是class文件").arg(name);
        return false;
    }
    // A named pipe or a device would block the open or never end; only plain files are read.
    if (!info.isFile()) {
        error = QStringLiteral("无法打开【%1】：这不是普通文件，不是class文件").arg(name);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("无法读取【%1】：%2").arg(name, file.errorString());
        return false;
    }
    if (file.size() > MaxClassFileSize) {
        error = QStringLiteral("无法打开【%1】：文件过大（%2 字节），class文件不会超过 %3 字节")
                    .arg(name)
                    .arg(file.size())
                    .arg(MaxClassFileSize);
        return false;
    }
    QByteArray bytes;
    if (!ReadBounded(file, MaxClassFileSize, bytes)) {
        error = QStringLiteral("无法读取【%1】：%2").arg(name, file.errorString());
        return false;
    }
    if (bytes.size() > MaxClassFileSize) {
        error = QStringLiteral("无法打开【%1】：文件过大，class文件不会超过 %2 字节")
                    .arg(name)
                    .arg(MaxClassFileSize);
        return false;
    }
    image = HexImage(std::move(bytes));
    return true;
}

OpenOutcome ClassSession::OpenClassFile(const QString &path)
{
    // Taken before the read: a change while it reads then shows as a change at the save.
    const FileState state = FileState::of(path);
    HexImage image;
    QString error;
    if (!ReadClassHexText(path, image, error)) {
        port_.showError(error);
        return OpenOutcome::Failed;
    }
    if (!image.hasClassMagic())
        return OpenOutcome::NotAClass;

    ClassHexText = std::move(image);
    openedBytes_ = ClassHexText.bytes();
    knownState_ = state;
    ClassFileName = path;
    StringEntries = ScanClassStrings(ClassHexText);
    FillClassList(false);
    SearchKeyword.clear();
    SearchNextIndex = 0;
    HexLengthBefore = 0;
    HexLengthAfter = 0;
    port_.setStatus(QStringLiteral("打开【") + ClassName() + QStringLiteral("】文件成功！"));
    DataModified = false;
    Q_EMIT classOpened();
    return OpenOutcome::Loaded;
}

QString ClassSession::backUpClassFile(const FileState &now, const QString &backup)
{
    const QString name = ClassName();
    // The backup replaces only a plain file or nothing: through a link it would overwrite whatever
    // the link points at.
    const QFileInfo there(backup);
    if (there.isSymLink() || there.isJunction())
        return QStringLiteral("备份位置【%1】是一个链接，不会写入。【%2】未保存").arg(backup, name);
    if (there.isDir())
        return QStringLiteral("备份位置【%1】是一个文件夹，不会写入。【%2】未保存").arg(backup, name);
    if (there.exists() && !there.isFile())
        return QStringLiteral("备份位置【%1】不是普通文件，不会写入。【%2】未保存").arg(backup, name);
    // A pipe or a device standing at the class's name now would block the read or never end.
    if (!now.regular)
        return QStringLiteral("无法备份【%1】：这不是普通文件。【%2】未保存").arg(ClassFileName, name);
    QString reason;
    WriteOptions options;
    options.inPlaceFallback = true; // an old backup is written over in a folder that takes no new file
    options.modeOf = &now;
    switch (CopyFileAtomically(ClassFileName, backup, reason, options)) {
    case CopyFailure::None:
        return {};
    case CopyFailure::Read:
        return QStringLiteral("无法读取【%1】以备份：%2。【%3】未保存").arg(ClassFileName, reason, name);
    case CopyFailure::Write:
        break;
    }
    return QStringLiteral("无法写入备份【%1】：%2。【%3】未保存").arg(backup, reason, name);
}

bool ClassSession::SaveClassFile(SaveCaller caller)
{
    lastSaveOutcome_ = SaveOutcome::Failed;
    // Other runs of the program wait from the check to the end of the write, but not while the user
    // reads a question or an error box.
    FileLock lock(ClassFileName);
    FileState now = FileState::of(ClassFileName);
    // A file deleted meanwhile holds no one's work: it is written anew, without a question.
    if (now.exists && !now.sameVersion(knownState_)) {
        lock.release();
        const Answer answer =
            port_.ask(QStringLiteral("【%1】在打开后已被其他程序修改，是否覆盖？").arg(ClassName()),
                      QuestionKind::YesNo);
        if (answer != Answer::Yes) {
            port_.setStatus(QStringLiteral("未保存【%1】：文件已被其他程序修改").arg(ClassName()));
            lastSaveOutcome_ = SaveOutcome::KeptChanged;
            return false;
        }
        lock.acquire();
        now = FileState::of(ClassFileName);
    }

    // The backup is the file as it is on disk just before this save. A file that is gone has none, and
    // a backup already there is then left as it is.
    const QString backup = ClassFileName + QStringLiteral(".bak");
    QString error = now.exists ? backUpClassFile(now, backup) : QString();
    FileState written;
    if (error.isEmpty()) {
        QString reason;
        WriteOptions options;
        options.inPlaceFallback = true;
        options.written = &written;
        if (!WriteFileAtomically(ClassFileName, ClassHexText.bytes(), reason, options)) {
            error = QStringLiteral("无法保存【%1】：%2").arg(ClassFileName, reason);
            if (now.exists)
                error += QStringLiteral("（保存前的文件在【%1】）").arg(backup);
        }
    }
    lock.release();
    if (!error.isEmpty()) {
        port_.showError(error);
        return false;
    }
    knownState_ = written;
    lastSaveOutcome_ = SaveOutcome::Saved;
    port_.setStatus(QStringLiteral("保存【") + ClassName() + QStringLiteral("】文件成功！"));
    DataModified = false;
    Q_EMIT classSaved(caller);
    return true;
}

void ClassSession::FillClassList(bool replacedOnly)
{
    ShowReplacedOnly = replacedOnly;
    ShownRows.clear();
    ShownRows.reserve(StringEntries.size());
    for (int i = 0; i < StringEntries.size(); ++i) {
        const StringEntry &e = StringEntries[i];
        if ((!replacedOnly || e.Replaced) && (!ShowTextsOnly || ShownAsText(e.Kind)))
            ShownRows.append(i);
    }
    Q_EMIT listFilled();
}

bool ClassSession::ShownAsText(StringKind kind)
{
    return kind != StringKind::Name && kind != StringKind::Stray;
}

VisibleTextMode ClassSession::VisibleModeOf(const StringEntry &entry)
{
    return entry.Kind == StringKind::Recipe ? VisibleTextMode::Recipe : VisibleTextMode::Plain;
}

bool ClassSession::splice(int index, QByteArrayView newBytes, int declaredLength)
{
    StringEntry &e = StringEntries[index];
    const auto n = declaredLength < 0 ? newBytes.size() : declaredLength;
    // Both length bytes are written, so a string of 256 bytes or more keeps a valid length.
    QByteArray piece;
    piece.reserve(newBytes.size() + 2);
    piece.append(char((n >> 8) & 0xFF));
    piece.append(char(n & 0xFF));
    piece.append(newBytes.data(), newBytes.size());

    // A string cut off by the end of the file occupies fewer bytes than its length says.
    const QByteArray &old = ClassHexText.bytes();
    const qsizetype high = ByteOffsetOf(e.Position) - 1;
    const qsizetype occupied = std::min<qsizetype>(qsizetype(e.Length) + 2, old.size() - high);
    const bool changed = QByteArrayView(old).sliced(high, occupied) != QByteArrayView(piece);

    HexLengthBefore = ClassHexText.length();
    ClassHexText.splice(e.Position - 3, qsizetype(e.Length + 2) * 3, piece);
    HexLengthAfter = ClassHexText.length();
    e.Length = int(n);
    const qsizetype shift = HexLengthAfter - HexLengthBefore;
    if (shift != 0) {
        for (int k = index + 1; k < StringEntries.size(); ++k)
            StringEntries[k].Position += shift;
        Q_EMIT positionsShifted(index);
    }
    Q_EMIT entryChanged(index);
    return changed;
}

QString ClassSession::replacedStatus(int index, const QString &replacement) const
{
    return QStringLiteral("【") + StringEntries[index].Text + QStringLiteral("】 替换为 【") + replacement +
           QStringLiteral("】");
}

bool ClassSession::ReplaceEntry(int index, const QString &replacement)
{
    if (index < 0 || index >= StringEntries.size())
        return false;
    const QByteArray bytes = EncodeModifiedUtf8(replacement);
    if (bytes.size() > MaxStringBytes) {
        port_.setStatus(QStringLiteral("替换文本过长（%1 字节），class字符串最多 %2 字节，未替换")
                            .arg(bytes.size())
                            .arg(MaxStringBytes));
        return false;
    }
    StringEntry &e = StringEntries[index];
    e.Replacement = replacement;
    e.Replaced = true;
    splice(index, bytes);
    port_.setStatus(replacedStatus(index, replacement));
    DataModified = true;
    Q_EMIT entryReplaced(index);
    return true;
}

void ClassSession::RestoreEntry(int index)
{
    if (index < 0 || index >= StringEntries.size())
        return;
    StringEntry &e = StringEntries[index];
    e.Replacement.clear();
    e.Replaced = false;
    // A string cut off by the end of the file declared more bytes than it has: its length goes back
    // as it was read, so the file comes back byte for byte.
    const int declared = static_cast<unsigned char>(openedBytes_[e.OpenedOffset - 1]);
    // After a save the file on disk holds the replacement; writing the opened bytes back is then a
    // change to save like any other.
    if (splice(index, QByteArrayView(openedBytes_).sliced(e.OpenedOffset, e.OpenedLength), declared))
        DataModified = true;
    Q_EMIT entryRestored(index);
}

Answer ClassSession::AskUnsavedChanges()
{
    if (!DataModified)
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
    const QString path = port_.chooseOpenFile(QStringLiteral("class格式文件(*.class)|*.class"));
    if (!path.isEmpty())
        OpenClassFile(path);
}

void ClassSession::SaveByButton()
{
    if (ShownRows.isEmpty()) {
        port_.inform(QStringLiteral("没有内容，请不要点击保存噢！"), ReminderTitle());
        return;
    }
    SaveClassFile(SaveCaller::SaveButton);
}

bool ClassSession::DropNameTest(const QString &path)
{
    QString tail = path.right(5);
    for (QChar &c : tail) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return tail == u"class";
}

void ClassSession::OpenDroppedFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Only the first file counts, with its whole path however long.
    const QString path = paths.first();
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
    const QString refusal = TypedTextRefusal(text);
    if (!refusal.isEmpty()) {
        port_.setStatus(refusal);
        return;
    }
    ReplaceEntry(entry, text);
}

QString ClassSession::TypedTextRefusal(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("请输入替换内容") : QString();
}

void ClassSession::requestRowSelection(int row)
{
    Q_EMIT rowSelectionRequested(row);
}

void ClassSession::UndoRowCommand(int row)
{
    const int entry = EntryOfRow(row);
    if (ShownRows.isEmpty() || entry < 0) {
        port_.setStatus(QStringLiteral("class文件未打开"));
        return;
    }
    if (!StringEntries[entry].Replaced) {
        port_.setStatus(QStringLiteral("本次打开，该行未汉化"));
        return;
    }
    RestoreEntry(entry);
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
    bool restoredAny = false;
    for (int r = 0; r < ShownRows.size(); ++r) {
        const int entry = ShownRows[r];
        if (!StringEntries[entry].Replaced)
            continue;
        Q_EMIT rowSelectionRequested(r);
        RestoreEntry(entry);
        restoredAny = true;
    }
    port_.setStatus(restoredAny ? QStringLiteral("撤销全部汉化完成")
                                : QStringLiteral("本次打开，还未进行过汉化操作"));
}

bool ClassSession::ReplacedOnlyCommand(bool ticked)
{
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
    ShowTextsOnly = ticked;
    if (!ShowReplacedOnly) {
        FillClassList(false);
        return false;
    }
    return ReplacedOnlyCommand(true);
}

namespace
{

// Folds A-Z only; every other character is compared as it is.
QString foldAsciiCase(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

} // namespace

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
    const bool continued = keyword == SearchKeyword;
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
    SearchNextIndex = 0;
    port_.setStatus(continued ? QStringLiteral("已经搜索到最后一行") : QStringLiteral("未找到关键词"));
}

} // namespace orvane
