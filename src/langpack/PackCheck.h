#pragma once
// The language texts of the section on show checked against the loaded class, writing nothing: what
// applying them would run into, before it is done.

#include <QList>
#include <QString>

namespace orvane
{

class ClassModel;
class LanguagePack;

struct RowFinding {
    int Row = 0;     // index into LanguageTextRows
    QString Problem; // one short line
};

// For each row in order, as applying it would find it: a text found only in names, in several strings
// or nowhere among the candidates; a replacement the string refuses (too long, a recipe's marks lost);
// and how the replacement of the one string it matches differs from that string (CheckTranslation,
// with the blanks a trimming rule puts back). A row that matches no single string has its own translation
// checked against its text. Each problem is one finding; a row without any has none.
QList<RowFinding> CheckLanguageRows(const LanguagePack &pack, const ClassModel &session);

} // namespace orvane
