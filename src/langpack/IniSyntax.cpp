/*
 * Classifies one decoded pack line and converts texts to and from the forms a line can hold.
 * splitLine only cuts a line into raw parts. The read functions then turn each part into its text:
 * the marked form when readMarked accepts its exact shape, otherwise as it stands (values also
 * lose one pair of quotes). The written functions go the other way, using needsMarking and
 * hasBlankEnd to pick the plain, quoted or marked form. marked() emits only escapes that
 * readMarked accepts, so every written form reads back as the text it was given.
 */
#include "langpack/IniSyntax.h"

#include "common/AsciiText.h"

namespace orvane
{
namespace
{

// Characters that are written only as escapes: they break lines for the reader, for editors or for
// the eye (controls, U+2028, U+2029), or no encoding can hold them (lone surrogates, checked apart).
bool isEscapedChar(char16_t u)
{
    // Tab is the only character below U+0020 left plain; 0x7F to 0x9F covers DEL and the C1
    // controls.
    return (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

bool needsMarking(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (isEscapedChar(u))
            return true;
        // A high surrogate followed by a low one is a valid pair and is stepped over as a unit;
        // any surrogate reaching the next check stands alone.
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return true;
    }
    // Such a text would otherwise be taken for the marked form when read back.
    return s.startsWith(u"~\"");
}

bool hasBlankEnd(QStringView s)
{
    // The reader trims blanks from every part, so a blank at either end would be lost unless
    // quoted or marked.
    return !s.isEmpty() && (isBlank(s.front()) || isBlank(s.back()));
}

QString marked(QStringView s, bool escapeEquals)
{
    QString out;
    out.reserve(s.size() + 4);
    out.append(u"~\"");
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        switch (u) {
        case u'\\':
            out.append(u"\\\\");
            continue;
        case u'"':
            out.append(u"\\\"");
            continue;
        case u'\n':
            out.append(u"\\n");
            continue;
        case u'\r':
            out.append(u"\\r");
            continue;
        case u'\t':
            out.append(u"\\t");
            continue;
        case u'=':
            // The first "=" of a line ends its key, so a key holds none, not even after a backslash.
            out.append(escapeEquals ? QStringView(u"\\u003D") : QStringView(u"="));
            continue;
        default:
            break;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out.append(s.sliced(i, 2));
            ++i;
        } else if (isEscapedChar(u) || QChar::isSurrogate(u)) {
            out.append(u"\\u" + QString::number(u, 16).toUpper().rightJustified(4, u'0'));
        } else {
            out.append(QChar(u));
        }
    }
    out.append(u'"');
    return out;
}

} // namespace

LineParts splitLine(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.front() == u';')
        return {};
    if (t.front() == u'[') {
        // The last "]" ends the name, so "[a]b]" names "a]b"; a "[" line without "]" falls through
        // and may read as a key line.
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0)
            return {LineKind::Section, trimBlanks(t.sliced(1, close - 1)), {}};
    }
    // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c".
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return {};
    return {LineKind::Entry, trimBlanks(t.first(eq)), trimBlanks(t.sliced(eq + 1))};
}

bool readMarked(QStringView written, QString &out)
{
    // Three characters is the shortest shape, ~"", which reads as the empty text.
    if (written.size() < 3 || !written.startsWith(u"~\"") || written.back() != u'"')
        return false;
    const QStringView body = written.sliced(2, written.size() - 3);
    out.clear();
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // A raw quote means this is not the marked shape, and the caller then reads the text as it
        // stands.
        if (c == u'"')
            return false;
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        if (++i >= body.size())
            return false;
        switch (body[i].unicode()) {
        case u'\\':
            out.append(u'\\');
            break;
        case u'"':
            out.append(u'"');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'u': {
            if (i + 4 >= body.size())
                return false;
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const int d = hexValue(body[i + k]);
                if (d < 0)
                    return false;
                // Digits accumulate high to low: "003D" gives 0x3D, "=".
                unit = char16_t(unit << 4 | d);
            }
            out.append(QChar(unit));
            i += 4;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

QStringView readNameOrKey(QStringView written, QString &scratch)
{
    // The returned view may point into `scratch`, so it stays valid only while `scratch` is
    // unchanged.
    return readMarked(written, scratch) ? QStringView(scratch) : written;
}

QStringView readValue(QStringView written, QString &scratch)
{
    if (readMarked(written, scratch))
        return scratch;
    if (written.size() >= 2 && written.front() == u'"' && written.back() == u'"')
        return written.sliced(1, written.size() - 2);
    return written;
}

QString writtenName(QStringView name)
{
    if (needsMarking(name) || hasBlankEnd(name))
        return marked(name, false);
    return name.toString();
}

QString writtenKey(QStringView key)
{
    if (needsMarking(key) || hasBlankEnd(key) || key.contains(u'=') || key.startsWith(u'[') ||
        key.startsWith(u';'))
        return marked(key, true);
    return key.toString();
}

QString writtenValue(QStringView value)
{
    if (needsMarking(value))
        return marked(value, false);
    // A value such as "x" with its quotes is wrapped once more, so the reader's quote stripping
    // gives back "x" with its quotes.
    if (hasBlankEnd(value) || (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'))
        return u'"' + value + u'"';
    return value.toString();
}

QString entryLine(QStringView key, QStringView value)
{
    return writtenKey(key) + u'=' + writtenValue(value);
}

} // namespace orvane
