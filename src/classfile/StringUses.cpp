#include "classfile/StringUses.h"

#include "classfile/Consumers.h"
#include "classfile/StringCodec.h"

namespace orvane
{

QString StringUseLabel(StringUse use)
{
    switch (use) {
    case UseDisplay:
        return QStringLiteral("界面");
    case UseConfig:
        return QStringLiteral("配置");
    case UseLog:
        return QStringLiteral("日志");
    case UseException:
        return QStringLiteral("异常");
    case UseKey:
        return QStringLiteral("键名");
    case UseResource:
        return QStringLiteral("资源");
    case UseReflection:
        return QStringLiteral("反射");
    case UseAnnotation:
        return QStringLiteral("注解");
    case UseCode:
        return QStringLiteral("代码");
    case UseUnknown:
        return QStringLiteral("未知");
    }
    return {};
}

QString StringUseWord(StringUse use)
{
    switch (use) {
    case UseDisplay:
        return QStringLiteral("display");
    case UseConfig:
        return QStringLiteral("config");
    case UseLog:
        return QStringLiteral("log");
    case UseException:
        return QStringLiteral("exception");
    case UseKey:
        return QStringLiteral("key");
    case UseResource:
        return QStringLiteral("resource");
    case UseReflection:
        return QStringLiteral("reflection");
    case UseAnnotation:
        return QStringLiteral("annotation");
    case UseCode:
        return QStringLiteral("code");
    case UseUnknown:
        return QStringLiteral("unknown");
    }
    return {};
}

StringUse StringUseFromWord(QStringView word)
{
    for (StringUse use : AllStringUses) {
        if (word == StringUseWord(use) || word == StringUseLabel(use))
            return use;
    }
    return StringUse(0);
}

QString StringUsesLabel(StringUses uses, QStringView separator)
{
    QString label;
    for (StringUse use : AllStringUses) {
        if (!(uses & use))
            continue;
        if (!label.isEmpty())
            label += separator;
        label += StringUseLabel(use);
    }
    return label;
}

bool OnlyGuardedUses(StringUses uses)
{
    return uses != 0 && (uses & ~GuardedUses) == 0;
}

QString MethodLabel(QByteArrayView bytes, const ClassStructure &structure, int method)
{
    if (method < 0 || method >= structure.methods.size())
        return {};
    const MemberInfo &m = structure.methods[method];
    return DecodeModifiedUtf8(structure.utf8Bytes(bytes, m.nameIndex)) +
           DecodeModifiedUtf8(structure.utf8Bytes(bytes, m.descriptorIndex));
}

std::vector<EntryUses> UsesOfStrings(QByteArrayView bytes, const ClassStructure &structure,
                                     const ConsumerTable &consumers)
{
    // The walk over the methods' code lands next; until then no string has a known use.
    (void)bytes;
    (void)consumers;
    return std::vector<EntryUses>(size_t(structure.poolCount));
}

} // namespace orvane
