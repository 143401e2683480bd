#include "classfile/Consumers.h"

#include "common/FileIO.h"
#include "common/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <utility>

namespace orvane
{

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
    return (isPattern(c.owner) ? 0 : 4) + (anyDescriptor ? 0 : 2) + (c.argument == AnyArgument ? 0 : 1);
}

bool sameKey(const Consumer &a, const Consumer &b)
{
    return a.owner == b.owner && a.name == b.name && a.descriptor == b.descriptor && a.argument == b.argument;
}

} // namespace

Result<ConsumerTable> ConsumerTable::parse(QByteArrayView text, const QString &fileName)
{
    ConsumerTable table;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto failAt = [&](const QString &why) {
            return Failure{QStringLiteral("%1第%2行：%3").arg(fileName).arg(lineNumber).arg(why)};
        };
        const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
        if (fields.size() != 5)
            return failAt(
                QStringLiteral("应有5项（类 方法 描述符 参数 用途），这一行有%1项").arg(fields.size()));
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
            if (!ok || c.argument < 0 || c.argument > 255)
                return failAt(QStringLiteral("参数应是从0起的序号、this或*，而不是“%1”")
                                  .arg(QString::fromUtf8(argument)));
        }
        const QString use = QString::fromUtf8(fields[4]);
        if (use == u"flow" || use == u"传递") {
            c.flows = true;
        } else if (const StringUse u = StringUseFromWord(use)) {
            c.uses = u;
        } else {
            return failAt(QStringLiteral("不认识的用途“%1”").arg(use));
        }
        if (c.descriptor == "@" && c.argument == ReceiverArgument)
            return failAt(QStringLiteral("注解的元素没有this"));
        table.lines_.append(std::move(c));
    }
    table.index();
    return table;
}

void ConsumerTable::merge(const ConsumerTable &over)
{
    for (const Consumer &c : over.lines_) {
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
    auto built = std::make_shared<Index>();
    for (int i = 0; i < lines_.size(); ++i)
        built->byName[lines_[i].name].append(i);
    index_ = std::move(built);
}

template <typename Fit> const Consumer *ConsumerTable::best(QByteArrayView name, Fit fitOf) const
{
    if (!index_)
        return nullptr;
    const auto candidates = index_->byName.constFind(name.toByteArray());
    if (candidates == index_->byName.cend())
        return nullptr;
    const Consumer *best = nullptr;
    int bestFit = -1;
    for (int i : *candidates) {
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
        return c.descriptor == "@" ? -1 : fit(c, owner, descriptor, argument);
    });
}

const Consumer *ConsumerTable::findAnnotation(QByteArrayView typeName, QByteArrayView element) const
{
    return best(element, [&](const Consumer &c) {
        if (c.descriptor != "@" || !ownerMatches(c.owner, typeName))
            return -1;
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
    QString problem;
};

LoadedConsumers loadConsumers()
{
    LoadedConsumers loaded;
    QFile shipped(QStringLiteral(":/orvane/consumers.txt"));
    if (shipped.open(QIODevice::ReadOnly)) {
        Result<ConsumerTable> table =
            ConsumerTable::parse(shipped.readAll(), QStringLiteral("consumers.txt"));
        if (table)
            loaded.table = std::move(table).value();
        else
            loaded.problem = table.reason();
    }
    const QString path = UserConsumerFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return loaded;
    Result<QByteArray, ReadFailure> text = readWholeFile(path, kMaxConsumerFileSize);
    if (!text) {
        loaded.problem = text.reason();
        return loaded;
    }
    Result<ConsumerTable> user = ConsumerTable::parse(text.value(), path);
    if (!user) {
        loaded.problem = user.reason();
        return loaded;
    }
    loaded.table.merge(user.value());
    return loaded;
}

const LoadedConsumers &programConsumers()
{
    static const LoadedConsumers loaded = loadConsumers();
    return loaded;
}

} // namespace

const ConsumerTable &ProgramConsumers()
{
    return programConsumers().table;
}

QString ProgramConsumerProblem()
{
    return programConsumers().problem;
}

} // namespace orvane
