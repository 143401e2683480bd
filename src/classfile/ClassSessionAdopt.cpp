// Taking over a class from another session, so that work done on a worker thread shows in the window.

#include "classfile/ClassSession.h"

namespace orvane
{

void ClassSession::AdoptClass(ClassSession &from)
{
    ClassHexText = std::move(from.ClassHexText);
    ClassFileName = std::move(from.ClassFileName);
    location_ = std::move(from.location_);
    StringEntries = std::move(from.StringEntries);
    openedBytes_ = std::move(from.openedBytes_);
    scannedRows_ = from.scannedRows_;
    recipeRows_ = std::move(from.recipeRows_);
    splits_ = std::move(from.splits_);
    lastRefusal_ = from.lastRefusal_;
    knownState_ = from.knownState_;
    lastSaveOutcome_ = from.lastSaveOutcome_;
    HexLengthBefore = from.HexLengthBefore;
    HexLengthAfter = from.HexLengthAfter;
    SearchKeyword.clear();
    SearchNextIndex = 0;
    const bool modified = from.DataModified;
    from.ClassHexText = HexImage();
    from.StringEntries.clear();
    from.recipeRows_.clear();
    from.splits_.clear();
    from.ShownRows.clear();
    from.DataModified = false;

    FillClassList(false);
    DataModified = false;
    Q_EMIT classOpened();
    int lastReplaced = -1;
    for (int i = 0; i < StringEntries.size(); ++i) {
        if (StringEntries[i].Replaced)
            lastReplaced = i;
    }
    if (lastReplaced < 0)
        return;
    Q_EMIT entriesChanged();
    Q_EMIT entryReplaced(lastReplaced);
    DataModified = modified;
    // Replacements that are no longer modified were saved by the run.
    if (!modified)
        Q_EMIT classSaved(SaveCaller::SaveButton);
}

} // namespace orvane
