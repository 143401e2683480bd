/*
 * Three scanners each turn a text into Tokens: format specifiers, § codes and placeholders. A
 * Token holds a view of what was found, the key it is compared by, and its half-open span.
 * CheckTranslation runs each scanner on both texts. Specifiers and placeholders are compared as
 * sorted key lists, and § codes in order. It then compares the runs of edge blanks, and each
 * mismatch becomes one finding whose message lists what each side holds. WithoutFormatting merges
 * all three token lists by start and keeps only the text between them, so every Token must be used
 * while its scanned text is still alive.
 */
#include "text/TranslationCheck.h"

#include "common/AsciiText.h"

#include <QStringList>

#include <algorithm>

namespace orvane
{
namespace
{

// One thing found in a text: what it says there, what it is compared by, and where it ends.
struct Token {
    // A view into the scanned text, so it is only valid while that text lives; the problem
    // messages print it as the text wrote it.
    QStringView raw;
    // Specifiers get an argument-numbered form, § codes get the case-folded pair, and placeholders
    // get their text unchanged.
    QString key;
    // begin is the first character and end is one past the last, so "%s" at 3 spans 3 to 5.
    qsizetype begin = 0;
    qsizetype end = 0;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Returns i itself when s[i] is no digit, and s.size() when the digits run to the end.
qsizetype digitsFrom(QStringView s, qsizetype i)
{
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i;
}

// The Formatter grammar: %[argument_index$][flags][width][.precision]conversion. A "%" that does not
// start a whole specifier is plain text to the game too (a text that is never formatted, "100% done",
// or one the Formatter refuses), so it is no specifier here.
QList<Token> formatSpecifiers(QStringView s)
{
    static constexpr QStringView flagChars = u"-#+ 0,(<";
    static constexpr QStringView conversions = u"bBhHsScCdoxXeEfgGaA%n";
    static constexpr QStringView dateSuffixes = u"HIklMSLNpzZsQBbhAaCYyjmdeRTrDFc";
    QList<Token> out;
    int ordinary = 0; // the arguments taken in turn so far
    int previous = 0; // the argument of the specifier before, for "<"
    for (qsizetype i = s.indexOf(u'%'); i >= 0; i = s.indexOf(u'%', i)) {
        qsizetype j = i + 1;
        int explicitIndex = 0;
        const qsizetype indexEnd = digitsFrom(s, j);
        // Digits count as an index only when a '$' follows them: "%2$s" sets explicitIndex 2 and j
        // 3, while in "%10s" the digits are left to be read as width below.
        if (indexEnd > j && indexEnd < s.size() && s[indexEnd] == u'$') {
            explicitIndex = s.sliced(j, indexEnd - j).toInt();
            j = indexEnd + 1;
        }
        const qsizetype flagsBegin = j;
        while (j < s.size() && flagChars.contains(s[j]))
            ++j;
        const qsizetype flagsEnd = j;
        j = digitsFrom(s, j);
        if (j < s.size() && s[j] == u'.') {
            const qsizetype precisionEnd = digitsFrom(s, j + 1);
            // A '.' with no digits after it pushes j to the end, so no conversion is found and
            // this '%' is rejected.
            j = precisionEnd > j + 1 ? precisionEnd : s.size();
        }
        qsizetype end = -1;
        if (j < s.size()) {
            const QChar c = s[j];
            if (c == u't' || c == u'T')
                end = j + 1 < s.size() && dateSuffixes.contains(s[j + 1]) ? j + 2 : -1;
            else if (conversions.contains(c))
                end = j + 1;
        }
        // Only this '%' is passed over, so a '%' right after it is still tried.
        if (end < 0) {
            ++i;
            continue;
        }
        Token t;
        t.raw = s.sliced(i, end - i);
        t.begin = i;
        t.end = end;
        const QChar conversion = s[j];
        // "%%" and "%n" keep their own text as key and leave ordinary and previous untouched, so
        // "%d%%%s" numbers its two arguments 1 and 2.
        if (conversion == u'%' || conversion == u'n') {
            t.key = t.raw.toString();
        } else {
            QString flags = s.sliced(flagsBegin, flagsEnd - flagsBegin).toString();
            int argument = 0;
            // "<" reuses the argument before it; with no specifier before, previous is still 0, so
            // "%<s" alone keys as "0$s".
            if (flags.contains(u'<')) {
                argument = previous;
                flags.remove(u'<');
            } else {
                // An index of 0 ("%0$s") falls back to the next ordinary argument.
                argument = explicitIndex > 0 ? explicitIndex : ++ordinary;
            }
            previous = argument;
            // Example: "%s %d" gives keys "1$s" and "2$d", and "%2$d的%1$s" gives "2$d" and "1$s",
            // the same collection. "%d %s" gives "1$d" and "2$s", which differ.
            t.key = QString::number(argument) + u'$' + flags + s.sliced(flagsEnd, end - flagsEnd);
        }
        out.append(t);
        // Scanning resumes past the specifier, so the second '%' of "%%" is not read again.
        i = end;
    }
    return out;
}

// The game reads the code letters in ASCII only, A-Z folded.
bool isFormattingCode(QChar c)
{
    char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        u += u'a' - u'A';
    // Letters outside ASCII never match, so a full-width letter after § is text.
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'k' && u <= u'o') || u == u'r';
}

QList<Token> formattingCodes(QStringView s)
{
    QList<Token> out;
    for (qsizetype i = s.indexOf(u'§'); i >= 0; i = s.indexOf(u'§', i)) {
        if (i + 1 < s.size() && isFormattingCode(s[i + 1])) {
            // The key is folded so "§A" and "§a" compare equal, while raw keeps the case for the
            // message.
            out.append({s.sliced(i, 2), foldAsciiCase(s.sliced(i, 2).toString()), i, i + 2});
            i += 2;
        } else {
            // Only the § is passed over, so in "§§a" the second § and the "a" still form a code.
            ++i;
        }
    }
    return out;
}

// "{" digits "}", or "{" digits "," and a format up to the brace that closes the first one (a choice
// format holds braces of its own).
QList<Token> placeholders(QStringView s)
{
    QList<Token> out;
    for (qsizetype i = s.indexOf(u'{'); i >= 0; i = s.indexOf(u'{', i)) {
        const qsizetype digitsEnd = digitsFrom(s, i + 1);
        qsizetype end = -1;
        if (digitsEnd > i + 1 && digitsEnd < s.size()) {
            if (s[digitsEnd] == u'}') {
                end = digitsEnd + 1;
            } else if (s[digitsEnd] == u',') {
                // Braces are counted so that "{0,choice,1#{1}}" ends at its last brace. The inner
                // "{1}" is then inside the token, and i jumps past it.
                int depth = 1;
                for (qsizetype k = digitsEnd + 1; k < s.size() && end < 0; ++k) {
                    if (s[k] == u'{')
                        ++depth;
                    else if (s[k] == u'}' && --depth == 0)
                        end = k + 1;
                }
            }
        }
        // A '{' without digits, or with no closing brace, is passed over one character at a time.
        if (end < 0) {
            ++i;
            continue;
        }
        out.append({s.sliced(i, end - i), s.sliced(i, end - i).toString(), i, end});
        i = end;
    }
    return out;
}

bool sameCollection(const QList<Token> &a, const QList<Token> &b)
{
    // Unequal counts differ without sorting; otherwise the sorted keys are compared, so order is
    // ignored and duplicates count.
    if (a.size() != b.size())
        return false;
    QStringList x, y;
    for (const Token &t : a)
        x.append(t.key);
    for (const Token &t : b)
        y.append(t.key);
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
}

bool sameSequence(const QList<Token> &a, const QList<Token> &b)
{
    // Both lengths must match and the keys must match pairwise, so order matters here.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Token &x, const Token &y) { return x.key == y.key; });
}

// The tokens as the text has them, in its order, "无" for none.
QString listed(const QList<Token> &tokens)
{
    if (tokens.isEmpty())
        return QStringLiteral("无");
    QString out;
    for (const Token &t : tokens) {
        if (!out.isEmpty())
            out += u' ';
        out += t.raw;
    }
    return out;
}

// § codes as they stand: codes that touch stay together ("§a§l"), text between them shows as "…".
QString listedCodes(const QList<Token> &codes)
{
    if (codes.isEmpty())
        return QStringLiteral("无");
    QString out;
    for (qsizetype k = 0; k < codes.size(); ++k) {
        // Example: codes spanning 0–2, 2–4 and 10–12 list as "§a§l…§r".
        if (k > 0 && codes[k].begin != codes[k - 1].end)
            out += u'…';
        out += codes[k].raw;
    }
    return out;
}

// U+0001 and U+0002 are where a concatenation recipe puts its arguments: text, however they stand.
bool isEdgeBlank(QChar c)
{
    // isBlank's characters, less the two argument marks.
    return isBlank(c) && c != u'\u0001' && c != u'\u0002';
}

QStringView leadingRun(QStringView s)
{
    qsizetype n = 0;
    while (n < s.size() && isEdgeBlank(s[n]))
        ++n;
    return s.first(n);
}

QStringView trailingRun(QStringView s)
{
    const qsizetype lead = leadingRun(s).size();
    qsizetype n = 0;
    // The scan stops at the leading run, so the two runs never overlap; in " a " the leading and
    // trailing runs are one blank each.
    while (n < s.size() - lead && isEdgeBlank(s[s.size() - 1 - n]))
        ++n;
    // When the whole text is blanks, the trailing run is empty, so those blanks are compared once,
    // as the leading run.
    return lead == s.size() ? QStringView() : s.last(n);
}

QString blankName(QChar c)
{
    switch (c.unicode()) {
    case u' ':
        return QStringLiteral("空格");
    case u'\t':
        return QStringLiteral("制表符");
    case u'\n':
        return QStringLiteral("换行符");
    case u'\r':
        return QStringLiteral("回车符");
    default:
        // Four upper-case hex digits, so a vertical tab reads "控制字符U+000B"; toUpper leaves the
        // Chinese as it is.
        return QStringLiteral("控制字符U+%1").arg(int(c.unicode()), 4, 16, QChar(u'0')).toUpper();
    }
}

// "2个空格、1个换行符": each stretch of one character with its count, in order.
QString describeRun(QStringView run)
{
    QStringList parts;
    for (qsizetype i = 0; i < run.size();) {
        qsizetype k = i;
        while (k < run.size() && run[k] == run[i])
            ++k;
        // Runs are per stretch, not totals: "  \n " gives "2个空格、1个换行符、1个空格".
        parts.append(QString::number(k - i) + QStringLiteral("个") + blankName(run[i]));
        i = k;
    }
    return parts.join(u'、');
}

QString blankProblem(const QString &end, QStringView originalRun, QStringView translationRun)
{
    QString problem = QStringLiteral("首尾空白不一致：原文") + end;
    problem += originalRun.isEmpty() ? QStringLiteral("没有空白") : u'有' + describeRun(originalRun);
    problem += translationRun.isEmpty() ? QStringLiteral("，译文没有")
                                        : QStringLiteral("，译文有") + describeRun(translationRun);
    return problem;
}

QString listProblem(const QString &what, const QString &original, const QString &translation)
{
    return what + QStringLiteral("不一致：原文 ") + original + QStringLiteral("，译文 ") + translation;
}

} // namespace

QList<TranslationFinding> CheckTranslation(const QString &original, const QString &translation)
{
    QList<TranslationFinding> findings;
    // The leading run covers the whole translation exactly when it is empty or only edge blanks.
    if (leadingRun(translation).size() == translation.size())
        return findings;

    const QList<Token> formatsOriginal = formatSpecifiers(original);
    const QList<Token> formatsTranslation = formatSpecifiers(translation);
    if (!sameCollection(formatsOriginal, formatsTranslation))
        findings.append(
            {FindingKind::FormatSpecifiers,
             listProblem(QStringLiteral("格式符"), listed(formatsOriginal), listed(formatsTranslation))});

    const QList<Token> codesOriginal = formattingCodes(original);
    const QList<Token> codesTranslation = formattingCodes(translation);
    if (!sameSequence(codesOriginal, codesTranslation))
        findings.append({FindingKind::FormattingCodes,
                         listProblem(QStringLiteral("§颜色代码"), listedCodes(codesOriginal),
                                     listedCodes(codesTranslation))});

    const QList<Token> placesOriginal = placeholders(original);
    const QList<Token> placesTranslation = placeholders(translation);
    if (!sameCollection(placesOriginal, placesTranslation))
        findings.append(
            {FindingKind::Placeholders,
             listProblem(QStringLiteral("占位符"), listed(placesOriginal), listed(placesTranslation))});

    const QStringView leadOriginal = leadingRun(original);
    const QStringView leadTranslation = leadingRun(translation);
    // QStringView comparison is by characters, so runs taken from the two texts match when they
    // hold the same blanks.
    if (leadOriginal != leadTranslation)
        findings.append({FindingKind::LeadingBlanks,
                         blankProblem(QStringLiteral("开头"), leadOriginal, leadTranslation)});
    const QStringView trailOriginal = trailingRun(original);
    const QStringView trailTranslation = trailingRun(translation);
    if (trailOriginal != trailTranslation)
        findings.append({FindingKind::TrailingBlanks,
                         blankProblem(QStringLiteral("结尾"), trailOriginal, trailTranslation)});
    return findings;
}

QString FindingsText(const QList<TranslationFinding> &findings)
{
    QStringList problems;
    for (const TranslationFinding &f : findings)
        problems.append(f.Problem);
    return problems.join(u'；');
}

QString WithoutFormatting(QStringView text)
{
    QList<Token> tokens = formatSpecifiers(text);
    tokens += formattingCodes(text);
    tokens += placeholders(text);
    // Each kind starts with its own character ('%', '§', '{'), so no two tokens share a begin and
    // the order is total.
    std::sort(tokens.begin(), tokens.end(), [](const Token &a, const Token &b) { return a.begin < b.begin; });
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const Token &t : std::as_const(tokens)) {
        // A § inside a placeholder's format, say, was taken out with it.
        if (t.begin < at)
            continue;
        out += text.sliced(at, t.begin - at);
        // Jumping to t.end skips the whole token, and any later token starting before it is
        // dropped by the check above.
        at = t.end;
    }
    out += text.sliced(at);
    return out;
}

} // namespace orvane
