#include "common/WebAddresses.h"

#include <QSettings>

namespace orvane
{
namespace
{

struct AddressRow {
    WebAddress which;
    const char *name;
    const char *defaultUrl;
};

// The publisher's pages share one host.
constexpr AddressRow kAddresses[] = {
    {WebAddress::PublisherHome, "PublisherHome", "https://www.pellatra.example/"},
    {WebAddress::ProductPage, "ProductPage", "https://www.pellatra.example/Orvane.html"},
    {WebAddress::SiblingToolPage, "SiblingToolPage", "https://www.pellatra.example/Orvane-class.html"},
    {WebAddress::LanguagePatchPage, "LanguagePatchPage", "https://www.pellatra.example/language-patch.html"},
    {WebAddress::ForumBoard, "ForumBoard", "https://tieba.baidu.example/f?kw=minecraft"},
    {WebAddress::MinecraftForum, "MinecraftForum", "https://www.mcbbs.example/"},
    {WebAddress::MinecraftDownload, "MinecraftDownload", "https://www.minecraftxz.example/"},
    {WebAddress::DictionaryPage, "DictionaryPage", "https://www.pellatra.example/custom-dictionary.html"},
    {WebAddress::FeedbackPage, "FeedbackPage", "https://www.pellatra.example/Orvane.html#respond"},
    {WebAddress::TranslateService, "TranslateService", "https://translate.google.example"},
    {WebAddress::NoticePage, "NoticePage", "https://www.pellatra.example/"},
};

const AddressRow &rowOf(WebAddress which)
{
    for (const auto &row : kAddresses) {
        if (row.which == which)
            return row;
    }
    return kAddresses[0];
}

} // namespace

QString WebAddressName(WebAddress which)
{
    return QString::fromLatin1(rowOf(which).name);
}

QString WebAddressDefault(WebAddress which)
{
    return QString::fromLatin1(rowOf(which).defaultUrl);
}

QString WebAddressUrl(WebAddress which)
{
    const QString name = WebAddressName(which);
    const QByteArray env = qgetenv(QByteArray("ORVANE_URL_" + name.toUpper().toLatin1()).constData());
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    const QString settingsFile = qEnvironmentVariable("ORVANE_SETTINGS");
    if (!settingsFile.isEmpty()) {
        QSettings settings(settingsFile, QSettings::IniFormat);
        const QString value = settings.value(QStringLiteral("WebAddresses/") + name).toString();
        if (!value.isEmpty())
            return value;
    }
    return WebAddressDefault(which);
}

QList<WebAddress> AllWebAddresses()
{
    QList<WebAddress> all;
    for (const auto &row : kAddresses)
        all.append(row.which);
    return all;
}

} // namespace orvane
