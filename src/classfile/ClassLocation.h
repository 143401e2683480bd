#pragma once
// Where a class lives: a file of its own, or an entry of a jar, written "<jar path>!/<entry name>" in
// the mod list, in log lines and wherever a path names the class.

#include <QString>

namespace orvane
{

struct ClassLocation {
    QString File;  // the class file, or the jar that holds the class
    QString Entry; // the entry's name inside the jar ("a/b/Foo.class"); empty for a file of its own

    bool inJar() const { return !Entry.isEmpty(); }
    // The path that names the class: File, or File + "!/" + Entry.
    QString path() const;
    // The class's file name ("Foo.class"), as the pack's sections name classes.
    QString fileName() const;
    // How a message names a class in a jar: the jar's file name, "!/" and the entry ("mod.jar!/a/Foo.class").
    QString shortName() const;

    // Reads a path written by path(). A path holds a jar's entry when a part of it that ends in ".jar"
    // or ".zip" (any letter case) is followed by "!/" and the entry's name. Where more than one "!/"
    // could part it, the part that is a file on disk is the jar; a file on disk named by the whole
    // path is a class of its own.
    static ClassLocation fromPath(const QString &path);
    static ClassLocation inJarFile(const QString &jar, const QString &entry) { return {jar, entry}; }

    friend bool operator==(const ClassLocation &, const ClassLocation &) = default;
};

// "<jar>!/<entry>".
QString JarEntryPath(const QString &jar, const QString &entry);

// Whether a file name ends in ".jar" or ".zip", in any letter case: what the mod commands take as a jar.
bool HasJarSuffix(const QString &name);

} // namespace orvane
