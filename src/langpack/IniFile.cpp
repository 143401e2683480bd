#include "langpack/IniFile.h"

#include "common/AsciiText.h"
#include "common/FileIO.h"

#include <QDir>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <utility>

namespace orvane
{
namespace
{

// ---------------------------------------------------------------------------------------------------
// Encodings and lines

struct Layout {
    IniEncoding encoding = IniEncoding::Utf8;
    qsizetype bomSize = 0;
};

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    const auto cont = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(i + 1))
                return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
            if (!cont(i + 1) || !cont(i + 2) || (b == 0xE0 && p[i + 1] < 0xA0) ||
                (b == 0xED && p[i + 1] > 0x9F))
                return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3) || (b == 0xF0 && p[i + 1] < 0x90) ||
                (b == 0xF4 && p[i + 1] > 0x8F))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

Layout detectLayout(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {IniEncoding::Utf8Bom, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {IniEncoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {IniEncoding::Utf16BE, 2};
    if (isValidUtf8(bytes))
        return {IniEncoding::Utf8, 0};
    return {IniEncoding::Gb18030, 0};
}

int unitSize(IniEncoding e)
{
    return e == IniEncoding::Utf16LE || e == IniEncoding::Utf16BE ? 2 : 1;
}

enum class LineEnd { None, Lf, Cr, CrLf };

QStringView lineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr:
        return u"\r";
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::Lf:
    case LineEnd::None:
        break;
    }
    return u"\n";
}

struct RawLine {
    qsizetype begin = 0;      // first byte of the line
    qsizetype contentEnd = 0; // first byte of its line end
    qsizetype end = 0;        // first byte of the next line
    LineEnd lineEnd = LineEnd::None;
};

// Splits the bytes after the BOM into lines at LF, CRLF and CR, counted in the file's code units. An odd
// last byte of a UTF-16 file belongs to no line: it stays where it is, after everything.
class LineSplitter
{
  public:
    LineSplitter(QByteArrayView bytes, const Layout &layout)
        : bytes_(bytes), unit_(unitSize(layout.encoding)),
          bigEndian_(layout.encoding == IniEncoding::Utf16BE), pos_(layout.bomSize)
    {
        limit_ = unit_ == 2 ? pos_ + ((bytes.size() - pos_) & ~qsizetype(1)) : bytes.size();
    }

    qsizetype limit() const { return limit_; }

    bool next(RawLine &line)
    {
        if (pos_ >= limit_)
            return false;
        line.begin = pos_;
        qsizetype i = pos_;
        while (i < limit_ && !isBreak(unitAt(i)))
            i += unit_;
        line.contentEnd = i;
        if (i >= limit_) {
            line.lineEnd = LineEnd::None;
        } else if (unitAt(i) == u'\n') {
            line.lineEnd = LineEnd::Lf;
            i += unit_;
        } else if (i + unit_ < limit_ && unitAt(i + unit_) == u'\n') {
            line.lineEnd = LineEnd::CrLf;
            i += 2 * unit_;
        } else {
            line.lineEnd = LineEnd::Cr;
            i += unit_;
        }
        line.end = pos_ = i;
        return true;
    }

  private:
    static bool isBreak(char16_t u) { return u == u'\n' || u == u'\r'; }

    char16_t unitAt(qsizetype i) const
    {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes_.data()) + i;
        if (unit_ == 1)
            return p[0];
        return bigEndian_ ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
    }

    QByteArrayView bytes_;
    int unit_;
    bool bigEndian_;
    qsizetype pos_;
    qsizetype limit_ = 0;
};

// Decodes and encodes single lines in the file's encoding. Lines are decoded one by one, so a broken
// sequence never reaches past its line and a line decodes the same wherever it stands.
class LineCodec
{
  public:
    explicit LineCodec(IniEncoding encoding)
    {
        switch (encoding) {
        case IniEncoding::Utf16LE:
            decoder_ = QStringDecoder(QStringConverter::Utf16LE, DecoderFlags);
            encoder_ = QStringEncoder(QStringConverter::Utf16LE, EncoderFlags);
            break;
        case IniEncoding::Utf16BE:
            decoder_ = QStringDecoder(QStringConverter::Utf16BE, DecoderFlags);
            encoder_ = QStringEncoder(QStringConverter::Utf16BE, EncoderFlags);
            break;
        case IniEncoding::Gb18030: {
            // Qt has the legacy code page only through ICU. Without it such files are read and
            // written as UTF-8; their other lines still stay byte for byte.
            QStringDecoder decoder("GB18030", DecoderFlags);
            QStringEncoder encoder("GB18030", EncoderFlags);
            if (decoder.isValid() && encoder.isValid()) {
                decoder_ = std::move(decoder);
                encoder_ = std::move(encoder);
            }
            break;
        }
        case IniEncoding::Utf8:
        case IniEncoding::Utf8Bom:
            break;
        }
    }

    // The decoded line; valid until the next call.
    QStringView decode(QByteArrayView raw)
    {
        const qsizetype need = decoder_.requiredSpace(raw.size());
        if (buffer_.size() < need)
            buffer_.resize(need);
        QChar *begin = buffer_.data();
        QChar *end = decoder_.appendToBuffer(begin, raw);
        return QStringView(begin, end - begin);
    }

    QByteArray encode(QStringView text) { return encoder_.encode(text); }

  private:
    // A U+FEFF that starts a line is text: the file's own BOM is never handed to the decoder.
    static constexpr QStringConverter::Flags DecoderFlags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    static constexpr QStringConverter::Flags EncoderFlags = QStringConverter::Flag::Stateless;

    QStringDecoder decoder_{QStringConverter::Utf8, DecoderFlags};
    QStringEncoder encoder_{QStringConverter::Utf8, EncoderFlags};
    QString buffer_;
};

// ---------------------------------------------------------------------------------------------------
// Line syntax

enum class LineKind { Other, Section, Entry };

struct LineParts {
    LineKind kind = LineKind::Other;
    QStringView first;  // section name or key, as written
    QStringView second; // value, as written
};

LineParts splitLine(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.front() == u';')
        return {};
    if (t.front() == u'[') {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0)
            return {LineKind::Section, trimBlanks(t.sliced(1, close - 1)), {}};
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return {};
    return {LineKind::Entry, trimBlanks(t.first(eq)), trimBlanks(t.sliced(eq + 1))};
}

// Reads the marked form ~"..." into `out`; false when `written` does not have exactly that shape.
bool readMarked(QStringView written, QString &out)
{
    if (written.size() < 3 || !written.startsWith(u"~\"") || written.back() != u'"')
        return false;
    const QStringView body = written.sliced(2, written.size() - 3);
    out.clear();
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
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

// The text a written name or key stands for; `scratch` holds it when it had to be unescaped.
QStringView readNameOrKey(QStringView written, QString &scratch)
{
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

// Characters that are written only as escapes: they break lines for the reader, for editors or for
// the eye (controls, U+2028, U+2029), or no encoding can hold them (lone surrogates, checked apart).
bool isEscapedChar(char16_t u)
{
    return (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

bool needsMarking(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (isEscapedChar(u))
            return true;
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return true;
    }
    return s.startsWith(u"~\"");
}

bool hasBlankEnd(QStringView s)
{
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
    if (hasBlankEnd(value) || (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'))
        return u'"' + value + u'"';
    return value.toString();
}

QString entryLine(QStringView key, QStringView value)
{
    return writtenKey(key) + u'=' + writtenValue(value);
}

// Holds the texts of a parsed pack in large blocks. Appending never moves what is stored, so the views
// handed out stay valid for the life of the pool.
class TextPool
{
  public:
    QStringView add(QStringView text)
    {
        if (text.isEmpty())
            return {};
        // A long text gets a block of its own, so the blocks stay mostly full.
        if (text.size() > BlockSize / 4) {
            blocks_.append(text.toString());
            return blocks_.last();
        }
        if (fill_ < 0 || blocks_[fill_].capacity() - blocks_[fill_].size() < text.size()) {
            QString block;
            block.reserve(BlockSize);
            blocks_.append(std::move(block));
            fill_ = blocks_.size() - 1;
        }
        QString &block = blocks_[fill_];
        const qsizetype at = block.size();
        block.append(text);
        return QStringView(block.constData() + at, text.size());
    }

  private:
    static constexpr qsizetype BlockSize = 64 * 1024;
    QList<QString> blocks_;
    qsizetype fill_ = -1;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Reading

struct IniFile::Data {
    struct Section {
        QStringView name;
        qsizetype firstEntry = 0;
        qsizetype entryCount = 0;
    };
    struct Entry {
        QStringView key, value;
    };

    TextPool pool;
    QList<Section> sections;      // one per name, in the order names first appear
    QList<qsizetype> occurrences; // one per section line: its index in `sections`
    QList<Entry> entries;         // keys of each section together, each key once
    QHash<QStringView, qsizetype> sectionIndex;
    QHash<std::pair<qsizetype, QStringView>, qsizetype> entryIndex;

    const Section *find(const QString &name) const
    {
        const auto it = sectionIndex.constFind(QStringView(name));
        return it == sectionIndex.cend() ? nullptr : &sections[*it];
    }
};

IniFile IniFile::read(const QString &path)
{
    const FileReadResult read = readWholeFile(path, MaxIniFileSize);
    return read.ok() ? parse(read.bytes) : IniFile();
}

IniFile IniFile::parse(QByteArrayView bytes)
{
    IniFile file;
    const Layout layout = detectLayout(bytes);
    file.encoding_ = layout.encoding;
    auto d = std::make_shared<Data>();
    LineCodec codec(layout.encoding);
    LineSplitter lines(bytes, layout);
    QString scratchName, scratchValue;
    qsizetype current = -1; // section that takes key lines; -1 before the first, or in a repeated name
    RawLine line;
    while (lines.next(line)) {
        const LineParts parts =
            splitLine(codec.decode(bytes.sliced(line.begin, line.contentEnd - line.begin)));
        if (parts.kind == LineKind::Section) {
            const QStringView name = readNameOrKey(parts.first, scratchName);
            const auto it = d->sectionIndex.constFind(name);
            if (it == d->sectionIndex.cend()) {
                current = d->sections.size();
                const QStringView stored = d->pool.add(name);
                d->sections.append({stored, d->entries.size(), 0});
                d->sectionIndex.insert(stored, current);
                d->occurrences.append(current);
            } else {
                d->occurrences.append(*it);
                current = -1;
            }
        } else if (parts.kind == LineKind::Entry && current >= 0) {
            const QStringView key = readNameOrKey(parts.first, scratchName);
            if (d->entryIndex.contains({current, key}))
                continue;
            const QStringView storedKey = d->pool.add(key);
            const QStringView storedValue = d->pool.add(readValue(parts.second, scratchValue));
            d->entryIndex.insert({current, storedKey}, d->entries.size());
            d->entries.append({storedKey, storedValue});
            ++d->sections[current].entryCount;
        }
    }
    file.d_ = std::move(d);
    return file;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    if (!d_)
        return names;
    names.reserve(d_->occurrences.size());
    for (qsizetype index : d_->occurrences)
        names.append(d_->sections[index].name.toString());
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList keys;
    const Data::Section *s = d_ ? d_->find(section) : nullptr;
    if (!s)
        return keys;
    keys.reserve(s->entryCount);
    for (qsizetype i = s->firstEntry; i < s->firstEntry + s->entryCount; ++i)
        keys.append(d_->entries[i].key.toString());
    return keys;
}

QString IniFile::value(const QString &section, const QString &key) const
{
    if (!d_)
        return {};
    const auto s = d_->sectionIndex.constFind(QStringView(section));
    if (s == d_->sectionIndex.cend())
        return {};
    const auto e = d_->entryIndex.constFind({*s, QStringView(key)});
    return e == d_->entryIndex.cend() ? QString() : d_->entries[*e].value.toString();
}

// ---------------------------------------------------------------------------------------------------
// Writing

QByteArray UpdateIniBytes(QByteArrayView original, const QString &section, const IniPairs &pairs)
{
    if (pairs.isEmpty())
        return original.toByteArray();

    // The value each key ends with, in the order the keys first come.
    QList<std::pair<QString, QString>> wanted;
    QHash<QString, qsizetype> wantedIndex;
    for (const auto &[key, value] : pairs) {
        const auto it = wantedIndex.constFind(key);
        if (it != wantedIndex.cend()) {
            wanted[*it].second = value;
        } else {
            wantedIndex.insert(key, wanted.size());
            wanted.append({key, value});
        }
    }
    QList<bool> done(wanted.size(), false);

    const Layout layout = original.isEmpty() ? Layout{} : detectLayout(original);
    LineCodec codec(layout.encoding);
    LineSplitter lines(original, layout);

    struct Edit {
        qsizetype begin, end;
        QByteArray bytes;
    };
    QList<Edit> edits;
    LineEnd style = LineEnd::None;
    bool inTarget = false, targetSeen = false, targetClosed = false;
    qsizetype insertAt = lines.limit();
    bool lastLineOpen = false; // the line before insertAt has no line end
    QString scratch;
    RawLine line;
    while (lines.next(line)) {
        if (style == LineEnd::None)
            style = line.lineEnd;
        if (targetClosed) {
            if (style != LineEnd::None)
                break;
            continue;
        }
        if (!targetSeen)
            lastLineOpen = line.lineEnd == LineEnd::None;
        const LineParts parts =
            splitLine(codec.decode(original.sliced(line.begin, line.contentEnd - line.begin)));
        if (parts.kind == LineKind::Section) {
            if (inTarget) {
                inTarget = false;
                targetClosed = true;
            } else if (!targetSeen && readNameOrKey(parts.first, scratch) == section) {
                inTarget = targetSeen = true;
                insertAt = line.end;
                lastLineOpen = line.lineEnd == LineEnd::None;
            }
        } else if (parts.kind == LineKind::Entry && inTarget) {
            insertAt = line.end;
            lastLineOpen = line.lineEnd == LineEnd::None;
            const qsizetype index = wantedIndex.value(readNameOrKey(parts.first, scratch).toString(), -1);
            if (index >= 0 && !done[index]) {
                done[index] = true;
                edits.append({line.begin, line.contentEnd,
                              codec.encode(entryLine(wanted[index].first, wanted[index].second))});
            }
        }
    }

    const QByteArray eol = codec.encode(lineEndText(style));
    QByteArray added;
    if (!targetSeen)
        added += codec.encode(QString(u'[' + writtenName(section) + u']')) + eol;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (!done[i])
            added += codec.encode(entryLine(wanted[i].first, wanted[i].second)) + eol;
    }
    if (!added.isEmpty() && lastLineOpen)
        added.prepend(eol);
    edits.append({insertAt, insertAt, added});

    QByteArray out;
    out.reserve(original.size() + added.size() + 256);
    qsizetype pos = 0;
    for (const Edit &edit : std::as_const(edits)) {
        out.append(original.sliced(pos, edit.begin - pos));
        out.append(edit.bytes);
        pos = edit.end;
    }
    out.append(original.sliced(pos));

    if (layout.encoding == IniEncoding::Gb18030 && !isAscii(out) && isValidUtf8(out))
        out.prepend(codec.encode(u"; 本文件为GB18030编码") + eol);
    return out;
}

bool WriteIniValues(const QString &path, const QString &section, const IniPairs &pairs, QString &error)
{
    if (pairs.isEmpty())
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    FileReadResult read = readWholeFile(path, MaxIniFileSize);
    switch (read.error) {
    case ReadError::None:
    case ReadError::Missing:
        break;
    case ReadError::Folder:
        error = QStringLiteral("无法写入【%1】：这是一个文件夹，不是语言包").arg(shown);
        return false;
    case ReadError::NotRegularFile:
        error = QStringLiteral("无法写入【%1】：这不是一个普通文件").arg(shown);
        return false;
    case ReadError::TooBig:
        error =
            QStringLiteral("无法写入【%1】：文件过大，语言包不会超过 %2 字节").arg(shown).arg(MaxIniFileSize);
        return false;
    case ReadError::Unreadable:
        error = QStringLiteral("无法读取【%1】：%2").arg(shown, read.reason);
        return false;
    }
    const QByteArray updated = UpdateIniBytes(read.bytes, section, pairs);
    if (read.ok() && updated == read.bytes)
        return true;
    QString reason;
    if (!WriteFileAtomically(path, updated, reason)) {
        error = QStringLiteral("无法写入【%1】：%2").arg(shown, reason);
        return false;
    }
    return true;
}

} // namespace orvane
