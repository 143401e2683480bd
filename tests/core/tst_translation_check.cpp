// The checks of a translation against its original: format specifiers, § codes, placeholders, and
// blanks at the ends.

#include "text/TranslationCheck.h"

#include <QTest>

using namespace orvane;

class TestTranslationCheck : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void checks_data();
    void checks();
};

void TestTranslationCheck::checks_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QStringList>("problems");

    // Builds one row from original, translation and expected messages. The default empty list
    // means the pair passes every check.
    const auto add = [](const char *name, const QString &original, const QString &translation,
                        const QStringList &problems = {}) {
        QTest::newRow(name) << original << translation << problems;
    };

    // Format specifiers.
    add("specifiers kept", u"%s has %d items"_qs, u"%s有%d个物品"_qs);
    add("specifier missing", u"%s: %d"_qs, u"%s"_qs, {u"格式符不一致：原文 %s %d，译文 %s"_qs});
    add("specifier added", u"Hello"_qs, u"你好，%s"_qs, {u"格式符不一致：原文 无，译文 %s"_qs});
    // Explicit argument indexes let a translation reorder its arguments. Specifiers are matched by
    // argument and conversion, so %2$s and %1$s fit %s and %s.
    add("reordered by index", u"%s of %s"_qs, u"%2$s的%1$s"_qs);
    add("reordered by index, conversions kept", u"%s: %d"_qs, u"%2$d：%1$s"_qs);
    // Both have one %s and one %d, but the text would now be formatted as a number.
    add("reordered without index", u"%s: %d"_qs, u"%d：%s"_qs, {u"格式符不一致：原文 %s %d，译文 %d %s"_qs});
    // %<s reuses the previous argument, so it counts as argument 1 again and matches %1$s twice.
    add("relative index", u"%s (%<s)"_qs, u"%1$s（%1$s）"_qs);
    // Repeats count: using argument 1 once fewer than the original is reported, so specifiers are
    // not compared as a set.
    add("one argument used once less", u"%1$s %1$s"_qs, u"%1$s"_qs,
        {u"格式符不一致：原文 %1$s %1$s，译文 %1$s"_qs});
    // Flags, width and precision are part of each specifier, and identical ones match.
    add("flags, width and precision kept", u"%-5d %.2f %,d %08X %+e"_qs, u"%-5d %.2f %,d %08X %+e"_qs);
    add("precision changed", u"%.2f m"_qs, u"%.1f 米"_qs, {u"格式符不一致：原文 %.2f，译文 %.1f"_qs});
    add("conversion case changed", u"%S"_qs, u"%s"_qs, {u"格式符不一致：原文 %S，译文 %s"_qs});
    add("escaped percent kept", u"100%%"_qs, u"百分之100%%"_qs);
    add("escaped percent lost", u"%d%% done"_qs, u"完成%d%"_qs, {u"格式符不一致：原文 %d %%，译文 %d"_qs});
    // %%d is an escaped percent followed by the letter d, not a %d specifier, so the original
    // lists only %%.
    add("escaped percent before a letter", u"%%d"_qs, u"%d%%"_qs, {u"格式符不一致：原文 %%，译文 %d %%"_qs});
    // %n is compared as a specifier, so a literal line feed in the translation does not stand in
    // for it.
    add("line separator", u"A%nB"_qs, u"甲\n乙"_qs, {u"格式符不一致：原文 %n，译文 无"_qs});
    add("date conversions", u"%tY-%tm"_qs, u"%tY年%tm月"_qs);
    add("date conversion lost", u"%1$tH:%1$tM"_qs, u"%1$tH点"_qs,
        {u"格式符不一致：原文 %1$tH %1$tM，译文 %1$tH"_qs});
    // Percent signs followed by no valid conversion add nothing to either side. Per this row that
    // covers a percent before a blank, %w, %.f and a bare %t, so no finding is made.
    add("percent signs that start no specifier", u"Up to 50% (max)"_qs, u"最多50%（上限），%w %.f %t"_qs);

    // § formatting codes.
    add("codes kept", u"§aGreen§r"_qs, u"§a绿色§r"_qs);
    // Codes are compared without regard to case, so §A matches §a.
    add("code case ignored", u"§AGreen§R"_qs, u"§a绿色§r"_qs);
    add("code missing", u"§aGreen§r"_qs, u"§a绿色"_qs, {u"§颜色代码不一致：原文 §a…§r，译文 §a"_qs});
    add("code added", u"Green"_qs, u"§a绿色"_qs, {u"§颜色代码不一致：原文 无，译文 §a"_qs});
    // The order of codes matters: §a§l and §l§a differ.
    add("codes reordered", u"§a§lTitle"_qs, u"§l§a标题"_qs, {u"§颜色代码不一致：原文 §a§l，译文 §l§a"_qs});
    // A § followed by a letter that is no code, or by nothing, is ignored.
    add("not codes", u"Price §x §"_qs, u"价格"_qs);
    add("letters beyond ASCII are no codes", u"§\u212A§\uFF41"_qs, u"价格"_qs); // Kelvin sign, full-width a

    // Placeholders.
    add("placeholders reordered", u"{0} gave {1}"_qs, u"{1}被{0}给予"_qs);
    add("placeholder missing", u"{0} items"_qs, u"物品"_qs, {u"占位符不一致：原文 {0}，译文 无"_qs});
    // A placeholder with a format type is compared whole, so its format must survive in the
    // translation.
    add("placeholder with a format", u"{0,number,#.##} m"_qs, u"{0,number,#.##}米"_qs);
    add("placeholder format lost", u"{0,number} m"_qs, u"{0}米"_qs,
        {u"占位符不一致：原文 {0,number}，译文 {0}"_qs});
    // Braces nested inside a choice format belong to that one placeholder, so the inner {0} is not
    // counted separately.
    add("choice format is one placeholder", u"{0,choice,0#none|1#{0} item}"_qs, u"{0}"_qs,
        {u"占位符不一致：原文 {0,choice,0#none|1#{0} item}，译文 {0}"_qs});
    // Named, empty and unclosed braces are not placeholders.
    add("not placeholders", u"{name} {} {0"_qs, u"名字"_qs);

    // Blanks at the ends.
    add("leading blanks lost", u"  Start"_qs, u"开始"_qs,
        {u"首尾空白不一致：原文开头有2个空格，译文没有"_qs});
    add("leading blank added", u"Start"_qs, u" 开始"_qs,
        {u"首尾空白不一致：原文开头没有空白，译文有1个空格"_qs});
    // Blanks are compared by kind and count at each end, so a trailing line feed replaced by a
    // space is reported.
    add("trailing blank changed", u"Start\n"_qs, u"开始 "_qs,
        {u"首尾空白不一致：原文结尾有1个换行符，译文有1个空格"_qs});
    add("both ends", u"\tStart  "_qs, u"开始"_qs,
        {u"首尾空白不一致：原文开头有1个制表符，译文没有"_qs,
         u"首尾空白不一致：原文结尾有2个空格，译文没有"_qs});
    // Even with the same kinds and counts, a different order of blanks at an end is reported.
    add("same blanks in another order", u" \tStart"_qs, u"\t 开始"_qs,
        {u"首尾空白不一致：原文开头有1个空格、1个制表符，译文有1个制表符、1个空格"_qs});
    add("inner blanks are free", u"a b"_qs, u"甲  乙"_qs);
    // An original made only of blanks reports them once, as leading, with no separate trailing
    // finding.
    add("original of blanks only", u"  "_qs, u"空"_qs, {u"首尾空白不一致：原文开头有2个空格，译文没有"_qs});
    // U+0001 and U+0002 are not treated as blanks, while U+0003 in the next row is.
    add("recipe argument marks are no blanks", u"\u0001 coins \u0002"_qs, u"\u0001个金币\u0002"_qs);
    add("control character", u"\x03Start"_qs, u"开始"_qs,
        {u"首尾空白不一致：原文开头有1个控制字符U+0003，译文没有"_qs});

    // Erased on purpose.
    add("empty translation", u"  %s §a {0}  "_qs, QString());
    // Neither erased row expects a finding, though every check would fire against this original:
    // an empty or blank-only translation is exempt.
    add("translation of blanks only", u"%s §a {0}"_qs, u"   "_qs);

    // Expected messages follow the order of the kinds: specifiers, codes, placeholders, blanks.
    add("every kind at once", u"  %s §aX {0}"_qs, u"%d"_qs,
        {u"格式符不一致：原文 %s，译文 %d"_qs, u"§颜色代码不一致：原文 §a，译文 无"_qs,
         u"占位符不一致：原文 {0}，译文 无"_qs, u"首尾空白不一致：原文开头有2个空格，译文没有"_qs});
}

void TestTranslationCheck::checks()
{
    QFETCH(QString, original);
    QFETCH(QString, translation);
    QFETCH(QStringList, problems);

    const QList<TranslationFinding> findings = CheckTranslation(original, translation);

    QStringList got;
    // Besides collecting messages, the loop checks that kinds strictly increase, which allows at
    // most one finding per kind and fixes their order.
    for (qsizetype k = 0; k < findings.size(); ++k) {
        got.append(findings[k].Problem);
        if (k > 0)
            QVERIFY2(findings[k - 1].Kind < findings[k].Kind, "one finding per kind, in the kinds' order");
    }
    QCOMPARE(got, problems);
    // FindingsText must equal the messages joined with the full-width semicolon. An empty list
    // gives an empty string.
    QCOMPARE(FindingsText(findings), problems.join(u'；'));
}

QTEST_GUILESS_MAIN(TestTranslationCheck)
#include "tst_translation_check.moc"
