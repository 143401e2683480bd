#include "archive/ZipLayout.h"

#include <QIODevice>

#include <algorithm>

namespace orvane
{

namespace
{

constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kCentralRecordSize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kHeaderWindow = 64 << 10;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kDescriptorSignature = 0x08074b50;
// The longest data descriptor: signature, CRC and two sizes of eight bytes.
constexpr qint64 kLongestDescriptor = 24;
// Values that send a reader to the zip64 fields.
constexpr quint16 kZip64Count = 0xFFFF;
constexpr quint32 kZip64Value = 0xFFFFFFFF;

const QString kBroken = QStringLiteral("不是完好的zip文件：");

bool readAt(QIODevice &file, qint64 at, qint64 count, QByteArray &out, QString &reason)
{
    out.resize(count);
    if (!file.seek(at)) {
        reason = QStringLiteral("无法读取：%1").arg(file.errorString());
        return false;
    }
    for (qint64 done = 0; done < count;) {
        const qint64 n = file.read(out.data() + done, count - done);
        if (n < 0) {
            reason = QStringLiteral("无法读取：%1").arg(file.errorString());
            return false;
        }
        if (n == 0) {
            reason = QStringLiteral("在读取时变短了");
            return false;
        }
        done += n;
    }
    return true;
}

// The end record is the last one whose comment reaches exactly to the end of the file: a comment that
// holds the signature itself cannot fool the search.
qint64 findEndRecord(const QByteArray &tail)
{
    for (qint64 at = tail.size() - kEndRecordSize; at >= 0; --at) {
        const char *p = tail.constData() + at;
        if (zipU32(p) == kEndSignature && at + kEndRecordSize + zipU16(p + 20) == tail.size())
            return at;
    }
    return -1;
}

Result<void, ZipLayoutFailure> readCentralRecords(ZipLayout &layout, int count)
{
    const QByteArray &cd = layout.central;
    qsizetype at = 0;
    layout.records.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (cd.size() - at < kCentralRecordSize || zipU32(cd.constData() + at) != kCentralSignature)
            return ZipLayoutFailure{kBroken + QStringLiteral("第%1个目录记录已损坏").arg(i + 1)};
        const char *p = cd.constData() + at;
        const qsizetype length = kCentralRecordSize + zipU16(p + 28) + zipU16(p + 30) + zipU16(p + 32);
        if (cd.size() - at < length)
            return ZipLayoutFailure{kBroken + QStringLiteral("第%1个目录记录已损坏").arg(i + 1)};
        ZipRecord r;
        r.centralAt = at;
        r.centralLength = length;
        r.flags = zipU16(p + 8);
        r.method = zipU16(p + 10);
        r.crc = zipU32(p + 16);
        r.compressedSize = zipU32(p + 20);
        r.size = zipU32(p + 24);
        r.name = QByteArray(p + kCentralRecordSize, zipU16(p + 28));
        const quint16 disk = zipU16(p + 34);
        r.localOffset = zipU32(p + 42);
        layout.records.append(r);
        const int entry = layout.records.size() - 1;
        if (r.compressedSize == kZip64Value || r.size == kZip64Value || r.localOffset == kZip64Value ||
            disk == kZip64Count)
            return ZipLayoutFailure{QStringLiteral("使用zip64格式，不支持"), entry};
        if (disk != 0)
            return ZipLayoutFailure{QStringLiteral("属于分卷压缩包的另一卷，不支持"), entry};
        at += length;
    }
    if (at != cd.size())
        return ZipLayoutFailure{kBroken + QStringLiteral("目录中的记录数与结尾记录不符")};
    return {};
}

// What a local header says about what the entry holds, against its central record: where the two
// disagree, readers differ in which one they believe. Versions and times may differ, as some tools
// write them.
enum class LocalAgreement {
    Agrees,
    Disagrees,
    // With a data descriptor (flag bit 3) the header may leave the CRC and sizes at zero, as Java's jar
    // tool leaves all three and Info-ZIP's zip the CRC and the packed size (it keeps the real size):
    // the descriptor after the data then says what the header left out, and must say what the
    // directory says.
    DescriptorDecides,
};

LocalAgreement agreement(const ZipRecord &r, const char *local)
{
    const quint16 flags = zipU16(local + 6);
    const quint32 crc = zipU32(local + 14);
    const quint32 compressedSize = zipU32(local + 18);
    const quint32 size = zipU32(local + 22);
    if (zipU16(local + 8) != r.method)
        return LocalAgreement::Disagrees;
    if (crc == r.crc && compressedSize == r.compressedSize && size == r.size)
        return LocalAgreement::Agrees;
    // Each field the header fills must be the directory's; only an empty one is left to the descriptor.
    const auto leftOrSame = [](qint64 local, qint64 central) { return local == 0 || local == central; };
    if ((flags & 0x0008) && leftOrSame(crc, r.crc) && leftOrSame(compressedSize, r.compressedSize) &&
        leftOrSame(size, r.size))
        return LocalAgreement::DescriptorDecides;
    return LocalAgreement::Disagrees;
}

// Whether the data descriptor at `p` (`available` bytes, up to the next record) says what the
// directory says: with or without its signature, with sizes of four bytes or of eight (as writers
// that plan for zip64 write them), as readers that take the descriptor accept it.
bool descriptorAgrees(const ZipRecord &r, const char *p, qint64 available)
{
    for (const qint64 start : {qint64(4), qint64(0)}) {
        if (start == 4 && (available < 4 || zipU32(p) != kDescriptorSignature))
            continue;
        for (const qint64 width : {qint64(4), qint64(8)}) {
            if (available < start + 4 + 2 * width)
                continue;
            const char *q = p + start;
            const auto field = [width](const char *at) {
                return width == 4 ? quint64(zipU32(at)) : quint64(zipU32(at)) | quint64(zipU32(at + 4)) << 32;
            };
            if (zipU32(q) == r.crc && field(q + 4) == quint64(r.compressedSize) &&
                field(q + 4 + width) == quint64(r.size))
                return true;
        }
    }
    return false;
}

Result<void, ZipLayoutFailure> readLocalHeaders(QIODevice &file, ZipLayout &layout)
{
    QList<int> &order = layout.fileOrder;
    order.resize(layout.records.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&layout](int a, int b) {
        return layout.records[a].localOffset < layout.records[b].localOffset;
    });
    layout.firstLocal = order.isEmpty() ? layout.centralOffset : layout.records[order.first()].localOffset;

    const auto spanEndOf = [&](int k) {
        return k + 1 < order.size() ? layout.records[order[k + 1]].localOffset : layout.centralOffset;
    };
    const auto headerEndOf = [&](int k) {
        const ZipRecord &r = layout.records[order[k]];
        return r.localOffset + kLocalHeaderSize + r.name.size();
    };
    // The headers of small entries lie close together: one read takes in those that fit in a window,
    // rather than a call to the system for each. It stops at the last header it takes in whole, so
    // the data of big entries is not read.
    QByteArray window;
    qint64 windowAt = 0;
    QByteArray descriptorBytes;
    for (int k = 0; k < order.size(); ++k) {
        const int entry = order[k];
        ZipRecord &r = layout.records[entry];
        r.spanEnd = spanEndOf(k);
        const qint64 headerSize = kLocalHeaderSize + r.name.size();
        if (r.localOffset + headerSize > r.spanEnd)
            return ZipLayoutFailure{QStringLiteral("的本地文件头与其他条目或目录重叠，压缩包已损坏"), entry};
        if (r.localOffset < windowAt || r.localOffset + headerSize > windowAt + window.size()) {
            qint64 end = r.localOffset + headerSize;
            for (int j = k + 1; j < order.size(); ++j) {
                const qint64 next = headerEndOf(j);
                if (next > spanEndOf(j) || next - r.localOffset > kHeaderWindow)
                    break;
                end = next;
            }
            QString reason;
            if (!readAt(file, r.localOffset, end - r.localOffset, window, reason))
                return ZipLayoutFailure{reason};
            windowAt = r.localOffset;
        }
        const char *p = window.constData() + (r.localOffset - windowAt);
        if (zipU32(p) != kLocalSignature)
            return ZipLayoutFailure{QStringLiteral("的本地文件头已损坏"), entry};
        if (zipU32(p + 18) == kZip64Value || zipU32(p + 22) == kZip64Value)
            return ZipLayoutFailure{QStringLiteral("使用zip64格式，不支持"), entry};
        const LocalAgreement agrees = agreement(r, p);
        if (zipU16(p + 26) != r.name.size() ||
            QByteArrayView(p + kLocalHeaderSize, r.name.size()) != r.name ||
            agrees == LocalAgreement::Disagrees)
            return ZipLayoutFailure{QStringLiteral("的本地文件头与目录记录不一致，压缩包已损坏"), entry};
        r.localFlags = zipU16(p + 6);
        r.dataOffset = r.localOffset + headerSize + zipU16(p + 28);
        if (r.dataOffset + r.compressedSize > r.spanEnd)
            return ZipLayoutFailure{QStringLiteral("的数据与其他条目或目录重叠，压缩包已损坏或是zip炸弹"),
                                    entry};
        if (agrees == LocalAgreement::DescriptorDecides) {
            // The descriptor lies between the data and the next record: in the window when the next
            // header is, else read on its own.
            const qint64 at = r.dataOffset + r.compressedSize;
            const qint64 available = std::min(kLongestDescriptor, r.spanEnd - at);
            const char *descriptor = nullptr;
            if (at >= windowAt && at + available <= windowAt + window.size()) {
                descriptor = window.constData() + (at - windowAt);
            } else {
                QString reason;
                if (!readAt(file, at, available, descriptorBytes, reason))
                    return ZipLayoutFailure{reason};
                descriptor = descriptorBytes.constData();
            }
            if (!descriptorAgrees(r, descriptor, available))
                return ZipLayoutFailure{QStringLiteral("的数据描述符缺失或与目录记录不一致，压缩包已损坏"),
                                        entry};
        }
    }
    return {};
}

} // namespace

Result<void, ZipLayoutFailure> readZipLayout(QIODevice &file, qint64 size, ZipLayout &layout)
{
    layout = ZipLayout();
    layout.fileSize = size;
    const qint64 tailSize = std::min<qint64>(size, kEndRecordSize + 0xFFFF + kZip64LocatorSize);
    QByteArray tail;
    QString reason;
    if (!readAt(file, size - tailSize, tailSize, tail, reason))
        return ZipLayoutFailure{reason};
    const qint64 endAt = findEndRecord(tail);
    if (endAt < 0)
        return ZipLayoutFailure{kBroken +
                                QStringLiteral("找不到zip的结尾记录（文件不完整，或不是zip压缩包）")};
    const char *end = tail.constData() + endAt;
    const quint16 disk = zipU16(end + 4);
    const quint16 centralDisk = zipU16(end + 6);
    const quint16 entriesHere = zipU16(end + 8);
    const quint16 entries = zipU16(end + 10);
    const quint32 centralSize = zipU32(end + 12);
    const quint32 centralOffset = zipU32(end + 16);
    if ((endAt >= kZip64LocatorSize && zipU32(end - kZip64LocatorSize) == kZip64LocatorSignature) ||
        disk == kZip64Count || centralDisk == kZip64Count || entriesHere == kZip64Count ||
        entries == kZip64Count || centralSize == kZip64Value || centralOffset == kZip64Value)
        return ZipLayoutFailure{QStringLiteral("使用zip64格式，不支持")};
    if (disk != 0 || centralDisk != 0 || entriesHere != entries)
        return ZipLayoutFailure{QStringLiteral("是分卷压缩包的一部分，不支持")};
    const qint64 endOffset = size - tailSize + endAt;
    if (qint64(centralOffset) + qint64(centralSize) != endOffset)
        return ZipLayoutFailure{kBroken + QStringLiteral("目录的位置或大小与结尾记录不符")};
    if (centralSize > kMaxCentralDirectory)
        return ZipLayoutFailure{QStringLiteral("的目录有%1字节，超过64 MiB的上限").arg(centralSize)};
    layout.centralOffset = centralOffset;
    layout.endRecord = tail.mid(endAt);
    if (!readAt(file, centralOffset, centralSize, layout.central, reason))
        return ZipLayoutFailure{reason};
    if (Result<void, ZipLayoutFailure> records = readCentralRecords(layout, entries); !records)
        return records;
    return readLocalHeaders(file, layout);
}

} // namespace orvane
