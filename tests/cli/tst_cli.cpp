// orvane-cli run as a program: the strings listing and its escapes, replace with its backup, and what
// it prints and returns for bad files, bad numbers, arguments that are not UTF-8 and wrong arguments;
// its help and its manual page name the same commands and options.

#include "FixtureCopy.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvane::test;

namespace
{

// Decodes the captured standard output as UTF-8; err does the same for standard error.
QString out(const ProcessResult &r)
{
    return QString::fromUtf8(r.out);
}
QString err(const ProcessResult &r)
{
    return QString::fromUtf8(r.err);
}

// Texts are listed from the first constant on; makeClassBytes puts its length byte at offset 10.
constexpr int kFirstPosition = 10 * 3 + 1;

// The text a line of the manual page shows, for the few requests the page uses in its lists: the
// font macros (.B, .I, and .BR and its kind, which join their arguments without blanks) and the
// escapes for a minus, a zero-width break and font changes. Any other request shows nothing.
QString roffText(const QString &line)
{
    QString text = line;
    if (line.startsWith(u'.')) {
        const qsizetype blank = line.indexOf(u' ');
        const QString request = line.mid(1, blank < 0 ? -1 : blank - 1);
        // The request must be one or two of B, I, R (".B", ".BR", ".IR"); any other request, or
        // one with no arguments, gives an empty line.
        if (blank < 0 || !QRegularExpression(u"^[BIR]{1,2}$"_qs).match(request).hasMatch())
            return {};
        QStringList arguments;
        QString argument;
        bool quoted = false, inArgument = false;
        // Blanks outside quotes split arguments; a quote toggles quoting and starts an argument,
        // so "" still yields an empty argument.
        for (const QChar c : line.mid(blank + 1)) {
            if (c == u'"') {
                quoted = !quoted;
                inArgument = true;
            } else if (c == u' ' && !quoted) {
                if (inArgument)
                    arguments.append(argument);
                argument.clear();
                inArgument = false;
            } else {
                argument += c;
                inArgument = true;
            }
        }
        if (inArgument)
            arguments.append(argument);
        // Example: `.BR "--kinds" ,` gives "--kinds" and ",", joined as "--kinds,"; a one-letter
        // request joins with blanks.
        text = arguments.join(request.size() == 1 ? u" "_qs : QString());
    }
    // Replaces "\-" with a minus and "\e" with a backslash, and drops the zero-width "\&".
    text.replace(u"\\-"_qs, u"-"_qs).replace(u"\\&"_qs, QString()).replace(u"\\e"_qs, u"\\"_qs);
    // Drops one-letter font escapes like "\fB" and two-letter ones like "\f(CW".
    text.remove(QRegularExpression(u"\\\\f(\\(..|.)"_qs));
    return text;
}

// The lines of the manual page's section `name`, up to the next section.
QStringList manualSection(const QString &name)
{
    const QString page =
        QString::fromUtf8(readFile(QStringLiteral(ORVANE_TEST_DATA "/../../data/man/orvane-cli.1")));
    QStringList lines = page.split(u'\n');
    // The heading must be exactly ".SH NAME"; a missing section gives an empty list, and the
    // comparisons that use it then fail.
    const qsizetype start = lines.indexOf(u".SH "_qs + name);
    if (start < 0)
        return {};
    lines = lines.mid(start + 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(u".SH "_qs))
            return lines.mid(0, i);
    }
    // The last section runs to the end of the page.
    return lines;
}

// The calls of the manual page's synopsis, one per .br, without the program's name.
QStringList manualSynopsis()
{
    QStringList calls;
    QStringList words;
    // The appended ".br" closes the last call even when the section does not end with one.
    const QStringList lines = manualSection(u"SYNOPSIS"_qs) << u".br"_qs;
    for (const QString &line : lines) {
        if (line == u".br"_qs) {
            // Words from separate lines join with blanks, and " ..." is pulled back so "[NUMBER
            // TEXT] ..." matches the help's "[NUMBER TEXT]...".
            QString call = words.join(u' ').replace(u" ..."_qs, u"..."_qs);
            calls.append(call.remove(QRegularExpression(u"^orvane-cli "_qs)));
            words.clear();
        } else {
            words.append(roffText(line));
        }
    }
    return calls;
}

// The heads of the list items in section `name` (the line after each .TP), without the items of the
// lists nested in them (between .RS and .RE).
QStringList manualItems(const QString &name)
{
    const QStringList lines = manualSection(name);
    QStringList heads;
    int nested = 0;
    // Stopping one line early guarantees each .TP has a next line to read as its head.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == u".RS"_qs)
            ++nested;
        else if (lines[i] == u".RE"_qs)
            --nested;
        else if (lines[i] == u".TP"_qs && nested == 0)
            heads.append(roffText(lines[i + 1]));
    }
    return heads;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();

    void stringsEscapesText_data();
    void stringsEscapesText();
    void stringsListsTheModTexts();
    void refusedFiles_data();
    void refusedFiles();
    void wrongArguments_data();
    void wrongArguments();
    void help();
    void helpAndManualPageAgree();

    void replaceSavesWithBackup();
    void refusedReplacementWritesNothing_data();
    void refusedReplacementWritesNothing();
    void argumentsThatAreNotUtf8_data();
    void argumentsThatAreNotUtf8();

  private:
    // Replaced by init before each test function, and the old QTemporaryDir is destroyed then,
    // which removes its directory.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCli::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // Without a usable directory every file the test writes would fail, so the test stops here.
    QVERIFY(dir_->isValid());
}

void TestCli::stringsEscapesText_data()
{
    // The bytes are a class text as stored, and shown is its field in the listing.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray("Iron Sword") << QStringLiteral("Iron Sword");
    QTest::newRow("backslash") << QByteArray("C:\\Games") << QStringLiteral("C:\\\\Games");
    QTest::newRow("tab") << QByteArray("Name:\tSteve") << QStringLiteral("Name:\\tSteve");
    QTest::newRow("line feed") << QByteArray("one\ntwo") << QStringLiteral("one\\ntwo");
    QTest::newRow("carriage return") << QByteArray("one\r\ntwo") << QStringLiteral("one\\r\\ntwo");
    QTest::newRow("bell") << QByteArray("a\x07z") << QStringLiteral("a\\x07z");
    QTest::newRow("escape") << QByteArray("\x1B[0m") << QStringLiteral("\\x1B[0m");
    QTest::newRow("DEL") << QByteArray("a\x7Fz") << QStringLiteral("a\\x7Fz");
    // The class form writes U+0000 as two bytes, and the listing escapes it as \x00.
    QTest::newRow("U+0000 written C0 80") << QByteArray("a\xC0\x80z") << QStringLiteral("a\\x00z");
    // A C1 control passes through as it is, unlike the C0 controls and DEL above.
    QTest::newRow("U+0085 is not escaped") << QByteArray("a\xC2\x85z") << QString::fromUtf8("a\xC2\x85z");
    QTest::newRow("lone high surrogate") << QByteArray("a\xED\xA0\x80z") << QStringLiteral("a\\uD800z");
    QTest::newRow("lone low surrogate") << QByteArray("a\xED\xBF\xBFz") << QStringLiteral("a\\uDFFFz");
    // A high and a low surrogate in a row show as the single character they form, written here in
    // four-byte UTF-8.
    QTest::newRow("surrogate pair is its character")
        << QByteArray("\xED\xA0\xBD\xED\xB8\x80!") << QString::fromUtf8("\xF0\x9F\x98\x80!");
    QTest::newRow("Chinese and accents")
        << QByteArray("\xE9\x93\x81\xE5\x89\x91 Caf\xC3\xA9") << QStringLiteral("铁剑 Café");
    // A byte that starts no UTF-8 sequence becomes U+FFFD in the listing, not an escape.
    QTest::newRow("byte that is not UTF-8") << QByteArray("a\xFFz") << QStringLiteral("a\uFFFDz");
}

void TestCli::stringsEscapesText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = dir_->filePath(QStringLiteral("Texts.class"));
    // The class holds the row's text and then "Start".
    QVERIFY(writeFile(path, makeClassBytes({bytes, "Start"})));

    const ProcessResult r = runCli({QStringLiteral("strings"), path});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(err(r), QString());
    // Each text takes its bytes plus three more before the next, so "Iron Sword" puts "Start" at
    // 31 + (10 + 3) × 3 = 70.
    const int second = kFirstPosition + (int(bytes.size()) + 3) * 3;
    // The fields are number, byte length, position and shown text; the length counts bytes, so "铁剑
    // Café" lists 12.
    QCOMPARE(linesOf(r.out),
             QStringList({QStringLiteral("1\t%1\t%2\t").arg(bytes.size()).arg(kFirstPosition) + shown,
                          QStringLiteral("2\t5\t%1\tStart").arg(second)}));
}

void TestCli::stringsListsTheModTexts()
{
    const QString path = copyFixture(QStringLiteral("java/ModTexts.class"), dir_->path());
    QVERIFY(!path.isEmpty());

    const ProcessResult r = runCli({QStringLiteral("strings"), path});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(err(r), QString());
    const QStringList lines = linesOf(r.out);
    QStringList texts, lengths;
    qsizetype lastPosition = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QString::number(i + 1));
        // Positions must rise strictly from line to line, in the order of the class.
        QVERIFY(fields[2].toLongLong() > lastPosition);
        lastPosition = fields[2].toLongLong();
        lengths.append(fields[1]);
        texts.append(fields[3]);
    }
    // The display texts, in the order of the class, and nothing of the 311-byte text.
    const QStringList display = {QStringLiteral("Start"),
                                 QStringLiteral("  Start"),
                                 QStringLiteral("Press a key"),
                                 QStringLiteral("Iron Sword"),
                                 QStringLiteral("Open the gate"),
                                 QStringLiteral("Name:\\tSteve"),
                                 QStringLiteral("Saves in C:\\\\Games\\\\World"),
                                 QStringLiteral("Café")};
    // The display texts are found as one unbroken run starting at "Start".
    const qsizetype first = texts.indexOf(display.first());
    QVERIFY(first >= 0);
    QCOMPARE(texts.mid(first, display.size()), display);
    // Lengths are the stored byte counts, not the shown ones: "Name:\tSteve" is 11 because its tab
    // is one byte, and "Café" is 5 because é takes two.
    QCOMPARE(
        lengths.mid(first, display.size()),
        QStringList({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("11"), QStringLiteral("10"),
                     QStringLiteral("13"), QStringLiteral("11"), QStringLiteral("23"), QStringLiteral("5")}));
    // QVERIFY2 prints the offending text when the check fails.
    for (const QString &text : texts)
        QVERIFY2(!text.contains(QStringLiteral("miner")), qPrintable(text));
}

void TestCli::refusedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("text named .class") << QStringLiteral("text");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestCli::refusedFiles()
{
    QFETCH(QString, kind);
    const QString path = dir_->filePath(QStringLiteral("Refused.class"));
    // "missing" writes nothing, so the path does not exist.
    if (kind == u"empty")
        QVERIFY(writeFile(path, {}));
    else if (kind == u"text")
        QVERIFY(writeFile(path, "Start=开始\n"));
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));

    const ProcessResult r = runCli({QStringLiteral("strings"), path});

    // A refused file gives exit code 1, an empty standard output and exactly one error line that
    // names the file.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(out(r), QString());
    const QStringList lines = linesOf(r.err);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("Refused.class")), qPrintable(lines.first()));
}

void TestCli::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("what"); // the first line after "orvane-cli: "

    const QString strings =
        u"wrong arguments for strings; usage: orvane-cli strings [--kinds | --uses] FILE"_qs;
    const QString replace =
        u"wrong arguments for replace; usage: orvane-cli replace [--force] FILE NUMBER TEXT [NUMBER TEXT]..."_qs;
    // No arguments at all.
    QTest::newRow("nothing") << QStringList() << u"no command given; usage: orvane-cli COMMAND ..."_qs;
    QTest::newRow("unknown command") << QStringList({QStringLiteral("list"), QStringLiteral("A.class")})
                                     << u"unknown command 'list'"_qs;
    QTest::newRow("strings without a file") << QStringList({QStringLiteral("strings")}) << strings;
    QTest::newRow("strings with two files")
        << QStringList({QStringLiteral("strings"), QStringLiteral("A.class"), QStringLiteral("B.class")})
        << strings;
    QTest::newRow("replace without a pair")
        << QStringList({QStringLiteral("replace"), QStringLiteral("A.class")}) << replace;
    QTest::newRow("replace, number without text")
        << QStringList({QStringLiteral("replace"), QStringLiteral("A.class"), QStringLiteral("1")})
        << replace;
    QTest::newRow("replace, a pair and a half")
        << QStringList({QStringLiteral("replace"), QStringLiteral("A.class"), QStringLiteral("1"),
                        QStringLiteral("开始"), QStringLiteral("2")})
        << replace;
    QTest::newRow("--version with an argument")
        << QStringList({QStringLiteral("--version"), QStringLiteral("x")})
        << u"wrong arguments for --version; usage: orvane-cli --version"_qs;
}

void TestCli::wrongArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, what);
    const ProcessResult r = runCli(args);
    // Wrong usage gives exit code 2, apart from the 1 that refused files give.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(out(r), QString());
    // What is wrong, and where to read more; not the whole help.
    QCOMPARE(linesOf(r.err), (QStringList{u"orvane-cli: "_qs + what, u"see orvane-cli --help"_qs}));
}

void TestCli::help()
{
    const ProcessResult r = runCli({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(err(r), QString());
    // The help goes to standard output with exit code 0 and starts with the usage line.
    QVERIFY(out(r).startsWith(QStringLiteral("usage: orvane-cli")));
    for (const char *command : {"strings [--kinds | --uses] FILE", "replace [--force] FILE NUMBER TEXT"})
        QVERIFY2(out(r).contains(QString::fromLatin1(command)), command);
}

void TestCli::helpAndManualPageAgree()
{
    const ProcessResult r = runCli({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    // The help's calls are its lines indented by two blanks; the options are what they name.
    QStringList calls, commands, options;
    for (const QString &line : out(r).split(u'\n')) {
        // Only lines indented by exactly two blanks are calls; deeper lines are skipped.
        if (!line.startsWith(u"  "_qs) || line.startsWith(u"   "_qs))
            continue;
        const QString call = line.trimmed();
        calls.append(call);
        // A call starting with '-' is an option call such as "--help" and is kept out of the
        // commands.
        if (!call.startsWith(u'-'))
            commands.append(call);
        // Collects each distinct "--word" from every call, including options of commands.
        for (const QRegularExpressionMatch &m : QRegularExpression(u"--[a-z]+"_qs).globalMatch(call)) {
            if (!options.contains(m.captured()))
                options.append(m.captured());
        }
    }
    // Checks that the help was parsed at all, through one call known to be in it.
    QVERIFY(commands.contains(u"localise --pack PACK.ini TARGET"_qs));
    // Sorted, since the manual's OPTIONS list may order them differently.
    options.sort();

    // Every call, in the help's order, with the same options and arguments.
    QCOMPARE(manualSynopsis(), calls);
    // A description of every command, each headed by its call.
    QCOMPARE(manualItems(u"COMMANDS"_qs), commands);
    // Every option, and no other.
    QStringList manualOptions;
    for (const QString &head : manualItems(u"OPTIONS"_qs))
        manualOptions.append(QRegularExpression(u"^--[a-z]+"_qs).match(head).captured());
    manualOptions.sort();
    QCOMPARE(manualOptions, options);
}

void TestCli::replaceSavesWithBackup()
{
    const QString path = copyFixture(QStringLiteral("java/ModTexts.class"), dir_->path());
    QVERIFY(!path.isEmpty());
    const QByteArray original = readFile(path);
    const QStringList before = linesOf(runCli({QStringLiteral("strings"), path}).out);
    int start = -1, sword = -1;
    for (const QString &line : before) {
        const QStringList fields = line.split(u'\t');
        // Field 0 is the 1-based number that replace takes.
        if (fields[3] == u"Start")
            start = fields[0].toInt();
        else if (fields[3] == u"Iron Sword")
            sword = fields[0].toInt();
    }
    QVERIFY(start > 0 && sword > 0);

    // Two number-and-text pairs in one call, so both are saved together.
    const ProcessResult r = runCli({QStringLiteral("replace"), path, QString::number(start),
                                    QStringLiteral("开始"), QString::number(sword), QStringLiteral("铁剑")});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(err(r), QString());
    QCOMPARE(linesOf(r.out), QStringList({QStringLiteral("【Start】 替换为 【开始】"),
                                          QStringLiteral("【Iron Sword】 替换为 【铁剑】"),
                                          QStringLiteral("保存【ModTexts.class】文件成功！")}));
    // The .bak file keeps the bytes from before the replacement.
    QCOMPARE(readFile(path + QStringLiteral(".bak")), original);
    const QByteArray saved = readFile(path);
    // "开始" and "铁剑" are 6 UTF-8 bytes each, replacing 5 and 10, so the file shrinks by 3.
    QCOMPARE(saved.size(), original.size() + (6 - 5) + (6 - 10));
    const QStringList after = linesOf(runCli({QStringLiteral("strings"), path}).out);
    // Replacing keeps the count and order of texts, so numbers from before still index the lines.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after[start - 1].section(u'\t', 3), QStringLiteral("开始"));
    QCOMPARE(after[sword - 1].section(u'\t', 3), QStringLiteral("铁剑"));
    // Field 1 is the new byte length of "开始".
    QCOMPARE(after[start - 1].section(u'\t', 1, 1), QStringLiteral("6"));
}

void TestCli::refusedReplacementWritesNothing_data()
{
    QTest::addColumn<QString>("file"); // "class", "text", "missing"
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("named"); // what the error line must name

    const QString ok = QStringLiteral("开始");
    // Numbers start at 1.
    QTest::newRow("number 0") << QStringLiteral("class") << QStringList({QStringLiteral("0"), ok})
                              << QStringLiteral("0");
    // The class holds two texts, so 3 is one past the last.
    QTest::newRow("number past the end")
        << QStringLiteral("class") << QStringList({QStringLiteral("3"), ok}) << QStringLiteral("3");
    QTest::newRow("not a number") << QStringLiteral("class") << QStringList({QStringLiteral("one"), ok})
                                  << QStringLiteral("one");
    // Decimal digits only: what a lenient number reader takes is refused like any other non-number.
    for (const char *number : {"+1", " 1", "1 ", "0x1", "-1", "\xEF\xBC\x91" /* full-width 1 */})
        QTest::newRow(qPrintable(QStringLiteral("number '%1'").arg(QString::fromUtf8(number))))
            << QStringLiteral("class") << QStringList({QString::fromUtf8(number), ok})
            << QString::fromUtf8(number);
    // 2³² + 1, which would become 1 if cut to 32 bits.
    QTest::newRow("number past int") << QStringLiteral("class")
                                     << QStringList({QStringLiteral("4294967297"), ok})
                                     << QStringLiteral("4294967297");
    // A bad second pair refuses the whole command, and the file stays as it was, checked below.
    QTest::newRow("good number, then a bad one")
        << QStringLiteral("class") << QStringList({QStringLiteral("1"), ok, QStringLiteral("9"), ok})
        << QStringLiteral("9");
    // One byte over 65535, and the error names the byte count.
    QTest::newRow("text over 65535 bytes")
        << QStringLiteral("class") << QStringList({QStringLiteral("1"), QString(65536, u'a')})
        << QStringLiteral("65536");
    // The window refuses an empty typed text; so does the command line, even after a good pair.
    QTest::newRow("empty text") << QStringLiteral("class") << QStringList({QStringLiteral("1"), QString()})
                                << QStringLiteral("请输入替换内容");
    QTest::newRow("good pair, then an empty text")
        << QStringLiteral("class") << QStringList({QStringLiteral("1"), ok, QStringLiteral("2"), QString()})
        << QStringLiteral("请输入替换内容");
    QTest::newRow("text file named .class")
        << QStringLiteral("text") << QStringList({QStringLiteral("1"), ok}) << QStringLiteral("Mod.class");
    QTest::newRow("missing file") << QStringLiteral("missing") << QStringList({QStringLiteral("1"), ok})
                                  << QStringLiteral("Mod.class");
}

void TestCli::refusedReplacementWritesNothing()
{
    QFETCH(QString, file);
    QFETCH(QStringList, pairs);
    QFETCH(QString, named);

    const QString path = dir_->filePath(QStringLiteral("Mod.class"));
    QByteArray bytes;
    if (file == u"class")
        bytes = makeClassBytes({"Hello", "Start"});
    else if (file == u"text")
        bytes = "Hello=你好\n";
    // For "missing" no file is written.
    if (file != u"missing")
        QVERIFY(writeFile(path, bytes));

    const ProcessResult r = runCli(QStringList({QStringLiteral("replace"), path}) + pairs);

    QCOMPARE(r.exitCode, 1);
    QCOMPARE(out(r), QString());
    const QStringList lines = linesOf(r.err);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(named), qPrintable(lines.first()));
    // Nothing is written at all: the file keeps its bytes and no backup or other file appears
    // beside it.
    QCOMPARE(QFile::exists(path), file != u"missing");
    if (file != u"missing")
        QCOMPARE(readFile(path), bytes);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             file == u"missing" ? QStringList() : QStringList({QStringLiteral("Mod.class")}));
}

void TestCli::argumentsThatAreNotUtf8_data()
{
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<QString>("named"); // what the error line must name

    const QByteArray ok = QStringLiteral("开始").toUtf8();
    // E9 alone is not UTF-8. Arguments are counted from the command as the first, so the text is
    // the 4th.
    QTest::newRow("replacement text")
        << QList<QByteArray>{"replace", "Mod.class", "1", "caf\xE9"} << QStringLiteral("第4个参数");
    // The three-byte form of a lone surrogate, which strict UTF-8 rejects.
    QTest::newRow("second replacement text")
        << QList<QByteArray>{"replace", "Mod.class", "1", ok, "2", "\xED\xA0\x80"}
        << QStringLiteral("第6个参数");
    // Qt would read the name as U+FFFD and find the file of that name instead.
    QTest::newRow("file name") << QList<QByteArray>{"replace", "Mod\xFF.class", "1", ok}
                               << QStringLiteral("第2个参数");
    QTest::newRow("strings file name")
        << QList<QByteArray>{"strings", "Mod\xFF.class"} << QStringLiteral("第2个参数");
}

void TestCli::argumentsThatAreNotUtf8()
{
#ifndef Q_OS_UNIX
    QSKIP("passes bytes that are not UTF-8 through the POSIX shell");
#else
    QFETCH(QList<QByteArray>, args);
    QFETCH(QString, named);

    const QByteArray bytes = makeClassBytes({"Hello", "Start"});
    QVERIFY(writeFile(dir_->filePath(QStringLiteral("Mod.class")), bytes));
    // Checked unchanged below, so a name decoded with U+FFFD cannot quietly reach this file.
    const QString twin = dir_->filePath(QStringLiteral("Mod\uFFFD.class"));
    QVERIFY(writeFile(twin, bytes));
    // QProcess passes text as UTF-8; the shell's printf makes each argument of its own bytes.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray &arg : std::as_const(args)) {
        script += QStringLiteral(" \"$(printf '");
        for (const char c : arg)
            script += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral("')\"");
    }

    // Runs in the temporary directory so the relative name "Mod.class" resolves there.
    const ProcessResult r =
        runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(ORVANE_CLI_PATH)},
                   dir_->path());

    // A non-UTF-8 argument gives exit code 1 and one error line naming the argument and UTF-8.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(out(r), QString());
    const QStringList lines = linesOf(r.err);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(named), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QStringLiteral("UTF-8")), qPrintable(lines.first()));
    QCOMPARE(readFile(dir_->filePath(QStringLiteral("Mod.class"))), bytes);
    QCOMPARE(readFile(twin), bytes);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("Mod.class"), QStringLiteral("Mod\uFFFD.class")}));
#endif
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
