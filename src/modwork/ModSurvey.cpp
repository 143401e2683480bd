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
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane
{

namespace
{

QString Native(const QString &path)
{
    // Paths in messages use the platform's separators.
    return QDir::toNativeSeparators(path);
}

bool IsClassEntryName(const QString &name)
{
    // Only the suffix is checked, in any letter case, and a folder entry is excluded by the
    // caller.
    return name.endsWith(QStringLiteral(".class"), Qt::CaseInsensitive);
}

} // namespace

Result<ModSource> ModSourceOf(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows a symbolic link, so a link to nothing counts as missing.
    if (!info.exists())
        return Failure{QStringLiteral("【%1】不存在").arg(Native(path))};
    // A folder starts as Folder; surveyFolder turns it into ModsFolder when it holds jars but no
    // class files.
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
    // byUse is added slot by slot, so both sides index the same AllStringUses order.
    for (size_t i = 0; i < byUse.size(); ++i)
        byUse[i] += other.byUse[i];
    return *this;
}

SurveyCounts CountRows(const QList<StringEntry> &entries)
{
    SurveyCounts counts;
    counts.rows = int(entries.size());
    for (const StringEntry &e : entries) {
        // An entry may count as display, as text, and in several byUse slots at once, so these
        // sums can exceed rows.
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
        // A class with no display rows takes no place in the list.
        if (classes[i].counts.display > 0)
            order.append(i);
    }
    // The sort is descending and stable, so classes with equal counts keep their input order. For
    // example, counts [3,0,5,3] give the order [2,0,3].
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return classes[a].counts.display > classes[b].counts.display; });
    return order;
}

void ModSurveyor::readAndClassify(const QStringList &paths, const ClassOpener &open, ModSurveyResult &result)
{
    // This thread reads the classes one after the other (a jar is read by one thread at a time) while
    // the others classify what it has read so far; once everything is read, it classifies too. Each
    // slot is written by one thread at a time: the reader until it is published, then its classifier.
    const int count = int(paths.size());
    // Slots are indexed by path position, so results keep the paths' order whichever thread
    // classified them.
    std::vector<SurveyedClass> slots(static_cast<size_t>(count));
    // This is char rather than bool, so that writes and reads of different elements from different
    // threads never share a packed bit.
    std::vector<char> opened(static_cast<size_t>(count), 0);
    std::atomic<int> published{0}, next{0}, classified{0};
    std::mutex mutex;
    std::condition_variable readMore;
    const auto classifyNext = [&](bool wait) {
        // fetch_add hands each index to exactly one thread.
        const int i = next.fetch_add(1);
        if (i >= count)
            return false;
        if (wait) {
            std::unique_lock<std::mutex> lock(mutex);
            // The reader stores `published` under the same mutex, so a helper cannot miss the
            // wake-up between its check and its wait.
            readMore.wait(lock, [&] { return published.load() > i; });
        }
        // A slot that never opened, or any slot once the survey is cancelled, is still counted as
        // classified so the progress figure advances.
        if (opened[size_t(i)] && !cancelled()) {
            SurveyedClass &c = slots[size_t(i)];
            ClassifyLoadedClass(c.loaded);
            c.counts = CountRows(c.loaded.entries);
            // Without keep_, the class body is freed once counted; MakeDisplayPack needs it kept.
            if (!keep_)
                c.loaded = LoadedClass();
        }
        classified.fetch_add(1);
        return true;
    };
    // The reader plus the helpers fill the cores: 8 ideal threads give 7 helpers. A single class
    // is done on this thread alone.
    const int helpers = count > 1 ? std::max(0, QThread::idealThreadCount() - 1) : 0;
    std::vector<std::thread> threads;
    threads.reserve(size_t(helpers));
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back([&] {
            while (!cancelled() && classifyNext(true)) {
            }
        });
    const auto report = [&](const QString &path) {
        if (progress_)
            progress_(done_ + classified.load(), known_, path);
    };
    int read = 0;
    for (; read < count && !cancelled(); ++read) {
        const QString &path = paths[read];
        // A failure carries its own message; a success with no class means the bytes are not a
        // class.
        OpenedClass got = open(path);
        if (!got)
            result.problems.append(got.reason());
        else if (!got.value())
            result.problems.append(QStringLiteral("【%1】不是class文件，已跳过").arg(Native(path)));
        else {
            // The slot is filled before `published` moves past it, and that store under the mutex
            // makes the slot visible to its classifier.
            slots[size_t(read)] = {path, {}, std::move(*got.value())};
            opened[size_t(read)] = 1;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            published.store(read + 1);
        }
        readMore.notify_all();
        report(path);
    }
    if (read < count) {
        // Cancelled: the classes not read are published empty, so no helper waits for them.
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // A helper that wakes for an unread slot finds it not opened and only counts it.
            published.store(count);
        }
        readMore.notify_all();
    }
    // Everything is published by now, so the reader claims the remaining slots without waiting.
    while (!cancelled() && classifyNext(false)) {
        // Progress is reported on every 64th classification only. The second load may see a higher
        // count, so min keeps the index inside `paths`.
        if (classified.load() % 64 == 0)
            report(paths[std::min(count - 1, classified.load())]);
    }
    // Helpers must finish before the slots are moved out.
    for (std::thread &t : threads)
        t.join();
    // done_ advances even on cancel; the caller stops anyway.
    done_ += count;
    if (cancelled()) {
        result.cancelled = true;
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Only opened slots become classes, in path order.
        if (opened[size_t(i)])
            result.classes.append(std::move(slots[size_t(i)]));
    }
    report(count > 0 ? paths.last() : QString());
}

Outcome ModSurveyor::surveyJar(const QString &jar, ModSurveyResult &result)
{
    JarArchive archive;
    if (const Outcome opened = archive.open(jar); !opened)
        return opened;
    QStringList names, paths;
    for (const JarEntry &e : archive.entries()) {
        if (!e.IsFolder && IsClassEntryName(e.Name)) {
            names.append(e.Name);
            paths.append(JarEntryPath(jar, e.Name));
        }
    }
    // The flag is ORed in, so across the jars of a mods folder one jar with classes is enough.
    result.foundClassFiles = result.foundClassFiles || !names.isEmpty();
    // known_ grows jar by jar, so the total reported covers only jars reached so far.
    known_ += int(names.size());
    const qsizetype prefix = JarEntryPath(jar, {}).size();
    readAndClassify(
        paths, [&](const QString &path) { return OpenJarClass(archive, path.mid(prefix)); }, result);
    return {};
}

void ModSurveyor::surveyFolder(const QString &folder, ModSurveyResult &result)
{
    FolderSearch search;
    // The progress callback also polls for cancellation and stops the search from inside.
    search.setProgress([&](int, int, int found, const QString &at) {
        if (cancelled())
            search.cancel();
        else if (progress_)
            progress_(0, found, at);
    });
    const QStringList paths = search.run(ModSearchSpec(folder));
    // Either the search's own cancel or the surveyor's ends the run with nothing read.
    if (search.cancelled() || cancelled()) {
        result.cancelled = true;
        return;
    }
    for (const FolderSearch::Skipped &place : search.skipped())
        result.problems.append(SkippedPlaceLine(place));
    // No class file below the folder; its jars are surveyed instead. With no jars either, it is
    // reported as a plain Folder.
    if (paths.isEmpty()) {
        // A folder of jars is a mods folder: its jars are the mod, one after the other.
        result.source.kind = ModSource::ModsFolder;
        result.source.jars = JarsInFolder(folder);
        for (const QString &jar : std::as_const(result.source.jars)) {
            if (const Outcome read = surveyJar(jar, result); !read)
                result.problems.append(read.reason());
            // surveyJar's readAndClassify sets result.cancelled when the surveyor was cancelled
            // mid-jar.
            if (result.cancelled)
                return;
        }
        if (result.source.jars.isEmpty())
            result.source.kind = ModSource::Folder;
        return;
    }
    result.foundClassFiles = true;
    known_ = int(paths.size());
    readAndClassify(
        paths, [](const QString &path) { return OpenClassFile(path); }, result);
}

Result<ModSurveyResult> ModSurveyor::run(const ModSource &source)
{
    // The counters restart with each run, so progress never carries over from an earlier one.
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
