#include "langpack/IniFile.h"

#include "common/AsciiText.h"
#include "common/FileIO.h"
#include "langpack/IniSyntax.h"

#include <QDir>
#include <QHash>

#include <algorithm>

#include <utility>

namespace orvane
{
namespace
{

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
    // The rows of one line of a section's name: entries[first, first + count).
    struct Block {
        qsizetype first = 0;
        qsizetype count = 0;
    };
    struct Section {
        QStringView name;
        QList<Block> blocks; // one per line of the name that brought new keys, in file order
    };
    struct Entry {
        QStringView key, value;
        qsizetype occurrence = 0; // the line of the section's name that last gave it its value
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

Result<IniFile, ReadFailure> IniFile::read(const QString &path, qint64 limit)
{
    const Result<QByteArray, ReadFailure> read = readWholeFile(path, limit);
    if (read)
        return parse(read.value());
    const ReadFailure &failure = read.failure();
    const QString shown = QDir::toNativeSeparators(path);
    const QString failed = QStringLiteral("无法读取语言包【%1】：%2");
    QString text;
    switch (failure.kind) {
    case ReadError::Missing:
        text = failed.arg(shown, QStringLiteral("文件不存在"));
        break;
    case ReadError::Folder:
        text = failed.arg(shown, QStringLiteral("这是一个文件夹，不是语言包"));
        break;
    case ReadError::NotRegularFile:
        text = failed.arg(shown, QStringLiteral("这不是普通文件，不是语言包"));
        break;
    case ReadError::TooBig:
        text = failed.arg(
            shown,
            failure.size < 0
                ? QStringLiteral("文件过大，语言包不会超过 %1 字节").arg(limit)
                : QStringLiteral("文件过大（%1 字节），语言包不会超过 %2 字节").arg(failure.size).arg(limit));
        break;
    case ReadError::Unreadable:
        text = failed.arg(shown, failure.reason);
        break;
    }
    return ReadFailure{failure.kind, failure.size, text};
}

IniFile IniFile::parse(QByteArrayView bytes)
{
    IniFile file;
    file.decision_ = decideEncoding(bytes);
    const TextLayout &layout = file.decision_.layout;
    auto d = std::make_shared<Data>();
    LineCodec codec(layout.encoding);
    LineSplitter lines(bytes, layout);
    QString scratchName, scratchValue;
    qsizetype current = -1; // section that takes key lines; -1 before the first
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
                d->sections.append({stored, {}});
                d->sectionIndex.insert(stored, current);
            } else {
                current = *it;
            }
            d->occurrences.append(current);
        } else if (parts.kind == LineKind::Entry && current >= 0) {
            // Packs joined from several mods repeat a section: its rows are read as one section's, and
            // a key a later one gives again takes that value. Within one section a key's later lines
            // could never be read, and stay unread.
            const qsizetype occurrence = d->occurrences.size() - 1;
            const QStringView key = readNameOrKey(parts.first, scratchName);
            if (const auto known = d->entryIndex.constFind({current, key}); known != d->entryIndex.cend()) {
                Data::Entry &entry = d->entries[*known];
                if (entry.occurrence != occurrence) {
                    entry.value = d->pool.add(readValue(parts.second, scratchValue));
                    entry.occurrence = occurrence;
                }
                continue;
            }
            const QStringView storedKey = d->pool.add(key);
            const QStringView storedValue = d->pool.add(readValue(parts.second, scratchValue));
            QList<Data::Block> &blocks = d->sections[current].blocks;
            if (blocks.isEmpty() || blocks.last().first + blocks.last().count != d->entries.size())
                blocks.append({d->entries.size(), 0});
            ++blocks.last().count;
            d->entryIndex.insert({current, storedKey}, d->entries.size());
            d->entries.append({storedKey, storedValue, occurrence});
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
    for (const auto &[key, value] : pairs(section))
        keys.append(key);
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

IniPairs IniFile::pairs(const QString &section) const
{
    IniPairs pairs;
    const Data::Section *s = d_ ? d_->find(section) : nullptr;
    if (!s)
        return pairs;
    qsizetype count = 0;
    for (const Data::Block &block : s->blocks)
        count += block.count;
    pairs.reserve(count);
    for (const Data::Block &block : s->blocks) {
        for (qsizetype i = block.first; i < block.first + block.count; ++i)
            pairs.append({d_->entries[i].key.toString(), d_->entries[i].value.toString()});
    }
    return pairs;
}

// ---------------------------------------------------------------------------------------------------
// Writing

namespace
{

// The value each key ends with, in the order the keys first come: a key given twice is written once.
struct DistinctPairs {
    IniPairs pairs;
    QHash<QString, qsizetype> index;

    void add(const QString &key, const QString &value)
    {
        const auto it = index.constFind(key);
        if (it != index.cend()) {
            pairs[*it].second = value;
        } else {
            index.insert(key, pairs.size());
            pairs.append({key, value});
        }
    }
};

// The first line that keeps a pack in its encoding when its bytes would read as the other one.
void keepEncoding(QByteArray &out, IniEncoding encoding, LineCodec &codec, const QByteArray &eol)
{
    if (encoding == IniEncoding::Gb18030 && !isAscii(out) && isValidUtf8(out))
        out.prepend(codec.encode(u"; 本文件为GB18030编码") + eol);
    else if (encoding == IniEncoding::Utf8 && !readsAsUtf8(out))
        out.prepend(codec.encode(u"; 本文件为UTF-8编码") + eol);
}

} // namespace

QByteArray UpdateIniBytes(QByteArrayView original, const QString &section, const IniPairs &pairs)
{
    if (pairs.isEmpty())
        return original.toByteArray();

    DistinctPairs distinct;
    for (const auto &[key, value] : pairs)
        distinct.add(key, value);
    const IniPairs &wanted = distinct.pairs;
    const QHash<QString, qsizetype> &wantedIndex = distinct.index;
    // A key is written on its first line in each section of that name that holds it: every one of them
    // is read, and a later one would otherwise give its old value back.
    QList<bool> found(wanted.size(), false);
    QList<bool> doneHere(wanted.size(), false);

    const TextLayout layout = original.isEmpty() ? TextLayout{} : detectLayout(original);
    LineCodec codec(layout.encoding);
    LineSplitter lines(original, layout);

    struct Edit {
        qsizetype begin, end;
        QByteArray bytes;
    };
    QList<Edit> edits;
    LineEnd style = LineEnd::None;
    bool inTarget = false, targetSeen = false, firstClosed = false;
    qsizetype insertAt = lines.limit();
    bool lastLineOpen = false; // the line before insertAt has no line end
    QString scratch;
    RawLine line;
    while (lines.next(line)) {
        if (style == LineEnd::None)
            style = line.lineEnd;
        if (!targetSeen)
            lastLineOpen = line.lineEnd == LineEnd::None;
        const LineParts parts =
            splitLine(codec.decode(original.sliced(line.begin, line.contentEnd - line.begin)));
        if (parts.kind == LineKind::Section) {
            // New keys go after the last key line of the first section of that name.
            if (targetSeen)
                firstClosed = true;
            inTarget = readNameOrKey(parts.first, scratch) == section;
            if (inTarget) {
                doneHere.fill(false);
                if (!targetSeen) {
                    targetSeen = true;
                    insertAt = line.end;
                    lastLineOpen = line.lineEnd == LineEnd::None;
                }
            }
        } else if (parts.kind == LineKind::Entry && inTarget) {
            if (!firstClosed) {
                insertAt = line.end;
                lastLineOpen = line.lineEnd == LineEnd::None;
            }
            const qsizetype index = wantedIndex.value(readNameOrKey(parts.first, scratch).toString(), -1);
            if (index >= 0 && !doneHere[index]) {
                doneHere[index] = found[index] = true;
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
        if (!found[i])
            added += codec.encode(entryLine(wanted[i].first, wanted[i].second)) + eol;
    }
    if (!added.isEmpty() && lastLineOpen)
        added.prepend(eol);
    edits.append({insertAt, insertAt, added});
    // The insertion stands in the first section, before the lines of the later ones.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit &a, const Edit &b) { return a.begin < b.begin; });

    QByteArray out;
    out.reserve(original.size() + added.size() + 256);
    qsizetype pos = 0;
    for (const Edit &edit : std::as_const(edits)) {
        out.append(original.sliced(pos, edit.begin - pos));
        out.append(edit.bytes);
        pos = edit.end;
    }
    out.append(original.sliced(pos));

    keepEncoding(out, layout.encoding, codec, eol);
    return out;
}

QByteArray NewIniBytes(const QList<IniSection> &sections)
{
    // A name given twice is one section, as UpdateIniBytes writes into the first of that name.
    QList<QString> names;
    QHash<QString, qsizetype> nameIndex;
    QList<DistinctPairs> contents;
    for (const IniSection &section : sections) {
        if (section.pairs.isEmpty())
            continue;
        auto it = nameIndex.constFind(section.name);
        if (it == nameIndex.cend()) {
            it = nameIndex.insert(section.name, names.size());
            names.append(section.name);
            contents.append(DistinctPairs());
        }
        DistinctPairs &distinct = contents[*it];
        for (const auto &[key, value] : section.pairs)
            distinct.add(key, value);
    }

    const TextLayout layout;
    LineCodec codec(layout.encoding);
    const QByteArray eol = codec.encode(lineEndText(LineEnd::None));
    QByteArray out;
    for (qsizetype s = 0; s < names.size(); ++s) {
        out += codec.encode(QString(u'[' + writtenName(names[s]) + u']')) + eol;
        for (const auto &[key, value] : std::as_const(contents[s].pairs))
            out += codec.encode(entryLine(key, value)) + eol;
    }
    keepEncoding(out, layout.encoding, codec, eol);
    return out;
}

Outcome WriteIniValues(const QString &path, const QString &section, const IniPairs &pairs)
{
    if (pairs.isEmpty())
        return {};
    const QString shown = QDir::toNativeSeparators(path);
    const Result<QByteArray, ReadFailure> read = readWholeFile(path, MaxIniFileSize);
    if (!read) {
        switch (read.failure().kind) {
        case ReadError::Missing:
            break;
        case ReadError::Folder:
            return Failure{QStringLiteral("无法写入【%1】：这是一个文件夹，不是语言包").arg(shown)};
        case ReadError::NotRegularFile:
            return Failure{QStringLiteral("无法写入【%1】：这不是一个普通文件").arg(shown)};
        case ReadError::TooBig:
            return Failure{QStringLiteral("无法写入【%1】：文件过大，语言包不会超过 %2 字节")
                               .arg(shown)
                               .arg(MaxIniFileSize)};
        case ReadError::Unreadable:
            return Failure{QStringLiteral("无法读取【%1】：%2").arg(shown, read.reason())};
        }
    }
    const QByteArray original = read ? read.value() : QByteArray();
    const QByteArray updated = UpdateIniBytes(original, section, pairs);
    if (read && updated == original)
        return {};
    if (const Outcome written = WriteFileAtomically(path, updated); !written)
        return Failure{QStringLiteral("无法写入【%1】：%2").arg(shown, written.reason())};
    return {};
}

} // namespace orvane
