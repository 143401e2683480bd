// The commands of orvane-cli on a whole mod without a pack: survey and extract, of a class folder, a
// mod's jar or a mods folder of jars.

#include "Arguments.h"
#include "Commands.h"
#include "Output.h"
#include "Usage.h"

#include "classfile/ClassLocation.h"
#include "langpack/IniFile.h"
#include "modwork/DisplayPack.h"
#include "modwork/ModSurvey.h"

#include <QDir>

#include <cstdio>

namespace orvane::cli
{

namespace
{

// Surveys MOD, the one argument, with its progress on stderr while Ctrl-C stops it, and names on
// stderr what could not be read. False after the message when there is nothing to print: MOD is no
// mod, the survey was stopped, or the mod holds no class.
bool surveyMod(const QList<QByteArray> &args, bool keepClasses, ModSurveyResult &result)
{
    QString path;
    if (!fileArgument(args.first(), kFirstArgument, path))
        return false;
    const Result<ModSource> source = ModSourceOf(path);
    if (!source) {
        printErr(QStringLiteral("orvane-cli: ") + source.reason() + u'\n');
        return false;
    }
    ProgressLine progress;
    ModSurveyor surveyor;
    surveyor.setKeepClasses(keepClasses);
    surveyor.setProgress([&progress](int done, int total, const QString &at) {
        // Nothing is read while a folder is searched: the classes found so far and the folder.
        progress.show(done == 0
                          ? QStringLiteral("找到%1个class  %2").arg(total).arg(QDir::toNativeSeparators(at))
                          : QStringLiteral("已读%1/%2个class  %3")
                                .arg(done)
                                .arg(total)
                                .arg(ClassLocation::fromPath(at).shortName()));
    });
    CtrlCStopsRun ctrlC(surveyor);
    Result<ModSurveyResult> survey = surveyor.run(source.value());
    ctrlC.release();
    progress.clear();
    if (!survey) {
        printErr(QStringLiteral("orvane-cli: ") + survey.reason() + u'\n');
        return false;
    }
    result = std::move(survey.value());
    for (const QString &problem : std::as_const(result.problems))
        printErr(QStringLiteral("orvane-cli: ") + problem + u'\n');
    if (result.cancelled) {
        printErr(QStringLiteral("orvane-cli: 已取消，未输出\n"));
        return false;
    }
    if (!result.foundClassFiles) {
        printErr(QStringLiteral("orvane-cli: 【%1】内未找到class文件，请检查后再打开！\n")
                     .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// The columns of a survey line: the rows of each use, of "只显示界面文本", of "只显示文本" and of all.
QString countColumns(const SurveyCounts &counts)
{
    QString line;
    for (const int n : counts.byUse)
        line += QString::number(n) + u'\t';
    return line + QString::number(counts.display) + u'\t' + QString::number(counts.texts) + u'\t' +
           QString::number(counts.rows) + u'\t';
}

} // namespace

int runSurvey(const QList<QByteArray> &args)
{
    if (args.size() != 1)
        return usage();
    ModSurveyResult result;
    if (!surveyMod(args, false, result))
        return 1;

    QString out;
    for (const StringUse use : AllStringUses)
        out += StringUseLabel(use) + u'\t';
    out += QStringLiteral("界面文本\t文本\t字符串\t路径\n");
    // The classes of the mod list first, most display texts first; then the others in the mod's order.
    QList<int> order = DisplayListOrder(result.classes);
    QList<bool> listed(result.classes.size(), false);
    for (const int c : std::as_const(order))
        listed[c] = true;
    for (int c = 0; c < result.classes.size(); ++c) {
        if (!listed[c])
            order.append(c);
    }
    SurveyCounts totals;
    for (const int c : std::as_const(order)) {
        const SurveyedClass &surveyed = result.classes[c];
        out += countColumns(surveyed.counts) + escapeText(surveyed.path) + u'\n';
        totals += surveyed.counts;
    }
    out += countColumns(totals) + QStringLiteral("合计（%1个class）\n").arg(result.classes.size());
    printOut(out);
    return result.problems.isEmpty() ? 0 : 1;
}

int runExtract(const QList<QByteArray> &args)
{
    if (args.size() != 1)
        return usage();
    ModSurveyResult result;
    if (!surveyMod(args, true, result))
        return 1;

    const DisplayPack pack = MakeDisplayPack(result.classes);
    for (const LeftOutText &text : pack.leftOut)
        printErr(QStringLiteral("orvane-cli: 【%1】的文本未提取：%2（同名的【%3】中的 %4 会被它改动）\n")
                     .arg(escapeText(text.path), escapeText(text.text), escapeText(text.otherPath),
                          escapeText(text.otherText)));
    const QByteArray bytes = NewIniBytes(pack.sections);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return result.problems.isEmpty() ? 0 : 1;
}

} // namespace orvane::cli
