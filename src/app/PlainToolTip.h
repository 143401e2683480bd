#pragma once
// The one way a tooltip carries text from outside (a path, a class or jar entry name, a pack's text):
// shown as written, never rendered as markup, so a name holding <img src=...> never makes the window
// read a file.

#include <QString>
#include <QTextDocument>

namespace orvane
{

// `text` as a tooltip shows it as written. A tooltip renders text that Qt::mightBeRichText takes for
// markup; such text is escaped and wrapped, so the only markup Qt ever gets is that escaping. Text Qt
// shows as plain anyway is handed on as it is.
inline QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace orvane
