#include "text/SentenceLike.h"

#include "text/TranslationCheck.h"

#include <QRegularExpression>
#include <QString>

namespace orvane
{
namespace
{

// The scripts written without blanks between words.
bool isCjk(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool opensWord(QChar c)
{
    return QStringView(u"(\"'“‘«「【").contains(c);
}

bool closesWord(QChar c)
{
    return QStringView(u".,!?:;…)\"'”’»」】").contains(c);
}

bool joinsLetters(QChar c)
{
    return c == u'\'' || c == u'-' || c == u'’';
}

// Letters with an apostrophe or a hyphen between two of them, with punctuation around; whether the
// first letter is a capital and every other one small goes to `capitalised`.
bool isPlainWord(QStringView word, bool *capitalised)
{
    qsizetype begin = 0, end = word.size();
    while (begin < end && opensWord(word[begin]))
        ++begin;
    while (end > begin && closesWord(word[end - 1]))
        --end;
    if (begin == end)
        return false;
    const QStringView core = word.sliced(begin, end - begin);
    const bool upperFirst = core[0].isUpper();
    bool restLower = true;
    for (qsizetype i = 0; i < core.size(); ++i) {
        const QChar c = core[i];
        if (c.isLetter()) {
            if (i > 0 && !c.isLower())
                restLower = false;
            continue;
        }
        const bool between = i > 0 && i + 1 < core.size() && core[i - 1].isLetter() && core[i + 1].isLetter();
        if (!(joinsLetters(c) && between))
            return false;
    }
    // One letter alone is rather a coordinate or a variable than a word.
    *capitalised = upperFirst && restLower && core.size() > 1;
    return true;
}

bool holdsLetter(QStringView word)
{
    for (const QChar c : word) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// Source code handed to other code (a shader, a script), a JSON or SNBT fragment, a path or a command
// line: a player reads none of them, and a changed one breaks what runs it.
bool looksLikeCode(QStringView text)
{
    static const QRegularExpression directive(
        QStringLiteral(
            R"(^\s*#\s*(version|define|undef|ifn?def|if|elif|else|endif|include|extension|pragma|line|moj_import)\b)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression declaration(
        QStringLiteral(
            R"(^\s*(layout\s*\(|void\s+main\s*\(|(uniform|in|out|inout|attribute|varying|const|flat|)"
            R"(smooth|noperspective|centroid)\s+((highp|mediump|lowp)\s+)?([ibud]?vec[234]|mat[234](x[234])?|)"
            R"(float|double|int|uint|bool|[iu]?sampler\w*|[iu]?image\w*)\b))"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression statement(QStringLiteral(R"([;{]\s*$|^\s*}|\)\s*\{)"),
                                              QRegularExpression::MultilineOption);
    const QString whole = text.toString();
    if (directive.match(whole).hasMatch() || declaration.match(whole).hasMatch() ||
        statement.match(whole).hasMatch())
        return true;
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() >= 2) {
        const QChar first = trimmed.front(), last = trimmed.back();
        // {"text":"…"}, {Count:1b}, ["a","b"], [I;1,2]
        const bool bracketed = (first == u'{' && last == u'}') || (first == u'[' && last == u']');
        if (bracketed && (trimmed.contains(u':') || trimmed.contains(u'"') || trimmed.contains(u';')))
            return true;
        // /give @p minecraft:stone, /usr/share/…, ./run.sh, ~/mods, C:\mods
        if (first == u'/' && trimmed[1].isLetter())
            return true;
        if (trimmed.startsWith(u"./") || trimmed.startsWith(u"../") || trimmed.startsWith(u"~/"))
            return true;
        if (trimmed.size() >= 3 && first.isLetter() && trimmed[1] == u':' &&
            (trimmed[2] == u'\\' || trimmed[2] == u'/'))
            return true;
    }
    return false;
}

} // namespace

bool ReadsLikeSentence(QStringView text)
{
    if (looksLikeCode(text))
        return false;
    QString plain = WithoutFormatting(text);
    plain.remove(u'\u0001');
    plain.remove(u'\u0002');
    for (const QChar c : std::as_const(plain)) {
        if (isCjk(c))
            return true;
    }
    int words = 0;
    int plainWords = 0;
    bool capitalised = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= plain.size(); ++i) {
        if (i < plain.size() && !plain[i].isSpace())
            continue;
        const QStringView word = QStringView(plain).sliced(start, i - start);
        start = i + 1;
        if (!holdsLetter(word))
            continue;
        ++words;
        bool upper = false;
        if (isPlainWord(word, &upper)) {
            ++plainWords;
            capitalised = upper;
        }
    }
    if (words >= 2)
        return plainWords > 0;
    return words == 1 && plainWords == 1 && capitalised;
}

} // namespace orvane
