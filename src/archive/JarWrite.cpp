// Writing a jar anew: the changed entries deflated, every other byte of the archive copied as it lies
// in the file. libzip is not used here: its writer rebuilds every local header and drops data
// descriptors, so even untouched entries would come out different.

#include "archive/EntryChecks.h"
#include "archive/EntryPacking.h"
#include "archive/JarArchive.h"
#include "archive/JarArchiveData.h"
#include "common/FileBackup.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

#include <zlib.h>

namespace orvane
{

namespace
{

constexpr quint16 kDeflated = 8;
constexpr quint16 kDeflateVersion = 20;
// Bits 1 and 2 describe how hard the old data was packed; bit 3 says sizes and CRC follow the data.
// The new data is packed normally, and its header holds sizes and CRC.
constexpr quint16 kFlagsOfOldData = 0x000E;
constexpr qint64 kZip32Limit = 0xFFFFFFFE;
constexpr qint64 kCopyPiece = 1 << 20;

// What changes in a local header (offset 4 on) or a central record (offset 6 on) for new data.
void patchForNewData(char *at, quint16 flags, const PackedEntry &data)
{
    const quint16 version = zipU16(at);
    if ((version & 0xFF) < kDeflateVersion)
        zipPut16(at, quint16((version & 0xFF00) | kDeflateVersion));
    zipPut16(at + 2, quint16(flags & ~kFlagsOfOldData));
    zipPut16(at + 4, kDeflated);
    zipPut32(at + 10, data.crc);
    zipPut32(at + 14, quint32(data.deflated.size()));
    zipPut32(at + 18, quint32(data.size));
}

bool readAt(QFile &file, qint64 at, qint64 count, QByteArray &out, QString &reason)
{
    out.resize(count);
    if (!file.seek(at)) {
        reason = QStringLiteral("读取原文件失败（%1）").arg(file.errorString());
        return false;
    }
    for (qint64 done = 0; done < count;) {
        const qint64 n = file.read(out.data() + done, count - done);
        if (n <= 0) {
            reason = n < 0 ? QStringLiteral("读取原文件失败（%1）").arg(file.errorString())
                           : QStringLiteral("原文件在读取时变短了");
            return false;
        }
        done += n;
    }
    return true;
}

// An entry the write adds after the others.
struct AddedEntry {
    QByteArray name; // UTF-8
    PackedEntry data;
    quint16 time = 0, date = 0; // as zip stores them
};

// Checks the data of the entries copied raw as it goes by: each deflated entry unpacked (stored data
// as it is) to its size and CRC, so a damaged entry the caller never read is found on the one pass
// over the file the copy makes anyway. Bytes are fed in file order; entries whose data is not fed
// whole are not judged.
class CopyCheck
{
  public:
    CopyCheck(const ZipLayout &layout, const QHash<int, PackedEntry> &changed, const QSet<int> &leftOut)
        : layout_(layout)
    {
        for (const int index : layout.fileOrder) {
            if (!changed.contains(index) && !leftOut.contains(index))
                order_.append(index);
        }
        start();
    }
    ~CopyCheck()
    {
        if (inflating_)
            inflateEnd(&stream_);
    }
    CopyCheck(const CopyCheck &) = delete;
    CopyCheck &operator=(const CopyCheck &) = delete;

    // `count` bytes of the old file, from `at` on.
    void feed(qint64 at, const char *bytes, qint64 count)
    {
        const qint64 end = at + count;
        while (next_ < order_.size()) {
            const ZipRecord &r = layout_.records[order_[next_]];
            const qint64 dataEnd = r.dataOffset + r.compressedSize;
            if (r.dataOffset > end || (r.dataOffset == end && r.compressedSize > 0))
                return;
            const qint64 from = std::max(at, r.dataOffset + fed_);
            const qint64 to = std::min(end, dataEnd);
            if (from < to) {
                take(r, bytes + (from - at), to - from);
                fed_ = to - r.dataOffset;
            }
            if (to < dataEnd)
                return;
            finish(r);
            ++next_;
            start();
        }
    }

    // The damaged entries, in the archive's order.
    QList<int> damaged() const
    {
        QList<int> sorted = damaged_;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

  private:
    static constexpr quint16 kStored = 0;

    void start()
    {
        fed_ = 0;
        produced_ = 0;
        crc_ = crc32_z(0, nullptr, 0);
        broken_ = false;
        if (next_ >= order_.size() || layout_.records[order_[next_]].method == kStored)
            return;
        if (!inflating_) {
            stream_ = {};
            inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
        } else {
            inflateReset(&stream_);
        }
        ended_ = false;
    }

    void add(const unsigned char *bytes, qint64 count)
    {
        crc_ = crc32_z(crc_, bytes, size_t(count));
        produced_ += count;
    }

    void take(const ZipRecord &r, const char *bytes, qint64 count)
    {
        const auto *in = reinterpret_cast<const unsigned char *>(bytes);
        if (r.method == kStored) {
            add(in, count);
            return;
        }
        // Without memory for zlib the entry is not judged; bytes after the end of the stream are not
        // its content.
        if (!inflating_ || broken_ || ended_)
            return;
        unsigned char out[64 * 1024];
        stream_.next_in = const_cast<unsigned char *>(in);
        stream_.avail_in = uInt(count);
        // A full buffer may leave output in zlib even when the input is used up.
        do {
            stream_.next_out = out;
            stream_.avail_out = sizeof out;
            const int status = inflate(&stream_, Z_NO_FLUSH);
            add(out, qint64(sizeof out - stream_.avail_out));
            if (status == Z_STREAM_END) {
                ended_ = true;
                return;
            }
            if (status == Z_BUF_ERROR && stream_.avail_in == 0)
                return; // the rest comes with the next bytes
            // Past its declared size already, the entry is damaged, and unpacking on would only cost.
            if (status != Z_OK || produced_ > r.size) {
                broken_ = true;
                return;
            }
        } while (stream_.avail_in > 0 || stream_.avail_out == 0);
    }

    void finish(const ZipRecord &r)
    {
        if (r.method != kStored && !inflating_)
            return;
        const bool whole = r.method == kStored || ended_;
        if (broken_ || !whole || produced_ != r.size || crc_ != r.crc)
            damaged_.append(order_[next_]);
    }

    const ZipLayout &layout_;
    QList<int> order_; // the entries copied raw, in file order
    qsizetype next_ = 0;
    qint64 fed_ = 0; // of the entry `next_`'s data
    qint64 produced_ = 0;
    uLong crc_ = 0;
    bool broken_ = false;
    bool ended_ = false;
    bool inflating_ = false;
    z_stream stream_{};
    QList<int> damaged_;
};

// Plans the new archive's pieces and writes them: the bytes before the first entry, each entry's
// span (raw, or a new header and data), the central directory and the end record. The old file is
// read front to back through one window, and what is written goes out in pieces of about kCopyPiece,
// so a jar of thousands of small classes costs a few dozen calls to the system, not several per class.
class JarWriter
{
  public:
    JarWriter(JarArchiveState &d, const QHash<int, PackedEntry> &changed, const QSet<int> &leftOut,
              const QList<AddedEntry> &added, CopyCheck *check)
        : d_(d), changed_(changed), leftOut_(leftOut), added_(added), check_(check)
    {
    }

    qint64 newSize() const
    {
        qint64 size = d_.layout.fileSize;
        for (auto it = changed_.cbegin(); it != changed_.cend(); ++it) {
            const ZipRecord &r = d_.layout.records[it.key()];
            size += (r.dataOffset - r.localOffset) + it->deflated.size() - (r.spanEnd - r.localOffset);
        }
        for (const int index : leftOut_) {
            const ZipRecord &r = d_.layout.records[index];
            size -= (r.spanEnd - r.localOffset) + r.centralLength;
        }
        for (const AddedEntry &a : added_)
            size += 30 + 46 + 2 * a.name.size() + a.data.deflated.size();
        return size;
    }

    Outcome write(const WritePiece &write)
    {
        QString reason;
        // One piece to the new file; false, with the reason, when it cannot be written.
        const auto send = [&](QByteArrayView piece) {
            const Outcome sent = write(piece);
            if (!sent)
                reason = sent.reason();
            return sent.ok();
        };
        const ZipLayout &layout = d_.layout;
        QList<quint32> offsets(layout.records.size());
        qint64 written = 0;
        out_.reserve(kCopyPiece + (64 << 10));
        const auto put = [&](QByteArrayView bytes) {
            if (out_.size() + bytes.size() > kCopyPiece && !out_.isEmpty()) {
                if (!send(out_))
                    return false;
                out_.clear();
            }
            if (bytes.size() >= kCopyPiece)
                return send(bytes);
            out_.append(bytes);
            return true;
        };
        // The old file's bytes from `from` to `to`, as they are.
        const auto copy = [&](qint64 from, qint64 to) {
            while (from < to) {
                const qint64 count = std::min(kCopyPiece, to - from);
                const char *bytes = view(from, count, reason);
                if (!bytes || !put(QByteArrayView(bytes, count)))
                    return false;
                if (check_)
                    check_->feed(from, bytes, count);
                written += count;
                from += count;
            }
            return true;
        };
        // Unchanged spans lie next to each other and are copied in one go.
        qint64 rawFrom = 0, rawTo = layout.firstLocal;
        for (const int index : layout.fileOrder) {
            const ZipRecord &r = layout.records[index];
            offsets[index] = quint32(written + (rawTo - rawFrom));
            if (leftOut_.contains(index)) {
                if (!copy(rawFrom, rawTo))
                    return Failure{reason};
                rawFrom = rawTo = r.spanEnd;
                continue;
            }
            const auto data = changed_.constFind(index);
            if (data == changed_.cend()) {
                rawTo = r.spanEnd;
                continue;
            }
            if (!copy(rawFrom, rawTo))
                return Failure{reason};
            const char *old = view(r.localOffset, r.dataOffset - r.localOffset, reason);
            if (!old)
                return Failure{reason};
            QByteArray header(old, r.dataOffset - r.localOffset);
            patchForNewData(header.data() + 4, r.localFlags, *data);
            if (!put(header) || !put(data->deflated))
                return Failure{reason};
            written += header.size() + data->deflated.size();
            rawFrom = rawTo = r.spanEnd;
        }
        if (!copy(rawFrom, rawTo))
            return Failure{reason};
        QList<quint32> addedOffsets;
        for (const AddedEntry &a : added_) {
            addedOffsets.append(quint32(written));
            const QByteArray header = addedHeader(a, false, 0);
            if (!put(header) || !put(a.data.deflated))
                return Failure{reason};
            written += header.size() + a.data.deflated.size();
        }

        // The directory as stored, less the records of the entries left out.
        QByteArray central;
        central.reserve(layout.central.size());
        qsizetype storedFrom = 0;
        for (int index = 0; index < layout.records.size(); ++index) {
            const ZipRecord &r = layout.records[index];
            if (!leftOut_.contains(index))
                continue;
            central.append(layout.central.constData() + storedFrom, r.centralAt - storedFrom);
            storedFrom = r.centralAt + r.centralLength;
        }
        central.append(layout.central.constData() + storedFrom, layout.central.size() - storedFrom);
        qsizetype removedBefore = 0; // bytes of left-out records before the record at hand
        for (int index = 0; index < layout.records.size(); ++index) {
            const ZipRecord &r = layout.records[index];
            if (leftOut_.contains(index)) {
                removedBefore += r.centralLength;
                continue;
            }
            char *record = central.data() + r.centralAt - removedBefore;
            if (const auto data = changed_.constFind(index); data != changed_.cend())
                patchForNewData(record + 6, r.flags, *data);
            zipPut32(record + 42, offsets[index]);
        }
        for (qsizetype k = 0; k < added_.size(); ++k)
            central += addedHeader(added_[k], true, addedOffsets[k]);
        QByteArray end = layout.endRecord;
        const quint16 count = quint16(layout.records.size() - leftOut_.size() + added_.size());
        zipPut16(end.data() + 8, count);
        zipPut16(end.data() + 10, count);
        zipPut32(end.data() + 12, quint32(central.size()));
        zipPut32(end.data() + 16, quint32(written));
        if (!put(central) || !put(end) || (!out_.isEmpty() && !send(out_)))
            return Failure{reason};
        // The raw pieces came from the file as it was opened: the jar must still be that file.
        if (!FileState::of(d_.path).sameVersion(d_.state)) {
            return Failure{QStringLiteral("jar在写入时被其他程序修改了")};
        }
        // Everything is read: the old file is let go before the new one is renamed over it, as a
        // system that keeps open files from being replaced would refuse the rename.
        if (d_.zip) {
            zip_discard(d_.zip);
            d_.zip = nullptr;
        }
        d_.file.close();
        return {};
    }

  private:
    // The local header (30 bytes and the name) or the central record (46 bytes and the name, its local
    // header at `offset`) of an added entry.
    static QByteArray addedHeader(const AddedEntry &a, bool central, quint32 offset)
    {
        QByteArray h(central ? 46 : 30, '\0');
        char *p = h.data();
        zipPut32(p, central ? 0x02014b50 : 0x04034b50);
        char *at = p + (central ? 6 : 4);
        if (central)
            zipPut16(p + 4, kDeflateVersion);
        zipPut16(at, kDeflateVersion);
        zipPut16(at + 2, 0x0800); // a UTF-8 name, as Java writes it
        zipPut16(at + 4, kDeflated);
        zipPut16(at + 6, a.time);
        zipPut16(at + 8, a.date);
        zipPut32(at + 10, a.data.crc);
        zipPut32(at + 14, quint32(a.data.deflated.size()));
        zipPut32(at + 18, quint32(a.data.size));
        zipPut16(at + 22, quint16(a.name.size()));
        if (central)
            zipPut32(p + 42, offset);
        return h + a.name;
    }

    // `count` bytes of the old file at `at`, from the window, which is read anew where they are not
    // in it; null (with the reason) when the file cannot be read. Valid until the next call.
    const char *view(qint64 at, qint64 count, QString &reason)
    {
        if (at < windowAt_ || at + count > windowAt_ + window_.size()) {
            // Entries end where the central directory starts; what lies beyond is not read here.
            const qint64 size = std::max(count, std::min(kCopyPiece, d_.layout.centralOffset - at));
            if (!readAt(d_.file, at, size, window_, reason)) {
                window_.clear();
                return nullptr;
            }
            windowAt_ = at;
        }
        return window_.constData() + (at - windowAt_);
    }

    JarArchiveState &d_;
    const QHash<int, PackedEntry> &changed_;
    const QSet<int> &leftOut_;
    const QList<AddedEntry> &added_;
    CopyCheck *check_;
    QByteArray window_;
    qint64 windowAt_ = 0;
    QByteArray out_;
};

// The write of an archive that is open, whichever way it was opened.
Outcome writeOpenJar(JarArchiveState &d, const QHash<QString, QByteArray> &changed,
                     const QStringList &leftOut, const NewJarEntries &added, const JarWriteOptions &options)
{
    const QString &path = d.path;
    const QString notWritten = QStringLiteral("，jar未改动");
    // The new jar is renamed over the old one, which the system would allow in a folder we may
    // write; but a jar its owner made read-only is not to be replaced, and is refused before its backup
    // is made. Opened for writing (nothing is written), it is judged as the system judges this
    // process, not by its permission bits alone.
    if (QFile probe(path); !probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return Failure{QStringLiteral("无法写入【%1】：这个文件是只读的，或没有写入它的权限").arg(path) +
                       notWritten};

    qint64 total = 0;
    for (const JarEntry &e : d.entries)
        total += e.Size;
    QList<int> indices;
    QList<QByteArray> inputs;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const int index = d.indexOf.value(it.key(), -1);
        if (index < 0)
            return Failure{d.jarText() + QStringLiteral("中没有条目【%1】").arg(it.key()) + notWritten};
        if (d.entries[index].IsFolder)
            return Failure{d.entryText(index) + QStringLiteral("是文件夹，不能写入内容") + notWritten};
        if (it->size() > kMaxEntrySize)
            return Failure{d.entryText(index) +
                           QStringLiteral("的新内容有%1字节，超过每个条目256 MiB的上限").arg(it->size()) +
                           notWritten};
        indices.append(index);
        inputs.append(*it);
        total += it->size() - d.entries[index].Size;
    }
    QSet<QString> addedNames;
    for (const auto &[name, bytes] : added) {
        const QByteArray utf8 = name.toUtf8();
        const bool plain = !name.isEmpty() && !name.startsWith(u'/') && !name.endsWith(u'/') &&
                           !name.contains(u'\\') && !name.split(u'/').contains(QStringLiteral("..")) &&
                           !name.split(u'/').contains(QString()) && utf8.size() < 0xFFFF;
        if (!plain)
            return Failure{d.jarText() + QStringLiteral("不能加入名为【%1】的条目").arg(name) + notWritten};
        if (d.indexOf.contains(name) || addedNames.contains(name))
            return Failure{d.jarText() + QStringLiteral("中已有条目【%1】").arg(name) + notWritten};
        if (bytes.size() > kMaxEntrySize)
            return Failure{d.jarText() +
                           QStringLiteral("的新条目【%1】有%2字节，超过每个条目256 MiB的上限")
                               .arg(name)
                               .arg(bytes.size()) +
                           notWritten};
        addedNames.insert(name);
        inputs.append(bytes);
        total += bytes.size();
    }
    if (d.entries.size() + added.size() > 0xFFFF)
        return Failure{d.jarText() + QStringLiteral("写入后条目超过65535个，需要zip64格式，不支持") +
                       notWritten};
    const QList<PackedEntry> packed = packEntries(inputs);
    // Stamped as a zip tool stamps a new file: the local time of the write, in two-second steps.
    const QDateTime now = QDateTime::currentDateTime();
    QList<AddedEntry> news;
    for (qsizetype k = 0; k < added.size(); ++k) {
        const PackedEntry &p = packed[indices.size() + k];
        const QString &name = added[k].first;
        if (p.deflated.isEmpty())
            return Failure{d.jarText() + QStringLiteral("的新条目【%1】无法压缩（内存不足）").arg(name) +
                           notWritten};
        if (const Outcome sized = checkEntrySize(p.size, p.deflated.size(), kDeflated); !sized)
            return Failure{d.jarText() + QStringLiteral("的新条目【%1】").arg(name) + sized.reason() +
                           notWritten};
        const QDate date = now.date();
        const QTime time = now.time();
        news.append({name.toUtf8(), p, quint16(time.hour() << 11 | time.minute() << 5 | time.second() / 2),
                     quint16(std::max(0, date.year() - 1980) << 9 | date.month() << 5 | date.day())});
    }
    QHash<int, PackedEntry> changes;
    for (int k = 0; k < indices.size(); ++k) {
        const PackedEntry &p = packed[k];
        if (p.deflated.isEmpty())
            return Failure{d.entryText(indices[k]) + QStringLiteral("无法压缩（内存不足）") + notWritten};
        if (const Outcome sized = checkEntrySize(p.size, p.deflated.size(), kDeflated); !sized)
            return Failure{d.entryText(indices[k]) + QStringLiteral("写入后") + sized.reason() + notWritten};
        changes.insert(indices[k], p);
    }
    // The jar written must open again.
    if (total > kMaxTotalSize)
        return Failure{d.jarText() +
                       QStringLiteral("写入后条目的大小合计%1字节，超过2 GiB的上限").arg(total) + notWritten};
    QSet<int> leftOutIndices;
    for (const QString &name : leftOut)
        leftOutIndices.insert(d.indexOf.value(name));
    std::optional<CopyCheck> check;
    if (options.damagedCopies)
        check.emplace(d.layout, changes, leftOutIndices);
    JarWriter writer(d, changes, leftOutIndices, news, check ? &*check : nullptr);
    if (writer.newSize() > kZip32Limit)
        return Failure{d.jarText() + QStringLiteral("写入后将超过4 GiB，需要zip64格式，不支持") + notWritten};

    if (options.backup) {
        Outcome backedUp = backUpFile(path, FileState::of(path), path + QStringLiteral(".bak"),
                                      QFileInfo(path).fileName(), BackupKeeps::Original);
        if (!backedUp)
            return backedUp;
    }
    if (options.beforeWriting)
        options.beforeWriting();
    WriteOptions writeOptions;
    writeOptions.failAfterBytes = options.failAfterBytes;
    const Outcome written = writeFileInPieces(
        path, [&writer](const WritePiece &write) { return writer.write(write); }, writeOptions);
    if (!written)
        return Failure{QStringLiteral("无法写入【%1】：%2").arg(path, written.reason()) + notWritten};
    if (check) {
        options.damagedCopies->clear();
        for (const int index : check->damaged())
            options.damagedCopies->append(d.entries[index].Name);
    }
    if (options.removedSignature)
        *options.removedSignature = leftOut;
    return {};
}

} // namespace

Outcome WriteJar(const QString &path, const QHash<QString, QByteArray> &changed,
                 const JarWriteOptions &options)
{
    JarArchive jar;
    if (Outcome opened = jar.open(path); !opened)
        return opened;
    return writeOpenJar(*jar.d, changed, jar.signatureCovering(changed.keys()), {}, options);
}

Outcome WriteJar(JarArchive &&opened, const QHash<QString, QByteArray> &changed,
                 const JarWriteOptions &options)
{
    return WriteJarAdding(std::move(opened), changed, {}, options);
}

Outcome WriteJarAdding(JarArchive &&opened, const QHash<QString, QByteArray> &changed,
                       const NewJarEntries &added, const JarWriteOptions &options)
{
    JarArchive jar = std::move(opened);
    if (!jar.isOpen())
        return Failure{QStringLiteral("无法写入jar：jar没有打开")};
    JarArchiveState &d = *jar.d;
    if (!FileState::of(d.path).sameVersion(d.state))
        return Failure{d.jarText() + QStringLiteral("在打开后已被其他程序修改，jar未改动")};
    return writeOpenJar(d, changed, jar.signatureCovering(changed.keys()), added, options);
}

} // namespace orvane
