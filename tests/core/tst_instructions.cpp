// The instructions of a method's code: operands, the padding of switches, wide forms, and any bytes
// either decoded whole or refused with a reason.

#include "classfile/Instructions.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace orvane;

namespace
{

// Hex digits, spaces between them as the table groups them.
QByteArray bytesOf(const char *hexText)
{
    // Spaces are removed before QByteArray::fromHex so the tables can group the hex digits as the
    // bytes of each instruction.
    return QByteArray::fromHex(QByteArray(hexText).replace(' ', ""));
}

// An instruction as the table writes it: "offset:length:opcode[:w][ i=index][ v=value][ t=target]".
QString describe(const Instruction &in)
{
    // Offset and length are printed in decimal and the opcode as two lower-case hex digits, so a
    // return at 5 reads "5:1:b1".
    QString text =
        QStringLiteral("%1:%2:%3").arg(in.offset).arg(in.length).arg(in.opcode, 2, 16, QLatin1Char('0'));
    if (in.wide)
        text += QStringLiteral(":w");
    // An operand is printed only when set: the index and target when not negative, the value when
    // not zero. A value of 0, as with invokedynamic's two zero bytes, therefore never shows.
    if (in.index >= 0)
        text += QStringLiteral(" i=%1").arg(in.index);
    if (in.value != 0)
        text += QStringLiteral(" v=%1").arg(in.value);
    if (in.target >= 0)
        text += QStringLiteral(" t=%1").arg(in.target);
    return text;
}

// What every decoded code promises: the instructions cover it exactly, and every target starts one.
void checkCovers(const DecodedCode &code, qsizetype size)
{
    // at holds where the next instruction must begin. Each one has to start exactly there with a
    // positive length, and the lengths must add up to the code size, so no byte is skipped or
    // shared.
    qint32 at = 0;
    QSet<qint32> starts;
    for (const Instruction &in : code.instructions) {
        QCOMPARE(in.offset, at);
        QVERIFY(in.length > 0);
        starts.insert(in.offset);
        at += in.length;
    }
    QCOMPARE(qsizetype(at), size);
    // Targets are checked in a second pass because a forward branch points to an instruction the
    // first pass has not reached yet.
    for (const Instruction &in : code.instructions) {
        if (in.target >= 0)
            QVERIFY(starts.contains(in.target));
        // A switch's cases sit in code.cases: an instruction owns caseCount of them from firstCase
        // on, and each case target must also start an instruction.
        for (qint32 k = 0; k < in.caseCount; ++k)
            QVERIFY(starts.contains(code.cases[size_t(in.firstCase + k)].target));
    }
}

} // namespace

class TestInstructions : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void decoded_data();
    void decoded();
    void switches_data();
    void switches();
    void refused_data();
    void refused();
    void anyBytes();
};

void TestInstructions::decoded_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QStringList>("instructions");

    QTest::newRow("ldc, invokevirtual, return")
        << bytesOf("12 05 b6 00 07 b1") << QStringList{u"0:2:12 i=5"_qs, u"2:3:b6 i=7"_qs, u"5:1:b1"_qs};
    // ldc_w's index takes two big-endian bytes, so 01 2c is 300. ldc2_w's 00 03 is 3.
    QTest::newRow("ldc_w and ldc2_w")
        << bytesOf("13 01 2c 14 00 03 b1") << QStringList{u"0:3:13 i=300"_qs, u"3:3:14 i=3"_qs, u"6:1:b1"_qs};
    // wide widens the index to two bytes and, for iinc, the increment too: c4 84 0100 fffe is
    // index 256 and value -2 in six bytes. Wide aload takes four. The widened opcode is recorded,
    // marked ":w".
    QTest::newRow("wide iinc and wide aload")
        << bytesOf("c4 84 01 00 ff fe c4 19 01 00 b1")
        << QStringList{u"0:6:84:w i=256 v=-2"_qs, u"6:4:19:w i=256"_qs, u"10:1:b1"_qs};
    QTest::newRow("iinc, ret, local loads")
        << bytesOf("84 03 ff 19 02 a9 01")
        << QStringList{u"0:3:84 i=3 v=-1"_qs, u"3:2:19 i=2"_qs, u"5:2:a9 i=1"_qs};
    // Immediates are signed: bipush ff is -1 and sipush 80 00 is -32768. newarray's type byte 10
    // and multianewarray's dimension count 2 show as the value.
    QTest::newRow("immediates and arrays")
        << bytesOf("10 ff 11 80 00 bc 0a c5 00 09 02 bd 00 04 b1")
        << QStringList{u"0:2:10 v=-1"_qs,    u"2:3:11 v=-32768"_qs, u"5:2:bc v=10"_qs,
                       u"7:4:c5 i=9 v=2"_qs, u"11:3:bd i=4"_qs,     u"14:1:b1"_qs};
    // invokeinterface's count byte 2 becomes the value, and its trailing zero byte does not.
    // invokedynamic's two zero bytes add nothing beside the index.
    QTest::newRow("invokeinterface and invokedynamic")
        << bytesOf("b9 00 0b 02 00 ba 00 0c 00 00 b1")
        << QStringList{u"0:5:b9 i=11 v=2"_qs, u"5:5:ba i=12"_qs, u"10:1:b1"_qs};
    // Branch offsets count from the branch's own offset: ifeq at 0 with +3 targets 3, and goto_w
    // at 3 with -3 targets 0.
    QTest::newRow("branches back and forth") << bytesOf("99 00 03 c8 ff ff ff fd b1")
                                             << QStringList{u"0:3:99 t=3"_qs, u"3:5:c8 t=0"_qs, u"8:1:b1"_qs};
    QTest::newRow("ifnull and jsr_w") << bytesOf("c6 00 08 c9 00 00 00 05 b1")
                                      << QStringList{u"0:3:c6 t=8"_qs, u"3:5:c9 t=8"_qs, u"8:1:b1"_qs};
    // Empty code decodes to no instructions and is not refused.
    QTest::newRow("no code") << QByteArray() << QStringList{};
}

void TestInstructions::decoded()
{
    QFETCH(QByteArray, code);
    QFETCH(QStringList, instructions);

    const Result<DecodedCode> decoded = DecodeCode(code);
    QVERIFY2(decoded, qPrintable(decoded.reason()));
    QStringList described;
    for (const Instruction &in : decoded.value().instructions)
        described.append(describe(in));
    QCOMPARE(described, instructions);
    checkCovers(decoded.value(), code.size());
}

void TestInstructions::switches_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("at");     // the switch's offset
    QTest::addColumn<int>("length"); // its length, padding included
    // The expected targets are absolute, while the bytes hold them relative to the switch. For
    // example, 0x17 from offset 1 is 24, and 0x11 from offset 3 is 20.
    QTest::addColumn<int>("target"); // the default
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("targets");

    // At offset 1 the operands begin at 4: two bytes of padding.
    QTest::newRow("tableswitch after one byte")
        << bytesOf("00 aa 00 00 00000017 00000000 00000001 00000017 00000018 b1 b1") << 1 << 23 << 24
        << QList<int>{0, 1} << QList<int>{24, 25};
    // At offset 3 the operands begin at 4: no padding.
    QTest::newRow("tableswitch after three bytes")
        << bytesOf("00 00 00 aa 00000011 fffffffe fffffffe 00000011 b1") << 3 << 17 << 20 << QList<int>{-2}
        << QList<int>{20};
    // At offset 0, three padding bytes bring the operands to offset 4. The pairs (-1, 0x1c) and
    // (7, 0x1d) give targets 28 and 29, and the length is 1+3+8+16 = 28.
    QTest::newRow("lookupswitch at the start")
        << bytesOf("ab 00 00 00 0000001c 00000002 ffffffff 0000001c 00000007 0000001d b1 b1") << 0 << 28 << 28
        << QList<int>{-1, 7} << QList<int>{28, 29};
    // At offset 2, one padding byte brings the operands to 4. With no pairs the length is 1+1+8 =
    // 10, and the default 0x0a lands on the return at 12.
    QTest::newRow("lookupswitch without cases")
        << bytesOf("00 00 ab 00 0000000a 00000000 b1") << 2 << 10 << 12 << QList<int>{} << QList<int>{};
}

void TestInstructions::switches()
{
    QFETCH(QByteArray, code);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(int, target);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, targets);

    const Result<DecodedCode> decoded = DecodeCode(code);
    QVERIFY2(decoded, qPrintable(decoded.reason()));
    checkCovers(decoded.value(), code.size());
    const DecodedCode &d = decoded.value();
    // The leading 00 bytes decode as nop instructions of their own, so the switch is found by its
    // offset, not by its position in the list.
    const auto found = std::find_if(d.instructions.begin(), d.instructions.end(),
                                    [&](const Instruction &in) { return in.offset == at; });
    QVERIFY(found != d.instructions.end());
    QCOMPARE(found->length, length);
    QCOMPARE(found->target, target);
    QList<int> foundKeys, foundTargets;
    // Keys and targets are gathered in the order the decoder stored the cases, and the rows give
    // that order as ascending keys.
    for (qint32 k = 0; k < found->caseCount; ++k) {
        foundKeys.append(d.cases[size_t(found->firstCase + k)].key);
        foundTargets.append(d.cases[size_t(found->firstCase + k)].target);
    }
    QCOMPARE(foundKeys, keys);
    QCOMPARE(foundTargets, targets);
}

void TestInstructions::refused_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("reason");

    // refused() checks only that the reason contains the row's text. This row and the ldc row give
    // the offset part as well; most rows give just the cause.
    QTest::newRow("breakpoint") << bytesOf("00 ca") << u"代码在偏移1处不是有效的指令：未知的操作码0xca"_qs;
    QTest::newRow("unassigned") << bytesOf("cb") << u"未知的操作码0xcb"_qs;
    QTest::newRow("impdep2") << bytesOf("ff") << u"未知的操作码0xff"_qs;
    // Each cut-off row ends short of the operands: ldc needs 2 bytes, invokeinterface 5, wide iinc
    // 6, and wide at least 2.
    QTest::newRow("ldc cut off") << bytesOf("00 12") << u"偏移1处不是有效的指令：指令被代码的结尾截断"_qs;
    QTest::newRow("invokeinterface cut off") << bytesOf("b9 00 01 02") << u"截断"_qs;
    // wide is refused before an opcode it cannot widen, here nop and ldc, with that opcode named
    // in hex.
    QTest::newRow("wide before nop") << bytesOf("c4 00") << u"wide不能用于操作码0x00"_qs;
    QTest::newRow("wide before ldc") << bytesOf("c4 12 00 01") << u"wide不能用于操作码0x12"_qs;
    QTest::newRow("wide iinc cut off") << bytesOf("c4 84 00 01 00") << u"截断"_qs;
    QTest::newRow("wide alone") << bytesOf("c4") << u"截断"_qs;
    // A low bound of 2 above a high bound of 1 is refused before any offset is read.
    QTest::newRow("tableswitch, low above high")
        << bytesOf("aa 00 00 00 00000010 00000002 00000001") << u"tableswitch的下界大于上界"_qs;
    // The range promises 2^32 offsets: refused by the bytes left, before any is read.
    QTest::newRow("tableswitch, a huge range")
        << bytesOf("aa 00 00 00 00000010 80000000 7fffffff") << u"截断"_qs;
    // A switch at offset 1 needs padding up to offset 4, but the code ends at 3.
    QTest::newRow("tableswitch, padding cut off") << bytesOf("00 aa 00") << u"截断"_qs;
    // A pair count of ffffffff reads as -1 and is refused.
    QTest::newRow("lookupswitch, negative count")
        << bytesOf("ab 00 00 00 0000000c ffffffff") << u"lookupswitch的条目数为负"_qs;
    // Keys must rise strictly, and here 5 comes before 4.
    QTest::newRow("lookupswitch, keys out of order")
        << bytesOf("ab 00 00 00 0000001c 00000002 00000005 0000001c 00000004 0000001c b1")
        << u"lookupswitch的键没有按升序排列"_qs;
    // A goto at 2 with offset ffff targets 1, the middle of ldc's operand, and the reason names
    // the goto's offset 2.
    QTest::newRow("goto into an operand")
        << bytesOf("12 05 a7 ff ff") << u"偏移2处不是有效的指令：跳转目标不在指令的开头"_qs;
    QTest::newRow("goto past the end") << bytesOf("a7 00 10") << u"跳转目标不在指令的开头"_qs;
    // goto_w with +0x7fffffff lands far past the code. In the next row a goto at 0 with +3 targets
    // 3, equal to the code size, where no instruction starts.
    QTest::newRow("goto_w far away") << bytesOf("c8 7f ff ff ff") << u"跳转目标不在指令的开头"_qs;
    QTest::newRow("goto to the end") << bytesOf("a7 00 03") << u"跳转目标不在指令的开头"_qs;
    // The default 0x14 lands on the final return at 20. Only the case target 0x1000 lies outside,
    // and that alone refuses the code.
    QTest::newRow("switch case outside")
        << bytesOf("ab 00 00 00 00000014 00000001 00000000 00001000 b1") << u"跳转目标不在指令的开头"_qs;
    // 65536 zero bytes would all be valid nops, so the refusal comes from the length alone, one
    // past 65535.
    QTest::newRow("longer than a method holds")
        << QByteArray(65536, '\0') << u"代码长65536字节，超过65535字节"_qs;
}

void TestInstructions::refused()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, reason);

    const Result<DecodedCode> decoded = DecodeCode(code);
    // A refusal must carry a reason that contains the row's text, checked after the success flag.
    QVERIFY(!decoded);
    QVERIFY2(decoded.reason().contains(reason), qPrintable(decoded.reason()));
}

// Random bytes, and random bytes after each opcode: never a crash, and either the whole code decoded
// or a reason.
void TestInstructions::anyBytes()
{
    // A fixed seed makes every run use the same bytes, so a failure repeats.
    QRandomGenerator random(20261217);
    int decodedWhole = 0;
    for (int round = 0; round < 3000; ++round) {
        // Codes are 1 to 63 bytes long, each byte random.
        QByteArray code(int(random.bounded(1, 64)), '\0');
        for (char &c : code)
            c = char(random.bounded(256));
        // Half the rounds begin with each opcode in turn and zeros after it, so that every opcode's
        // operands are read whole too.
        if (round % 2 == 0) {
            // round / 2 runs from 0 to 1499, so every opcode from 0 to 255 leads at least five of
            // the even rounds.
            code[0] = char(round / 2 % 256);
            // Up to four bytes after the opcode are zeroed. This gives every opcode's fixed
            // operands zeros in place of random values, while the rest of the code stays random.
            for (qsizetype k = 1; k < code.size() && k < 5; ++k)
                code[k] = 0;
        }
        const Result<DecodedCode> decoded = DecodeCode(code);
        if (decoded) {
            ++decodedWhole;
            // Every success must also meet the coverage and target rules, not just decode.
            checkCovers(decoded.value(), code.size());
        } else {
            QVERIFY(!decoded.reason().isEmpty());
        }
    }
    // At least one round must decode whole, or checkCovers would never have run on random input
    // and the test would pass on refusals alone.
    QVERIFY(decodedWhole > 0);
}

QTEST_GUILESS_MAIN(TestInstructions)
#include "tst_instructions.moc"
