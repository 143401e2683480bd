#pragma once
// A class string as a translator sees and types it: every character that would be invisible in a list
// or an edit box gets a visible mark, and what is typed with the marks is read back to the real text.
//
// The marks:
//   ·      a blank (U+0020) in the run of blanks at the start or at the end; blanks inside stay blanks
//   →      a tab;  ↵  a line feed
//   ␀ … ␟  any other character below U+0020 (U+2400 + the character); ␡ (U+2421) for DEL (U+007F)
//   {参数}  in a recipe only: U+0001, where the concatenation puts an argument
//   {常量}  in a recipe only: U+0002, where it puts a constant
// Read back, a mark stands for its character wherever it is typed, except "·": only a "·" in the run of
// "·" at the start or at the end is a blank; one in between is the dot itself.
//
// A text that holds a mark character itself keeps it through a backslash:
//   \M    the mark character M (or token) itself. Written for every →, ↵, ␀ … ␟, ␡ of the text, for a
//         {参数} or {常量} of a recipe, and for a · that would otherwise join the run at the start or the
//         end (the first one after the blanks at the start, the last one before those at the end).
//   \\    a backslash, but only in a run of backslashes right before a mark character (any "·" too) or
//         a \M: there a run of 2n backslashes is n backslashes of the text, so "\\→" is a backslash and a
//         tab, "\\\→" a backslash and an arrow. Anywhere else a backslash is just itself ("C:\mods").
// So fromVisible(toVisible(s)) is s for every string, lone surrogates included. Characters not named
// here (C1 controls, other blanks) pass through as they are.

#include <QList>
#include <QString>

namespace orvane
{

enum class VisibleTextMode {
    Plain,  // any text
    Recipe, // the recipe of a string concatenation: U+0001 and U+0002 show as {参数} and {常量}
};

// A stretch of the visible form that is a mark or an escape rather than the text's own characters.
struct VisibleMark {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const VisibleMark &, const VisibleMark &) = default;
};

// The visible form of `text`; `marks`, when given, receives the stretches to draw as marks, in order.
QString toVisible(const QString &text, VisibleTextMode mode = VisibleTextMode::Plain,
                  QList<VisibleMark> *marks = nullptr);

// The text that `visible` shows. Takes anything typed, not only what toVisible() gives.
QString fromVisible(const QString &visible, VisibleTextMode mode = VisibleTextMode::Plain);

// A message as one line that reads left to right as written, for a one-line panel: a tab is "→", a line
// feed "↵", every other control character (C0, DEL, C1) its mark ("␀" … "␟", "␡", or "[U+0085]"), and
// every character that changes the direction of what follows (U+202E, U+2066, ...) "[U+202E]". Shown
// only: nothing reads it back.
QString toOneLine(const QString &text);

} // namespace orvane
