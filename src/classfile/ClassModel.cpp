// Loading a class into the model, the rows on show, and taking a class over from another model.

#include "classfile/ClassModel.h"

#include "classfile/Consumers.h"
#include "classfile/StringUses.h"
#include "text/SentenceLike.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace orvane
{

ClassModel::ClassModel(UserPort &port, QObject *parent) : QObject(parent), port_(port)
{
}

QString ClassModel::ClassName() const
{
    return QFileInfo(ClassFileName).fileName();
}

int ClassModel::EntryOfRow(int row) const
{
    return row >= 0 && row < ShownRows.size() ? ShownRows[row] : -1;
}

int ClassModel::RowOfEntry(int entry) const
{
    // ShownRows ascends under every filter.
    const auto it = std::lower_bound(ShownRows.begin(), ShownRows.end(), entry);
    // lower_bound needs ShownRows ascending, which FillClassList keeps; a filtered-out entry lands
    // on a larger one and gives -1.
    return it != ShownRows.end() && *it == entry ? int(it - ShownRows.begin()) : -1;
}

void ClassModel::loadClass(LoadedClass &&opened)
{
    // Classifies on the calling thread, then hands over with the status line.
    ClassifyLoadedClass(opened);
    loadClassified(std::move(opened), true);
}

void ClassModel::loadClassified(LoadedClass &&classified, bool tellOpened)
{
    // The reference members (ClassHexText, StringEntries and the rest) bind to loaded_ itself, so
    // they see the new class without rebinding.
    loaded_ = std::move(classified);
    // Drops the replaced-only view but keeps ShowTextsOnly and ShowDisplayOnly as they were.
    FillClassList(false);
    SearchKeyword.clear();
    SearchNextIndex = 0;
    HexLengthBefore = 0;
    HexLengthAfter = 0;
    if (tellOpened)
        port_.setStatus(QStringLiteral("打开【") + ClassName() + QStringLiteral("】文件成功！"));
    // Cleared before classOpened, so its listeners see an unmodified class.
    DataModified = false;
    Q_EMIT classOpened();
}

void ClassModel::JarWrittenElsewhere(const FileState &jarState)
{
    // Unlike MarkSavedInJar, DataModified is left as it was.
    loaded_.knownState = jarState;
}

void ClassModel::MarkSavedInJar(const FileState &jarState)
{
    loaded_.knownState = jarState;
    DataModified = false;
}

void ClassModel::markSaved(const FileState &written, SaveCaller caller)
{
    loaded_.knownState = written;
    port_.setStatus(QStringLiteral("保存【") + ClassName() + QStringLiteral("】文件成功！"));
    DataModified = false;
    Q_EMIT classSaved(caller);
}

void ClassifyLoadedClass(LoadedClass &loaded)
{
    QList<StringEntry> &entries = loaded.entries;
    entries = ScanClassStrings(loaded.image);
    loaded.scannedRows = int(entries.size());
    loaded.splits.clear();
    loaded.repoints.clear();
    // recipeRows runs parallel to entries: one flag per row, recipes appended below keep it so.
    loaded.recipeRows.fill(false, loaded.scannedRows);
    const ClassStructure s = ReadClassStructure(loaded.image.bytes());
    if (!s.wellFormed)
        return; // every row stays Unknown and is treated as before kinds were known
    QList<qsizetype> offsets;
    offsets.reserve(loaded.scannedRows);
    for (const StringEntry &e : std::as_const(entries))
        offsets.append(e.OpenedOffset);
    // The lower_bound in the recipe loop takes these offsets to ascend in the order the scan
    // listed them.
    const QList<StringKind> kinds = KindsOfOffsets(s, offsets);
    for (int i = 0; i < loaded.scannedRows; ++i)
        entries[i].Kind = kinds[i];
    const std::vector<EntryUses> uses = UsesOfStrings(loaded.image.bytes(), s, ProgramConsumers());
    const auto usesOf = [&](StringEntry &e) {
        const int index = s.utf8IndexAt(e.OpenedOffset);
        // An index of 0 or below, or one past the uses table, leaves Uses and UseSites at their
        // defaults.
        if (index <= 0 || size_t(index) >= uses.size())
            return;
        e.Uses = uses[size_t(index)].uses;
        e.UseSites = uses[size_t(index)].sites;
    };
    for (int i = 0; i < loaded.scannedRows; ++i)
        usesOf(entries[i]);
    // A recipe holds U+0001, so the scan never lists it, and it is listed here after the scanned rows.
    // One made of U+0002 marks alone would have been listed already: its row stays where it is.
    for (const RecipeEntry &r : s.recipes) {
        const auto at = std::lower_bound(offsets.cbegin(), offsets.cend(), r.offset);
        // A recipe the scan already listed is only flagged, so it gets no second row.
        if (at != offsets.cend() && *at == r.offset) {
            loaded.recipeRows[at - offsets.cbegin()] = true;
            continue;
        }
        StringEntry e;
        e.Text = r.text;
        e.Kind = KindOfEntry(s, r.utf8Index);
        e.Length = r.length;
        // Position names the byte before the text, matching ByteOffsetOf(Position) + 1 as a text's
        // first byte elsewhere.
        e.Position = HexPositionOf(r.offset - 1);
        e.OpenedOffset = r.offset;
        e.OpenedLength = r.length;
        usesOf(e);
        entries.append(e);
        loaded.recipeRows.append(true);
    }
}

void ClassModel::FillClassList(bool replacedOnly)
{
    ShowReplacedOnly = replacedOnly;
    ShownRows.clear();
    ShownRows.reserve(StringEntries.size());
    // Entries are visited in ascending order, which keeps ShownRows sorted for RowOfEntry.
    for (int i = 0; i < StringEntries.size(); ++i) {
        const StringEntry &e = StringEntries[i];
        // All active filters must pass: with ShowTextsOnly set, a replaced Name row is hidden even
        // in the replaced-only view.
        if ((!replacedOnly || e.Replaced) && (!ShowTextsOnly || ShownAsText(e.Kind)) &&
            (!ShowDisplayOnly || ShownAsDisplay(e)))
            ShownRows.append(i);
    }
    Q_EMIT listFilled();
}

bool ClassModel::ShownAsText(StringKind kind)
{
    return kind != StringKind::Name && kind != StringKind::Stray;
}

bool ClassModel::ShownAsDisplay(const StringEntry &entry)
{
    // Either use bit is enough, whatever the text reads like.
    if (entry.Uses & (UseDisplay | UseConfig))
        return true;
    // A row with no uses and Unknown kind comes from a class whose structure could not be read.
    const bool unread = entry.Uses == 0 && entry.Kind == StringKind::Unknown;
    return ((entry.Uses & UseUnknown) || unread) && ReadsLikeSentence(entry.Text);
}

VisibleTextMode ClassModel::VisibleModeOf(const StringEntry &entry)
{
    return entry.Kind == StringKind::Recipe ? VisibleTextMode::Recipe : VisibleTextMode::Plain;
}

void ClassModel::requestRowSelection(int row)
{
    Q_EMIT rowSelectionRequested(row);
}

void ClassModel::AdoptClass(ClassModel &from)
{
    // std::exchange leaves from.loaded_ default-constructed, so from's reference members now see
    // an empty class.
    loaded_ = std::exchange(from.loaded_, {});
    SearchKeyword.clear();
    SearchNextIndex = 0;
    // Read before from is reset, since it is restored here only after the open signals.
    const bool modified = from.DataModified;
    from.ShownRows.clear();
    from.DataModified = false;

    FillClassList(false);
    // Cleared for classOpened so the adoption looks like a fresh open; the real flag returns
    // below.
    DataModified = false;
    Q_EMIT classOpened();
    int lastReplaced = -1;
    for (int i = 0; i < StringEntries.size(); ++i) {
        if (StringEntries[i].Replaced)
            lastReplaced = i;
    }
    // A class with no replacement stays unmodified and gets neither replacement nor save signals.
    if (lastReplaced < 0)
        return;
    Q_EMIT entriesChanged();
    Q_EMIT entryReplaced(lastReplaced);
    // Set after entryReplaced, so the modified state holds once every listener has reacted to the
    // replacement.
    DataModified = modified;
    // Replacements that are no longer modified were saved by the run.
    if (!modified)
        Q_EMIT classSaved(SaveCaller::SaveButton);
}

} // namespace orvane
