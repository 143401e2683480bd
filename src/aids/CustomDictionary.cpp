/*
 * Runs the two dictionary commands against a UserPort, through which every status line, log row,
 * error box and question goes. LookUpDictionary checks the edit's text and the file, parses the
 * file into entries_ on the first click that finds entries_ empty, and then looks the text up in
 * it. entries_ is shared across clicks and AddToDictionary never touches it, so lines appended
 * after a load are not seen by later lookups in the same run. AddToDictionary hands the pairs to
 * AppendToDictionary and turns its result into messages.
 */
#include "aids/CustomDictionary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace orvane
{

LookUpOutcome CustomDictionary::LookUpDictionary(const QString &path, const QString &text)
{
    // Starts as "no change": the text as given, no download page, empty panelText. Every early
    // return hands back exactly this.
    LookUpOutcome outcome{text, false, {}};
    if (text.isEmpty()) {
        port_.setStatus(QStringLiteral("替换编辑框内容为空"));
        return outcome;
    }
    // Asked on every click: entries in memory are not used once their file is gone.
    if (!QFileInfo::exists(path)) {
        port_.setStatus(QStringLiteral("自定义词典不存在"));
        // The folder differs between a build and an installed program, so the question says where.
        outcome.openDownloadPage =
            port_.ask(QStringLiteral("“自定义词典.txt”文件不存在：【%1】，是否前往【Pellatra】下载？")
                          .arg(QDir::toNativeSeparators(path)),
                      QuestionKind::YesNo) == Answer::Yes;
        return outcome;
    }

    // The test is on emptiness, not on "loaded once", so a file holding no line with "=" is read
    // and parsed again on every click.
    if (entries_.isEmpty()) {
        port_.setStatus(QStringLiteral("这是第一次点击，自定义词典文本正在加载……"));
        QElapsedTimer clock;
        clock.start();
        Result<DictionaryEntries, ReadFailure> load = LoadDictionary(path);
        // A failed load leaves entries_ empty, so the next click tries to read the file again.
        if (!load) {
            port_.showError(load.reason());
            return outcome;
        }
        entries_ = std::move(load).value();
        port_.setStatus(QStringLiteral("自定义词典加载完成，耗时：%1毫秒").arg(clock.elapsed()));
        outcome.panelText = QStringLiteral("已加载%1个词条").arg(entries_.size());
    }

    if (std::optional<QString> found = entries_.find(text))
        outcome.text = std::move(*found);
    // Judged by the change alone: an entry that translates a word into itself counts as none.
    port_.setStatus(outcome.text != text ? QStringLiteral("已找到对应的词条")
                                         : QStringLiteral("很抱歉，词典里没有该词条"));
    return outcome;
}

void CustomDictionary::AddToDictionary(const QString &path, bool listHasRows,
                                       const QList<DictionaryEntry> &pairs)
{
    if (!listHasRows)
        return;
    if (pairs.isEmpty()) {
        port_.setStatus(QStringLiteral("本次打开本进行替换操作"));
        return;
    }
    const DictionaryAppend result = AppendToDictionary(path, pairs);
    // Each refused index was recorded only because DictionaryPairProblem found a problem, so
    // asking it again here always yields a reason to dereference. These rows are logged even when
    // the write fails below.
    for (const qsizetype i : result.refused) {
        port_.appendLog(QStringLiteral("未添加到自定义词典（%1，写入后会读成别的词条）：%2")
                            .arg(*DictionaryPairProblem(pairs[i]), pairs[i].Word));
    }
    if (!result.ok) {
        port_.showError(result.reason);
        return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    // ok with zero written happens only when every pair was refused. For example, three pairs that
    // all contain line breaks give "3个词条无法写入".
    if (result.written == 0) {
        port_.setStatus(QStringLiteral("没有写入自定义词典【%1】：%2个词条无法写入，见记录")
                            .arg(shown, QString::number(result.refused.size())));
        return;
    }
    if (result.created)
        port_.setStatus(QStringLiteral("“自定义词典.txt”不存在，已经自动创建：【%1】").arg(shown));
    QString done = QStringLiteral("添加到自定义词典成功：%1行已添加到【%2】")
                       .arg(QString::number(result.written), shown);
    // For example, five pairs with one refused give "4行已添加…，1个词条无法写入，见记录".
    if (!result.refused.isEmpty())
        done += QStringLiteral("，%1个词条无法写入，见记录").arg(result.refused.size());
    port_.setStatus(done);
}

} // namespace orvane
