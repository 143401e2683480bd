#pragma once
// RequestTranslation: the text sent to the translation service, and the translation cut out of its
// answer.

#include "net/WebRequest.h"

#include <QString>

#include <atomic>
#include <optional>

namespace orvane
{

struct TranslationResult {
    bool answered = false;              // the service answered; else `error` says why not
    bool cancelled = false;             // stopped through `cancel`
    std::optional<QString> translation; // what the answer holds, when it holds one
    QString error;
};

// The address and time limit come from the settings unless given.
TranslationResult RequestTranslation(const QString &text, const QString &source, const QString &target,
                                     const std::atomic_bool *cancel = nullptr);
TranslationResult RequestTranslation(const QString &serviceRoot, const QString &text, const QString &source,
                                     const QString &target, const WebOptions &options,
                                     const std::atomic_bool *cancel = nullptr);

// The time limit and answer cap of a translation request, from the settings.
WebOptions TranslationWebOptions();

} // namespace orvane
