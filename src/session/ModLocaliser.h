#pragma once
// One-click localisation: every listed class opened in turn, the language texts of its section applied
// as "汉化全部" applies them, and the class saved with its backup; or, for the classes of a jar, the
// jar written once at the end with every class that changed. The window's "一键汉化" and orvane-cli's
// apply and localise all run it.

#include "langpack/LanguagePack.h"
#include "session/ClassSession.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace orvane
{

class FileLock;
class JarArchive;

// What became of one class of the run.
enum class ClassStep {
    Saved,          // its section applied and the class written back with its backup (in a jar: its
                    // changed bytes kept for the jar's write at the end of the run)
    NotWritten,     // no byte changed: its rows counted, nothing written and no backup made (a class
                    // file is logged as unchanged)
    NoSection,      // the pack has no section of its name: skipped, untouched
    Missing,        // no file there: skipped
    NotAClass,      // empty or without CA FE BA BE: skipped
    Unreadable,     // there but could not be read (a folder, too big, no permission): skipped
    PackUnreadable, // the pack changed on disk and cannot be read now: skipped, untouched
    SaveFailed,     // the backup or the write failed: the run ends here
    KeptChanged,    // another program changed the file and the user kept it: the run ends here
};

struct ClassResult {
    QString Path; // of a class in a jar, "<jar>!/<entry>"
    ClassStep Step = ClassStep::Saved;
    QString Reason;     // why it was skipped or not saved (names the file)
    ApplyCounts Counts; // of this class; zero when it was skipped
};

// The run counters of LocaliseModClasses, and how the run ended.
struct LocaliseTotals {
    int LanguageTextTotal = 0; // rows of every opened class's section
    int LocalisedTotal = 0;    // rows that replaced a string
    int RefusedTotal = 0;      // rows whose one string could not take the translation (ApplyCounts::Refused)
    int ClassesDone = 0;       // rows worked through to the end (saved, not written or without a section)
    int ClassesSkipped = 0;    // rows without a class that could be read
    int ClassCount = 0;        // rows in the list
    bool Cancelled = false;    // stopped before the next class
    bool Ended = false;        // ended by a class (or a jar) that could not be written, or a jar refused
    // Of a jar: the classes written into it at the end of the run; zero when nothing changed or the
    // write failed.
    int ClassesWritten = 0;
    // Of a jar: another program changed it during the run and the user kept that; nothing was written.
    bool JarKeptChanged = false;
    // Of a jar: its entries whose data is damaged (it does not unpack, or not to the size and CRC its
    // directory declares), in the archive's order: classes of the run that could not be read for it,
    // and, when the jar was written, every other entry so found as it was copied. None is changed:
    // each stays in the jar as it was.
    QStringList DamagedEntries;
    // The jars written without their signature files: a class the signature vouched for changed, and a
    // loader that checks a signature refuses a jar whose signature no longer matches. By file name.
    QStringList SignatureRemoved;
};

// How a row without a readable class is told: as a log line that names its path and why (the window
// and localise), or as an error (apply, which has always put these on the error output).
enum class SkipReport { Log, Error };

class ModLocaliser
{
  public:
    // `port` sees the log lines, the status lines, the question about a class another program changed
    // meanwhile and the error box of a class that cannot be written. It is called from the thread
    // that runs the localiser.
    explicit ModLocaliser(UserPort &port);
    ~ModLocaliser();

    // Imports the pack at `path`; false (after the error through the port) when it cannot be read.
    bool importPack(const QString &path);
    // Works from a pack already imported, as it was read.
    void sharePack(const LanguagePack &imported);

    void setSkipReport(SkipReport report) { skipReport_ = report; }
    // Called before each class, in the run's thread, with the row's number from 0, the row count and
    // the path. A cancel() made during the call stops the run before that class.
    void setProgress(std::function<void(int row, int rows, const QString &path)> progress)
    {
        progress_ = std::move(progress);
    }
    // Called after each class, skipped or not.
    void setClassFinished(std::function<void(const ClassResult &)> finished)
    {
        finished_ = std::move(finished);
    }

    // Stops the run before the next class; safe from any thread, and from a signal handler.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // LocaliseModClasses over the rows' paths, first to last.
    LocaliseTotals run(const QStringList &paths);
    // The same over entries of one jar: the jar is opened once and each entry read from it; at the end
    // (also after a Cancel) the jar is written once with every class whose bytes changed, as WriteJar
    // writes it with its backup "<jar>.bak". Nothing changed: nothing is written, no backup made. A
    // signed jar is told in a log line before the write, damaged entries in one after it. A jar the archive
    // refuses, or a write that fails, ends the run through the error box; after a failed write no class of
    // the run is saved.
    LocaliseTotals runJar(const QString &jar, const QStringList &entries);
    // The same over a jar already open (the one its index was read from), which is then not opened a
    // second time. The run's lock of the jar is taken from here on: a change another program made
    // after the open is told by the question before the write, as any change during the run is.
    LocaliseTotals runJar(JarArchive &&opened, const QStringList &entries);

    // The session and pack the run worked in: after it, the last class opened with its replacements
    // and the rows of its section with this run's markers.
    ClassSession &session() { return *session_; }
    LanguagePack &pack() { return *pack_; }
    // Whether any class was opened, so that there is a state to take over.
    bool classLoaded() const { return !session_->ClassFileName.isEmpty(); }
    // The rows the run last asked to select: of the class's strings and of the section's texts.
    int lastClassRow() const { return lastClassRow_; }
    int lastTextRow() const { return lastTextRow_; }

    // Moves the session and the pack to another thread; call it from the thread they live in.
    void moveToThread(QThread *thread);

  private:
    class RunPort;
    // One class: a file (opened and saved with its lock), or an entry of `jar` (opened only; from
    // `changedBytes` when the run changed it already).
    ClassResult localise(const ClassLocation &where, const JarArchive *jar, const QByteArray &changedBytes);
    void skip(ClassResult &result);
    // Whether the run stops before row `row`; calls the progress first.
    bool stopsBefore(int row, int rows, const QString &path);
    static void tally(LocaliseTotals &totals, const ClassResult &result);
    // runJar over the open archive, with the jar's lock held.
    LocaliseTotals runOpenJar(JarArchive &archive, const QStringList &entries, FileLock &lock);
    // The jar's write at the end of runJar: from the run's archive when the jar is still the file it
    // opened, else (after the question) from the jar as it is now.
    void writeJar(JarArchive &archive, const QHash<QString, QByteArray> &changed, LocaliseTotals &totals,
                  FileLock &lock);
    // The log line that names the jar's damaged entries, when it has any.
    void tellDamaged(const QString &jar, const QStringList &damaged);

    std::unique_ptr<RunPort> runPort_;
    std::unique_ptr<ClassSession> session_;
    std::unique_ptr<LanguagePack> pack_;
    SkipReport skipReport_ = SkipReport::Log;
    std::function<void(int, int, const QString &)> progress_;
    std::function<void(const ClassResult &)> finished_;
    std::atomic<bool> cancelled_{false};
    int lastClassRow_ = -1;
    int lastTextRow_ = -1;
};

// "语言文本总计T处，其中汉化成功L处！"
QString LocaliseTotalsLine(const LocaliseTotals &totals);

// The summary box's text. Its lines are parted by carriage returns alone; `credit` closes it.
QString LocaliseSummaryText(const LocaliseTotals &totals, const QString &credit);

} // namespace orvane
