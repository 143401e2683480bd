#pragma once
// The commands of orvane-cli, each given the arguments after its name; each returns the exit status.

#include <QByteArray>
#include <QList>

namespace orvane::cli
{

// On one class file and a language pack (ClassCommands.cpp).
int runStrings(QList<QByteArray> args);
int runReplace(QList<QByteArray> args);
int runApply(const QList<QByteArray> &args);
int runCheck(QList<QByteArray> args);

// On a mod folder, a mod's jar or a mods folder (ModCommands.cpp).
int runIndex(const QList<QByteArray> &args);
int runLocalise(const QList<QByteArray> &args);
int runExport(QList<QByteArray> args);

// On a whole mod without a pack: a class folder, a mod's jar or a mods folder (SurveyCommands.cpp).
int runSurvey(const QList<QByteArray> &args);
int runExtract(const QList<QByteArray> &args);

// On a mod's language files (LangCommands.cpp).
int runLang(const QList<QByteArray> &args);

// On the web translation service (WebCommands.cpp).
int runTranslate(const QList<QByteArray> &args);

} // namespace orvane::cli
