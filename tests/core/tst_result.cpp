// A step's value or why it failed: what a caller reads of each, with or without a value, with the plain
// failure or one that carries more than its words.

#include "common/Result.h"

#include <QTest>

using namespace orvane;

namespace
{

// A failure with more than words, as a reader of zip records has (the entry it is about).
struct EntryFailure {
    QString reason;
    int entry = -1;
};

Result<int> half(int n)
{
    if (n % 2 != 0)
        return Failure{QStringLiteral("%1 是奇数").arg(n)};
    return n / 2;
}

Outcome even(int n)
{
    if (n % 2 != 0)
        return Failure{QStringLiteral("%1 是奇数").arg(n)};
    return {};
}

Result<void, EntryFailure> entryAt(int n)
{
    if (n < 0)
        return EntryFailure{QStringLiteral("条目不存在"), n};
    return {};
}

} // namespace

class TestResult : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void valueOrReason_data();
    void valueOrReason();
    void failureKeepsWhatItCarries();
    void valueMovesOut();
};

void TestResult::valueOrReason_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::newRow("even") << 6 << true << QString();
    QTest::newRow("zero") << 0 << true << QString();
    QTest::newRow("odd") << 7 << false << QStringLiteral("7 是奇数");
    QTest::newRow("negative odd") << -3 << false << QStringLiteral("-3 是奇数");
}

// reason() is empty on success, so a message can be built before the outcome is looked at; the
// failure's words otherwise, with a value or without.
void TestResult::valueOrReason()
{
    QFETCH(int, n);
    QFETCH(bool, ok);
    QFETCH(QString, reason);

    const Result<int> halved = half(n);
    QCOMPARE(halved.ok(), ok);
    QCOMPARE(bool(halved), ok);
    QCOMPARE(halved.reason(), reason);
    if (ok)
        QCOMPARE(halved.value() * 2, n);
    else
        QCOMPARE(halved.failure().reason, reason);

    const Outcome checked = even(n);
    QCOMPARE(checked.ok(), ok);
    QCOMPARE(bool(checked), ok);
    QCOMPARE(checked.reason(), reason);
    if (!ok)
        QCOMPARE(checked.failure().reason, reason);
}

void TestResult::failureKeepsWhatItCarries()
{
    const Result<void, EntryFailure> missing = entryAt(-4);
    QVERIFY(!missing);
    QCOMPARE(missing.failure().entry, -4);
    QCOMPARE(missing.reason(), QStringLiteral("条目不存在"));

    const Result<void, EntryFailure> there = entryAt(2);
    QVERIFY(there);
    QCOMPARE(there.reason(), QString());
}

void TestResult::valueMovesOut()
{
    Result<QByteArray> read(QByteArray("abc"));
    QByteArray taken = std::move(read).value();
    QCOMPARE(taken, QByteArray("abc"));
    Result<QByteArray> again(QByteArray("xyz"));
    again.value().append('!');
    QCOMPARE(again.value(), QByteArray("xyz!"));
}

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
