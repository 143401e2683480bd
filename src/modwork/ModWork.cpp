// The whole mod at work: its classes, the rows of all of them, translations offered to the same texts,
// and one save.

#include "modwork/ModWork.h"

#include <QFileInfo>

#include <algorithm>

namespace orvane
{

ModWork::ModWork(UserPort &port, QObject *parent) : QObject(parent), port_(port)
{
}

ModWork::~ModWork() = default;

// Replaces everything the work held with the survey's classes and then recomputes which class the
// attached session holds.
void ModWork::load(const ModSurveyResult &survey)
{
    source_ = survey.source;
    classes_.clear();
    byPath_.clear();
    filled_.clear();
    held_ = -1;
    // Classes with display rows come first, from DisplayListOrder. The loop then appends classes
    // that have rows but no display rows, in survey order. A class with no rows at all is dropped.
    // For example, A(display 2, rows 5), B(0, 3), C(5, 6) and D(0, 0) load as C, A, B.
    QList<int> order = DisplayListOrder(survey.classes);
    for (int i = 0; i < survey.classes.size(); ++i) {
        if (survey.classes[i].counts.display == 0 && survey.classes[i].counts.rows > 0)
            order.append(i);
    }
    classes_.reserve(size_t(order.size()));
    for (const int i : std::as_const(order)) {
        const SurveyedClass &c = survey.classes[i];
        // The index is taken before push_back, so byPath_ maps each path to its place in the new
        // order, not to its place in the survey.
        byPath_.insert(c.path, int(classes_.size()));
        // No model is made yet; the rows stay in `loaded` until the first edit.
        classes_.push_back({c.path, c.loaded, nullptr, c.loaded.location});
    }
    // A session attached before the load keeps its class. That class becomes the held one only
    // when its path is one of the mod's.
    if (session_ && !session_->ClassFileName.isEmpty())
        held_ = classAt(session_->location());
    refill();
}

ClassLocation ModWork::location(int cls) const
{
    return classes_[size_t(cls)].where;
}

QString ModWork::classPath(int cls) const
{
    return classes_[size_t(cls)].path;
}

int ModWork::classAt(const ClassLocation &where) const
{
    // Lookup is by path alone, so a class outside the mod gives -1.
    return byPath_.value(where.path(), -1);
}

const QList<StringEntry> &ModWork::entries(int cls) const
{
    // While the session holds a class, its model is the live state and the work's copy is not
    // read.
    if (cls == held_)
        return session_->StringEntries;
    const WorkClass &c = classes_[size_t(cls)];
    return c.model ? c.model->StringEntries : c.loaded.entries;
}

const QByteArray &ModWork::openedBytes(int cls) const
{
    if (cls == held_)
        return session_->loaded().openedBytes;
    const WorkClass &c = classes_[size_t(cls)];
    return c.model ? c.model->loaded().openedBytes : c.loaded.openedBytes;
}

// Makes the model on first use. std::exchange moves the rows into it and empties `loaded`, so a
// class's state lives in one place only.
ClassModel &ModWork::ownModel(int cls)
{
    WorkClass &c = classes_[size_t(cls)];
    if (!c.model) {
        c.model = std::make_unique<ClassModel>(port_);
        c.model->loadClassified(std::exchange(c.loaded, {}));
        watch(*c.model, cls);
    }
    return *c.model;
}

ClassModel &ModWork::edit(int cls)
{
    return cls == held_ ? *session_ : ownModel(cls);
}

void ModWork::watch(ClassModel &model, int cls)
{
    // `cls` is captured by value, so each model reports the index it was made for.
    const auto changed = [this, cls] { Q_EMIT classChanged(cls); };
    connect(&model, &ClassModel::entryChanged, this, changed);
    connect(&model, &ClassModel::entriesChanged, this, changed);
}

void ModWork::attach(ClassModel *session)
{
    // Drops every link from the old session to this object, so its later edits no longer raise
    // classChanged here.
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    held_ = -1;
    if (!session_)
        return;
    // An empty file name means the session holds no class, so nothing is held.
    if (!session_->ClassFileName.isEmpty())
        held_ = classAt(session_->location());
    // held_ is read when the signal fires, so this one connection keeps reporting whichever class
    // the session holds at that moment.
    const auto changed = [this] {
        if (held_ >= 0)
            Q_EMIT classChanged(held_);
    };
    connect(session_, &ClassModel::entryChanged, this, changed);
    connect(session_, &ClassModel::entriesChanged, this, changed);
    // A class of a jar saved from the string list rewrote the jar: the other classes of the jar are
    // compared with the jar as it is now when they are saved.
    connect(session_, &ClassModel::classSaved, this, [this] {
        if (held_ < 0 || !location(held_).inJar())
            return;
        // Every other class of the same jar is given the jar's new state. Their later save then
        // compares with the rewritten jar, not with the one they were read from.
        const FileState jar = session_->loaded().knownState;
        for (int c = 0; c < classCount(); ++c) {
            if (c == held_ || location(c).File != location(held_).File)
                continue;
            if (classes_[size_t(c)].model)
                classes_[size_t(c)].model->JarWrittenElsewhere(jar);
            else
                classes_[size_t(c)].loaded.knownState = jar;
        }
    });
}

void ModWork::takeBackFromSession()
{
    if (held_ < 0)
        return;
    // held_ is cleared first, so edit() and entries() stop routing this class to the session.
    const int cls = std::exchange(held_, -1);
    WorkClass &c = classes_[size_t(cls)];
    c.loaded = {};
    // A fresh model adopts the session's class with its unsaved changes, and `loaded` is emptied,
    // so the state is kept only in that model.
    c.model = std::make_unique<ClassModel>(port_);
    c.model->AdoptClass(*session_);
    watch(*c.model, cls);
    Q_EMIT classChanged(cls);
}

bool ModWork::handOutToSession(const ClassLocation &where)
{
    const int cls = classAt(where);
    if (cls < 0 || !session_)
        return false;
    // The class held until now comes back first, so no class's changes are lost when the session
    // switches.
    takeBackFromSession();
    // ownModel makes a model from `loaded` if the class was never edited. The session adopts it,
    // and the work's model is then dropped so the class lives only in the session.
    session_->AdoptClass(ownModel(cls));
    classes_[size_t(cls)].model.reset();
    held_ = cls;
    Q_EMIT classChanged(cls);
    return true;
}

void ModWork::setFilters(bool replacedOnly, bool textsOnly, bool displayOnly)
{
    replacedOnly_ = replacedOnly;
    textsOnly_ = textsOnly;
    displayOnly_ = displayOnly;
    refill();
}

bool ModWork::shown(const StringEntry &e) const
{
    // Each filter that is on must pass; with every filter off, every row is shown.
    return (!replacedOnly_ || e.Replaced) && (!textsOnly_ || ClassModel::ShownAsText(e.Kind)) &&
           (!displayOnly_ || ClassModel::ShownAsDisplay(e));
}

void ModWork::refill()
{
    // Rows are added class by class in entry order. rowOf's binary search depends on that order.
    rows_.clear();
    for (int c = 0; c < classCount(); ++c) {
        const QList<StringEntry> &list = entries(c);
        for (int e = 0; e < list.size(); ++e) {
            if (shown(list[e]))
                rows_.append({c, e});
        }
    }
    Q_EMIT rowsRebuilt();
}

int ModWork::rowOf(int cls, int entry) const
{
    // The rows stand in class order, and in entry order within a class.
    const Row wanted{cls, entry};
    // The comparison orders rows by class, then by entry, which matches the order refill builds.
    const auto at = std::lower_bound(rows_.cbegin(), rows_.cend(), wanted, [](const Row &a, const Row &b) {
        return a.cls != b.cls ? a.cls < b.cls : a.entry < b.entry;
    });
    // An entry hidden by the filters has no row on show, so -1 is returned.
    return at != rows_.cend() && *at == wanted ? int(at - rows_.cbegin()) : -1;
}

int ModWork::translatedRows() const
{
    // Only rows on show are counted, so the count follows the filters.
    return int(
        std::count_if(rows_.cbegin(), rows_.cend(), [this](const Row &r) { return entryOf(r).Replaced; }));
}

bool ModWork::translatable(const StringEntry &e)
{
    // Where a pack's row would reach: a name or a string only code reads keeps its text.
    return e.Kind != StringKind::Name && e.Kind != StringKind::Stray && !OnlyGuardedUses(e.Uses);
}

int ModWork::nextUntranslatedRow(int row) const
{
    const int count = int(rows_.size());
    for (int step = 1; step <= count; ++step) {
        // The search wraps round and tries `row` itself last. For example, with 5 rows and row 3
        // the order is 4, 0, 1, 2, 3. A negative row starts at 0, and with no rows the loop never
        // runs, so no modulo by zero happens.
        const int r = ((row < 0 ? -1 : row) + step) % count;
        if (!entryOf(rows_[r]).Replaced && translatable(entryOf(rows_[r])))
            return r;
    }
    return -1;
}

QList<ModWork::Row> ModWork::offerToSameTexts(int cls, int entry)
{
    // The entry now holds a translation of its own, so it is no longer marked as filled from
    // another row.
    filled_.remove(key(cls, entry));
    const StringEntry &source = entries(cls)[entry];
    // When the entry has no translation, such as right after an undo, nothing is offered.
    if (!source.Replaced)
        return {};
    // The text and translation are copied. edit() below may move a class's rows into a new model,
    // and ReplaceEntry changes the lists, so `source` could refer to moved rows.
    const QString text = source.Text;
    const QString translation = source.Replacement;
    QList<Row> filled;
    for (const Row &r : std::as_const(rows_)) {
        const StringEntry &e = entryOf(r);
        // The source row is skipped too, because it is already replaced.
        if (e.Replaced || e.Text != text || !translatable(e))
            continue;
        ClassModel &model = edit(r.cls);
        // A row whose check or replacement fails stays untranslated and is not marked.
        if (!model.checkReplacement(r.entry, translation).ok() || !model.ReplaceEntry(r.entry, translation))
            continue;
        // The key puts the class in the high 32 bits and the entry in the low 32.
        filled_.insert(key(r.cls, r.entry));
        filled.append(r);
    }
    return filled;
}

Outcome ModWork::undo(int cls, int entry)
{
    filled_.remove(key(cls, entry));
    return edit(cls).RestoreEntry(entry);
}

QList<int> ModWork::modifiedClasses() const
{
    QList<int> changed;
    for (int c = 0; c < classCount(); ++c) {
        // A class without its own model was never edited, so it counts as unmodified.
        const bool modified = c == held_
                                  ? bool(session_->DataModified)
                                  : classes_[size_t(c)].model && classes_[size_t(c)].model->DataModified;
        if (modified)
            changed.append(c);
    }
    return changed;
}

bool ModWork::modified() const
{
    return !modifiedClasses().isEmpty();
}

void ModWork::markJarWritten(const QString &jar, const QList<int> &written, const FileState &state)
{
    // Classes the write carried are marked saved. Every other class of the jar just learns the
    // jar's new state, through whichever holder has it now.
    for (int c = 0; c < classCount(); ++c) {
        if (location(c).File != jar)
            continue;
        WorkClass &w = classes_[size_t(c)];
        if (written.contains(c))
            edit(c).markSaved(state, SaveCaller::SaveButton);
        else if (c == held_)
            session_->JarWrittenElsewhere(state);
        else if (w.model)
            w.model->JarWrittenElsewhere(state);
        else
            w.loaded.knownState = state;
    }
}

std::optional<FileState> ModWork::jarState(const QString &jar) const
{
    for (int c = 0; c < classCount(); ++c) {
        if (location(c).File != jar)
            continue;
        const WorkClass &w = classes_[size_t(c)];
        // The first class of the jar in the work's order answers for the whole jar.
        if (c == held_)
            return session_->loaded().knownState;
        return w.model ? w.model->loaded().knownState : w.loaded.knownState;
    }
    return std::nullopt;
}

ModWork::SaveReport ModWork::saveAll(const std::function<bool(const QString &file)> &overwriteChanged,
                                     const QHash<QString, JarFiles> &jarFiles)
{
    SaveReport report;
    QList<QString> jars;
    QHash<QString, QList<int>> byJar;
    // Class files are written one by one right away. Classes of a jar are grouped by jar, with
    // jars in the order they are first met, so each jar is written once.
    for (const int c : modifiedClasses()) {
        const ClassLocation where = location(c);
        if (where.inJar()) {
            if (!byJar.contains(where.File))
                jars.append(where.File);
            byJar[where.File].append(c);
            continue;
        }
        Result<FileState, WriteStop> written = SaveLoadedClass(edit(c).loaded(), Overwrite::Ask);
        // Asks first; on ChangedOnDisk the callback decides. False keeps the file as it is, and
        // true writes again with Overwrite::Yes.
        if (!written && written.failure().kind == WriteStop::ChangedOnDisk) {
            if (!overwriteChanged(where.File)) {
                report.kept.append(where.File);
                continue;
            }
            written = SaveLoadedClass(edit(c).loaded(), Overwrite::Yes);
        }
        if (!written) {
            report.failures.append(written.failure().reason);
            continue;
        }
        edit(c).markSaved(written.value(), SaveCaller::SaveButton);
        ++report.classesWritten;
    }
    // A jar that has extra files but no changed class is still written.
    for (auto it = jarFiles.cbegin(); it != jarFiles.cend(); ++it) {
        if (!byJar.contains(it.key()) && !it->entries.isEmpty())
            jars.append(it.key());
    }
    for (const QString &jar : std::as_const(jars)) {
        const QList<int> changed = byJar.value(jar);
        QHash<QString, QByteArray> bytes;
        for (const int c : changed)
            bytes.insert(location(c).Entry, edit(c).loaded().image.bytes());
        const auto files = jarFiles.constFind(jar);
        const QList<std::pair<QString, QByteArray>> put =
            files != jarFiles.cend() ? files->entries : QList<std::pair<QString, QByteArray>>();
        // The classes know the jar as the last save of any of them left it.
        const FileState known = changed.isEmpty() ? jarState(jar).value_or(files->known)
                                                  : edit(changed.first()).loaded().knownState;
        QStringList removedSignature;
        Result<FileState, WriteStop> written =
            SaveJarClasses(jar, known, bytes, Overwrite::Ask, put, &removedSignature);
        if (!written && written.failure().kind == WriteStop::ChangedOnDisk) {
            if (!overwriteChanged(jar)) {
                report.kept.append(jar);
                continue;
            }
            written = SaveJarClasses(jar, known, bytes, Overwrite::Yes, put, &removedSignature);
        }
        if (!written) {
            report.failures.append(written.failure().reason);
            continue;
        }
        // All classes of the jar are updated, not only the written ones, so the next save of any
        // of them compares with this write.
        markJarWritten(jar, changed, written.value());
        report.classesWritten += int(changed.size());
        report.jars.insert(jar, written.value());
        if (!removedSignature.isEmpty())
            report.signatureRemoved.append(jar);
    }
    return report;
}

QList<IniSection> ModWork::packSections() const
{
    QList<IniSection> sections;
    // Every entry of each class counts here, whatever the filters show. A class with no replaced
    // rows adds no section.
    for (int c = 0; c < classCount(); ++c) {
        IniPairs pairs;
        for (const StringEntry &e : entries(c)) {
            if (e.Replaced)
                pairs.append({e.Text, e.Replacement});
        }
        if (!pairs.isEmpty())
            sections.append({location(c).fileName(), pairs});
    }
    return sections;
}

} // namespace orvane
