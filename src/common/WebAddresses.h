#pragma once
// Every web address the product opens or reads, each a setting with a default (see Settings.h).
//
// A setting is the key <Name> in the [WebAddresses] group; its environment variable is ORVANE_URL_<NAME>
// (for example ORVANE_URL_PUBLISHERHOME). Tests use these to point the product at a loopback server.

#include "common/Settings.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace orvane
{

enum class WebAddress {
    PublisherHome,          // the publisher's home page
    ProductPage,            // this tool's product page (also the download page)
    SiblingToolPage,        // the class comparison and text extraction tool of the same series
    LanguagePatchPage,      // the recommended language patch
    ForumBoard,             // the Minecraft board on a Chinese discussion-board service
    MinecraftForum,         // a Chinese Minecraft forum's home page
    MinecraftDownload,      // a Chinese Minecraft download site's home page
    DictionaryPage,         // how to use the custom dictionary
    FeedbackPage,           // the comment section of the product page
    TranslationServiceRoot, // the web translation service (scheme and host, no trailing "/")
    NoticePage,             // the publisher page read for usage counts, version and notices
};

// The setting's name, as used in the environment variable and the settings files.
QString WebAddressName(WebAddress which);
// The address in effect: the environment, the ORVANE_SETTINGS file, the user's file, else the default.
QString WebAddressUrl(WebAddress which);
// The built-in default.
QString WebAddressDefault(WebAddress which);
// The address as a setting, to read where it comes from or to change it in the user's file.
SettingValue<QString> webAddressSetting(WebAddress which);
QList<WebAddress> AllWebAddresses();

// Whether an address may be read or handed to the browser: an absolute http or https address with a
// host. A file, a script, a program or a path is not, wherever the address came from.
bool IsWebUrl(const QUrl &url);

// The address in effect, or why it is not used: a setting that names anything but an http or https
// address is refused with a message naming the setting, so a changed setting can never make the program
// read a local file or start a program.
struct CheckedAddress {
    QUrl url;      // empty when refused
    QString error; // empty when the address is used

    bool ok() const { return error.isEmpty(); }
};
CheckedAddress CheckedWebAddress(WebAddress which);
// The same check for an address the caller already holds, given the setting's name for the message.
CheckedAddress CheckedWebAddress(const QString &address, const QString &settingKey);

} // namespace orvane
