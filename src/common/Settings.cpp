#include "common/Settings.h"

#include "common/WebAddresses.h"

#include <QFile>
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

// Why the settings file at `path` can be neither trusted nor rewritten; empty when it can (a missing
// file can). QSettings would read binary junk as keys and, on the next save, replace the file with what
// it made of it, so such a file is left alone rather than lost.
QString settingsFileProblem(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: ") + file.errorString();
    if (file.size() > kMaxSettingsFileSize)
        return QStringLiteral("is larger than 1 MiB");
    const QByteArray bytes = file.read(kMaxSettingsFileSize + 1);
    if (bytes.size() > kMaxSettingsFileSize)
        return QStringLiteral("is larger than 1 MiB");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        return QStringLiteral("is not a UTF-8 text file");
    return {};
}

void warnUnusableFile(const QString &path, const QString &problem)
{
    qWarning("Orvane: the settings file %s %s; it is ignored.", qUtf8Printable(path),
             qUtf8Printable(problem));
}

// The key's text in an INI file, if the file gives it a non-empty value.
std::optional<QString> textInFile(const QString &path, const QString &key)
{
    if (const QString problem = settingsFileProblem(path); !problem.isEmpty()) {
        warnUnusableFile(path, problem);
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
    if (const QString problem = settingsFileProblem(path); !problem.isEmpty()) {
        qWarning("Orvane: the settings file %s %s; %s is not saved.", qUtf8Printable(path),
                 qUtf8Printable(problem), qUtf8Printable(key));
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
                          const QString &defaultText)
{
    qWarning("Orvane: the setting %s is \"%s\" in %s, which is not a value it takes; using its default %s.",
             qUtf8Printable(key), qUtf8Printable(found.text),
             qUtf8Printable(placeDescription(found.source, environmentVariable)),
             qUtf8Printable(defaultText));
}

} // namespace detail

namespace settings
{

SettingValue<bool> showTextsOnly()
{
    return {QStringLiteral("View/ShowTextsOnly"), false};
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
    return {QStringLiteral("Network/RequestTimeoutMs"), std::chrono::milliseconds(20000)};
}

SettingValue<bool> readNoticePageAtStart()
{
    return {QStringLiteral("Network/ReadNoticePageAtStart"), true};
}

SettingValue<std::chrono::milliseconds> translationTimeout()
{
    return {QStringLiteral("Network/TranslationTimeoutMs"), std::chrono::milliseconds(15000)};
}

SettingValue<QString> summaryCredit()
{
    return {QStringLiteral("Texts/SummaryCredit"), QStringLiteral("更多实用工具，请访问 Pellatra 官网：") +
                                                       WebAddressUrl(WebAddress::PublisherHome)};
}

} // namespace settings

} // namespace orvane
