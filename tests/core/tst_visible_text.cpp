// The visible form of a class string: its marks, its escapes, what typed text reads back as, and that
// the two directions are exact inverses for any string.

#include "text/VisibleText.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvane;

// Registers the enum so that it can be a column type in the data tables.
Q_DECLARE_METATYPE(orvane::VisibleTextMode)

namespace
{

// Short aliases keep the long row lines readable.
constexpr auto Plain = VisibleTextMode::Plain;
constexpr auto Recipe = VisibleTextMode::Recipe;

// The marks as a string as long as the visible form: '^' under a mark or an escape, '.' under text.
QString maskOf(const QList<VisibleMark> &marks, qsizetype size)
{
    // The mask has one character per visible character. Each mark overwrites its span, so
    // overlapping marks simply stay '^'.
    QString mask(size, u'.');
    for (const VisibleMark &m : marks) {
        for (qsizetype i = m.start; i < m.start + m.length; ++i)
            mask[i] = u'^';
    }
    return mask;
}

// Nothing a list or an edit box would draw as nothing, or could not tell from a blank.
bool allVisible(const QString &visible)
{
    // A space at either end would be invisible, so a visible form that starts or ends with U+0020
    // fails this check.
    if (visible.startsWith(u' ') || visible.endsWith(u' '))
        return false;
    for (const QChar c : visible) {
        // C0 controls and DEL are rejected. C1 characters such as U+0085 are not checked, matching
        // the "C1 passes" row.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace

class TestVisibleText : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void toVisible_data();
    void toVisible();
    void typedText_data();
    void typedText();
    void exactBothWays_data();
    void exactBothWays();
    void oneLine_data();
    void oneLine();
};

void TestVisibleText::toVisible_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<VisibleTextMode>("mode");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("marks");

    // Each row gives the source text, mode, expected visible form and expected mark mask.
    const auto row = [](const char *name, const QString &text, VisibleTextMode mode, const QString &visible,
                        const QString &marks) { QTest::newRow(name) << text << mode << visible << marks; };
    row("plain text shows as it is", u"Options"_qs, Plain, u"Options"_qs, u"......."_qs);
    row("empty", QString(), Plain, QString(), QString());
    // Spaces at the ends become marked middle dots, while spaces inside stay as they are (next
    // rows).
    row("blanks at the start", u"  Options"_qs, Plain, u"··Options"_qs, u"^^......."_qs);
    row("blanks at the end", u"Go "_qs, Plain, u"Go·"_qs, u"..^"_qs);
    row("blanks inside stay", u"Open the door"_qs, Plain, u"Open the door"_qs, u"............."_qs);
    row("only blanks", u"   "_qs, Plain, u"···"_qs, u"^^^"_qs);
    row("tab", u"Language\t"_qs, Plain, u"Language→"_qs, u"........^"_qs);
    row("line feed inside", u"a\nb"_qs, Plain, u"a↵b"_qs, u".^."_qs);
    row("carriage return", u"a\r"_qs, Plain, u"a\u240D"_qs, u".^"_qs);
    row("nul", QString(QChar(0)) + u"x"_qs, Plain, u"\u2400x"_qs, u"^."_qs);
    row("DEL", u"x\x7F"_qs, Plain, u"x\u2421"_qs, u".^"_qs);
    row("C1 passes", u"a\u0085b"_qs, Plain, u"a\u0085b"_qs, u"..."_qs);
    row("argument marks in plain text", u"\x01\x02"_qs, Plain, u"\u2401\u2402"_qs, u"^^"_qs);
    // Recipe mode shows \x01 and \x02 as tokens. In the mask, {参数} gives four ^, " has " gives
    // five dots, and {常量} plus the shown trailing blank give five ^.
    row("recipe tokens", u"\x01 has \x02 "_qs, Recipe, u"{参数} has {常量}·"_qs, u"^^^^.....^^^^^"_qs);
    row("a dot inside is text", u"约翰·史密斯"_qs, Plain, u"约翰·史密斯"_qs, u"......"_qs);
    // A real middle dot at an end would read back as a blank, so it gets a backslash. Only the
    // backslash is marked.
    row("a dot at the start", u"·Title"_qs, Plain, u"\\·Title"_qs, u"^......"_qs);
    row("a dot at the end", u"Title·"_qs, Plain, u"Title\\·"_qs, u".....^."_qs);
    // The real dot sits between shown blanks, so it is escaped too. The visible form is dot,
    // backslash, dot, dot, and the mask ^^.^ marks both blanks and the backslash.
    row("a dot next to the blanks", u" · "_qs, Plain, u"·\\··"_qs, u"^^.^"_qs);
    row("two dots at the start", u"··x"_qs, Plain, u"\\··x"_qs, u"^..."_qs);
    // Characters used as pictures, such as → here and ␀ in the next row, are escaped wherever they
    // stand, not only at the ends.
    row("a real arrow", u"a→b"_qs, Plain, u"a\\→b"_qs, u".^.."_qs);
    row("a real picture", u"\u2400"_qs, Plain, u"\\\u2400"_qs, u"^."_qs);
    // A backslash is left alone unless it comes right before something that reads as a mark or an
    // escape.
    row("a backslash alone stays", u"C:\\mods\\"_qs, Plain, u"C:\\mods\\"_qs, u"........"_qs);
    // A backslash then a tab: the backslash is doubled so the arrow is not read as an escaped real
    // arrow. The mask .^^ marks the added backslash and the arrow.
    row("a backslash before a tab doubles", u"\\\t"_qs, Plain, u"\\\\→"_qs, u".^^"_qs);
    row("a backslash before a real arrow", u"\\→"_qs, Plain, u"\\\\\\→"_qs, u".^^."_qs);
    // The real dot inside needs no escape, but the backslash before it is doubled so that "\·" is
    // not read as an escaped dot.
    row("a backslash before a dot inside", u"a\\·b"_qs, Plain, u"a\\\\·b"_qs, u"..^.."_qs);
    // In a recipe, literal token text is escaped so it reads back as text, and \x01 then appends a
    // real token.
    row("a token in a recipe is escaped", u"{参数}\x01"_qs, Recipe, u"\\{参数}{参数}"_qs, u"^....^^^^"_qs);
    row("a token in plain text is text", u"{参数}"_qs, Plain, u"{参数}"_qs, u"...."_qs);
    // Only a whole token counts, so half a token stays plain text.
    row("half a token", u"{参数"_qs, Recipe, u"{参数"_qs, u"..."_qs);
}

void TestVisibleText::toVisible()
{
    QFETCH(QString, text);
    QFETCH(VisibleTextMode, mode);
    QFETCH(QString, visible);
    QFETCH(QString, marks);

    // Seeded with a stale mark so the row proves that toVisible replaces the list rather than
    // appending to it. Qualified because the member slot toVisible would hide the free function.
    QList<VisibleMark> found{{99, 1}}; // a stale list is replaced
    QCOMPARE(orvane::toVisible(text, mode, &found), visible);
    QCOMPARE(maskOf(found, visible.size()), marks);
    // Every row must also read back exactly to its source text.
    QCOMPARE(fromVisible(visible, mode), text);
}

void TestVisibleText::typedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<VisibleTextMode>("mode");
    QTest::addColumn<QString>("text");

    // Dots at the ends read as blanks, while a dot inside stays a dot.
    QTest::newRow("dots at the ends, a dot inside") << u"·a·b·"_qs << Plain << u" a·b "_qs;
    QTest::newRow("every mark") << u"→↵\u241F\u2421"_qs << Plain << u"\t\n\x1F\x7F"_qs;
    QTest::newRow("an escaped dot inside") << u"a\\·b"_qs << Plain << u"a·b"_qs;
    // Backslashes that precede no mark are kept as typed, so pairs are not collapsed.
    QTest::newRow("backslashes before no mark") << u"\\\\x\\"_qs << Plain << u"\\\\x\\"_qs;
    QTest::newRow("doubled before a mark") << u"\\\\→"_qs << Plain << u"\\\t"_qs;
    // Typed tokens become control characters only in recipe mode, and stay literal in plain mode
    // (next row).
    QTest::newRow("tokens typed in a recipe") << u"{参数}: {常量}"_qs << Recipe << u"\x01: \x02"_qs;
    QTest::newRow("tokens typed in plain text") << u"{参数}"_qs << Plain << u"{参数}"_qs;
    // A control picture typed in a recipe reads as its control character, the same as the matching
    // token.
    QTest::newRow("a picture in a recipe") << u"\u2401"_qs << Recipe << u"\x01"_qs;
    QTest::newRow("an escaped token") << u"\\{常量}"_qs << Recipe << u"{常量}"_qs;
}

void TestVisibleText::typedText()
{
    QFETCH(QString, typed);
    QFETCH(VisibleTextMode, mode);
    QFETCH(QString, text);
    QCOMPARE(fromVisible(typed, mode), text);
}

void TestVisibleText::exactBothWays_data()
{
    QTest::addColumn<VisibleTextMode>("mode");
    QTest::newRow("plain") << Plain;
    QTest::newRow("recipe") << Recipe;
}

void TestVisibleText::exactBothWays()
{
    QFETCH(VisibleTextMode, mode);

    // Pieces drawn at random: blanks, every mark and token, backslashes, controls, the characters the
    // tokens are made of, CJK, a surrogate pair and lone surrogates.
    const QStringList alphabet = {
        u" "_qs,
        u" "_qs,
        u"·"_qs,
        u"·"_qs,
        u"→"_qs,
        u"↵"_qs,
        u"\\"_qs,
        u"\\"_qs,
        u"\t"_qs,
        u"\n"_qs,
        u"\r"_qs,
        QString(QChar(0)),
        u"\x01"_qs,
        u"\x02"_qs,
        u"\x1F"_qs,
        u"\x7F"_qs,
        u"\u2400"_qs,
        u"\u2401"_qs,
        u"\u241F"_qs,
        u"\u2420"_qs,
        u"\u2421"_qs,
        u"{参数}"_qs,
        u"{常量}"_qs,
        u"{"_qs,
        u"}"_qs,
        u"参"_qs,
        u"数"_qs,
        u"a"_qs,
        u"Z"_qs,
        u"中"_qs,
        u"文"_qs,
        u"\U0001F600"_qs,
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        u"\u0085"_qs,
        u"\u00A0"_qs,
    };
    // The seed comes from the global generator and is printed with every failure, so a failing
    // round can be replayed by seeding random with it.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // bounded(13) yields 0 to 12 pieces per round, so the empty string is tried too.
        const int pieces = random.bounded(13);
        for (int i = 0; i < pieces; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        QList<VisibleMark> marks;
        const QString visible = orvane::toVisible(text, mode, &marks);
        const QString back = fromVisible(visible, mode);
        const auto where = [&] {
            // Text and visible form are printed as percent-encoded UTF-8 so that control
            // characters show in the log.
            return QStringLiteral("seed %1, text %2, visible %3")
                .arg(seed)
                .arg(QString::fromLatin1(text.toUtf8().toPercentEncoding()),
                     QString::fromLatin1(visible.toUtf8().toPercentEncoding()));
        };
        QVERIFY2(back == text, qPrintable(where()));
        QVERIFY2(allVisible(visible), qPrintable(where()));
        // Every mark must be non-empty and lie inside the visible string.
        for (const VisibleMark &m : marks)
            QVERIFY2(m.start >= 0 && m.length > 0 && m.start + m.length <= visible.size(),
                     qPrintable(where()));
    }
}

void TestVisibleText::oneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Ordinary text, trailing blanks included, passes through toOneLine unchanged.
    QTest::newRow("plain stays") << u"打开【X.class】文件成功！  "_qs << u"打开【X.class】文件成功！  "_qs;
    QTest::newRow("line breaks and tab") << u"a\nb\r\nc\td"_qs << u"a↵b␍↵c→d"_qs;
    // NUL and DEL become their control pictures, and a C1 character becomes its code point in
    // brackets.
    QTest::newRow("NUL, DEL, C1") << u"a\u0000b\u007Fc\u0085d"_qs << u"a␀b␡c[U+0085]d"_qs;
    // Direction overrides, isolates and marks are shown as code points, so they cannot reorder the
    // displayed line.
    QTest::newRow("direction overrides and isolates")
        << u"\u202Eabc\u202C \u2067x\u2069 \u200F\u061C"_qs
        << u"[U+202E]abc[U+202C] [U+2067]x[U+2069] [U+200F][U+061C]"_qs;
    // Markup is neither escaped nor interpreted, since toOneLine works only on characters.
    QTest::newRow("markup stays as written")
        << u"<img src=\"/dev/zero\">"_qs << u"<img src=\"/dev/zero\">"_qs;
}

void TestVisibleText::oneLine()
{
    QFETCH(QString, text);
    // QTEST fetches the "shown" column itself and compares it with the result.
    QTEST(toOneLine(text), "shown");
}

QTEST_GUILESS_MAIN(TestVisibleText)
#include "tst_visible_text.moc"
