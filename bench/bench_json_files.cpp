// The JSON files translators bring: a mod's 4 MiB language file read strictly, against nlohmann-json
// parsing the same bytes into its own tree (the floor); and a runtime patch module of 8,000 pairs
// imported and applied to its class, against the INI pack of the same pairs (the floor). Both must
// stay linear: the strict reader keeps the line of every value and checks every key, the module also
// selects its class by name.

#include "BenchSupport.h"
#include "langfile/LangFile.h"
#include "langpack/LanguagePack.h"
#include "langpack/PatchModule.h"
#include "session/ClassSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace orvane;

namespace
{

// A language file as mods ship it: one key a line, texts of a few words with a Chinese one now and
// then and a format mark in some, about `size` bytes.
QByteArray makeLanguageFile(qsizetype size)
{
    QByteArray out("{\n");
    out.reserve(size + 256);
    for (int i = 0; out.size() < size; ++i) {
        if (i > 0)
            out += ",\n";
        out += "  \"item.cooking." + QByteArray::number(i) + ".tooltip\": \"";
        switch (i % 4) {
        case 0:
            out += "Cooks food in %s seconds when placed over a lit campfire";
            break;
        case 1:
            out += "\xE7\x83\xB9\xE9\xA5\xAA\xE6\x97\xB6\xE9\x97\xB4\xEF\xBC\x9A"
                   "\\\"quoted\\\" and \\u00e9";
            break;
        case 2:
            out += "Shift-click to move the whole stack into the pot";
            break;
        default:
            out += "Fuel left: %d";
            break;
        }
        out += '"';
    }
    return out + "\n}\n";
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray jsonText(const QString &text)
{
    return QByteArray::fromStdString(nlohmann::json(text.toStdString()).dump());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 7;

    // The language file.
    const QByteArray language = makeLanguageFile(4 << 20);
    qsizetype keys = 0;
    const double strictMs = bench::medianMs(runs, [&] {
        const Result<QList<LangText>> read = ParseLangJson(language, QStringLiteral("en_us.json"));
        keys = read ? read.value().size() : -1;
    });
    std::size_t parsed = 0;
    const double nlohmannMs = bench::medianMs(
        runs, [&] { parsed = nlohmann::json::parse(language.cbegin(), language.cend()).size(); });
    if (keys <= 0 || qsizetype(parsed) != keys) {
        std::fprintf(stderr, "bench_json_files: the language file did not read as planned\n");
        return 1;
    }

    // The module and the INI pack of the same pairs, over a class of 32,000 texts.
    QTemporaryDir dir;
    const QString classPath = bench::writeSyntheticClass(dir.path(), 4 << 20, 32000);
    if (classPath.isEmpty())
        return 1;
    constexpr int pairs = 8000;
    QuietPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    if (session.OpenClassFile(classPath) != OpenOutcome::Loaded)
        return 1;
    QByteArray ini = "[Synthetic.class]\n";
    QByteArray module = "[\n  {\"name\": \"bench\", \"desc\": \"\", \"authors\": \"\", \"mods\": \"\"}";
    QStringList taken;
    QSet<QString> seen;
    const int stride = int(session.StringEntries.size()) / pairs;
    for (int k = 0; taken.size() < pairs && k * stride < session.StringEntries.size(); ++k) {
        const QString &text = session.StringEntries[k * stride].Text;
        if (text.contains(u'=') || text.contains(u'/') || seen.contains(text))
            continue;
        seen.insert(text);
        taken.append(text);
        const QString translation = QStringLiteral("译文%1").arg(taken.size());
        ini += text.toUtf8() + '=' + translation.toUtf8() + '\n';
        module += ",\n  {\"target_class\": {\"name\": \"Synthetic\"}, \"key\": " + jsonText(text) +
                  ", \"value\": " + jsonText(translation) + '}';
    }
    module += "\n]\n";
    const QString iniPath = dir.filePath(QStringLiteral("pack.ini"));
    const QString modulePath = dir.filePath(QStringLiteral("pack.json"));
    if (!writeBytes(iniPath, ini) || !writeBytes(modulePath, module))
        return 1;
    // Imported, the class opened and every row applied, as `orvane-cli check --pack` and a run do.
    int localised[2] = {-1, -1};
    const auto readAndApply = [&](const QString &path, int &count) {
        if (!pack.ImportLanguagePackFile(path) || session.OpenClassFile(classPath) != OpenOutcome::Loaded ||
            !pack.LanguageTextMatched) {
            count = -1;
            return;
        }
        count = pack.ApplyAllRows().Localised;
    };
    const double iniMs = bench::medianMs(runs, [&] { readAndApply(iniPath, localised[0]); });
    const double moduleMs = bench::medianMs(runs, [&] { readAndApply(modulePath, localised[1]); });
    if (localised[0] <= 0 || localised[0] != localised[1]) {
        std::fprintf(stderr, "bench_json_files: the module and the pack did not apply alike (%d, %d)\n",
                     localised[0], localised[1]);
        return 1;
    }

    // The module read alone, of half its pairs and of all: linear is 2x.
    const qsizetype half = module.indexOf(",\n  {", module.size() / 2);
    const QByteArray firstHalf = module.left(half) + "\n]\n";
    qsizetype read[2] = {-1, -1};
    const double halfMs = bench::medianMs(runs, [&] {
        const Result<PatchModule> r = ParsePatchModule(firstHalf, QStringLiteral("pack.json"));
        read[0] = r ? r.value().translations.size() : -1;
    });
    const double wholeMs = bench::medianMs(runs, [&] {
        const Result<PatchModule> r = ParsePatchModule(module, QStringLiteral("pack.json"));
        read[1] = r ? r.value().translations.size() : -1;
    });
    if (read[0] <= 0 || read[1] != taken.size()) {
        std::fprintf(stderr, "bench_json_files: the module did not read as planned\n");
        return 1;
    }

    std::printf("bench_json_files: median of %d runs\n", runs);
    std::printf("  language file of %.1f MiB, %lld keys\n", double(language.size()) / (1024.0 * 1024.0),
                static_cast<long long>(keys));
    bench::report("strict read (lines, duplicate keys)", strictMs, "floor (nlohmann::json::parse)",
                  nlohmannMs, 3);
    std::printf("  module of %lld pairs (%.1f KiB) on a class of %lld strings, %d replaced\n",
                static_cast<long long>(taken.size()), double(module.size()) / 1024.0,
                static_cast<long long>(session.StringEntries.size()), localised[1]);
    bench::report("module read and applied", moduleMs, "floor (the same pairs as an INI pack)", iniMs, 1.5);
    // Scaled to an exact doubling: the halves differ by a pair or so.
    const double growth = wholeMs / halfMs * 2.0 * double(read[0]) / double(read[1]);
    std::printf("  module read alone: %lld pairs %.3f ms, %lld pairs %.3f ms\n",
                static_cast<long long>(read[0]), halfMs, static_cast<long long>(read[1]), wholeMs);
    std::printf("  growth when the pairs double: %.2fx (target < 2.5x, linear 2x): %s\n", growth,
                growth < 2.5 ? "met" : "MISSED");
    return 0;
}
