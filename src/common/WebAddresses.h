#pragma once
// Every web address the product opens or reads, each a named setting with a default.
//
// A setting is overridden at run time by the environment variable ORVANE_URL_<NAME> (for example
// ORVANE_URL_PUBLISHERHOME), or by the key <Name> in the [WebAddresses] group of the settings file
// named by ORVANE_SETTINGS (an INI file). Tests use this to point the product at a loopback server.

#include <QString>
#include <QStringList>

namespace orvane
{

enum class WebAddress {
    PublisherHome,     // the publisher's home page
    ProductPage,       // this tool's product page (also the download page)
    SiblingToolPage,   // the class comparison and text extraction tool of the same series
    LanguagePatchPage, // the recommended language patch
    ForumBoard,        // the Minecraft board on a Chinese discussion-board service
    MinecraftForum,    // a Chinese Minecraft forum's home page
    MinecraftDownload, // a Chinese Minecraft download site's home page
    DictionaryPage,    // how to use the custom dictionary
    FeedbackPage,      // the comment section of the product page
    TranslateService,  // the web translation service (scheme and host)
    NoticePage,        // the publisher page read for usage counts, version and notices
};

// The setting's name, as used in the environment variable and the settings file.
QString WebAddressName(WebAddress which);
// The address in effect: override if one is set, else the default.
QString WebAddressUrl(WebAddress which);
// The built-in default.
QString WebAddressDefault(WebAddress which);
QList<WebAddress> AllWebAddresses();

} // namespace orvane
