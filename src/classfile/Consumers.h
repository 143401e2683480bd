#pragma once
// The calls and annotation elements that take a string and what they make of it, read from a
// consumer file: one line per consumer,
//
//     owner  name  descriptor  argument  use
//
// separated by blanks or tabs; '#' starts a comment line.
//   owner       the class as the bytecode names it (net/minecraft/network/chat/Component); a leading or
//               trailing '*' matches any start or end ("*Exception", "org/slf4j/*"), both any start
//               and end ("*nightconfig/core/*": a library a mod relocated under its own package)
//   name        the method (<init> for a constructor) or the annotation element
//   descriptor  the method's descriptor, '*' for every overload, or '@' for an annotation element
//               (then the owner is the annotation type)
//   argument    the parameter that takes the string, from 0; 'this' for the object a method is called
//               on; '*' for any
//   use         display, config, log, exception, key, resource, reflection, annotation, code or
//               unknown (or their Chinese words 界面, 配置 …), or flow: the string passes into the
//               result (StringBuilder.append, String.format) and its uses are the result's
//
// The program ships one file; a file of the user's adds lines, and a line of theirs with the same
// owner, name, descriptor and argument replaces the shipped one.

#include "classfile/StringUses.h"
#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane
{

// A consumer's argument: a parameter from 0, or one of these.
constexpr int ReceiverArgument = -1; // 'this'
constexpr int AnyArgument = -2;      // '*'

struct Consumer {
    QByteArray owner; // with its '*' when it is a pattern
    QByteArray name;
    QByteArray descriptor; // "*" or "@" as written
    int argument = AnyArgument;
    StringUses uses = 0; // 0 with `flows`
    bool flows = false;
};

struct ConsumerFile;

class ConsumerTable
{
  public:
    // Reads a consumer file's text. A line that is not five fields, an argument that is no number, a
    // use no word names: the failure names `fileName` and the line ("consumers.txt第12行：…").
    static Result<ConsumerTable> parse(QByteArrayView text, const QString &fileName);
    // Reads a consumer file line by line: a line that cannot be read is passed over, its reason among
    // the problems ("consumers.txt第12行：…"), and the other lines are kept.
    static ConsumerFile parseEachLine(QByteArrayView text, const QString &fileName);

    // Adds the lines of `over`; each replaces a line of this table with the same owner, name,
    // descriptor and argument.
    void merge(const ConsumerTable &over);

    // The consumer of argument `argument` (or ReceiverArgument) of the call owner.name descriptor;
    // nullptr when none. An exact owner wins over a pattern, an exact descriptor over '*', an exact
    // argument over '*'.
    const Consumer *find(QByteArrayView owner, QByteArrayView name, QByteArrayView descriptor,
                         int argument) const;
    // The consumer of element `element` of annotations of type `typeName` (internal name, no L…;).
    const Consumer *findAnnotation(QByteArrayView typeName, QByteArrayView element) const;

    const QList<Consumer> &lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }

  private:
    void index();
    // The line named `name` that fits best by `fitOf` (-1: does not fit); nullptr when none fits.
    template <typename Fit> const Consumer *best(QByteArrayView name, Fit fitOf) const;
    QList<Consumer> lines_;
    struct Index;
    std::shared_ptr<const Index> index_;
};

// A consumer file read line by line: the lines that could be read, and why each other line was not.
struct ConsumerFile {
    ConsumerTable table;
    QStringList problems;
};

// The name of the user's consumer file in the configuration folder, beside the settings file.
QString UserConsumerFileName();
// The user's consumer file (it need not exist); empty when the system names no configuration folder.
QString UserConsumerFilePath();

// The consumers the program ships, with the user's file merged over them; read once a run. A user's
// file that cannot be read is left out, a line of it that cannot be read is passed over, and each is
// told by ProgramConsumerProblems().
const ConsumerTable &ProgramConsumers();
// What of the user's consumer file was left out, one line each ("<path>第3行：…"); empty when all of it
// was read or there is none.
QStringList ProgramConsumerProblems();

} // namespace orvane
