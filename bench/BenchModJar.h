/*
 * Builds class files byte by byte in the JVM class format and packs them into a jar for the mod
 * benchmarks. makeLoadingClass grows one constant pool through a counter its pool lambdas share,
 * so each lambda returns the index of the entry it just appended. The methods it writes then name
 * those indices in their loads. writeModJar spreads the classes over packages and hands them to
 * writeJar, which writes them through libzip in one pass at zip_close.
 */
#pragma once
// A mod's jar for the benchmarks that read a whole mod: classes whose texts are loaded and handed to
// calls as mod code does, packed with libzip (the target links it).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <utility>

#include <zip.h>

namespace orvane::bench
{

// Two bytes big-endian, as the class format stores every u2: u2(0x1234) gives 12 34, and only the
// low 16 bits of value survive.
inline QByteArray u2(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

// Four bytes big-endian from two u2 halves: u4(70000), which is 0x00011170, gives 00 01 11 70.
inline QByteArray u4(qsizetype value)
{
    return u2(int(value >> 16)) + u2(int(value & 0xFFFF));
}

// A class of `texts` display texts (each a Utf8 and a String entry) whose methods load every text
// `loads` times, each load taken in one of the ways mod code takes its strings. About `targetSize`
// bytes when `loads` is chosen for it.
inline QByteArray makeLoadingClass(int texts, int loads, const QByteArray &name, QRandomGenerator &rng)
{
    static const char *const words[] = {"Press", "the", "button",   "to",     "open", "Energy", "stored",
                                        "in",    "the", "Redstone", "signal", "Fuel", "left",   "Crafting"};
    // count is the index the next entry gets. It starts at 1 because pool index 0 is never used,
    // and it ends one past the last index, which is the constant_pool_count the header needs.
    QByteArray pool;
    int count = 1;
    // Every helper goes through entry, which appends and returns the new index; no helper looks up
    // earlier entries, so the same text named twice gets two entries.
    const auto entry = [&](const QByteArray &bytes) {
        pool += bytes;
        return count++;
    };
    // Tags follow the class format: 01 Utf8, 07 Class, 0c NameAndType, 08 String; ref takes 09
    // Fieldref, 0a Methodref or 0b InterfaceMethodref. The inner utf8 calls run before the outer
    // entry, so the Utf8 entries get the lower indices.
    const auto utf8 = [&](const QByteArray &text) { return entry('\x01' + u2(int(text.size())) + text); };
    const auto classOf = [&](const char *n) { return entry('\x07' + u2(utf8(n))); };
    const auto nameAndType = [&](const char *n, const char *d) {
        return entry('\x0c' + u2(utf8(n)) + u2(utf8(d)));
    };
    const auto ref = [&](char tag, int owner, const char *n, const char *d) {
        return entry(tag + u2(owner) + u2(nameAndType(n, d)));
    };
    QList<int> strings;
    for (int i = 0; i < texts; ++i) {
        QByteArray text;
        // Two to nine words, then the text's own number, which keeps every text distinct; for
        // example, text 7 may read "Press the 7".
        const int wordCount = int(rng.bounded(2, 10));
        for (int w = 0; w < wordCount; ++w)
            text += QByteArray(words[rng.bounded(14)]) + ' ';
        text += QByteArray::number(i);
        strings.append(entry('\x08' + u2(utf8(text))));
    }
    const int show = classOf("net/minecraft/network/chat/Component");
    const int literal =
        ref('\x0a', show, "literal", "(Ljava/lang/String;)Lnet/minecraft/network/chat/MutableComponent;");
    const int logger = classOf("org/slf4j/Logger");
    const int info = ref('\x0b', logger, "info", "(Ljava/lang/String;)V");
    const int self = classOf(name.constData());
    const int log = ref('\x09', self, "LOG", "Lorg/slf4j/Logger;");
    const int builder = classOf("java/lang/StringBuilder");
    const int init = ref('\x0a', builder, "<init>", "(Ljava/lang/String;)V");
    const int append = ref('\x0a', builder, "append", "(I)Ljava/lang/StringBuilder;");
    const int toString = ref('\x0a', builder, "toString", "()Ljava/lang/String;");
    const int object = classOf("java/lang/Object");
    const int tooltip = ref('\x0a', self, "tooltip", "([Ljava/lang/String;)V");
    const int codeName = utf8("Code");
    const int descriptor = utf8("()V");

    // ldc_w (13) with a two-byte index, since String entries soon pass index 255, which plain ldc
    // cannot reach.
    const auto ldc = [&](QByteArray &code, int string) { code += '\x13' + u2(string); };
    QList<QByteArray> methods;
    QByteArray code;
    const auto finish = [&] {
        code += '\xb1';
        methods.append(code);
        code.clear();
    };
    for (int l = 0; l < loads; ++l) {
        for (int string : std::as_const(strings)) {
            // Each load takes one of five shapes chosen by rng, so a generator with the same seed
            // repeats the same mix.
            switch (rng.bounded(5)) {
            case 0: // Component.literal(text); pop
                ldc(code, string);
                code += '\xb8' + u2(literal) + '\x57';
                break;
            case 1: // LOG.info(text)
                code += '\xb2' + u2(log);
                ldc(code, string);
                code += '\xb9' + u2(info) + '\x02' + '\x00';
                break;
            case 2: // Component.literal(new StringBuilder(text).append(n).toString()); pop
                code += '\xbb' + u2(builder) + '\x59';
                ldc(code, string);
                code += '\xb7' + u2(init) + '\x1b' + '\xb6' + u2(append) + '\xb6' + u2(toString);
                code += '\xb8' + u2(literal) + '\x57';
                break;
            case 3: // String s = text; Component.literal(s); pop
                ldc(code, string);
                // The QByteArray starts the sum here and below: '\x4d' + '\x2c' alone would add
                // two chars as integers.
                code += '\x4d' + QByteArray("\x2c", 1) + '\xb8' + u2(literal) + '\x57';
                break;
            default: // tooltip(new String[] {text})
                code += '\x2a' + QByteArray("\x04", 1) + '\xbd' + u2(object) + '\x59' + '\x03';
                ldc(code, string);
                code += '\x53' + QByteArray("\xb6", 1) + u2(tooltip);
                break;
            }
            // Cuts a method once it holds more than 16 KiB of code, well under the JVM's 64 KiB
            // per method; finish appends return (b1) and starts the next.
            if (code.size() > 16 * 1024)
                finish();
        }
    }
    // Closes the last method; with no texts or no loads it is the only method and holds just
    // return.
    finish();

    QList<int> methodNames;
    for (int m = 0; m < methods.size(); ++m)
        methodNames.append(utf8("run" + QByteArray::number(m)));
    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    // count goes in as constant_pool_count, then the pool bytes follow.
    bytes += u2(count) + pool;
    // Access 0x21 (public, super), this class, superclass Object, then no interfaces and no
    // fields.
    bytes += u2(0x21) + u2(self) + u2(object) + u2(0) + u2(0) + u2(int(methods.size()));
    for (int m = 0; m < methods.size(); ++m) {
        const QByteArray &c = methods[m];
        bytes += u2(0x01) + u2(methodNames[m]) + u2(descriptor) + u2(1);
        // The Code attribute's length is 12 plus the code: max_stack and max_locals (2 each),
        // code_length (4), then an empty exception table and no attributes (2 each).
        bytes += u2(codeName) + u4(12 + c.size()) + u2(6) + u2(4) + u4(c.size()) + c + u2(0) + u2(0);
    }
    // No class attributes.
    bytes += u2(0);
    return bytes;
}

inline bool writeJar(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any file at path; entries are only written at zip_close.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, data] : entries) {
        // With freep 0, libzip does not take the buffer, so each data must outlive zip_close; the
        // caller's entries do.
        zip_source_t *source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that was not added still belongs to this code; zip_discard then drops the
            // archive without writing it.
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

// The jar of `classes` classes of `textsPerClass` texts each, loaded once, in 40 packages; the bytes
// of its classes together, or -1 when it cannot be written.
inline qsizetype writeModJar(const QString &path, int classes, int textsPerClass, QRandomGenerator &rng)
{
    QList<std::pair<QString, QByteArray>> entries;
    qsizetype classBytes = 0;
    for (int c = 0; c < classes; ++c) {
        // c % 40 spreads the classes over 40 packages: class 85 becomes mod/pkg5/Class85.
        const QByteArray name = "mod/pkg" + QByteArray::number(c % 40) + "/Class" + QByteArray::number(c);
        entries.append(
            {QString::fromLatin1(name) + u".class", makeLoadingClass(textsPerClass, 1, name, rng)});
        // Sums the raw class bytes, not the packed jar's size.
        classBytes += entries.last().second.size();
    }
    return writeJar(path, entries) ? classBytes : -1;
}

} // namespace orvane::bench
