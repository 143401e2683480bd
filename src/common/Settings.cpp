#include "common/Settings.h"

#include "common/WebAddresses.h"

#include "common/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

namespace orvane
{
namespace
{

// Settings files are a few lines; anything this big was put there by mistake and is not read.
constexpr qint64 kMaxSettingsFileSize = 1 << 20;

// Fails, saying why, when the settings file at `path` can be neither trusted nor rewritten (a missing
// file can). QSettings would read binary junk as keys and, on the next save, replace the file with what
// it made of it, so such a file is left alone rather than lost. A pipe or a device is never opened: its
// open alone can wait for ever.
Outcome checkSettingsFile(const QString &path)
{
    const Result<QByteArray, ReadFailure> read = readWholeFile(path, kMaxSettingsFileSize);
    if (!read) {
        switch (read.failure().kind) {
        case ReadError::Missing:
            return {};
        case ReadError::Folder:
            return Failure{QStringLiteral("is a folder")};
        case ReadError::NotRegularFile:
            return Failure{QStringLiteral("is not a regular file")};
        case ReadError::TooBig:
            return Failure{QStringLiteral("is larger than 1 MiB")};
        case ReadError::Unreadable:
            return Failure{QStringLiteral("cannot be read: ") + read.failure().reason};
        }
    }
    const QByteArray &bytes = read.value();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        return Failure{QStringLiteral("is not a UTF-8 text file")};
    return {};
}

// Settings are read afresh on every use, so the same warning would come again and again; it is printed
// the first time only.
void warnOnce(const QString &message)
{
    static QMutex mutex;
    static QSet<QString> printed;
    {
        const QMutexLocker lock(&mutex);
        if (printed.contains(message))
            return;
        printed.insert(message);
    }
    qWarning("%s", qUtf8Printable(message));
}

void warnUnusableFile(const QString &path, const QString &problem)
{
    warnOnce(QStringLiteral("Orvane: the settings file %1 %2; it is ignored.").arg(path, problem));
}

// The key's text in an INI file, if the file gives it a non-empty value.
std::optional<QString> textInFile(const QString &path, const QString &key)
{
    if (const Outcome usable = checkSettingsFile(path); !usable) {
        warnUnusableFile(path, usable.reason());
        return std::nullopt;
    }
    const QSettings file(path, QSettings::IniFormat);
    const QVariant value = file.value(key);
    // An unquoted value with commas reads back as a list; the user meant the text as written.
    const QString text =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString placeDescription(SettingSource source, const QString &environmentVariable)
{
    switch (source) {
    case SettingSource::Environment:
        return QStringLiteral("the environment variable ") + environmentVariable;
    case SettingSource::SettingsFile:
        return qEnvironmentVariable("ORVANE_SETTINGS");
    case SettingSource::UserFile:
        return userSettingsPath();
    case SettingSource::Default:
        break;
    }
    return QStringLiteral("its default");
}

} // namespace

QString userSettingsPath()
{
    // Computed rather than asked of QSettings, which would read the file before it is checked and keeps
    // the first answer for the life of the process.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/Orvane/orvane.ini");
}

std::optional<bool> SettingCodec<bool>::fromText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"true" || word == u"1" || word == u"yes" || word == u"on")
        return true;
    if (word == u"false" || word == u"0" || word == u"no" || word == u"off")
        return false;
    return std::nullopt;
}

QString SettingCodec<bool>::toText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<std::chrono::milliseconds>
SettingCodec<std::chrono::milliseconds>::fromText(const QString &text)
{
    bool ok = false;
    const qlonglong count = text.trimmed().toLongLong(&ok);
    if (!ok || count < 0)
        return std::nullopt;
    return std::chrono::milliseconds(count);
}

QString SettingCodec<std::chrono::milliseconds>::toText(std::chrono::milliseconds value)
{
    return QString::number(value.count());
}

std::optional<QPoint> SettingCodec<QPoint>::fromText(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool xOk = false, yOk = false;
    const int x = parts[0].trimmed().toInt(&xOk), y = parts[1].trimmed().toInt(&yOk);
    if (!xOk || !yOk)
        return std::nullopt;
    return QPoint(x, y);
}

QString SettingCodec<QPoint>::toText(QPoint value)
{
    return QString::number(value.x()) + u',' + QString::number(value.y());
}

namespace detail
{

QString defaultEnvironmentVariable(const QString &key)
{
    QString name = QStringLiteral("ORVANE_") + key.toUpper();
    name.replace(u'/', u'_');
    return name;
}

std::optional<SettingText> readSettingText(const QString &key, const QString &environmentVariable)
{
    if (QString text = qEnvironmentVariable(environmentVariable.toLatin1().constData()); !text.isEmpty())
        return SettingText{std::move(text), SettingSource::Environment};
    if (const QString path = qEnvironmentVariable("ORVANE_SETTINGS"); !path.isEmpty()) {
        // The user named this file: that it is not there is worth saying.
        if (!QFileInfo::exists(path))
            warnUnusableFile(path, QStringLiteral("named by ORVANE_SETTINGS does not exist"));
        if (std::optional<QString> text = textInFile(path, key))
            return SettingText{std::move(*text), SettingSource::SettingsFile};
    }
    if (const QString path = userSettingsPath(); !path.isEmpty()) {
        if (std::optional<QString> text = textInFile(path, key))
            return SettingText{std::move(*text), SettingSource::UserFile};
    }
    return std::nullopt;
}

bool writeUserSettingText(const QString &key, const QString &text)
{
    const QString path = userSettingsPath();
    if (path.isEmpty()) {
        qWarning("Orvane: this system names no folder for settings; %s is not saved.", qUtf8Printable(key));
        return false;
    }
    if (const Outcome usable = checkSettingsFile(path); !usable) {
        qWarning("Orvane: the settings file %s %s; %s is not saved.", qUtf8Printable(path),
                 qUtf8Printable(usable.reason()), qUtf8Printable(key));
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    if (text.isEmpty())
        file.remove(key);
    else
        file.setValue(key, text);
    file.sync();
    if (file.status() != QSettings::NoError) {
        qWarning("Orvane: the settings file %s could not be written; %s is not saved.", qUtf8Printable(path),
                 qUtf8Printable(key));
        return false;
    }
    return true;
}

void warnMalformedSetting(const QString &key, const QString &environmentVariable, const SettingText &found,
                          const QString &defaultText, const QString &accepted)
{
    const QString takes = accepted.isEmpty() ? QStringLiteral("a value it takes")
                                             : QStringLiteral("a value it takes (%1)").arg(accepted);
    warnOnce(
        QStringLiteral("Orvane: the setting %1 is \"%2\" in %3, which is not %4; using its default %5.")
            .arg(key, found.text, placeDescription(found.source, environmentVariable), takes, defaultText));
}

} // namespace detail

namespace settings
{

namespace
{
// A web request's time limit: shorter fails every request, longer looks like a hang (and past 24 days no
// timer can count it).
constexpr std::chrono::milliseconds kShortestTimeLimit{1000};
constexpr std::chrono::milliseconds kLongestTimeLimit{600000};
} // namespace

SettingValue<bool> showTextsOnly()
{
    return {QStringLiteral("View/ShowTextsOnly"), false};
}

SettingValue<bool> showDisplayOnly()
{
    return {QStringLiteral("View/ShowDisplayOnly"), false};
}

SettingValue<bool> languageIntoMod()
{
    return {QStringLiteral("ModWork/LanguageIntoMod"), true};
}

SettingValue<QString> resourcePackVersions()
{
    return {QStringLiteral("ModWork/ResourcePackVersions"), QStringLiteral("1.20–1.20.1")};
}

SettingValue<QString> classFolder()
{
    return {QStringLiteral("Dialogs/ClassFolder"), QString()};
}

SettingValue<QString> packFolder()
{
    return {QStringLiteral("Dialogs/PackFolder"), QString()};
}

SettingValue<QString> jarFolder()
{
    return {QStringLiteral("Dialogs/JarFolder"), QString()};
}

SettingValue<QPoint> windowPosition()
{
    return {QStringLiteral("Window/Position"), QPoint()};
}

SettingValue<std::chrono::milliseconds> requestTimeout()
{
    return SettingValue<std::chrono::milliseconds>(QStringLiteral("Network/RequestTimeoutMs"),
                                                   std::chrono::milliseconds(20000))
        .withRange(kShortestTimeLimit, kLongestTimeLimit);
}

SettingValue<bool> readNoticePageAtStart()
{
    return {QStringLiteral("Network/ReadNoticePageAtStart"), true};
}

SettingValue<std::chrono::milliseconds> translationTimeout()
{
    return SettingValue<std::chrono::milliseconds>(QStringLiteral("Network/TranslationTimeoutMs"),
                                                   std::chrono::milliseconds(15000))
        .withRange(kShortestTimeLimit, kLongestTimeLimit);
}

SettingValue<QString> summaryCredit()
{
    return {QStringLiteral("Texts/SummaryCredit"), QStringLiteral("更多实用工具，请访问 Pellatra 官网：") +
                                                       WebAddressUrl(WebAddress::PublisherHome)};
}

} // namespace settings

} // namespace orvane
