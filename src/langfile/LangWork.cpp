// The language files of a whole mod at work.

#include "langfile/LangWork.h"

#include <QHash>

namespace orvane
{

LangWork::LangWork(QObject *parent) : QObject(parent)
{
}

// Rebuilds rows_ and state_ as parallel lists, index for index; e.g. a file with keys a (no
// Chinese), b ("乙") and c (an empty Chinese text) gives rows a, c, b.
void LangWork::load(QList<ModLanguages> mods)
{
    mods_ = std::move(mods);
    rows_.clear();
    state_.clear();
    unsaved_.clear();
    QList<Row> translated;
    QList<RowState> translatedState;
    for (int m = 0; m < mods_.size(); ++m) {
        const QList<ModLangFile> &files = mods_[m].files;
        for (int f = 0; f < files.size(); ++f) {
            QHash<QString, QString> had;
            if (files[f].chinese) {
                for (const LangText &t : *files[f].chinese)
                    had.insert(t.key, t.text);
            }
            for (int t = 0; t < files[f].english.size(); ++t) {
                RowState state;
                // A key missing from the Chinese file gets an empty text here too, so it falls in
                // the first group together with a key whose Chinese text is empty.
                state.had = had.value(files[f].english[t].key);
                // The keys still without a Chinese text come first; each group keeps the files' order.
                if (state.had.isEmpty()) {
                    rows_.append({m, f, t});
                    state_.append(state);
                } else {
                    translated.append({m, f, t});
                    translatedState.append(state);
                }
            }
        }
    }
    // The already-translated group goes after every untranslated row of every mod, and state_
    // follows the same append so the two lists stay aligned.
    rows_ += translated;
    state_ += translatedState;
    Q_EMIT rowsRebuilt();
}

const LangText &LangWork::englishText(const Row &row) const
{
    return mods_[row.mod].files[row.file].english[row.text];
}

QString LangWork::key(int row) const
{
    return englishText(rows_[row]).key;
}

QString LangWork::english(int row) const
{
    return englishText(rows_[row]).text;
}

QString LangWork::chinese(int row) const
{
    const RowState &s = state_[row];
    // A translation given here shows over the file's text until undone or written.
    return s.given ? s.translation : s.had;
}

QString LangWork::fileOf(int row) const
{
    const Row &r = rows_[row];
    return ShownLangPath(mods_[r.mod], mods_[r.mod].files[r.file].englishEntry);
}

Outcome LangWork::setTranslation(int row, const QString &text)
{
    // Refused before any state changes, so the row keeps what it showed.
    if (text.isEmpty())
        return Failure{QStringLiteral("译文为空：游戏会显示空白，未替换")};
    RowState &s = state_[row];
    s.translation = text;
    s.given = true;
    // A row typed over after being filled from another no longer counts as filled.
    s.filled = false;
    unsaved_.insert(rows_[row].mod);
    Q_EMIT rowChanged(row);
    return {};
}

QList<int> LangWork::offerToSameTexts(int row)
{
    QList<int> filled;
    const QString text = english(row);
    const QString translation = chinese(row);
    for (int r = 0; r < rows_.size(); ++r) {
        // Only rows with no Chinese text at all take the offer, so rows given here or holding the
        // file's text are never overwritten; the English match is exact and spans every mod
        // loaded.
        if (r == row || !chinese(r).isEmpty() || english(r) != text)
            continue;
        RowState &s = state_[r];
        s.translation = translation;
        s.given = true;
        s.filled = true;
        unsaved_.insert(rows_[r].mod);
        filled.append(r);
        Q_EMIT rowChanged(r);
    }
    return filled;
}

Outcome LangWork::undo(int row)
{
    RowState &s = state_[row];
    if (!s.given)
        return Failure{QStringLiteral("该行的中文不是本次填入的，无法撤销")};
    s.given = false;
    s.filled = false;
    s.translation.clear();
    const int mod = rows_[row].mod;
    // The mod stays unsaved while any other of its rows still holds a given translation.
    if (!givenIn(mod))
        unsaved_.remove(mod);
    Q_EMIT rowChanged(row);
    return {};
}

int LangWork::translatedRows() const
{
    int n = 0;
    for (int r = 0; r < rows_.size(); ++r)
        n += chinese(r).isEmpty() ? 0 : 1;
    return n;
}

int LangWork::nextUntranslatedRow(int row) const
{
    const int n = int(rows_.size());
    for (int step = 1; step <= n; ++step) {
        // A row of -1 starts the search at row 0; with 5 rows and row 3 the order is 4, 0, 1, 2,
        // then 3 itself last. With no rows the loop never runs, so there is no modulo by zero.
        const int r = ((row < 0 ? -1 : row) + step) % n;
        if (chinese(r).isEmpty())
            return r;
    }
    return -1;
}

bool LangWork::givenIn(int mod) const
{
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_[r].mod == mod && state_[r].given)
            return true;
    }
    return false;
}

QList<LangText> LangWork::translations(int mod) const
{
    QList<LangText> out;
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_[r].mod == mod && state_[r].given)
            out.append({key(r), state_[r].translation});
    }
    return out;
}

void LangWork::markWritten(int mod, const std::optional<FileState> &jarState)
{
    // Read before the loop below clears the given flags that translations() selects by.
    const QList<LangText> written = translations(mod);
    ModLanguages &m = mods_[mod];
    for (ModLangFile &file : m.files) {
        // Only a file a translation reached was written; the others keep their bytes as they are.
        QList<QString> used;
        const QList<LangText> merged = MergedChinese(file, written, &used);
        // None of the written keys reached this file, so its Chinese text and bytes stay as read.
        if (used.isEmpty())
            continue;
        // The bytes are rebuilt the way LangFileBytes writes them, so a later write compares
        // against what the file now holds.
        file.chineseBytes = LangFileBytes(merged, file.form);
        file.chinese = merged;
    }
    if (jarState)
        m.jarState = *jarState;
    for (int r = 0; r < rows_.size(); ++r) {
        RowState &s = state_[r];
        if (rows_[r].mod != mod || !s.given)
            continue;
        // The written translation becomes the file's own text; undo refuses it from here on since
        // given is false.
        s.had = s.translation;
        s.translation.clear();
        s.given = false;
        s.filled = false;
        Q_EMIT rowChanged(r);
    }
    unsaved_.remove(mod);
}

} // namespace orvane
