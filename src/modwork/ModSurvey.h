#pragma once
// The survey of a whole mod without a language pack: every class of a class folder, a jar or a mods
// folder of jars read and its strings classified (kinds and uses), with the counts the mod list shows
// and orvane-cli survey prints. It can be stopped from another thread and reports its progress.

#include "classfile/ClassStore.h"
#include "classfile/LoadedClass.h"
#include "classfile/StringUses.h"
#include "common/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <iterator>

namespace orvane
{

// What a mod is on disk.
struct ModSource {
    enum Kind {
        Folder,     // a folder with class files below it
        Jar,        // a mod's jar (or zip)
        ModsFolder, // a folder that holds no class file, with jars directly in it
    };
    Kind kind = Folder;
    QString path;
    QStringList jars; // ModsFolder: its jars in name order
};

// Tells what `path` is: a jar by its name, a folder with class files below it, a folder of jars. A
// path that is none of them is the failure, with the message that names it.
Result<ModSource> ModSourceOf(const QString &path);

// The counts of one class (or of a mod) by what its rows are.
struct SurveyCounts {
    int rows = 0;    // every listed string
    int display = 0; // rows "只显示界面文本" shows (ClassModel::ShownAsDisplay)
    int texts = 0;   // rows "只显示文本" shows (ClassModel::ShownAsText)
    // Rows per use, in the order of AllStringUses; a row with two uses counts under both.
    std::array<int, std::size(AllStringUses)> byUse{};

    SurveyCounts &operator+=(const SurveyCounts &other);
};

// The counts a class's rows make.
SurveyCounts CountRows(const QList<StringEntry> &entries);

// The counts as the mod list shows them: "界面 12 / 文本 40".
QString CountsText(const SurveyCounts &counts);

// One class of the mod.
struct SurveyedClass {
    QString path; // a class file's path, or "<jar>!/<entry>"
    SurveyCounts counts;
    // The class as read, its rows classified (ClassifyLoadedClass); kept only when the survey was
    // asked to keep the classes, else empty.
    LoadedClass loaded;
};

struct ModSurveyResult {
    bool cancelled = false;
    // The mod as read: a folder without any class file below it but with jars in it is a mods folder.
    ModSource source;
    // False when the mod holds no class file at all (a folder without classes or jars, a jar without
    // class entries).
    bool foundClassFiles = false;
    // Every class read, in the mod's order: a folder's in search order, a jar's in archive order, the
    // jars of a mods folder one after the other in name order.
    QList<SurveyedClass> classes;
    // What could not be read, one line each naming the place and why: folders the search passed over,
    // jars the archive refused, classes that could not be read. None of them is in `classes`.
    QStringList problems;
};

// Reads a whole mod. The classes are classified on as many threads as the machine has cores; the
// progress and the cancel work from the thread that calls run().
class ModSurveyor
{
  public:
    // Called in run()'s thread now and then: classes done, classes known so far, the one just done.
    using Progress = std::function<void(int done, int total, const QString &path)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Keep every class with its classified rows in the result (the mod-wide list works on them).
    void setKeepClasses(bool keep) { keep_ = keep; }
    // Stops the survey soon; safe from any thread. The result is then marked cancelled.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // The survey of the mod; a jar the archive refuses is the failure, with the archive's message (of
    // a mods folder, such a jar is one of the problems and the others are read).
    Result<ModSurveyResult> run(const ModSource &source);

  private:
    using ClassOpener = std::function<OpenedClass(const QString &path)>;
    // Reads the classes at `paths` with `open`, in order, and classifies and counts them on the other
    // threads meanwhile; the classes read go to `result` in that order, the others to its problems.
    void readAndClassify(const QStringList &paths, const ClassOpener &open, ModSurveyResult &result);
    // Reads the class entries of one jar into `result`; the failure is the archive's refusal.
    Outcome surveyJar(const QString &jar, ModSurveyResult &result);
    void surveyFolder(const QString &folder, ModSurveyResult &result);

    Progress progress_;
    bool keep_ = false;
    std::atomic<bool> cancelled_{false};
    int done_ = 0;
    int known_ = 0;
};

// The classes of the mod list without a pack: those with at least one row "只显示界面文本" shows,
// most such rows first; classes with as many keep the mod's order. Indexes into `classes`.
QList<int> DisplayListOrder(const QList<SurveyedClass> &classes);

} // namespace orvane
