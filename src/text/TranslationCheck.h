#pragma once
// What a translation must keep of its original for the game to show it right: the format specifiers,
// the § formatting codes, the {0} placeholders and the blanks at its ends.

#include <QList>
#include <QString>

namespace orvane
{

enum class FindingKind {
    FormatSpecifiers, // java.util.Formatter specifiers ("%s", "%1$d", "%.2f", "%%", "%n", ...)
    FormattingCodes,  // "§" and one of 0-9 a-f k-o r, either case
    Placeholders,     // "{0}", also with a format ("{0,number}")
    LeadingBlanks,
    TrailingBlanks,
};

struct TranslationFinding {
    FindingKind Kind = FindingKind::FormatSpecifiers;
    QString Problem; // one short line for the translator, naming what each side has
};

// Every difference of `translation` from `original`, at most one per kind, in the order of the kinds.
//  - Format specifiers must format the same arguments in the same ways: each one is taken as the
//    argument it formats (an explicit index, the one before for "<", or the next in turn) with its
//    flags, width, precision and conversion, and both texts must have the same collection of them.
//    So "%2$s的%1$s" keeps "%s of %s", while "%d %s" for "%s %d" would format a text as a number.
//    "%%" and "%n" take no argument and are counted as they are.
//  - § codes must come in the same order; "§A" and "§a" are one code.
//  - Placeholders must be the same collection, in any order.
//  - The run of blanks (characters up to U+0020) at each end must be the same characters. The run at
//    the end of a text of blanks only is its leading run. U+0001 and U+0002, the argument marks of a
//    concatenation recipe, are no blanks here.
// A translation that is empty or blanks only erases the string on purpose, and is not checked.
QList<TranslationFinding> CheckTranslation(const QString &original, const QString &translation);

// The findings' problems in one line, joined by "；"; empty for none.
QString FindingsText(const QList<TranslationFinding> &findings);

// `text` without what the game fills in or draws rather than shows as written: its format specifiers,
// § codes and placeholders, read as CheckTranslation reads them.
QString WithoutFormatting(QStringView text);

} // namespace orvane
