#pragma once
// The language pack a translation starts from: every text a player reads in a surveyed mod, each
// given itself as its translation, one section per class file name, so that the pack applied as it
// is leaves every class as it was.

#include "langpack/IniFile.h"
#include "modwork/ModSurvey.h"

#include <QList>
#include <QString>

namespace orvane
{

// A text left out of a section because the section also reaches another class of that file name, in
// which the text would match another string by its blanks and change it.
struct LeftOutText {
    QString path;      // the class the text is from
    QString text;      // the text
    QString otherPath; // the class of the same file name it would change
    QString otherText; // the string there it would change
};

struct DisplayPack {
    // One section per class file name, in the order of DisplayListOrder (a name's first class decides
    // its place); each holds the rows "只显示界面文本" shows, in the class's order, each text once and
    // given itself. A pack names a class by its file name alone, so classes of one name in different
    // packages or jars share one section: it holds the texts of them all.
    QList<IniSection> sections;
    QList<LeftOutText> leftOut;
};

// The pack of a survey that kept its classes (ModSurveyor::setKeepClasses); classes kept without
// their rows give none. A row that no pack can translate (a name, bytes that are no pool string) and
// the empty text are left out.
DisplayPack MakeDisplayPack(const QList<SurveyedClass> &classes);

} // namespace orvane
