#include "aids/Dictionary.h"

#include "common/FileWrite.h"
#include "common/TextLines.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>

namespace orvane
{

namespace
{

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
// First lines that are no entries (they hold no "=") and settle a file's encoding: the GB18030 bytes of
// the one are no UTF-8, the UTF-8 of the other has Chinese characters.
constexpr QStringView kGb18030Mark = u"; 本文件为GB18030编码\r\n";
constexpr QStringView kUtf8Mark = u"; 本文件为UTF-8编码\r\n";

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The file's text without a UTF-8 BOM, and whether it is UTF-8. A file of ASCII alone is not: what is
// added to it is written as GBK readers expect.
QByteArrayView dictionaryBody(QByteArrayView bytes, bool &utf8)
{
    QByteArrayView body = bytes;
    if (body.startsWith(kUtf8Bom) && isValidUtf8(body.sliced(kUtf8Bom.size())))
        body = body.sliced(kUtf8Bom.size());
    utf8 = body.size() != bytes.size() || (!isAscii(body) && readsAsUtf8(body));
    return body;
}

bool readsAsUtf8File(QByteArrayView bytes)
{
    bool utf8 = false;
    dictionaryBody(bytes, utf8);
    return utf8;
}

QString decodeDictionary(QByteArrayView bytes)
{
    bool utf8 = false;
    const QByteArrayView body = dictionaryBody(bytes, utf8);
    if (utf8 || isAscii(body))
        return QString::fromUtf8(body);
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

QString readErrorText(const QString &path, const ReadFailure &read)
{
    switch (read.kind) {
    case ReadError::Missing:
        return QStringLiteral("自定义词典【%1】不存在").arg(path);
    case ReadError::Folder:
    case ReadError::NotRegularFile:
        return QStringLiteral("无法读取自定义词典【%1】：它不是一个文件").arg(path);
    case ReadError::TooBig:
        return QStringLiteral("无法读取自定义词典【%1】：文件超过%2 MiB")
            .arg(path)
            .arg(kDictionarySizeLimit / (1024 * 1024));
    case ReadError::Unreadable:
        return QStringLiteral("无法读取自定义词典【%1】：%2").arg(path, read.reason);
    }
    return {};
}

} // namespace

QString DictionaryFileName()
{
    return QStringLiteral("自定义词典.txt");
}

QString DictionaryFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(DictionaryFileName());
}

DictionaryEntries DictionaryEntries::parse(QByteArrayView bytes)
{
    DictionaryEntries out;
    out.text_ = decodeDictionary(bytes);
    const QString &text = out.text_;
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', begin);
        const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype contentEnd = lineEnd;
        if (contentEnd > begin && text[contentEnd - 1] == u'\r')
            --contentEnd;
        const qsizetype equals = QStringView(text).mid(begin, contentEnd - begin).indexOf(u'=');
        if (equals >= 0)
            out.spans_.append({begin, begin + equals, contentEnd});
        begin = next;
    }
    return out;
}

QStringView DictionaryEntries::word(qsizetype index) const
{
    const Span &s = spans_[index];
    return QStringView(text_).mid(s.begin, s.equals - s.begin);
}

QStringView DictionaryEntries::translation(qsizetype index) const
{
    const Span &s = spans_[index];
    return QStringView(text_).mid(s.equals + 1, s.end - s.equals - 1);
}

DictionaryEntry DictionaryEntries::at(qsizetype index) const
{
    return {word(index).toString(), translation(index).toString()};
}

std::optional<QString> DictionaryEntries::find(QStringView text) const
{
    // A walk in file order: the first entry of a word wins, and one lookup per click needs no index.
    for (qsizetype i = 0; i < spans_.size(); ++i) {
        if (word(i) == text)
            return translation(i).toString();
    }
    return std::nullopt;
}

Result<DictionaryEntries, ReadFailure> LoadDictionary(const QString &path)
{
    const Result<QByteArray, ReadFailure> read = readWholeFile(path, kDictionarySizeLimit);
    if (!read)
        return ReadFailure{read.failure().kind, read.failure().size, readErrorText(path, read.failure())};
    return DictionaryEntries::parse(read.value());
}

std::optional<QString> DictionaryPairProblem(const DictionaryEntry &pair)
{
    const auto hasBreak = [](const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (hasBreak(pair.Word))
        return QStringLiteral("字符串含有换行");
    if (hasBreak(pair.Translation))
        return QStringLiteral("替换文本含有换行");
    if (pair.Word.contains(u'='))
        return QStringLiteral("字符串含有“=”");
    return std::nullopt;
}

DictionaryAppend AppendToDictionary(const QString &path, const QList<DictionaryEntry> &pairs)
{
    DictionaryAppend result;
    QString lines;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (DictionaryPairProblem(pairs[i])) {
            result.refused.append(i);
            continue;
        }
        lines += pairs[i].Word + u'=' + pairs[i].Translation + QStringLiteral("\r\n");
        ++result.written;
    }
    if (result.written == 0) {
        result.ok = true;
        return result;
    }

    Result<QByteArray, ReadFailure> read = readWholeFile(path, kDictionarySizeLimit);
    if (!read && read.failure().kind == ReadError::Missing) {
        result.created = true;
    } else if (!read) {
        result.written = 0;
        result.reason = readErrorText(path, read.failure());
        return result;
    }

    QByteArray bytes = read ? std::move(read).value() : QByteArray();
    const bool utf8 = readsAsUtf8File(bytes);
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    QStringEncoder encoder(utf8 ? "UTF-8" : "GB18030", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        result.written = 0;
        result.reason = QStringLiteral("无法写入自定义词典【%1】：系统不支持GB18030编码").arg(path);
        return result;
    }
    bytes += encoder.encode(lines);
    // The file must read back in the encoding it is written in, or every entry would come out garbled.
    // GB18030 text whose bytes happen to be valid UTF-8 (小 is D0 A1, UTF-8's "С") gets a first line
    // whose bytes are no UTF-8, as packs do, so that neither this program nor an editor takes it for
    // UTF-8; UTF-8 text that would read better as GB18030 gets a first line of Chinese characters.
    if (!utf8 && !isAscii(bytes) && isValidUtf8(bytes))
        bytes.prepend(encoder.encode(kGb18030Mark));
    else if (utf8 && !readsAsUtf8File(bytes))
        bytes.prepend(encoder.encode(kUtf8Mark));

    if (bytes.size() > kDictionarySizeLimit) {
        result.written = 0;
        result.created = false;
        result.reason =
            QStringLiteral("无法添加到自定义词典【%1】：添加后文件将有%2字节，超过自定义词典%3 MiB的上限"
                           "（超过后无法加载），词典未改动")
                .arg(path, QString::number(bytes.size()),
                     QString::number(kDictionarySizeLimit / (1024 * 1024)));
        return result;
    }

    if (const Outcome written = WriteFileAtomically(path, bytes); !written) {
        result.written = 0;
        result.created = false;
        result.reason = QStringLiteral("无法写入自定义词典【%1】：%2").arg(path, written.reason());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace orvane
