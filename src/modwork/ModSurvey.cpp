// Reading every class of a mod and counting what its strings are for.

#include "modwork/ModSurvey.h"

#include "archive/JarArchive.h"
#include "classfile/ClassLocation.h"
#include "classfile/ClassModel.h"
#include "classfile/ClassStore.h"
#include "modfolder/FolderSearch.h"
#include "modfolder/ModIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace orvane
{

namespace
{

// Classes read before they are classified together: enough to keep every thread busy, few enough
// that a survey which keeps nothing never holds a whole big folder in memory.
constexpr int kBatch = 256;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool IsClassEntryName(const QString &name)
{
    return name.endsWith(QStringLiteral(".class"), Qt::CaseInsensitive);
}

} // namespace

Result<ModSource> ModSourceOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Failure{QStringLiteral("【%1】不存在").arg(Native(path))};
    if (info.isDir())
        return ModSource{ModSource::Folder, path, {}};
    if (info.isFile() && HasJarSuffix(info.fileName()))
        return ModSource{ModSource::Jar, path, {}};
    return Failure{QStringLiteral("【%1】不是文件夹，也不是jar或zip文件").arg(Native(path))};
}

SurveyCounts &SurveyCounts::operator+=(const SurveyCounts &other)
{
    rows += other.rows;
    display += other.display;
    texts += other.texts;
    for (size_t i = 0; i < byUse.size(); ++i)
        byUse[i] += other.byUse[i];
    return *this;
}

SurveyCounts CountRows(const QList<StringEntry> &entries)
{
    SurveyCounts counts;
    counts.rows = int(entries.size());
    for (const StringEntry &e : entries) {
        counts.display += ClassModel::ShownAsDisplay(e) ? 1 : 0;
        counts.texts += ClassModel::ShownAsText(e.Kind) ? 1 : 0;
        for (size_t i = 0; i < std::size(AllStringUses); ++i)
            counts.byUse[i] += (e.Uses & AllStringUses[i]) ? 1 : 0;
    }
    return counts;
}

QString CountsText(const SurveyCounts &counts)
{
    return QStringLiteral("界面 %1 / 文本 %2").arg(counts.display).arg(counts.texts);
}

QList<int> DisplayListOrder(const QList<SurveyedClass> &classes)
{
    QList<int> order;
    for (int i = 0; i < classes.size(); ++i) {
        if (classes[i].counts.display > 0)
            order.append(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return classes[a].counts.display > classes[b].counts.display; });
    return order;
}

void ModSurveyor::step(const QString &path)
{
    ++done_;
    if (progress_)
        progress_(done_, known_, path);
}

void ModSurveyor::classify(QList<SurveyedClass> &opened, ModSurveyResult &result)
{
    // Each class is classified by whichever thread takes it next; this thread takes its share too and
    // is the one that reports the progress.
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next.fetch_add(1); i < opened.size(); i = next.fetch_add(1)) {
            if (cancelled())
                return;
            SurveyedClass &c = opened[i];
            ClassifyLoadedClass(c.loaded);
            c.counts = CountRows(c.loaded.entries);
            if (!keep_)
                c.loaded = LoadedClass();
        }
    };
    const int helpers = std::min(int(opened.size()) - 1, std::max(0, QThread::idealThreadCount() - 1));
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::max(0, helpers)));
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
    if (cancelled()) {
        result.cancelled = true;
        return;
    }
    for (SurveyedClass &c : opened) {
        step(c.path);
        result.classes.append(std::move(c));
    }
    opened.clear();
}

Outcome ModSurveyor::surveyJar(const QString &jar, ModSurveyResult &result)
{
    JarArchive archive;
    if (const Outcome opened = archive.open(jar); !opened)
        return opened;
    QStringList names;
    for (const JarEntry &e : archive.entries()) {
        if (!e.IsFolder && IsClassEntryName(e.Name))
            names.append(e.Name);
    }
    result.foundClassFiles = result.foundClassFiles || !names.isEmpty();
    known_ += int(names.size());
    QList<SurveyedClass> batch;
    for (const QString &name : std::as_const(names)) {
        if (cancelled()) {
            result.cancelled = true;
            return {};
        }
        const QString path = JarEntryPath(jar, name);
        OpenedClass opened = OpenJarClass(archive, name);
        if (!opened) {
            result.problems.append(opened.reason());
            ++done_;
        } else if (!opened.value()) {
            result.problems.append(QStringLiteral("【%1】不是class文件，已跳过").arg(Native(path)));
            ++done_;
        } else {
            batch.append({path, {}, std::move(*opened.value())});
        }
        if (batch.size() == kBatch) {
            classify(batch, result);
            if (result.cancelled)
                return {};
        }
    }
    classify(batch, result);
    return {};
}

void ModSurveyor::surveyFolder(const QString &folder, ModSurveyResult &result)
{
    FolderSearch search;
    search.setProgress([&](int, int, int found, const QString &at) {
        if (cancelled())
            search.cancel();
        else if (progress_)
            progress_(0, found, at);
    });
    const QStringList paths = search.run(ModSearchSpec(folder));
    if (search.cancelled() || cancelled()) {
        result.cancelled = true;
        return;
    }
    for (const FolderSearch::Skipped &place : search.skipped())
        result.problems.append(SkippedPlaceLine(place));
    if (paths.isEmpty()) {
        // A folder of jars is a mods folder: its jars are the mod, one after the other.
        result.source.kind = ModSource::ModsFolder;
        result.source.jars = JarsInFolder(folder);
        for (const QString &jar : std::as_const(result.source.jars)) {
            if (const Outcome read = surveyJar(jar, result); !read)
                result.problems.append(read.reason());
            if (result.cancelled)
                return;
        }
        if (result.source.jars.isEmpty())
            result.source.kind = ModSource::Folder;
        return;
    }
    result.foundClassFiles = true;
    known_ = int(paths.size());
    QList<SurveyedClass> batch;
    for (const QString &path : paths) {
        if (cancelled()) {
            result.cancelled = true;
            return;
        }
        OpenedClass opened = OpenClassFile(path);
        if (!opened) {
            result.problems.append(opened.reason());
            ++done_;
        } else if (!opened.value()) {
            result.problems.append(QStringLiteral("【%1】不是class文件，已跳过").arg(Native(path)));
            ++done_;
        } else {
            batch.append({path, {}, std::move(*opened.value())});
        }
        if (batch.size() == kBatch) {
            classify(batch, result);
            if (result.cancelled)
                return;
        }
    }
    classify(batch, result);
}

Result<ModSurveyResult> ModSurveyor::run(const ModSource &source)
{
    done_ = 0;
    known_ = 0;
    ModSurveyResult result;
    result.source = source;
    if (source.kind == ModSource::Jar) {
        if (const Outcome read = surveyJar(source.path, result); !read)
            return read.failure();
    } else {
        surveyFolder(source.path, result);
    }
    if (result.cancelled)
        result.classes.clear();
    return result;
}

} // namespace orvane
