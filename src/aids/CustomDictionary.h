#pragma once
// The two dictionary commands, "查询词典" and "添加到词典", with the messages the user sees.

#include "aids/Dictionary.h"
#include "common/UserPort.h"

#include <QList>
#include <QString>

namespace orvane
{

struct LookUpOutcome {
    QString text;                  // the edit's text afterwards
    bool openDownloadPage = false; // the user chose to fetch the missing file
    QString panelText;             // the dictionary's state after a load; empty to keep it
};

class CustomDictionary
{
  public:
    explicit CustomDictionary(UserPort &port) : port_(port) {}

    // DictionaryEntries: filled by the first lookup that finds an entry, then kept for the run.
    const DictionaryEntries &entries() const { return entries_; }

    // LookUpDictionary with the file at `path` and the edit's text.
    LookUpOutcome LookUpDictionary(const QString &path, const QString &text);

    // AddToDictionary with the (string, replacement) pairs of the replaced rows the list shows.
    void AddToDictionary(const QString &path, bool listHasRows, const QList<DictionaryEntry> &pairs);

  private:
    UserPort &port_;
    DictionaryEntries entries_;
};

} // namespace orvane
