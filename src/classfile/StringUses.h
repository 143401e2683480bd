#pragma once
// Who reads each string of a class: for every String constant, each instruction that loads it and
// what takes the value there (a call, a field, a return, an annotation element), found by following
// the value on the operand stack; and from that consumer the uses of the text — shown to the player,
// a config text, a log line, a key the code looks up, a name it runs by.

#include "classfile/ClassReader.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvane
{

class ConsumerTable;

// What a string is for; a string may be several of them at once.
enum StringUse : quint16 {
    UseDisplay = 1 << 0,    // 界面: the player reads it (chat, screens, buttons, tooltips)
    UseConfig = 1 << 1,     // 配置: a comment or name of a configuration entry
    UseLog = 1 << 2,        // 日志: a log line
    UseException = 1 << 3,  // 异常: the message of an exception or a failed check
    UseKey = 1 << 4,        // 键名: a translation key the code looks up
    UseResource = 1 << 5,   // 资源: a resource location, registry id, path or URL
    UseReflection = 1 << 6, // 反射: names a class, method or field the code finds at run time
    UseAnnotation = 1 << 7, // 注解: an annotation element that names code (mixin targets, mod ids)
    UseCode = 1 << 8,       // 代码: compared, switched on, a map or NBT key, a pattern
    UseUnknown = 1 << 9,    // 未知: the walk could not tell
};
using StringUses = quint16;

// The uses in the order they are listed.
constexpr StringUse AllStringUses[] = {UseDisplay,  UseConfig,     UseLog,        UseException, UseKey,
                                       UseResource, UseReflection, UseAnnotation, UseCode,      UseUnknown};

// The uses a translation must never reach: the code needs the string exactly as it is.
constexpr StringUses TechnicalUses = UseKey | UseResource | UseReflection | UseAnnotation | UseCode;
// The uses whose strings are kept from a pack's rows: only these, and none other, means the string is
// never translated by a pack.
constexpr StringUses GuardedUses = UseReflection | UseAnnotation | UseKey | UseResource | UseCode;

// Whether a consumer that makes this of a string needs the text exactly as it is.
constexpr bool NeedsTextAsItIs(StringUses uses)
{
    return (uses & TechnicalUses) && !(uses & (UseDisplay | UseConfig));
}

// "界面" for UseDisplay, and so on; the empty text for no single use.
QString StringUseLabel(StringUse use);
// The word of a use in a consumer file ("display", "config", ...), which also takes the Chinese word.
QString StringUseWord(StringUse use);
// Reads a use from its word or its Chinese label; 0 when it is neither.
StringUse StringUseFromWord(QStringView word);
// The labels of `uses`, in list order, joined by `separator` ("界面,日志"); empty for none.
QString StringUsesLabel(StringUses uses, QStringView separator = u",");
// Whether every use of `uses` is one of GuardedUses (and there is at least one).
bool OnlyGuardedUses(StringUses uses);

// One place that takes a string, and what that makes it.
struct UseSite {
    int method = -1;     // index into ClassStructure::methods; -1 for an annotation value
    qint32 offset = -1;  // of the loading instruction in that method's code; -1 for an annotation
    int stringIndex = 0; // the String constant loaded (0 for an annotation value)
    StringUses uses = 0; // what the consumer makes of it
    // The consumer as a person reads it: "net/minecraft/network/chat/Component.literal(Ljava/lang/
    // String;)Lnet/minecraft/network/chat/MutableComponent; 参数1", "@org/spongepowered/asm/mixin/
    // injection/Inject.method", "返回值" …; empty when nothing took the value that the walk could see.
    QString consumer;
};

// The uses of one Utf8 entry: the union of its sites' uses, and each site.
struct EntryUses {
    StringUses uses = 0; // 0 when nothing in the class loads or names the string as text
    QList<UseSite> sites;
};

// Whether some place that takes the string needs it exactly as it is: a load any of whose consumers
// does, or an annotation value. A language text never reaches such a place, so a pack that would
// only reach the other places is written for no such string.
bool SomeUseNeedsText(const QList<UseSite> &sites);

// The uses of every Utf8 entry of a well-formed class, by pool index (an entry no text reference
// names has none). `bytes` is the class `structure` was read from. A method whose code cannot be
// decoded gives its loads the use UseUnknown. The time is linear in the size of the class.
std::vector<EntryUses> UsesOfStrings(QByteArrayView bytes, const ClassStructure &structure,
                                     const ConsumerTable &consumers);

// The method of a site as a person reads it: its name and descriptor ("render(Lnet/…;II)V").
QString MethodLabel(QByteArrayView bytes, const ClassStructure &structure, int method);
// The name of each method, by index (what a module's row limited to a method names it by).
QStringList MethodNames(QByteArrayView bytes, const ClassStructure &structure);

} // namespace orvane
