/*
 * Parses consumer lines into a table indexed by method or element name, and answers which line
 * best fits a call or an annotation element. A lookup gathers the lines of one name through the
 * index, scores each with a fit function and keeps the highest. Each change to the lines is
 * followed by a rebuild of the index, whose entries are positions in the line list. The program's
 * table is built once: the shipped resource is parsed strictly, then the user's file is parsed
 * line by line and merged over it. Whatever fails is collected as problem texts.
 */
#include "classfile/Consumers.h"

#include "common/FileIO.h"
#include "common/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <optional>
#include <utility>

namespace orvane
{

// Positions into lines_, grouped by name; they stay correct only until lines_ changes and index()
// runs again.
struct ConsumerTable::Index {
    QHash<QByteArray, QList<int>> byName; // method or element name → lines
};

namespace
{

// The biggest consumer file read: a few thousand lines are a few hundred KiB.
constexpr qint64 kMaxConsumerFileSize = 8 * 1024 * 1024;

bool ownerMatches(QByteArrayView pattern, QByteArrayView owner)
{
    if (pattern == "*")
        return true;
    if (pattern.size() > 2 && pattern.startsWith('*') && pattern.endsWith('*'))
        return owner.contains(pattern.sliced(1, pattern.size() - 2));
    if (pattern.endsWith('*'))
        return owner.startsWith(pattern.chopped(1));
    if (pattern.startsWith('*'))
        return owner.endsWith(pattern.sliced(1));
    return pattern == owner;
}

bool isPattern(QByteArrayView owner)
{
    return owner.startsWith('*') || owner.endsWith('*');
}

// How closely a line fits: an exact owner counts most, then an exact descriptor, then an exact
// argument. -1 when it does not fit at all.
int fit(const Consumer &c, QByteArrayView owner, QByteArrayView descriptor, int argument)
{
    if (!ownerMatches(c.owner, owner))
        return -1;
    const bool anyDescriptor = c.descriptor == "*";
    if (!anyDescriptor && c.descriptor != descriptor)
        return -1;
    if (c.argument != AnyArgument && c.argument != argument)
        return -1;
    // The weights 4, 2 and 1 make the owner decide first. An exact owner with '*' descriptor and
    // argument scores 4, which beats a pattern owner with both descriptor and argument exact (2 +
    // 1 = 3).
    return (isPattern(c.owner) ? 0 : 4) + (anyDescriptor ? 0 : 2) + (c.argument == AnyArgument ? 0 : 1);
}

bool sameKey(const Consumer &a, const Consumer &b)
{
    // The use is not part of the key, so a user line with a different use replaces the shipped
    // one.
    return a.owner == b.owner && a.name == b.name && a.descriptor == b.descriptor && a.argument == b.argument;
}

// One line of a consumer file, trimmed, neither blank nor a comment.
Result<Consumer> parseLine(QByteArrayView line)
{
    // simplified turns tabs and runs of blanks into single spaces, so splitting on one space gives
    // exactly the fields.
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    if (fields.size() != 5)
        return Failure{
            QStringLiteral("应有5项（类 方法 描述符 参数 用途），这一行有%1项").arg(fields.size())};
    Consumer c;
    c.owner = fields[0];
    c.name = fields[1];
    c.descriptor = fields[2];
    const QByteArray &argument = fields[3];
    if (argument == "this") {
        c.argument = ReceiverArgument;
    } else if (argument == "*") {
        c.argument = AnyArgument;
    } else {
        bool ok = false;
        c.argument = argument.toInt(&ok);
        // toInt rejects words, and the range check turns away negatives such as "-1", which would
        // otherwise equal ReceiverArgument; 255 is the highest parameter accepted.
        if (!ok || c.argument < 0 || c.argument > 255)
            return Failure{
                QStringLiteral("参数应是从0起的序号、this或*，而不是“%1”").arg(QString::fromUtf8(argument))};
    }
    const QString use = QString::fromUtf8(fields[4]);
    // A flow line leaves uses at 0.
    if (use == u"flow" || use == u"传递") {
        c.flows = true;
    } else if (const StringUse u = StringUseFromWord(use)) {
        c.uses = u;
    } else {
        return Failure{QStringLiteral("不认识的用途“%1”").arg(use)};
    }
    if (c.descriptor == "@" && c.argument == ReceiverArgument)
        return Failure{QStringLiteral("注解的元素没有this")};
    return c;
}

// Each line of `text` that is neither blank nor a comment, with its number from 1.
template <typename Take> void forEachLine(QByteArrayView text, Take take)
{
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        // The last line needs no newline: end falls back to the end of the text.
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers in problem texts
        // match the file's own lines.
        ++lineNumber;
        // A UTF-8 byte order mark is dropped, and only from the first line.
        if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        // trimmed also takes off the '\r' of CRLF line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The callback returns false to stop at this line.
        if (!take(line, lineNumber))
            return;
    }
}

QString lineProblem(const QString &fileName, int lineNumber, const QString &why)
{
    return QStringLiteral("%1第%2行：%3").arg(fileName, QString::number(lineNumber), why);
}

} // namespace

Result<ConsumerTable> ConsumerTable::parse(QByteArrayView text, const QString &fileName)
{
    ConsumerTable table;
    std::optional<Failure> failed;
    forEachLine(text, [&](QByteArrayView line, int lineNumber) {
        Result<Consumer> c = parseLine(line);
        if (!c) {
            failed = Failure{lineProblem(fileName, lineNumber, c.reason())};
            // The first bad line fails the whole parse; no later line is read.
            return false;
        }
        table.lines_.append(std::move(c).value());
        return true;
    });
    if (failed)
        return *failed;
    // Built only once all lines are in, since it stores their positions.
    table.index();
    return table;
}

ConsumerFile ConsumerTable::parseEachLine(QByteArrayView text, const QString &fileName)
{
    ConsumerFile file;
    forEachLine(text, [&](QByteArrayView line, int lineNumber) {
        Result<Consumer> c = parseLine(line);
        if (c)
            file.table.lines_.append(std::move(c).value());
        else
            file.problems.append(
                lineProblem(fileName, lineNumber, c.reason() + QStringLiteral("，该行未采用")));
        // Always true, so every line is tried.
        return true;
    });
    file.table.index();
    return file;
}

void ConsumerTable::merge(const ConsumerTable &over)
{
    for (const Consumer &c : over.lines_) {
        // A linear search for each added line. A matching line is overwritten where it stands, so
        // it keeps its place in the order that best breaks ties by.
        auto same = std::find_if(lines_.begin(), lines_.end(),
                                 [&](const Consumer &mine) { return sameKey(mine, c); });
        if (same != lines_.end())
            *same = c;
        else
            lines_.append(c);
    }
    index();
}

void ConsumerTable::index()
{
    // A fresh Index replaces the old one rather than changing it, so a copy of the table made
    // earlier keeps the index that matches its own lines.
    auto built = std::make_shared<Index>();
    for (int i = 0; i < lines_.size(); ++i)
        built->byName[lines_[i].name].append(i);
    index_ = std::move(built);
}

template <typename Fit> const Consumer *ConsumerTable::best(QByteArrayView name, Fit fitOf) const
{
    // A default-constructed table has no index yet and finds nothing.
    if (!index_)
        return nullptr;
    const auto candidates = index_->byName.constFind(name.toByteArray());
    if (candidates == index_->byName.cend())
        return nullptr;
    const Consumer *best = nullptr;
    int bestFit = -1;
    for (int i : *candidates) {
        // Strictly greater: on an equal fit the earliest line in lines_ wins. A fit of -1 is never
        // taken, since bestFit starts at -1.
        if (const int f = fitOf(lines_[i]); f > bestFit) {
            best = &lines_[i];
            bestFit = f;
        }
    }
    return best;
}

const Consumer *ConsumerTable::find(QByteArrayView owner, QByteArrayView name, QByteArrayView descriptor,
                                    int argument) const
{
    return best(name, [&](const Consumer &c) {
        // Annotation lines share the name index with methods, so '@' lines are excluded here.
        return c.descriptor == "@" ? -1 : fit(c, owner, descriptor, argument);
    });
}

const Consumer *ConsumerTable::findAnnotation(QByteArrayView typeName, QByteArrayView element) const
{
    return best(element, [&](const Consumer &c) {
        if (c.descriptor != "@" || !ownerMatches(c.owner, typeName))
            return -1;
        // Only owner exactness ranks annotation lines; their argument is not looked at.
        return isPattern(c.owner) ? 0 : 1;
    });
}

QString UserConsumerFileName()
{
    return QStringLiteral("consumers.txt");
}

QString UserConsumerFilePath()
{
    const QString settings = userSettingsPath();
    if (settings.isEmpty())
        return {};
    return QFileInfo(settings).absolutePath() + u'/' + UserConsumerFileName();
}

namespace
{

struct LoadedConsumers {
    ConsumerTable table;
    QStringList problems;
};

LoadedConsumers loadConsumers()
{
    LoadedConsumers loaded;
    QFile shipped(QStringLiteral(":/orvane/consumers.txt"));
    // A resource that cannot be opened leaves the table empty and adds no problem text.
    if (shipped.open(QIODevice::ReadOnly)) {
        Result<ConsumerTable> table =
            ConsumerTable::parse(shipped.readAll(), QStringLiteral("consumers.txt"));
        // The shipped file is parsed strictly: one bad line drops all of it, and its reason goes
        // among the problems.
        if (table)
            loaded.table = std::move(table).value();
        else
            loaded.problems.append(table.reason());
    }
    const QString path = UserConsumerFilePath();
    // Having no user file is no problem.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return loaded;
    Result<QByteArray, ReadFailure> text = readWholeFile(path, kMaxConsumerFileSize);
    if (!text) {
        loaded.problems.append(
            QStringLiteral("无法读取【%1】：%2").arg(path, ReadFailureText(text.failure())));
        return loaded;
    }
    // A line that cannot be read costs that line only: the others are the user's teaching still.
    const ConsumerFile user = ConsumerTable::parseEachLine(text.value(), path);
    loaded.problems += user.problems;
    // Merged after the shipped table is in place, so the user's lines win on the same key.
    loaded.table.merge(user.table);
    return loaded;
}

const LoadedConsumers &programConsumers()
{
    // Initialised on the first call only; C++ runs that initialisation once even when threads
    // reach it together.
    static const LoadedConsumers loaded = loadConsumers();
    return loaded;
}

} // namespace

const ConsumerTable &ProgramConsumers()
{
    return programConsumers().table;
}

QStringList ProgramConsumerProblems()
{
    return programConsumers().problems;
}

} // namespace orvane
