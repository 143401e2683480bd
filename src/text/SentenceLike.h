#pragma once
// Whether a string reads like something a player reads, rather than a name or a code the program uses.
//
// The test looks at the text without what the game fills in or draws (format specifiers, § codes,
// {0} placeholders, and a concatenation recipe's argument marks U+0001 and U+0002):
//  - a Chinese, Japanese or Korean character makes one: names and codes are written in ASCII;
//  - so do two or more words (runs between blanks that hold a letter) when one of them is a plain
//    word: "Click to open", "Energy: %d RF";
//  - a single word does when it is a plain word of two letters or more, a capital first and small
//    letters after it: "Done", "Hello, %s!" — not "modid", "getValue", "CamelCaseName", "SOME_CONSTANT".
// A plain word is letters, with an apostrophe or a hyphen between two of them, opened by nothing or a
// bracket or quote and closed by sentence punctuation. So a path, an address, a resource id, a
// translation key, a version, a pattern or a placeholder alone ("textures/gui/bg.png", "http://x",
// "minecraft:stone", "key.category.mymod", "1.2.3", "[a-z]+", "{0}") reads as no sentence, while a
// sentence that names one still does.
// Code is no sentence however many words it has: a text with C-like syntax (a preprocessor line such as
// "#version 150 core", a line ending in ';' or '{', a closing brace, a shader's "uniform vec4 x;"
// declaration), a JSON or SNBT fragment ({"text":"Hi"}, ["a","b"]), a path or a command line
// ("/give @p stone", "./run.sh", "C:\mods").

#include <QStringView>

namespace orvane
{

bool ReadsLikeSentence(QStringView text);

} // namespace orvane
