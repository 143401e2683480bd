// The window's own box for the question asked before a typed text replaces a name: No is its default
// button, so Enter keeps the name; Yes replaces it.

#include "FixtureCopy.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "session/ClassSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

class TestWindowNameQuestion : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void nameQuestionBox_data();
    void nameQuestionBox();
};

void TestWindowNameQuestion::nameQuestionBox_data()
{
    // Rows: Enter and Escape both leave the name untouched; only the row that clicks Yes expects a
    // replacement, and its key of 0 is never pressed.
    QTest::addColumn<int>("key"); // pressed in the box: Enter takes the default button
    QTest::addColumn<bool>("clickYes");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("Enter") << int(Qt::Key_Return) << false << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Yes clicked") << 0 << true << true;
}

void TestWindowNameQuestion::nameQuestionBox()
{
    QFETCH(int, key);
    QFETCH(bool, clickYes);
    QFETCH(bool, replaced);

    // The class file is copied into a throwaway folder, so the fixture itself is never opened for
    // change.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyFixture(QStringLiteral("java/kinds/KindTexts.class"), dir.path());
    QVERIFY(!path.isEmpty());
    MainWindow form;
    form.setPartingBoxShown(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ClassSession &session = form.session();
    QCOMPARE(session.OpenClassFile(path), OpenOutcome::Loaded);
    // The last entry whose text is "metal" wins; if none matches, entry stays -1 and the check
    // below stops the test.
    int entry = -1;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        if (session.StringEntries[i].Text == u"metal")
            entry = i;
    }
    QVERIFY(entry >= 0);
    QCOMPARE(session.StringEntries[entry].Kind, StringKind::Name);
    // Snapshot of the class bytes as opened, compared at the end to tell whether anything was
    // written into them.
    const QByteArray opened = session.ClassHexText.bytes();

    QString shown;
    bool defaultIsNo = false;
    // Remembers the box already answered, so later ticks that still find it open neither record it
    // again nor send a second answer; QPointer drops to null once the box is deleted.
    QPointer<QWidget> answered;
    QTimer answerer;
    answerer.setInterval(10);
    // The click below does not return while the question box is modal, so this timer, firing every
    // 10 ms inside the box's own event loop, is what finds and answers it.
    connect(&answerer, &QTimer::timeout, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == answered)
            return;
        answered = box;
        shown = box->text();
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        // The answer is posted rather than given inside the timeout, and is tied to the box so it
        // is dropped if the box is gone first.
        QTimer::singleShot(0, box, [box, key, clickYes] {
            if (clickYes)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, Qt::Key(key));
        });
    });
    answerer.start();
    form.selectClassRow(session.RowOfEntry(entry));
    form.findChild<QLineEdit *>(QStringLiteral("Edit_change"))->setText(QStringLiteral("金属"));
    // Returns only after the box has been answered and the change applied or refused.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button_change")), Qt::LeftButton);
    answerer.stop();

    QCOMPARE(shown, QStringLiteral("该字符串是类、方法或字段的名称，替换后class可能无法运行。仍然替换吗？"));
    QVERIFY(defaultIsNo);
    QCOMPARE(session.StringEntries[entry].Replaced, replaced);
    // The bytes differ from the opened ones exactly when the entry is marked replaced.
    QCOMPARE(session.ClassHexText.bytes() == opened, !replaced);
}

QTEST_MAIN(TestWindowNameQuestion)
#include "tst_window_name_question.moc"
