#pragma once
// The language files of a whole mod at work: one row per English key (the keys without a Chinese text
// first), the translations typed or looked up for them, a translation offered to the other keys of
// the same English text, undo, the progress, and the translations of each mod to write.

#include "common/Result.h"
#include "langfile/LangFile.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace orvane
{

class LangWork : public QObject
{
    Q_OBJECT

  public:
    explicit LangWork(QObject *parent = nullptr);

    // Takes the language files of a mod, one ModLanguages per jar or folder (a mods folder's jars each
    // give one); the work on earlier ones is dropped.
    void load(QList<ModLanguages> mods);
    const QList<ModLanguages> &mods() const { return mods_; }

    // One key of an English file.
    struct Row {
        int mod = -1;
        int file = -1;
        int text = -1; // in the English file's order
    };
    const QList<Row> &rows() const { return rows_; }
    QString key(int row) const;
    QString english(int row) const;
    // The Chinese text on show: the translation given here, else the file's, else empty.
    QString chinese(int row) const;
    // Whether the row's Chinese text was given here and is not written into the mod yet.
    bool given(int row) const { return state_[row].given; }
    bool filledFromOther(int row) const { return state_[row].filled; }
    // The file the row's key is of, for its tooltip.
    QString fileOf(int row) const;

    // Gives the row a translation; an empty one is refused (the game would show nothing).
    Outcome setTranslation(int row, const QString &text);
    // After `row` took a translation: every row of the same English text without a Chinese text gets it
    // too, marked as filled; `row` itself is no longer a filled one. Returns the rows filled.
    QList<int> offerToSameTexts(int row);
    // Takes back the translation given to a row; the Chinese text the file had shows again.
    Outcome undo(int row);

    // How many rows have a Chinese text.
    int translatedRows() const;
    // The next row after `row` (wrapping round) without a Chinese text, or -1.
    int nextUntranslatedRow(int row) const;

    // Whether translations were given that are not written into the mod or a resource pack yet.
    bool modified() const { return !unsaved_.isEmpty(); }
    // Whether mod `mod` has translations not written into it yet.
    bool givenIn(int mod) const;
    // The translations given for mod `mod`, key -> text, in its rows' order.
    QList<LangText> translations(int mod) const;

    // The translations of mod `mod` are now in its Chinese files (a jar written is now at `jarState`):
    // they count as the files' own texts from here on.
    void markWritten(int mod, const std::optional<FileState> &jarState);
    // Every translation given was written into a resource pack: nothing is left to save, and the rows
    // keep their translations for the next pack.
    void markWrittenToPack() { unsaved_.clear(); }

  Q_SIGNALS:
    void rowsRebuilt();
    void rowChanged(int row);

  private:
    struct RowState {
        QString had; // the Chinese text of the file
        QString translation;
        bool given = false;
        bool filled = false;
    };
    const LangText &englishText(const Row &row) const;

    QList<ModLanguages> mods_;
    QList<Row> rows_;
    QList<RowState> state_;
    QSet<int> unsaved_; // mods with translations not written anywhere yet
};

} // namespace orvane
