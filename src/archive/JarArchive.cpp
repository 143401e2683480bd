#include "archive/JarArchive.h"

#include "archive/EntryChecks.h"
#include "archive/JarArchiveData.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace orvane
{

namespace
{

constexpr quint16 kEncrypted = 0x0001;
constexpr quint16 kStrongEncryption = 0x0040;
constexpr int kAesMethod = 99;

const QString kBroken = QStringLiteral("不是完好的zip文件：");

// Every entry's name, flags and declared sizes, before libzip is let near the archive.
Outcome checkEntries(JarArchiveState &d)
{
    qint64 total = 0;
    d.entries.reserve(d.layout.records.size());
    for (int i = 0; i < d.layout.records.size(); ++i) {
        const ZipRecord &r = d.layout.records[i];
        JarEntry e;
        Result<QString> name = entryName(r.name);
        if (!name)
            return Failure{d.entryText(i) + name.reason()};
        e.Name = std::move(name).value();
        if (d.indexOf.contains(e.Name))
            return Failure{d.entryText(i) + QStringLiteral("出现了不止一次")};
        if ((r.flags | r.localFlags) & (kEncrypted | kStrongEncryption) || r.method == kAesMethod)
            return Failure{d.entryText(i) + QStringLiteral("已加密，无法读取")};
        if (const Outcome sized = checkEntrySize(r.size, r.compressedSize, r.method); !sized)
            return Failure{d.entryText(i) + sized.reason()};
        total += r.size;
        e.Size = r.size;
        e.CompressedSize = r.compressedSize;
        e.IsFolder = e.Name.endsWith(u'/');
        d.indexOf.insert(e.Name, i);
        d.entries.append(e);
    }
    if (total > kMaxTotalSize)
        return Failure{
            d.jarText() +
            QStringLiteral("的条目声明的大小合计%1字节，超过2 GiB的上限，可能是zip炸弹").arg(total)};
    return {};
}

// libzip reads the archive for itself: it must find what the layout reader found, or one of the two
// is being misled. Its own consistency checks (ZIP_CHECKCONS) are the layout reader's over again, and
// read every local header a second time: a third of the time it takes to open a jar of 2,000 classes.
Outcome openWithLibzip(JarArchiveState &d)
{
    d.source.device = &d.file;
    d.source.size = d.layout.fileSize;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = makeZipSource(d.source, &error);
    if (source)
        d.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!d.zip) {
        const QString text = zipErrorText(&error, d.source.reason);
        zip_error_fini(&error);
        if (source)
            zip_source_free(source);
        return Failure{d.jarText() + kBroken + text};
    }
    zip_error_fini(&error);
    if (zip_get_num_entries(d.zip, 0) != d.layout.records.size())
        return Failure{d.jarText() + kBroken + QStringLiteral("目录有歧义：不同的程序会读出不同的条目")};
    for (int i = 0; i < d.layout.records.size(); ++i) {
        const ZipRecord &r = d.layout.records[i];
        zip_stat_t st;
        if (zip_stat_index(d.zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0)
            return Failure{d.entryText(i) + QStringLiteral("无法读取：") +
                           zipErrorText(zip_get_error(d.zip), d.source.reason)};
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Failure{d.entryText(i) + QStringLiteral("已加密，无法读取")};
        if (!(st.valid & ZIP_STAT_NAME) || QByteArrayView(st.name) != r.name || qint64(st.size) != r.size ||
            qint64(st.comp_size) != r.compressedSize || st.comp_method != r.method)
            return Failure{d.entryText(i) +
                           QStringLiteral("的目录记录有歧义：不同的程序会读出不同的名称或大小")};
    }
    return {};
}

} // namespace

JarArchive::JarArchive() = default;
JarArchive::~JarArchive() = default;
JarArchive::JarArchive(JarArchive &&) noexcept = default;
JarArchive &JarArchive::operator=(JarArchive &&) noexcept = default;

Outcome JarArchive::open(const QString &path)
{
    d.reset();
    auto data = std::make_unique<Data>();
    data->path = path;
    const QFileInfo info(path);
    if (!info.exists())
        return Failure{QStringLiteral("无法打开【%1】：文件不存在").arg(path)};
    if (info.isDir())
        return Failure{QStringLiteral("【%1】是一个文件夹，不是jar").arg(path)};
    // A pipe or a device would block the read or never end.
    if (!FileState::of(path).regular)
        return Failure{QStringLiteral("【%1】不是普通文件，不是jar").arg(path)};
    data->file.setFileName(path);
    if (!data->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Failure{QStringLiteral("无法打开【%1】：%2").arg(path, data->file.errorString())};
    // Taken after the open, so a file put in its place meanwhile is not mistaken for the one read.
    data->state = FileState::of(path);
    if (const Result<void, ZipLayoutFailure> laidOut =
            readZipLayout(data->file, data->file.size(), data->layout);
        !laidOut) {
        const ZipLayoutFailure &e = laidOut.failure();
        return Failure{(e.entry >= 0 ? data->entryText(e.entry) : data->jarText()) + e.reason};
    }
    if (Outcome e = checkEntries(*data); !e)
        return e;
    if (Outcome e = openWithLibzip(*data); !e)
        return e;
    d = std::move(data);
    return {};
}

void JarArchive::close()
{
    d.reset();
}

bool JarArchive::isOpen() const
{
    return d != nullptr;
}

QString JarArchive::path() const
{
    return d ? d->path : QString();
}

FileState JarArchive::stateAtOpen() const
{
    return d ? d->state : FileState();
}

const QList<JarEntry> &JarArchive::entries() const
{
    static const QList<JarEntry> none;
    return d ? d->entries : none;
}

int JarArchive::indexOf(const QString &name) const
{
    return d ? d->indexOf.value(name, -1) : -1;
}

Result<QByteArray> JarArchive::read(const QString &name, qint64 limit) const
{
    if (!d)
        return Failure{QStringLiteral("无法读取条目【%1】：jar没有打开").arg(name)};
    const int index = indexOf(name);
    if (index < 0)
        return Failure{d->jarText() + QStringLiteral("中没有条目【%1】").arg(name)};
    const QString entry = d->entryText(index);
    const qint64 size = d->entries[index].Size;
    if (size > limit)
        return Failure{entry + QStringLiteral("有%1字节，超过读取的上限%2字节").arg(size).arg(limit)};
    // What the data itself gets wrong, as against a file that cannot be read or a lack of memory.
    const auto damage = [](const zip_error_t *error) {
        switch (zip_error_code_zip(error)) {
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
        case ZIP_ER_EOF:
        case ZIP_ER_INCONS:
            return true;
        default:
            return false;
        }
    };
    const auto refused = [&](const QString &problem, bool damaged) -> Failure {
        if (damaged && !d->damaged.contains(index))
            d->damaged.append(index);
        return Failure{entry + problem};
    };
    zip_file_t *file = zip_fopen_index(d->zip, zip_uint64_t(index), 0);
    if (!file) {
        const zip_error_t *error = zip_get_error(d->zip);
        return refused(QStringLiteral("无法读取：") + zipErrorText(error, d->source.reason), damage(error));
    }
    QByteArray out(size, Qt::Uninitialized);
    qint64 got = 0;
    QString problem;
    bool damaged = true;
    while (problem.isEmpty()) {
        // One byte past the declared size: libzip checks the CRC only once it reaches the end, and an
        // entry longer than it says shows there.
        char past = 0;
        const bool atEnd = got == size;
        const zip_int64_t n =
            atEnd ? zip_fread(file, &past, 1) : zip_fread(file, out.data() + got, zip_uint64_t(size - got));
        if (n < 0) {
            problem = QStringLiteral("无法读取：") + zipErrorText(zip_file_get_error(file), d->source.reason);
            damaged = damage(zip_file_get_error(file));
        } else if (n > 0 && atEnd) {
            problem = QStringLiteral("解压后多于声明的%1字节，数据已损坏").arg(size);
        } else if (n == 0 && !atEnd) {
            problem = QStringLiteral("解压后只有%1字节，少于声明的%2字节，数据已损坏").arg(got).arg(size);
        } else if (n == 0) {
            break;
        }
        got += n;
    }
    zip_fclose(file);
    if (!problem.isEmpty())
        return refused(problem, damaged);
    return out;
}

QStringList JarArchive::damagedEntries() const
{
    QStringList names;
    if (!d)
        return names;
    QList<int> indices = d->damaged;
    std::sort(indices.begin(), indices.end());
    for (const int index : std::as_const(indices))
        names.append(d->entries[index].Name);
    return names;
}

QStringList JarArchive::signatureFiles() const
{
    // As the Java runtime sees them: directly in META-INF, in any letter case, a block file belonging
    // to the signature file of the same base name.
    const QString folder = QStringLiteral("META-INF/");
    auto baseOf = [&folder](const QString &name, const QStringList &extensions) -> QString {
        if (!name.startsWith(folder, Qt::CaseInsensitive) || name.indexOf(u'/', folder.size()) >= 0)
            return {};
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= folder.size() || !extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive))
            return {};
        return name.mid(folder.size(), dot - folder.size()).toUpper();
    };
    const QStringList signature{QStringLiteral("SF")};
    const QStringList blocks{QStringLiteral("RSA"), QStringLiteral("DSA"), QStringLiteral("EC")};
    QSet<QString> signed_, blocked;
    for (const JarEntry &e : entries()) {
        if (const QString base = baseOf(e.Name, signature); !base.isEmpty())
            signed_.insert(base);
        if (const QString base = baseOf(e.Name, blocks); !base.isEmpty())
            blocked.insert(base);
    }
    QStringList files;
    for (const JarEntry &e : entries()) {
        QString base = baseOf(e.Name, signature);
        if (base.isEmpty())
            base = baseOf(e.Name, blocks);
        if (!base.isEmpty() && signed_.contains(base) && blocked.contains(base))
            files.append(e.Name);
    }
    return files;
}

namespace
{

// The sections of a manifest or a signature file: each one's attributes, a long line's continuations
// (a line that starts with one space) joined to it.
using ManifestSection = QList<std::pair<QByteArray, QByteArray>>;

QList<ManifestSection> manifestSections(const QByteArray &text)
{
    QList<ManifestSection> sections(1);
    QByteArray line;
    const auto takeLine = [&] {
        if (line.isEmpty()) {
            if (!sections.last().isEmpty())
                sections.append(ManifestSection());
            return;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            sections.last().append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        line.clear();
    };
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArray piece = text.mid(at, end - at);
        if (piece.startsWith(' ') && !line.isEmpty()) {
            line += piece.mid(1);
        } else {
            takeLine();
            line = piece;
            if (piece.isEmpty())
                takeLine();
        }
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    takeLine();
    return sections;
}

} // namespace

QStringList JarArchive::signatureCovering(const QStringList &changed) const
{
    const QStringList files = signatureFiles();
    if (files.isEmpty() || changed.isEmpty())
        return {};
    // An entry the signature vouches for has a digest in its section of the manifest, and that section
    // a digest in a signature file. A file that cannot be read is taken to name every entry: a jar
    // whose signature may no longer match is refused by a loader that checks it.
    constexpr qint64 limit = qint64(64) << 20;
    QSet<QString> covered;
    const auto namedIn = [&](const QString &entry, bool withDigest) {
        const Result<QByteArray> text = read(entry, limit);
        if (!text)
            return false;
        for (const auto &section : manifestSections(text.value())) {
            QString name;
            bool digest = false;
            for (const auto &[key, value] : section) {
                if (key.compare("Name", Qt::CaseInsensitive) == 0)
                    name = QString::fromUtf8(value);
                else if (key.toLower().endsWith("-digest"))
                    digest = true;
            }
            if (!name.isEmpty() && (digest || !withDigest))
                covered.insert(name);
        }
        return true;
    };
    const int manifest = indexOf(QStringLiteral("META-INF/MANIFEST.MF"));
    if (manifest >= 0 && !namedIn(QStringLiteral("META-INF/MANIFEST.MF"), true))
        return files;
    for (const QString &file : files) {
        if (file.endsWith(QStringLiteral(".SF"), Qt::CaseInsensitive) && !namedIn(file, false))
            return files;
    }
    for (const QString &entry : changed) {
        if (covered.contains(entry))
            return files;
    }
    return {};
}

} // namespace orvane
