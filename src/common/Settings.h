#pragma once
// The program's settings: typed entries, each with its key and default, read from four places.
//
// A setting's value is taken from the first of these that gives it a non-empty value:
//   1. the environment variable of the entry (ORVANE_<GROUP>_<NAME>, upper case, unless the entry names
//      another one; the web addresses keep ORVANE_URL_<NAME>);
//   2. the INI file that the environment variable ORVANE_SETTINGS names;
//   3. the user's configuration file, userSettingsPath(): Orvane/orvane.ini in the system's folder for
//      configuration (~/.config, or $XDG_CONFIG_HOME, on Linux);
//   4. the entry's default.
// The place that gives a value decides: when its text is not a value of the entry's type ("abc" for a
// duration) or outside the entry's range, the default is used and a warning names the setting and the
// place, rather than a value from a place the user did not mean. Each warning is printed once a run.
// setValue() writes the user's file only, so an override still wins.
//
// The entries besides the web addresses are listed at the end of this file; the web addresses are the
// [WebAddresses] group, listed in WebAddresses.h.

#include <QPoint>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace orvane
{

enum class SettingSource {
    Default,
    UserFile,     // the user's configuration file
    SettingsFile, // the file named by ORVANE_SETTINGS
    Environment,
};

// Where the user's configuration file is (it need not exist yet); empty when the system names no folder.
QString userSettingsPath();

// How a type is written as text in the files and the environment. Defined for the types entries use.
template <typename T> struct SettingCodec;
template <> struct SettingCodec<bool> {
    // true/false, 1/0, yes/no, on/off, in any case.
    static std::optional<bool> fromText(const QString &text);
    static QString toText(bool value);
};
template <> struct SettingCodec<std::chrono::milliseconds> {
    // A whole number of milliseconds, not negative.
    static std::optional<std::chrono::milliseconds> fromText(const QString &text);
    static QString toText(std::chrono::milliseconds value);
};
template <> struct SettingCodec<QPoint> {
    // Two whole numbers, x and y, separated by a comma: "120,80". Either may be negative (a screen to
    // the left of or above the primary one).
    static std::optional<QPoint> fromText(const QString &text);
    static QString toText(QPoint value);
};
template <> struct SettingCodec<QString> {
    static std::optional<QString> fromText(const QString &text) { return text; }
    static QString toText(const QString &value) { return value; }
};

namespace detail
{
struct SettingText {
    QString text;
    SettingSource source = SettingSource::Default;
};
// The text of the first place that gives the key a non-empty value; nothing when none does.
std::optional<SettingText> readSettingText(const QString &key, const QString &environmentVariable);
// Writes to (or, with an empty text, removes from) the user's file through QSettings, which keeps every
// key but not comments. False when the file could not be written, or when it exists but is not a
// readable UTF-8 text file of at most 1 MiB, since rewriting it would lose what it holds.
bool writeUserSettingText(const QString &key, const QString &text);
// `accepted`, when not empty, says which values the setting takes ("1000 to 600000").
void warnMalformedSetting(const QString &key, const QString &environmentVariable, const SettingText &found,
                          const QString &defaultText, const QString &accepted);
QString defaultEnvironmentVariable(const QString &key);
} // namespace detail

template <typename T> class SettingValue
{
  public:
    // `key` is "Group/Name"; without `environmentVariable`, the variable is ORVANE_GROUP_NAME.
    SettingValue(QString key, T defaultValue, QString environmentVariable = {})
        : key_(std::move(key)), default_(std::move(defaultValue)),
          environmentVariable_(environmentVariable.isEmpty() ? detail::defaultEnvironmentVariable(key_)
                                                             : std::move(environmentVariable))
    {
    }

    const QString &key() const { return key_; }
    const T &defaultValue() const { return default_; }
    const QString &environmentVariable() const { return environmentVariable_; }

    // Only values from `lowest` to `highest` are taken; any other is malformed, so its default is used
    // with a warning. For limits whose extremes make no sense (a time limit of 0, or of years).
    SettingValue withRange(T lowest, T highest) &&
    {
        accepted_ =
            SettingCodec<T>::toText(lowest) + QStringLiteral(" to ") + SettingCodec<T>::toText(highest);
        accepts_ = [lowest, highest](const T &value) { return lowest <= value && value <= highest; };
        return std::move(*this);
    }

    // Read afresh on every call, so a change by another instance of the program is seen.
    T value() const { return resolve().first; }
    // The place value() comes from; Default also when that place's text was malformed.
    SettingSource source() const { return resolve().second; }

    // Writes the user's file; false when it could not (the setting then keeps its old value).
    bool setValue(const T &value) const
    {
        return detail::writeUserSettingText(key_, SettingCodec<T>::toText(value));
    }
    // Removes the setting from the user's file, so the default (or an override) applies again.
    bool reset() const { return detail::writeUserSettingText(key_, QString()); }

  private:
    std::pair<T, SettingSource> resolve() const
    {
        const std::optional<detail::SettingText> found = detail::readSettingText(key_, environmentVariable_);
        if (!found)
            return {default_, SettingSource::Default};
        std::optional<T> parsed = SettingCodec<T>::fromText(found->text);
        if (parsed && (!accepts_ || accepts_(*parsed)))
            return {std::move(*parsed), found->source};
        detail::warnMalformedSetting(key_, environmentVariable_, *found, SettingCodec<T>::toText(default_),
                                     accepted_);
        return {default_, SettingSource::Default};
    }

    QString key_;
    T default_;
    QString environmentVariable_;
    std::function<bool(const T &)> accepts_; // empty: every value of the type
    QString accepted_;
};

namespace settings
{
// View/ShowTextsOnly, default false: the remembered state of the window's "只显示文本" check box.
SettingValue<bool> showTextsOnly();
// View/ShowDisplayOnly, default false: the remembered state of the window's "只显示界面文本" check box.
SettingValue<bool> showDisplayOnly();
// ModWork/LanguageIntoMod, default true: where "保存全部" of the mod-wide list puts the language files'
// translations — into the mod's own Chinese files (true) or a resource pack (false); the window writes it.
SettingValue<bool> languageIntoMod();
// ModWork/ResourcePackVersions, default "1.20–1.20.1": the game versions last chosen for a resource pack.
SettingValue<QString> resourcePackVersions();
// Dialogs/ClassFolder, default empty: the folder the class file dialog last opened a file in, where it
// starts next time. Empty (or a folder that is gone): the dialog's own choice.
SettingValue<QString> classFolder();
// Dialogs/PackFolder, default empty: the same for the language pack dialogs, opening and saving alike.
SettingValue<QString> packFolder();
// Dialogs/JarFolder, default empty: the same for the dialog of a mod's jar.
SettingValue<QString> jarFolder();
// Window/Position, default (0,0) but not applied: where the window's top left corner was when it was
// last closed. The window is centred while the setting comes from its default or names no point on a
// screen.
SettingValue<QPoint> windowPosition();
// Network/RequestTimeoutMs, default 20000, from 1000 to 600000 (1 s to 10 min): how long a web request
// may take before it is given up; the read of the notice page (WebAddresses/NoticePage) waits this long
// at most.
SettingValue<std::chrono::milliseconds> requestTimeout();
// Network/ReadNoticePageAtStart, default true: whether the notice page is read shortly after start, for
// the usage counts, the update offer and the notices. Off, the program reaches no address at start;
// "检查更新" still reads the page when asked.
SettingValue<bool> readNoticePageAtStart();
// Network/TranslationTimeoutMs, default 15000, from 1000 to 600000: how long "谷歌翻译" waits for the
// whole answer.
SettingValue<std::chrono::milliseconds> translationTimeout();
// Texts/SummaryCredit: the closing line of the box that ends "一键汉化", crediting the publisher's site by
// its name and web address. Its default names the address in effect of WebAddresses/PublisherHome.
SettingValue<QString> summaryCredit();
} // namespace settings

} // namespace orvane
