#pragma once
// Every web address the product opens or reads, each a setting with a default (see Settings.h).
//
// A setting is the key <Name> in the [WebAddresses] group; its environment variable is ORVANE_URL_<NAME>
// (for example ORVANE_URL_PUBLISHERHOME). Tests use these to point the product at a loopback server.

#include "common/Settings.h"

#include <QList>
#include <QString>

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

} // namespace orvane
