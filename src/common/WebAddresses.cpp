/*
 * Keeps one row per web address, holding its setting name and built-in default, and builds each
 * address's setting from that row. The setting's value is the address in effect, and the
 * CheckedWebAddress functions accept it only when IsWebUrl finds an absolute http or https address
 * with a host; otherwise they return a message.
 */
#include "common/WebAddresses.h"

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
    {WebAddress::TranslationServiceRoot, "TranslationServiceRoot", "https://translate.google.com"},
    {WebAddress::NoticePage, "NoticePage", "https://www.pellatra.example/getOrvane.html"},
};

// Linear search of the table; a value with no row falls back to the first row.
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

SettingValue<QString> webAddressSetting(WebAddress which)
{
    const QString name = WebAddressName(which);
    // For ProductPage this gives the key "WebAddresses/ProductPage" and the environment variable
    // ORVANE_URL_PRODUCTPAGE.
    return {QStringLiteral("WebAddresses/") + name, WebAddressDefault(which),
            QStringLiteral("ORVANE_URL_") + name.toUpper()};
}

QString WebAddressUrl(WebAddress which)
{
    return webAddressSetting(which).value();
}

QList<WebAddress> AllWebAddresses()
{
    QList<WebAddress> all;
    // The list keeps the table's order.
    for (const auto &row : kAddresses)
        all.append(row.which);
    return all;
}

bool IsWebUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

CheckedAddress CheckedWebAddress(const QString &address, const QString &settingKey)
{
    // StrictMode makes a malformed address invalid rather than tolerantly repaired, so IsWebUrl
    // refuses it.
    const QUrl url(address, QUrl::StrictMode);
    if (IsWebUrl(url))
        return {url, {}};
    return {{}, QStringLiteral("设置%1的地址不是http或https网址，未使用：%2").arg(settingKey, address)};
}

CheckedAddress CheckedWebAddress(WebAddress which)
{
    const SettingValue<QString> setting = webAddressSetting(which);
    // The setting's own key names it in the refusal message.
    return CheckedWebAddress(setting.value(), setting.key());
}

} // namespace orvane
