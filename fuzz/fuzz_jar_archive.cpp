// The jar archive on any bytes: opening never trusts what it has not checked, every entry reads (or is
// refused) under a limit, and an archive that opens is written anew with one entry changed. The new
// jar must open again, list the same entries, hold the change and read every other entry exactly as
// before.

#include "archive/JarArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// Each entry read is capped at 1 MiB (1 << 20 bytes). What happens at the cap is recorded as the
// entry's outcome like any other read.
constexpr qint64 kReadLimit = 1 << 20;

// An outcome holds either the error text or the bytes. The defaulted == compares both, so two
// lists of outcomes compare entry by entry.
struct ReadOutcome {
    QString error;
    QByteArray bytes;
    bool operator==(const ReadOutcome &) const = default;
};

// Returns one outcome per entry, in entries() order, so list indexes line up with entry indexes
// and with `changed`.
QList<ReadOutcome> readAll(const orvane::JarArchive &jar)
{
    QList<ReadOutcome> outcomes;
    for (const orvane::JarEntry &e : jar.entries()) {
        ReadOutcome o;
        const orvane::Result<QByteArray> read = jar.read(e.Name, kReadLimit);
        if (read)
            o.bytes = read.value();
        else
            o.error = read.reason();
        outcomes.append(o);
    }
    return outcomes;
}

[[noreturn]] void fail(const char *what, const QString &message = {})
{
    std::fprintf(stderr, "%s %s\n", what, message.toLocal8Bit().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made once per process. Every input truncates and rewrites the same mod.jar inside it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the input");
    file.close();

    orvane::JarArchive jar;
    if (!jar.open(path).ok()) {
        // A refused open must leave the archive closed with no entries listed.
        if (jar.isOpen() || !jar.entries().isEmpty())
            fail("a refused archive stays open");
        return 0;
    }
    const QList<ReadOutcome> before = readAll(jar);
    int changed = -1;
    // Picks the first entry that is not a folder. An archive of folders alone, or with no entries,
    // is not rewritten.
    for (int i = 0; i < jar.entries().size() && changed < 0; ++i) {
        if (!jar.entries()[i].IsFolder)
            changed = i;
    }
    if (changed < 0)
        return 0;
    const QString name = jar.entries()[changed].Name;
    const QByteArray bytes = QByteArrayLiteral("changed by the fuzzer");
    // The entry list is copied first, because `jar` is reset to an empty archive before the file
    // at `path` is rewritten.
    const QList<orvane::JarEntry> entries = jar.entries();
    jar = orvane::JarArchive();

    orvane::JarWriteOptions options;
    options.backup = false;
    if (const orvane::Outcome e = orvane::WriteJar(path, {{name, bytes}}, options); !e.ok())
        fail("an archive that opens is not written:", e.reason());
    orvane::JarArchive written;
    if (const orvane::Outcome e = written.open(path); !e.ok())
        fail("the written archive does not open:", e.reason());
    if (written.entries().size() != entries.size())
        fail("the written archive lists other entries");
    // Names must match in order. Sizes are compared only for the unchanged entries, since the
    // changed entry now holds other bytes.
    for (int i = 0; i < entries.size(); ++i) {
        const orvane::JarEntry &e = written.entries()[i];
        if (e.Name != entries[i].Name ||
            (i != changed && (e.Size != entries[i].Size || e.CompressedSize != entries[i].CompressedSize)))
            fail("the written archive lists other entries");
    }
    QList<ReadOutcome> after = readAll(written);
    if (after[changed].error != QString() || after[changed].bytes != bytes)
        fail("the change is not in the written archive:", after[changed].error);
    // The changed entry's outcome is put back to its earlier one, so the whole-list comparison
    // checks only the other entries, errors included.
    after[changed] = before[changed];
    if (after != before)
        fail("an unchanged entry reads differently");
    return 0;
}
