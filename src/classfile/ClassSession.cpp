#include "classfile/ClassSession.h"

#include "archive/JarArchive.h"
#include "classfile/SharedEntrySplit.h"
#include "classfile/StringCodec.h"
#include "common/AsciiText.h"
#include "common/FileBackup.h"
#include "common/FileIO.h"
#include "common/FileLock.h"
#include "text/TranslationCheck.h"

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
    Result<QByteArray, ReadFailure> read = readWholeFile(path, MaxClassFileSize);
    const QFileInfo info(path);
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    if (read) {
        image = HexImage(std::move(read).value());
        return true;
    }
    switch (read.failure().kind) {
    case ReadError::Missing:
        image = HexImage();
        return true;
    case ReadError::Folder:
        error = QStringLiteral("无法打开【%1】：这是一个文件夹，不是class文件").arg(name);
        return false;
    case ReadError::NotRegularFile:
        error = QStringLiteral("无法打开【%1】：这不是普通文件，不是class文件").arg(name);
        return false;
    case ReadError::TooBig:
        if (read.failure().size < 0)
            error = QStringLiteral("无法打开【%1】：文件过大，class文件不会超过 %2 字节")
                        .arg(name)
                        .arg(MaxClassFileSize);
        else
            error = QStringLiteral("无法打开【%1】：文件过大（%2 字节），class文件不会超过 %3 字节")
                        .arg(name)
                        .arg(read.failure().size)
                        .arg(MaxClassFileSize);
        return false;
    case ReadError::Unreadable:
        error = QStringLiteral("无法读取【%1】：%2").arg(name, read.reason());
        return false;
    }
    return false;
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
    loadClass(std::move(image), state, {path, {}});
    return OpenOutcome::Loaded;
}

OpenOutcome ClassSession::OpenClassAt(const ClassLocation &where)
{
    if (!where.inJar())
        return OpenClassFile(where.File);
    JarArchive jar;
    if (const Outcome error = jar.open(where.File); !error) {
        port_.showError(error.reason());
        return OpenOutcome::Failed;
    }
    return OpenJarClass(jar, where.Entry);
}

OpenOutcome ClassSession::OpenJarClass(const JarArchive &jar, const QString &entry,
                                       const QByteArray &changedBytes)
{
    const int index = jar.indexOf(entry);
    if (index < 0 || jar.entries()[index].IsFolder)
        return OpenOutcome::NotAClass;
    QByteArray bytes = changedBytes;
    if (bytes.isEmpty()) {
        Result<QByteArray> read = jar.read(entry, MaxClassFileSize);
        if (!read) {
            port_.showError(read.reason());
            return OpenOutcome::Failed;
        }
        bytes = std::move(read).value();
    }
    HexImage image(std::move(bytes));
    if (!image.hasClassMagic())
        return OpenOutcome::NotAClass;
    loadClass(std::move(image), jar.stateAtOpen(), ClassLocation::inJarFile(jar.path(), entry));
    return OpenOutcome::Loaded;
}

void ClassSession::loadClass(HexImage &&image, const FileState &state, const ClassLocation &where)
{
    ClassHexText = std::move(image);
    openedBytes_ = ClassHexText.bytes();
    knownState_ = state;
    location_ = where;
    ClassFileName = where.path();
    StringEntries = ScanClassStrings(ClassHexText);
    classifyEntries();
    lastRefusal_ = ReplaceRefusal::None;
    FillClassList(false);
    SearchKeyword.clear();
    SearchNextIndex = 0;
    HexLengthBefore = 0;
    HexLengthAfter = 0;
    port_.setStatus(QStringLiteral("打开【") + ClassName() + QStringLiteral("】文件成功！"));
    DataModified = false;
    Q_EMIT classOpened();
}

void ClassSession::MarkSavedInJar(const FileState &jarState)
{
    knownState_ = jarState;
    lastSaveOutcome_ = SaveOutcome::Saved;
    DataModified = false;
}

void ClassSession::classifyEntries()
{
    scannedRows_ = int(StringEntries.size());
    splits_.clear();
    recipeRows_.fill(false, scannedRows_);
    const ClassStructure s = ReadClassStructure(ClassHexText.bytes());
    if (!s.wellFormed)
        return; // every row stays Unknown and is treated as before kinds were known
    QList<qsizetype> offsets;
    offsets.reserve(scannedRows_);
    for (const StringEntry &e : std::as_const(StringEntries))
        offsets.append(e.OpenedOffset);
    const QList<StringKind> kinds = KindsOfOffsets(s, offsets);
    for (int i = 0; i < scannedRows_; ++i)
        StringEntries[i].Kind = kinds[i];
    // A recipe holds U+0001, so the scan never lists it, and it is listed here after the scanned rows.
    // One made of U+0002 marks alone would have been listed already: its row stays where it is.
    for (const RecipeEntry &r : s.recipes) {
        const auto at = std::lower_bound(offsets.cbegin(), offsets.cend(), r.offset);
        if (at != offsets.cend() && *at == r.offset) {
            recipeRows_[at - offsets.cbegin()] = true;
            continue;
        }
        StringEntry e;
        e.Text = r.text;
        e.Kind = KindOfEntry(s, r.utf8Index);
        e.Length = r.length;
        e.Position = HexPositionOf(r.offset - 1);
        e.OpenedOffset = r.offset;
        e.OpenedLength = r.length;
        StringEntries.append(e);
        recipeRows_.append(true);
    }
}

QString ClassSession::backUpClassFile(const FileState &now, const QString &backup)
{
    const Outcome backedUp = backUpFile(ClassFileName, now, backup, ClassName());
    return backedUp ? QString() : backedUp.reason();
}

bool ClassSession::SaveClassFile(SaveCaller caller)
{
    if (location_.inJar())
        return saveIntoJar(caller);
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
        WriteOptions options;
        options.inPlaceFallback = true;
        options.written = &written;
        if (const Outcome saved = WriteFileAtomically(ClassFileName, ClassHexText.bytes(), options); !saved) {
            error = QStringLiteral("无法保存【%1】：%2").arg(ClassFileName, saved.reason());
            if (now.exists)
                error += QStringLiteral("（保存前的文件在【%1】）").arg(backup);
        }
    }
    lock.release();
    if (!error.isEmpty()) {
        port_.showError(error);
        return false;
    }
    return saved(written, caller);
}

bool ClassSession::saveIntoJar(SaveCaller caller)
{
    lastSaveOutcome_ = SaveOutcome::Failed;
    const QString jar = location_.File;
    const QString named = location_.shortName();
    // As for a class file: other runs wait from the check to the end of the write, not while the user
    // reads a question.
    FileLock lock(jar);
    FileState now = FileState::of(jar);
    if (!now.exists) {
        lock.release();
        port_.showError(QStringLiteral("无法保存【%1】：jar文件【%2】已不存在").arg(named, jar));
        return false;
    }
    if (!now.sameVersion(knownState_)) {
        lock.release();
        const Answer answer = port_.ask(
            QStringLiteral("【%1】在打开后已被其他程序修改，是否覆盖？").arg(named), QuestionKind::YesNo);
        if (answer != Answer::Yes) {
            port_.setStatus(QStringLiteral("未保存【%1】：jar文件已被其他程序修改").arg(ClassName()));
            lastSaveOutcome_ = SaveOutcome::KeptChanged;
            return false;
        }
        lock.acquire();
    }
    // The other entries are copied from the jar as it is now, so a change another program made to
    // them is kept; only this class's entry gets the new bytes.
    const Outcome error = WriteJar(jar, {{location_.Entry, ClassHexText.bytes()}});
    const FileState written = FileState::of(jar);
    lock.release();
    if (!error) {
        port_.showError(QStringLiteral("无法保存【%1】：%2").arg(named, error.reason()));
        return false;
    }
    return saved(written, caller);
}

bool ClassSession::saved(const FileState &written, SaveCaller caller)
{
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
    shiftPositions(high + 2, (HexLengthAfter - HexLengthBefore) / 3, -1);
    Q_EMIT entryChanged(index);
    return changed;
}

void ClassSession::shiftPositions(qsizetype from, qsizetype shift, int changedIndex)
{
    // Recipe rows and split strings stand among the others in the file, so what moves is told by
    // where a string stands, not by its number.
    int first = changedIndex;
    if (shift != 0) {
        const qsizetype fromPosition = HexPositionOf(from);
        for (int k = 0; k < StringEntries.size(); ++k) {
            if (StringEntries[k].Position < fromPosition)
                continue;
            StringEntries[k].Position += shift * 3;
            if (first < 0 || k < first)
                first = k;
        }
        for (SplitEntry &split : splits_) {
            if (split.homePosition >= fromPosition)
                split.homePosition += shift * 3;
        }
    }
    if (first >= 0)
        Q_EMIT positionsShifted(first - 1);
}

QString ClassSession::NameWarning()
{
    return QStringLiteral("该字符串是类、方法或字段的名称，替换后class可能无法运行。");
}

QString ClassSession::NameQuestion()
{
    return NameWarning() + QStringLiteral("仍然替换吗？");
}

ReplaceCheck ClassSession::checkReplacement(int index, const QString &replacement) const
{
    if (index < 0 || index >= StringEntries.size())
        return {};
    return checkReplacement(index, replacement, EncodeModifiedUtf8(replacement).size());
}

ReplaceCheck ClassSession::checkReplacement(int index, const QString &replacement,
                                            qsizetype encodedSize) const
{
    const StringEntry &e = StringEntries[index];
    if (e.Kind == StringKind::Stray)
        return {ReplaceRefusal::Stray,
                QStringLiteral("该行是代码或其他数据中的字节，不是常量池字符串，不能替换")};
    // Each U+0001 takes the next value of the concatenation and each U+0002 its next constant: the
    // JVM fails the concatenation when their counts differ from its arguments.
    if (recipeRows_.value(index)) {
        for (const QChar mark : {QChar(1), QChar(2)}) {
            const qsizetype before = e.Text.count(mark);
            const qsizetype after = replacement.count(mark);
            if (before != after)
                return {ReplaceRefusal::RecipeMarks,
                        QStringLiteral("拼接模板的参数标记数量不一致（原文 %1 个，译文 %2 "
                                       "个），游戏运行到此处会出错，未替换")
                            .arg(before)
                            .arg(after)};
        }
    }
    if (encodedSize > MaxStringBytes)
        return {ReplaceRefusal::TooLong,
                QStringLiteral("替换文本过长（%1 字节），class字符串最多 %2 字节，未替换")
                    .arg(encodedSize)
                    .arg(MaxStringBytes)};
    return {};
}

bool ClassSession::needsSplit(int index) const
{
    return StringEntries[index].Kind == StringKind::Shared && !splits_.contains(index);
}

ReplaceCheck ClassSession::splitRefusal(const ClassStructure &structure, int index, int addedEntries) const
{
    if (!structure.wellFormed)
        return {
            ReplaceRefusal::Unreadable,
            QStringLiteral("无法解析该class的结构（%1），共用字符串无法拆分，未替换").arg(structure.problem)};
    const int utf8Index = structure.utf8IndexAt(ByteOffsetOf(StringEntries[index].Position) + 1);
    if (KindOfEntry(structure, utf8Index) != StringKind::Shared)
        return {ReplaceRefusal::Unreadable, QStringLiteral("该行已不是共用字符串，无法拆分，未替换")};
    if (structure.poolCount + addedEntries >= MaxPoolCount)
        return {ReplaceRefusal::PoolFull,
                QStringLiteral("常量池已满（65535项），无法为共用字符串新建条目，未替换")};
    return {};
}

ReplaceCheck ClassSession::splitEntry(int index, const QByteArray &bytes)
{
    StringEntry &e = StringEntries[index];
    const ClassStructure s = ReadClassStructure(ClassHexText.bytes());
    if (const ReplaceCheck refusal = splitRefusal(s, index, 0); !refusal.ok())
        return refusal;
    const int oldIndex = s.utf8IndexAt(ByteOffsetOf(e.Position) + 1);
    PoolEdit edit = SplitSharedEntry(ClassHexText.bytes(), oldIndex, bytes);
    if (!edit.ok())
        return {ReplaceRefusal::Unreadable, edit.problem + QStringLiteral("，未替换")};
    HexLengthBefore = ClassHexText.length();
    ClassHexText = HexImage(std::move(edit.bytes));
    HexLengthAfter = ClassHexText.length();
    splits_.insert(index, {edit.newIndex, oldIndex, e.Position, e.Length, int(edit.rewrittenOffsets.size())});
    shiftPositions(edit.at, edit.shift, index);
    // The new entry's tag, then its two length bytes.
    e.Position = HexPositionOf(edit.at + 2);
    e.Length = int(bytes.size());
    Q_EMIT entryChanged(index);
    return {};
}

bool ClassSession::joinEntry(int index)
{
    const SplitEntry split = splits_.value(index);
    // The join points back, and renumbers, the references it finds in the class as it is now. A name
    // replaced since the split (an attribute's name, after a Yes) can hide some: the join would leave
    // them naming the wrong entry, so it waits until that name is back.
    const ClassStructure now = ReadClassStructure(ClassHexText.bytes());
    for (const SplitEntry &other : std::as_const(splits_)) {
        if (other.newIndex >= split.newIndex &&
            TextReferenceOffsets(now, other.newIndex).size() != other.references) {
            port_.setStatus(QStringLiteral("无法还原该行：拆分出的文本的引用已找不全，请先撤销名称的替换"));
            return false;
        }
    }
    PoolEdit edit = JoinSplitEntry(ClassHexText.bytes(), split.newIndex, split.oldIndex);
    if (!edit.ok()) {
        port_.setStatus(QStringLiteral("无法还原该行：") + edit.problem);
        return false;
    }
    HexLengthBefore = ClassHexText.length();
    ClassHexText = HexImage(std::move(edit.bytes));
    HexLengthAfter = ClassHexText.length();
    splits_.remove(index);
    for (SplitEntry &other : splits_) {
        if (other.newIndex > split.newIndex)
            --other.newIndex;
    }
    StringEntry &e = StringEntries[index];
    e.Position = split.homePosition;
    e.Length = split.homeLength;
    shiftPositions(edit.at - edit.shift, edit.shift, index);
    Q_EMIT entryChanged(index);
    return true;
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
    ReplaceCheck check = checkReplacement(index, replacement, bytes.size());
    if (check.ok()) {
        StringEntry &e = StringEntries[index];
        const QString oldReplacement = e.Replacement;
        const bool wasReplaced = e.Replaced;
        e.Replacement = replacement;
        e.Replaced = true;
        if (needsSplit(index))
            check = splitEntry(index, bytes);
        else
            splice(index, bytes);
        if (!check.ok()) {
            e.Replacement = oldReplacement;
            e.Replaced = wasReplaced;
        }
    }
    lastRefusal_ = check.refusal;
    if (!check.ok()) {
        port_.setStatus(check.message);
        return false;
    }
    port_.setStatus(replacedStatus(index, replacement));
    DataModified = true;
    Q_EMIT entryReplaced(index);
    return true;
}

bool ClassSession::RestoreEntry(int index)
{
    if (index < 0 || index >= StringEntries.size())
        return false;
    StringEntry &e = StringEntries[index];
    const QString oldReplacement = e.Replacement;
    const bool wasReplaced = e.Replaced;
    e.Replacement.clear();
    e.Replaced = false;
    if (splits_.contains(index)) {
        if (!joinEntry(index)) {
            e.Replacement = oldReplacement;
            e.Replaced = wasReplaced;
            return false;
        }
        DataModified = true;
        Q_EMIT entryRestored(index);
        return true;
    }
    // A string cut off by the end of the file declared more bytes than it has: its length goes back
    // as it was read, so the file comes back byte for byte.
    const int declared = static_cast<unsigned char>(openedBytes_[e.OpenedOffset - 2]) << 8 |
                         static_cast<unsigned char>(openedBytes_[e.OpenedOffset - 1]);
    // After a save the file on disk holds the replacement; writing the opened bytes back is then a
    // change to save like any other.
    if (splice(index, QByteArrayView(openedBytes_).sliced(e.OpenedOffset, e.OpenedLength), declared))
        DataModified = true;
    Q_EMIT entryRestored(index);
    return true;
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
    const QString path = port_.chooseOpenFile(QStringLiteral("class格式文件(*.class)|*.class"), QString());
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
    return foldAsciiCase(path.right(5)) == u"class";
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
    // A name is asked about only when the text would be taken; No is the answer that keeps the class
    // running.
    if (StringEntries[entry].Kind == StringKind::Name && checkReplacement(entry, text).ok() &&
        port_.ask(NameQuestion(), QuestionKind::YesNoDefaultNo) != Answer::Yes)
        return;
    // A difference from the original only warns: the translator may mean it.
    const QString findings = FindingsText(CheckTranslation(StringEntries[entry].Text, text));
    if (ReplaceEntry(entry, text) && !findings.isEmpty())
        port_.setStatus(replacedStatus(entry, text) + QStringLiteral("（警告：") + findings + u'）');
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
    bool restoredAny = false;
    QString failure;
    // The split strings last: by then every name replaced is back, so each join finds every reference.
    for (const bool splitOnes : {false, true}) {
        for (int r = 0; r < ShownRows.size(); ++r) {
            const int entry = ShownRows[r];
            if (!StringEntries[entry].Replaced || splits_.contains(entry) != splitOnes)
                continue;
            Q_EMIT rowSelectionRequested(r);
            if (RestoreEntry(entry))
                restoredAny = true;
            else
                failure = port_.status();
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
