#include "archive/EntryPacking.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

namespace orvane
{

namespace
{

// Below this many bytes in all, starting threads costs more than it saves.
constexpr qint64 kBytesForThreads = 1 << 20;

// One deflate stream, reset for each entry: setting one up costs more than packing a small class.
class Packer
{
  public:
    Packer()
    {
        ready_ = deflateInit2(&stream_, kPackLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Packer()
    {
        if (ready_)
            deflateEnd(&stream_);
    }
    Packer(const Packer &) = delete;
    Packer &operator=(const Packer &) = delete;

    PackedEntry pack(const QByteArray &input)
    {
        PackedEntry out;
        out.size = input.size();
        out.crc = quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(input.constData()),
                                  size_t(input.size())));
        if (!ready_ || deflateReset(&stream_) != Z_OK)
            return out;
        QByteArray packed(qsizetype(deflateBound(&stream_, uLong(input.size()))), Qt::Uninitialized);
        stream_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream_.avail_in = uInt(input.size());
        stream_.next_out = reinterpret_cast<Bytef *>(packed.data());
        stream_.avail_out = uInt(packed.size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END)
            return out;
        packed.truncate(qsizetype(stream_.total_out));
        out.deflated = std::move(packed);
        return out;
    }

  private:
    z_stream stream_{};
    bool ready_ = false;
};

} // namespace

QList<PackedEntry> packEntries(const QList<QByteArray> &inputs)
{
    QList<PackedEntry> packed(inputs.size());
    qint64 total = 0;
    for (const QByteArray &input : inputs)
        total += input.size();
    // Taken before any thread starts, so no thread touches the list itself.
    PackedEntry *out = packed.data();
    std::atomic<qsizetype> next{0};
    auto work = [&]() {
        Packer packer;
        for (qsizetype i = next++; i < inputs.size(); i = next++)
            out[i] = packer.pack(inputs.at(i));
    };
    const int threads =
        total < kBytesForThreads ? 1 : int(std::min<qsizetype>(QThread::idealThreadCount(), inputs.size()));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // the threads there are do the work
        }
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();
    return packed;
}

} // namespace orvane
