// What the window remembers between runs, through its real file dialogs and its real closing: the last
// folder of the class dialog, of the pack dialogs and of the jar dialog, each its own (and the file the
// save dialog offers there), and where the window was.

#include "MainWindow.h"
#include "TestSupport.h"
#include "common/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

namespace
{

const QString kClassFilter = u"class或jar格式文件(*.class *.jar)|*.class;*.jar"_qs;
const QString kPackFilter = u"语言包文件(*.ini)|*.ini"_qs;
const QString kJarFilter = u"MOD文件(*.jar;*.zip)|*.jar;*.zip"_qs;

SettingValue<QString> folderSettingOf(const QString &filter)
{
    return filter == kClassFilter ? settings::classFolder()
           : filter == kJarFilter ? settings::jarFolder()
                                  : settings::packFolder();
}

// Answers the next file dialog: records the folder it starts in, then chooses `path` in it.
void answerNextDialog(const QString &path, QString *startFolder)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNextDialog(path, startFolder); // not shown yet
            return;
        }
        *startFolder = QDir::cleanPath(dialog->directory().absolutePath());
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the choice
    });
}

// Cancels the next file dialog, after recording the file it offers.
void cancelNextDialog(QString *offered)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            cancelNextDialog(offered); // not shown yet
            return;
        }
        *offered = QDir::cleanPath(dialog->selectedFiles().value(0));
        dialog->reject();
    });
}

// Runs one of the window's dialogs (open, or save with an "ini" suffix) and chooses `path`; the folder it
// started in.
QString choose(MainWindow &form, const QString &filter, bool save, const QString &path, QString *chosen)
{
    QString start;
    answerNextDialog(path, &start);
    *chosen =
        save ? form.chooseSaveFile(filter, u"ini"_qs, QString()) : form.chooseOpenFile(filter, QString());
    return start;
}

} // namespace

class TestWindowRemembers : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init()
    {
        for (const SettingValue<QString> &s :
             {settings::classFolder(), settings::packFolder(), settings::jarFolder()})
            QVERIFY(s.reset());
        QVERIFY(settings::windowPosition().reset());
    }
    void dialogFolders_data();
    void dialogFolders();
    void saveDialogOffersAFile_data();
    void saveDialogOffersAFile();
    void position_data();
    void position();
};

void TestWindowRemembers::dialogFolders_data()
{
    QTest::addColumn<QString>("firstFilter");
    QTest::addColumn<bool>("firstSaves");
    QTest::addColumn<QString>("secondFilter");
    QTest::addColumn<bool>("secondSaves");
    QTest::addColumn<bool>("startsThere"); // the second dialog starts in the first one's folder

    QTest::newRow("class, then class") << kClassFilter << false << kClassFilter << false << true;
    QTest::newRow("pack opened, then pack opened") << kPackFilter << false << kPackFilter << false << true;
    QTest::newRow("pack saved, then pack opened") << kPackFilter << true << kPackFilter << false << true;
    QTest::newRow("class, then pack") << kClassFilter << false << kPackFilter << false << false;
    QTest::newRow("pack, then class") << kPackFilter << false << kClassFilter << false << false;
    QTest::newRow("jar, then jar") << kJarFilter << false << kJarFilter << false << true;
    QTest::newRow("jar, then class") << kJarFilter << false << kClassFilter << false << false;
    QTest::newRow("pack, then jar") << kPackFilter << false << kJarFilter << false << false;
}

void TestWindowRemembers::dialogFolders()
{
    QFETCH(QString, firstFilter);
    QFETCH(bool, firstSaves);
    QFETCH(QString, secondFilter);
    QFETCH(bool, secondSaves);
    QFETCH(bool, startsThere);

    QTemporaryDir dir;
    const QString folder = QDir::cleanPath(dir.filePath(u"mods/a"_qs));
    QVERIFY(QDir().mkpath(folder));
    // An open dialog accepts only a file that exists, so both are there; the second in another folder.
    const auto suffixOf = [](const QString &filter) {
        return filter == kClassFilter ? u".class"_qs : filter == kJarFilter ? u".jar"_qs : u".ini"_qs;
    };
    const QString file = folder + u"/Example"_qs + suffixOf(firstFilter);
    const QString second = dir.filePath(u"Second"_qs) + suffixOf(secondFilter);
    QVERIFY(writeFile(file, "x"));
    QVERIFY(writeFile(second, "x"));

    // The other kind of dialog remembers a folder of its own. (A second dialog of the same process
    // would otherwise start where Qt's dialog was last, which says nothing of the next run.)
    const QString otherFolder = QDir::cleanPath(dir.filePath(u"packs"_qs));
    QVERIFY(QDir().mkpath(otherFolder));
    if (secondFilter != firstFilter)
        QVERIFY(folderSettingOf(secondFilter).setValue(otherFolder));

    MainWindow form;
    form.setPartingBoxShown(false);
    QString chosen;
    const QString firstStart = choose(form, firstFilter, firstSaves, file, &chosen);
    QCOMPARE(QDir::cleanPath(chosen), file);
    QVERIFY(firstStart != folder); // nothing remembered yet
    // What the next run reads.
    QCOMPARE(folderSettingOf(firstFilter).value(), folder);

    const QString secondStart = choose(form, secondFilter, secondSaves, second, &chosen);
    QCOMPARE(QDir::cleanPath(chosen), QDir::cleanPath(second));
    QCOMPARE(secondStart, startsThere ? folder : otherFolder);
}

void TestWindowRemembers::saveDialogOffersAFile_data()
{
    QTest::addColumn<QString>("start"); // "@" is the test folder, whose "packs" the pack dialogs used last
    QTest::addColumn<QString>("offered");

    QTest::newRow("a name, in the folder used last") << u"Menu.ini"_qs << u"@/packs/Menu.ini"_qs;
    QTest::newRow("a pack elsewhere") << u"@/other/p.ini"_qs << u"@/other/p.ini"_qs;
}

void TestWindowRemembers::saveDialogOffersAFile()
{
    QFETCH(QString, start);
    QFETCH(QString, offered);

    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    for (const char *folder : {"packs", "other"})
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(folder)));
    QVERIFY(settings::packFolder().setValue(root + u"/packs"_qs));
    start.replace(u'@', root);
    offered.replace(u'@', root);

    MainWindow form;
    form.setPartingBoxShown(false);
    QString shown;
    cancelNextDialog(&shown);
    QCOMPARE(form.chooseSaveFile(kPackFilter, u"ini"_qs, start), QString());
    QCOMPARE(shown, offered);
}

void TestWindowRemembers::position_data()
{
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<bool>("kept"); // the next window opens there rather than centred

    QTest::newRow("on the screen") << QPoint(37, 41) << true;
    QTest::newRow("on no screen (a monitor since taken away)") << QPoint(100000, 100000) << false;
}

void TestWindowRemembers::position()
{
    QFETCH(QPoint, left);
    QFETCH(bool, kept);

    QPoint centred;
    {
        MainWindow form;
        form.setPartingBoxShown(false);
        centred = form.pos();
        form.show();
        form.move(left);
        QVERIFY(form.close());
    }
    QCOMPARE(settings::windowPosition().value(), left);
    MainWindow next;
    QCOMPARE(next.pos(), kept ? left : centred);
    QVERIFY(centred != left);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane"_qs);
    TestWindowRemembers test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_remembers.moc"
