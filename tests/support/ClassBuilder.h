#pragma once
// Builds class files entry by entry, for tests that need a structure no compiler writes: a stray
// 01 00 L inside code, an unused string, a full pool, a damaged reference.

#include <QByteArray>
#include <QList>

namespace orvane::test
{

inline QByteArray u2(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

inline QByteArray u4(quint32 value)
{
    return u2(int(value >> 16)) + u2(int(value & 0xFFFF));
}

class ClassBuilder
{
  public:
    // Each adds a pool entry and gives its index.
    int raw(quint8 tag, const QByteArray &body, int slots = 1)
    {
        pool_ += char(tag) + body;
        const int index = count_;
        count_ += slots;
        return index;
    }
    int utf8(const QByteArray &text) { return raw(1, u2(int(text.size())) + text); }
    int integer(quint32 value) { return raw(3, u4(value)); }
    int classOf(int nameIndex) { return raw(7, u2(nameIndex)); }
    int classNamed(const QByteArray &name) { return classOf(utf8(name)); }
    int string(int utf8Index) { return raw(8, u2(utf8Index)); }
    int nameAndType(int name, int descriptor) { return raw(12, u2(name) + u2(descriptor)); }
    int methodref(int classIndex, int nameAndTypeIndex)
    {
        return raw(10, u2(classIndex) + u2(nameAndTypeIndex));
    }
    int methodHandle(int kind, int reference) { return raw(15, QByteArray(1, char(kind)) + u2(reference)); }

    // An attribute: its name (added to the pool) and its content.
    QByteArray attribute(const QByteArray &name, const QByteArray &content)
    {
        return u2(utf8(name)) + u4(quint32(content.size())) + content;
    }
    // A Code attribute holding `code` as its instructions, without handlers or attributes of its own.
    QByteArray codeAttribute(const QByteArray &code, const QByteArray &attributes = u2(0))
    {
        return attribute("Code", u2(1) + u2(1) + u4(quint32(code.size())) + code + u2(0) + attributes);
    }
    // A Code attribute with exception handlers (eight bytes each) and attributes of its own, each given
    // whole.
    QByteArray codeAttribute(const QByteArray &code, const QList<QByteArray> &handlers,
                             const QList<QByteArray> &attributes)
    {
        return attribute("Code", u2(4) + u2(4) + u4(quint32(code.size())) + code + u2(int(handlers.size())) +
                                     handlers.join() + u2(int(attributes.size())) + attributes.join());
    }

    // A field or method: access flags, name, descriptor and the attributes given whole.
    void field(int name, int descriptor, const QList<QByteArray> &attributes = {})
    {
        fields_.append(member(name, descriptor, attributes));
    }
    void method(int name, int descriptor, const QList<QByteArray> &attributes = {})
    {
        methods_.append(member(name, descriptor, attributes));
    }
    void classAttribute(const QByteArray &attribute) { classAttributes_.append(attribute); }

    int poolCount() const { return count_; }

    // The class file; this and super class are added to the pool now.
    QByteArray build()
    {
        const int self = classNamed("Built");
        const int super = classNamed("java/lang/Object");
        QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
        bytes += u2(count_) + pool_ + u2(0x21) + u2(self) + u2(super) + u2(0);
        bytes += u2(int(fields_.size())) + fields_.join();
        bytes += u2(int(methods_.size())) + methods_.join();
        bytes += u2(int(classAttributes_.size())) + classAttributes_.join();
        return bytes;
    }

  private:
    static QByteArray member(int name, int descriptor, const QList<QByteArray> &attributes)
    {
        return u2(0x09) + u2(name) + u2(descriptor) + u2(int(attributes.size())) + attributes.join();
    }

    QByteArray pool_;
    int count_ = 1;
    QList<QByteArray> fields_, methods_, classAttributes_;
};

} // namespace orvane::test
