// Handing a pack and its rows on show between two LanguagePack objects, so that a run on a worker
// thread works from the pack the window imported and the window shows what the run left.

#include "langpack/LanguagePack.h"

namespace orvane
{

void LanguagePack::SharePackOf(const LanguagePack &other)
{
    LanguagePackFileName = other.LanguagePackFileName;
    LanguageSections = other.LanguageSections;
    lastSection_ = other.lastSection_;
    file_ = other.file_;
    module_ = other.module_;
    moduleClasses_ = other.moduleClasses_;
    fileState_ = other.fileState_;
}

void LanguagePack::AdoptLanguageText(const LanguagePack &other)
{
    LanguageTextSection = other.LanguageTextSection;
    LanguageTextRows = other.LanguageTextRows;
    Q_EMIT rowsChanged();
    setMatched(other.LanguageTextMatched);
}

} // namespace orvane
