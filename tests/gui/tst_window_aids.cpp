// "查询词典", "添加到词典" and "谷歌翻译" through the window's own controls: the messages, the
// dictionary panel, the download question, the file the adds leave, and the translation against a
// server of the test's own on 127.0.0.1.

#include "FormHarness.h"
#include "LoopbackServer.h"
#include "aids/Dictionary.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::StringLiterals;

namespace
{

// A window with a class open, so the commands' buttons are enabled, and the dictionary in its own folder.
struct AidsHarness : FormHarness {
    // This folder serves as the program folder, so each harness looks for the dictionary here and
    // starts without one; the folder goes away with the harness.
    QTemporaryDir folder;

    // The default constants become rows 0 to 2 in this order (Iron Sword, Apple, Back to game),
    // and the tests pick them by these row numbers.
    AidsHarness(const QList<QByteArray> &constants = {"Iron Sword", "Apple", "Back to game"})
    {
        // The folder is set before the class is opened, so every lookup and add in the test uses
        // this folder.
        form.setProgramFolder(folder.path());
        openByDialog(writeClass(folder, u"Aids.class"_s, constants));
    }
    QString dictionaryPath() const { return DictionaryFilePath(folder.path()); }
    QLineEdit *edit() { return find<QLineEdit>("Edit_change"); }
    QString panel() { return find<QLabel>("DictionaryStatePanel")->text(); }
    void click(const char *name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // The lookup works on whatever Edit_change holds, so the text is set first; its result then
    // replaces the edit's text.
    void lookUp(const QString &text)
    {
        edit()->setText(text);
        click("Button_txt");
    }
    // Replacing acts on the selected row, so the row is clicked before the text is typed and the
    // button pressed.
    void replaceRow(int row, const QString &text)
    {
        clickClassRow(row);
        edit()->setText(text);
        click("Button_change");
    }
};

} // namespace

class TestWindowAids : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void lookUp_data();
    void lookUp();
    void emptyEdit_data();
    void emptyEdit();
    void downloadQuestion_data();
    void downloadQuestion();
    void loadsOnceEntriesAreFound();
    void fileDeletedAfterLoad();
    void unreadableDictionary();
    void addToDictionary();
    void addRefusals();
    void translate_data();
    void translate();
    void translationFailure_data();
    void translationFailure();
    void closingDuringTranslation();
};

void TestWindowAids::lookUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("status");
    const QString found = u"已找到对应的词条"_s, none = u"很抱歉，词典里没有该词条"_s;
    // Iron Sword appears twice in the file; the earlier line's translation is the one returned.
    QTest::newRow("first entry wins") << u"Iron Sword"_s << u"铁剑"_s << found;
    // The key ends at the first =, so the line a=b=c maps a to b=c.
    QTest::newRow("rest after first equals") << u"a"_s << u"b=c"_s << found;
    QTest::newRow("letter case counts") << u"iron sword"_s << u"iron sword"_s << none;
    // The line x = y has the key "x " with its trailing blank, so "x" alone finds nothing.
    QTest::newRow("blank counts") << u"x"_s << u"x"_s << none;
    // Edit_change marks blanks at a text's ends.
    QTest::newRow("blank kept") << u"x "_s << u"·y"_s << found;
    // An entry whose translation equals its text counts as not found.
    QTest::newRow("itself reports none") << u"Same"_s << u"Same"_s << none;
    // Gone= has an empty translation: it counts as found, and the edit is emptied.
    QTest::newRow("empty translation empties") << u"Gone"_s << QString() << found;
}

void TestWindowAids::lookUp()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QString, status);
    AidsHarness h;
    writeFile(h.dictionaryPath(),
              gb18030(u"Iron Sword=铁剑\r\na=b=c\r\nx = y\r\nSame=Same\r\nGone=\r\nIron Sword=别的\r\n"_s));
    h.lookUp(text);
    QCOMPARE(h.edit()->text(), after);
    QCOMPARE(h.statusText(), status);
    QCOMPARE(h.panel(), u"已加载6个词条"_s);
    // The loading message appears because this is the first lookup, and no earlier lookup read the
    // file.
    QVERIFY(h.port.statuses.contains(u"这是第一次点击，自定义词典文本正在加载……"_s));
    QVERIFY(h.port.errors.isEmpty());
}

void TestWindowAids::emptyEdit_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("查询词典") << QByteArray("Button_txt");
    QTest::newRow("谷歌翻译") << QByteArray("Button1_fanyi");
}

void TestWindowAids::emptyEdit()
{
    QFETCH(QByteArray, button);
    LoopbackServer server;
    // A server is set up even though it must receive nothing, so a request sent despite the empty
    // edit would show up in server.targets.
    qputenv("ORVANE_URL_TRANSLATIONSERVICEROOT", server.root().toUtf8());
    AidsHarness h;
    h.edit()->clear();
    h.click(button.constData());
    QCOMPARE(h.statusText(), u"替换编辑框内容为空"_s);
    QVERIFY(h.port.questions.isEmpty());
    QVERIFY(server.targets.isEmpty());
    // An empty edit must not create the dictionary file either.
    QVERIFY(!QFile::exists(h.dictionaryPath()));
    qunsetenv("ORVANE_URL_TRANSLATIONSERVICEROOT");
}

void TestWindowAids::downloadQuestion_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("Yes opens the page") << Answer::Yes << true;
    QTest::newRow("No opens nothing") << Answer::No << false;
}

void TestWindowAids::downloadQuestion()
{
    QFETCH(Answer, answer);
    QFETCH(bool, opened);
    AidsHarness h;
    // A single answer is queued, for the one yes/no question about the missing file.
    h.port.answers = {answer};
    h.lookUp(u"Iron Sword"_s);
    QCOMPARE(h.statusText(), u"自定义词典不存在"_s);
    // The question says where the file was looked for: the program folder is not always the same.
    QCOMPARE(h.port.questions,
             QStringList{u"“自定义词典.txt”文件不存在：【%1】，是否前往【Pellatra】下载？"_s.arg(
                 h.dictionaryPath())});
    QCOMPARE(h.port.questionKinds, QList<QuestionKind>{QuestionKind::YesNo});
    QCOMPARE(h.openedUrls.isEmpty(), !opened);
    if (opened)
        QCOMPARE(h.openedUrls.first(), QUrl(WebAddressUrl(WebAddress::DictionaryPage)));
    // Nothing was loaded, so the edit keeps its text and the panel still shows the not-found
    // state.
    QCOMPARE(h.edit()->text(), u"Iron Sword"_s);
    QCOMPARE(h.panel(), u"未发现"_s);
}

void TestWindowAids::loadsOnceEntriesAreFound()
{
    AidsHarness h;
    // No line with "=": nothing is kept, and the next lookup reads the file again.
    writeFile(h.dictionaryPath(), "no entry here\r\n\r\n");
    h.lookUp(u"Apple"_s);
    QCOMPARE(h.panel(), u"已加载0个词条"_s);
    QCOMPARE(h.statusText(), u"很抱歉，词典里没有该词条"_s);

    // An add before the first load that finds entries is found by that load.
    h.replaceRow(1, u"苹果"_s);
    h.click("Button_savetxt");
    // Row 1 holds Apple, so this add writes the one pair Apple=苹果.
    QCOMPARE(h.statusText(), u"添加到自定义词典成功：1行已添加到【%1】"_s.arg(h.dictionaryPath()));
    // The statuses are cleared so that the next lookup's messages start at index 0.
    h.port.statuses.clear();
    h.lookUp(u"Apple"_s);
    QCOMPARE(h.port.statuses.first(), u"这是第一次点击，自定义词典文本正在加载……"_s);
    // The duration varies, so only the start of the load message and its millisecond unit are
    // checked.
    QVERIFY(h.port.statuses.at(1).startsWith(u"自定义词典加载完成，耗时："_s));
    QVERIFY(h.port.statuses.at(1).endsWith(u"毫秒"_s));
    QCOMPARE(h.edit()->text(), u"苹果"_s);
    QCOMPARE(h.panel(), u"已加载1个词条"_s);

    // Once loaded, the entries stay: what is added later is not seen in this run.
    h.replaceRow(0, u"铁剑"_s);
    h.click("Button_savetxt");
    h.port.statuses.clear();
    h.lookUp(u"Iron Sword"_s);
    // Only the not-found message appears, with no loading message, because the file is not read
    // again after a load that found entries.
    QCOMPARE(h.port.statuses, QStringList{u"很抱歉，词典里没有该词条"_s});
    QCOMPARE(h.panel(), u"已加载1个词条"_s);
}

// Deleting the file after a successful load makes the next lookup report the file as missing and
// ask the download question, instead of using the entries already loaded.
void TestWindowAids::fileDeletedAfterLoad()
{
    AidsHarness h;
    writeFile(h.dictionaryPath(), "Apple=苹果\n");
    h.lookUp(u"Apple"_s);
    QCOMPARE(h.edit()->text(), u"苹果"_s);
    QVERIFY(QFile::remove(h.dictionaryPath()));
    h.lookUp(u"Apple"_s);
    QCOMPARE(h.statusText(), u"自定义词典不存在"_s);
    QCOMPARE(h.edit()->text(), u"Apple"_s);
    // The first lookup found the file and asked nothing, so the one question comes from the lookup
    // after the deletion.
    QCOMPARE(h.port.questions.size(), 1);
}

void TestWindowAids::unreadableDictionary()
{
    AidsHarness h;
    QFile huge(h.dictionaryPath());
    // resize grows the file to 200 × 1024 × 1024 = 209,715,200 bytes without writing them. The
    // lookup must then give one error naming the path and load nothing.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(200LL * 1024 * 1024));
    huge.close();
    h.lookUp(u"Apple"_s);
    QCOMPARE(h.port.errors.size(), 1);
    QVERIFY2(h.port.errors.first().contains(h.dictionaryPath()), qPrintable(h.port.errors.first()));
    QCOMPARE(h.edit()->text(), u"Apple"_s);
    QCOMPARE(h.panel(), u"未发现"_s);
    // No entry count appears in the status, because nothing was loaded.
    QVERIFY(!h.statusText().contains(u"词条"_s));
}

void TestWindowAids::addToDictionary()
{
    AidsHarness h;
    // Nothing replaced: no file is made.
    h.form.Button_savetxtClick();
    QCOMPARE(h.statusText(), u"本次打开本进行替换操作"_s);
    QVERIFY(!QFile::exists(h.dictionaryPath()));

    h.replaceRow(0, u"铁剑"_s);
    // Row 1 is left unreplaced and must not appear in the file. The emoji checks that a character
    // outside the Basic Multilingual Plane survives the file's encoding.
    h.replaceRow(2, u"返回游戏😀"_s);
    h.port.statuses.clear();
    h.click("Button_savetxt");
    QCOMPARE(h.port.statuses,
             (QStringList{u"“自定义词典.txt”不存在，已经自动创建：【%1】"_s.arg(h.dictionaryPath()),
                          u"添加到自定义词典成功：2行已添加到【%1】"_s.arg(h.dictionaryPath())}));
    // Pairs are written in row order, as text=replacement, each ending in CRLF.
    const QByteArray lines = gb18030(u"Iron Sword=铁剑\r\nBack to game=返回游戏😀\r\n"_s);
    QCOMPARE(readFile(h.dictionaryPath()), lines);

    // Each click appends the pairs again.
    h.click("Button_savetxt");
    QCOMPARE(h.statusText(), u"添加到自定义词典成功：2行已添加到【%1】"_s.arg(h.dictionaryPath()));
    // The second click appends the same two lines again, so the file is exactly lines followed by
    // lines.
    QCOMPARE(readFile(h.dictionaryPath()), lines + lines);
    QVERIFY(h.find("Button_savetxt")->isEnabled());
    // Adding to the file does not load the dictionary, so the panel still shows nothing loaded.
    QCOMPARE(h.panel(), u"未发现"_s);
}

void TestWindowAids::addRefusals()
{
    // Row 0's text a=b contains an =, and since the key ends at the first =, that pair is refused.
    AidsHarness h({"a=b", "Apple"});
    h.replaceRow(0, u"甲"_s);
    h.click("Button_savetxt");
    // With only the refused pair to add, nothing is written and the file is not created.
    QCOMPARE(h.statusText(), u"没有写入自定义词典【%1】：1个词条无法写入，见记录"_s.arg(h.dictionaryPath()));
    QVERIFY(!QFile::exists(h.dictionaryPath()));
    h.replaceRow(1, u"苹果"_s);
    h.click("Button_savetxt");
    QCOMPARE(h.statusText(),
             u"添加到自定义词典成功：1行已添加到【%1】，1个词条无法写入，见记录"_s.arg(h.dictionaryPath()));
    // Only Apple=苹果 reaches the file; the refused pair is reported again next to the written one.
    QCOMPARE(readFile(h.dictionaryPath()), gb18030(u"Apple=苹果\r\n"_s));
    // There is one log line for each click that had a refused pair, and the last one names a=b.
    QCOMPARE(h.port.log.size(), 2);
    QVERIFY2(h.port.log.last().contains(u"a=b"_s), qPrintable(h.port.log.last()));

    // A failed write is an error box, and no success.
    QVERIFY(QFile::remove(h.dictionaryPath()));
    // A folder with the dictionary's name takes its place, so the add cannot write the file.
    QVERIFY(QDir(h.folder.path()).mkdir(DictionaryFileName()));
    h.port.statuses.clear();
    h.click("Button_savetxt");
    QCOMPARE(h.port.errors.size(), 1);
    QVERIFY(h.port.statuses.filter(u"成功"_s).isEmpty());

    // An add that would take the file past its limit, which the next start would refuse: the box
    // names the file and the limit, and the file stays as it was.
    QVERIFY(QDir(h.folder.path()).rmdir(DictionaryFileName()));
    QFile nearlyFull(h.dictionaryPath());
    // The size leaves room for only 4 bytes, while the Apple line needs 12 in GB18030: 6 for
    // "Apple=", 4 for the two Chinese characters and 2 for CRLF.
    const qint64 size = kDictionarySizeLimit - 4;
    QVERIFY(nearlyFull.open(QIODevice::WriteOnly) && nearlyFull.resize(size)); // sparse
    nearlyFull.close();
    h.port.statuses.clear();
    h.click("Button_savetxt");
    QCOMPARE(h.port.errors.size(), 2);
    QVERIFY2(h.port.errors.last().contains(h.dictionaryPath()) && h.port.errors.last().contains(u"32 MiB"_s),
             qPrintable(h.port.errors.last()));
    QVERIFY(h.port.statuses.filter(u"成功"_s).isEmpty());
    // The size is unchanged, so the add is refused whole rather than cut off at the limit.
    QCOMPARE(QFileInfo(h.dictionaryPath()).size(), size);
}

void TestWindowAids::translate_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    // The body copies the service's nested array, and the first string of the innermost array is
    // taken as the translation.
    QTest::newRow("translated") << 200 << QByteArray("[[[\"铁剑\",\"Iron Sword\"]]]") << u"铁剑"_s
                                << u"翻译完成，耗时："_s;
    // A translation equal to the text counts as a failure, shown in the status rather than in an
    // error box.
    QTest::newRow("unchanged") << 200 << QByteArray("[[[\"Iron Sword\",\"Iron Sword\"]]]") << u"Iron Sword"_s
                               << u"很抱歉，翻译失败……耗时："_s;
    // A body without the array shape is also a failed translation.
    QTest::newRow("no match") << 200 << QByteArray("<html></html>") << u"Iron Sword"_s
                              << u"很抱歉，翻译失败……耗时："_s;
    // The box shows the NUL with its mark, and the rest of the translation after it.
    QTest::newRow("NUL in the translation")
        << 200 << QByteArray(R"([[["铁\u0000剑",)") << u"铁\u2400剑"_s << u"翻译完成，耗时："_s;
}

void TestWindowAids::translate()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, after);
    QFETCH(QString, message);
    LoopbackServer server;
    server.status = status;
    server.body = body;
    // The variable is set before the harness is built and removed after the click, so it is in
    // effect at both points.
    qputenv("ORVANE_URL_TRANSLATIONSERVICEROOT", server.root().toUtf8());
    AidsHarness h;
    h.clickClassRow(0);
    h.click("Button1_fanyi");
    qunsetenv("ORVANE_URL_TRANSLATIONSERVICEROOT");
    QCOMPARE(server.targets.size(), 1);
    // The request path carries the text percent-encoded, with the space as %20. Only its start is
    // compared, so more parameters may follow.
    QVERIFY(server.targets.first().startsWith("/translate_a/t?client=t&text=Iron%20Sword&hl=zh_cn"));
    QCOMPARE(h.edit()->text(), after);
    // The elapsed time varies, so only the message's start and the millisecond unit are checked.
    QVERIFY2(h.statusText().startsWith(message) && h.statusText().endsWith(u"毫秒"_s),
             qPrintable(h.statusText()));
    QVERIFY(h.port.errors.isEmpty());
    // The button is enabled again once the request has finished.
    QVERIFY(h.find("Button1_fanyi")->isEnabled());
}

void TestWindowAids::translationFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("never answers") << u"silent"_s << u"没有应答"_s;
    QTest::newRow("connection refused") << u"refused"_s << u"无法连接翻译服务"_s;
    // A 500 status fails even though the body starts like a good answer.
    QTest::newRow("500 whose body matches") << u"500"_s << u"HTTP 500"_s;
    // The answer is a 200 whose first string is empty.
    QTest::newRow("empty translation") << u"empty"_s << u"译文为空"_s;
}

void TestWindowAids::translationFailure()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // A unique_ptr lets the refused case destroy the server after its root address has been taken,
    // so the address has no listener.
    auto server = std::make_unique<LoopbackServer>();
    server->silent = kind == u"silent";
    if (kind == u"500") {
        server->status = 500;
        server->body = "[[[\"铁剑\",";
    } else if (kind == u"empty") {
        server->body = "[[[\"\",\"Iron Sword\"]]]";
    }
    qputenv("ORVANE_URL_TRANSLATIONSERVICEROOT", server->root().toUtf8());
    // A one-second limit ends the silent case quickly.
    qputenv("ORVANE_NETWORK_TRANSLATIONTIMEOUTMS", "1000");
    if (kind == u"refused")
        server.reset();
    AidsHarness h;
    h.clickClassRow(0);
    h.port.statuses.clear();
    const QString statusBefore = h.statusText();
    h.click("Button1_fanyi");
    qunsetenv("ORVANE_URL_TRANSLATIONSERVICEROOT");
    qunsetenv("ORVANE_NETWORK_TRANSLATIONTIMEOUTMS");
    QCOMPARE(h.port.errors.size(), 1);
    QVERIFY2(h.port.errors.first().contains(reason), qPrintable(h.port.errors.first()));
    // A failure shows only the error box: no status message is added, and the status line keeps
    // what it showed before.
    QVERIFY(h.port.statuses.isEmpty());
    QCOMPARE(h.statusText(), statusBefore);
    QCOMPARE(h.edit()->text(), u"Iron Sword"_s);
}

void TestWindowAids::closingDuringTranslation()
{
    // A server that never answers and a time limit far beyond the test: only the close can end the wait.
    LoopbackServer server;
    server.silent = true;
    qputenv("ORVANE_URL_TRANSLATIONSERVICEROOT", server.root().toUtf8());
    qputenv("ORVANE_NETWORK_TRANSLATIONTIMEOUTMS", "600000");
    AidsHarness h;
    h.clickClassRow(0);
    QVERIFY(h.form.isVisible());
    // The close is queued for 300 ms later, so that it runs while the click below is still waiting
    // for the reply.
    QTimer::singleShot(300, &h.form, [&h] { h.form.close(); });
    h.click("Button1_fanyi");
    qunsetenv("ORVANE_URL_TRANSLATIONSERVICEROOT");
    qunsetenv("ORVANE_NETWORK_TRANSLATIONTIMEOUTMS");
    QCOMPARE(server.targets.size(), 1);
    // QTRY_VERIFY polls, because the window may hide only after the wait has unwound.
    QTRY_VERIFY(!h.form.isVisible());
    // Closing is not a failure: no error box appears, and the edit keeps its text.
    QVERIFY(h.port.errors.isEmpty());
    QCOMPARE(h.edit()->text(), u"Iron Sword"_s);
}

QTEST_MAIN(TestWindowAids)
#include "tst_window_aids.moc"
