#pragma once
// A well-formed class holding a string of every kind, for the tests of what each kind allows.

#include "ClassBuilder.h"

namespace orvane::test
{

// The listed strings and their kinds: "Hello there" text; "Never referred" unused; "Open" and "Shut"
// both a method name and a String (shared); "close", "Built" and "Code" names; "Menu" once as a name
// and once, in another entry, as a text; "Stray bytes" the bytes 01 00 0B inside code; after them the
// recipe "Got \x01 of \x02", whose constant is "Extra". With `poolCount` above what these need, Integer
// entries fill the pool up to that constant_pool_count (65535 at most: a full pool).
inline QByteArray makeKindClass(int poolCount = 0)
{
    ClassBuilder b;
    b.string(b.utf8("Hello there"));
    b.utf8("Never referred");
    const int open = b.utf8("Open");
    b.string(open);
    const int shut = b.utf8("Shut");
    b.string(shut);
    const int descriptor = b.utf8("()V");
    b.method(b.utf8("Menu"), descriptor);
    b.string(b.utf8("Menu"));
    const int factory = b.methodref(b.classNamed("java/lang/invoke/StringConcatFactory"),
                                    b.nameAndType(b.utf8("makeConcatWithConstants"),
                                                  b.utf8("(Ljava/lang/invoke/MethodHandles$Lookup;)V")));
    const QByteArray bootstraps = u2(1) + u2(b.methodHandle(6, factory)) + u2(2) +
                                  u2(b.string(b.utf8("Got \x01 of \x02"))) + u2(b.string(b.utf8("Extra")));
    b.classAttribute(b.attribute("BootstrapMethods", bootstraps));
    b.method(open, descriptor, {b.codeAttribute(QByteArray("\x11\x01\x00\x0BStray bytes\xB1", 15))});
    b.method(shut, descriptor);
    b.method(b.utf8("close"), descriptor);
    // build() adds two classes and their names.
    while (b.poolCount() < poolCount - 4)
        b.integer(quint32(b.poolCount()));
    return b.build();
}

} // namespace orvane::test
