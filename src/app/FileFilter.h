#pragma once
// File dialog filters: from the "description|pattern|description|pattern" form the core uses to the
// name filters of a Qt file dialog.

#include <QString>
#include <QStringList>

namespace orvane
{

// "class格式文件(*.class)|*.class" gives "class格式文件(*.class)"; "Text|*.txt;*.log" gives
// "Text (*.txt *.log)". A description without a pattern matches every file.
QStringList QtNameFilters(const QString &filter);

} // namespace orvane
