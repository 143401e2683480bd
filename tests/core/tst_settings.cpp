// The settings: where a value comes from, typed values and malformed ones, writing the user's file, and
// settings files that must be neither trusted nor rewritten.

#include "TestSupport.h"
#include "common/Settings.h"
#include "common/WebAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace orvane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The metatype declarations let SettingSource and WebAddress serve as data-table columns read back
// with QFETCH.
Q_DECLARE_METATYPE(orvane::SettingSource)
Q_DECLARE_METATYPE(orvane::WebAddress)

namespace
{

// The publisher's home page when no file and no variable names another.
const QString kPublisherHome = QStringLiteral("https://www.pellatra.example/");

// "key=value" under [group], or nothing for a null value.
QByteArray iniWith(const QString &group, const QString &name, const QString &value)
{
    // A null value yields no bytes at all. An empty but non-null value still writes "name=", so
    // the file gives an empty value rather than none.
    if (value.isNull())
        return {};
    // For example, group "View", name "ShowTextsOnly" and value "true" give
    // "[View]\nShowTextsOnly=true\n".
    return (u'[' + group + u"]\n" + name + u'=' + value + u'\n').toUtf8();
}

bool writeMakingFolder(const QString &path, const QByteArray &bytes)
{
    // The parent folder is made first because the user settings folder does not exist yet in a
    // fresh home; the result is false if either step fails.
    return QDir().mkpath(QFileInfo(path).path()) && test::writeFile(path, bytes);
}

// The value in effect of one of the typed entries, as the text its files would hold.
QString typedValueText(const QString &key)
{
    // Each typed setting is turned back into text through its own codec, so a data row can state
    // its expectation as a string, e.g. a point as "120,80". Any key not matched here is read as
    // the request time limit.
    if (key == settings::showTextsOnly().key())
        return SettingCodec<bool>::toText(settings::showTextsOnly().value());
    if (key == settings::showDisplayOnly().key())
        return SettingCodec<bool>::toText(settings::showDisplayOnly().value());
    if (key == settings::windowPosition().key())
        return SettingCodec<QPoint>::toText(settings::windowPosition().value());
    return SettingCodec<std::chrono::milliseconds>::toText(settings::requestTimeout().value());
}

} // namespace

// Each test gets a fresh temporary home. Environment variables set through setVariable are undone
// in cleanup, so no row sees values left by another.
class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    // Names of every variable set during the current test, so cleanup can unset them; a name set
    // twice is listed twice, which only unsets it twice.
    QList<QByteArray> variables_;

    void setVariable(const QString &name, const QString &value)
    {
        const QByteArray variable = name.toLatin1();
        qputenv(variable.constData(), value.toUtf8());
        variables_.append(variable);
    }
    // The file ORVANE_SETTINGS is pointed at; it has an effect only once a test sets that variable
    // to this path.
    QString overrideFilePath() const { return home_->filePath(u"override.ini"_s); }

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void precedence_data();
    void precedence();
    void webAddressNames_data();
    void webAddressNames();
    void typedValues_data();
    void typedValues();

    void setValueRoundTrips_data();
    void setValueRoundTrips();
    void setValueKeepsOverridesAndOtherKeys();
    void resetRestoresTheDefault();

    void unusableFile_data();
    void unusableFile();
    void filesThatAreNoSettingsFile_data();
    void filesThatAreNoSettingsFile();
    void unreadableUserFileIsNotReplaced();
    void unwritableFolderIsReported();
};

void TestSettings::initTestCase()
{
    // Nothing here may read or write the real configuration: test mode moves the configuration folder,
    // and each test gets a home of its own below.
    QStandardPaths::setTestModeEnabled(true);
    // A value inherited from the shell running the tests would name a settings file that overrides
    // everything these tests write.
    qunsetenv("ORVANE_SETTINGS");
}

void TestSettings::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
#ifdef Q_OS_UNIX
    // The check that follows confirms userSettingsPath now lies inside the temporary home, so
    // nothing written reaches the real configuration.
    qputenv("HOME", QFile::encodeName(home_->path()));
    QVERIFY2(userSettingsPath().startsWith(home_->path()), qPrintable(userSettingsPath()));
#endif
    // A user file left behind would give values to a test that expects none.
    QFile::remove(userSettingsPath());
}

void TestSettings::cleanup()
{
    for (const QByteArray &variable : std::as_const(variables_))
        qunsetenv(variable.constData());
    variables_.clear();
    QFile::remove(userSettingsPath());
    // Resetting the pointer destroys the QTemporaryDir, which deletes the home and everything the
    // test wrote into it.
    home_.reset();
}

void TestSettings::precedence_data()
{
    // A null text: the place does not give the setting at all. An empty one: it gives an empty value.
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("overrideFile");
    QTest::addColumn<bool>("overrideFileMissing");
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<SettingSource>("source");

    const QString none;
    const QString byDefault = kPublisherHome;
    // The rows establish the order of precedence: environment, then the file named by
    // ORVANE_SETTINGS, then the user file, then the built-in default.
    QTest::newRow("nothing set") << none << none << false << none << byDefault << SettingSource::Default;
    QTest::newRow("user file") << none << none << false << u"http://user/"_s << u"http://user/"_s
                               << SettingSource::UserFile;
    QTest::newRow("settings file over user file")
        << none << u"http://override/"_s << false << u"http://user/"_s << u"http://override/"_s
        << SettingSource::SettingsFile;
    QTest::newRow("environment over both")
        << u"http://env/"_s << u"http://override/"_s << false << u"http://user/"_s << u"http://env/"_s
        << SettingSource::Environment;
    // An empty variable counts as unset, so the value falls through to the settings file.
    QTest::newRow("empty variable is unset") << u""_s << u"http://override/"_s << false << u"http://user/"_s
                                             << u"http://override/"_s << SettingSource::SettingsFile;
    // An empty value in the settings file falls through to the user file in the same way.
    QTest::newRow("empty value in settings file is unset")
        << none << u""_s << false << u"http://user/"_s << u"http://user/"_s << SettingSource::UserFile;
    // ORVANE_SETTINGS names a path that is never written; the value still comes from the user
    // file.
    QTest::newRow("settings file missing")
        << none << none << true << u"http://user/"_s << u"http://user/"_s << SettingSource::UserFile;
    // QSettings splits an unquoted value at its commas; the address is still the text as written.
    QTest::newRow("unquoted commas") << none << none << false << u"http://user/?a=1,2,3"_s
                                     << u"http://user/?a=1,2,3"_s << SettingSource::UserFile;
}

void TestSettings::precedence()
{
    QFETCH(QString, environment);
    QFETCH(QString, overrideFile);
    QFETCH(bool, overrideFileMissing);
    QFETCH(QString, userFile);
    QFETCH(QString, expected);
    QFETCH(SettingSource, source);

    const QString group = u"WebAddresses"_s, name = u"PublisherHome"_s;
    if (!environment.isNull())
        setVariable(u"ORVANE_URL_PUBLISHERHOME"_s, environment);
    // The variable is set both when the row gives the settings file a value and when it wants that
    // file missing; in the second case the path is named but not created.
    if (!overrideFile.isNull() || overrideFileMissing)
        setVariable(u"ORVANE_SETTINGS"_s, overrideFilePath());
    if (!overrideFile.isNull())
        QVERIFY(test::writeFile(overrideFilePath(), iniWith(group, name, overrideFile)));
    if (!userFile.isNull())
        QVERIFY(writeMakingFolder(userSettingsPath(), iniWith(group, name, userFile)));

    // The test checks both where the value came from and the value itself, since a correct value
    // from the wrong place would hide a precedence fault.
    QCOMPARE(WebAddressUrl(WebAddress::PublisherHome), expected);
    QCOMPARE(webAddressSetting(WebAddress::PublisherHome).source(), source);
}

void TestSettings::webAddressNames_data()
{
    // The variables and keys that scripts and tests already use to point the program elsewhere.
    QTest::addColumn<WebAddress>("which");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("key");

    // In every row the variable is ORVANE_URL_ followed by the key in capitals. A scripted
    // override depends on that spelling.
    QTest::newRow("PublisherHome") << WebAddress::PublisherHome << u"ORVANE_URL_PUBLISHERHOME"_s
                                   << u"PublisherHome"_s;
    QTest::newRow("ProductPage") << WebAddress::ProductPage << u"ORVANE_URL_PRODUCTPAGE"_s
                                 << u"ProductPage"_s;
    QTest::newRow("SiblingToolPage") << WebAddress::SiblingToolPage << u"ORVANE_URL_SIBLINGTOOLPAGE"_s
                                     << u"SiblingToolPage"_s;
    QTest::newRow("LanguagePatchPage")
        << WebAddress::LanguagePatchPage << u"ORVANE_URL_LANGUAGEPATCHPAGE"_s << u"LanguagePatchPage"_s;
    QTest::newRow("ForumBoard") << WebAddress::ForumBoard << u"ORVANE_URL_FORUMBOARD"_s << u"ForumBoard"_s;
    QTest::newRow("MinecraftForum") << WebAddress::MinecraftForum << u"ORVANE_URL_MINECRAFTFORUM"_s
                                    << u"MinecraftForum"_s;
    QTest::newRow("MinecraftDownload")
        << WebAddress::MinecraftDownload << u"ORVANE_URL_MINECRAFTDOWNLOAD"_s << u"MinecraftDownload"_s;
    QTest::newRow("DictionaryPage") << WebAddress::DictionaryPage << u"ORVANE_URL_DICTIONARYPAGE"_s
                                    << u"DictionaryPage"_s;
    QTest::newRow("FeedbackPage") << WebAddress::FeedbackPage << u"ORVANE_URL_FEEDBACKPAGE"_s
                                  << u"FeedbackPage"_s;
    QTest::newRow("TranslationServiceRoot")
        << WebAddress::TranslationServiceRoot << u"ORVANE_URL_TRANSLATIONSERVICEROOT"_s
        << u"TranslationServiceRoot"_s;
    QTest::newRow("NoticePage") << WebAddress::NoticePage << u"ORVANE_URL_NOTICEPAGE"_s << u"NoticePage"_s;
}

void TestSettings::webAddressNames()
{
    QFETCH(WebAddress, which);
    QFETCH(QString, variable);
    QFETCH(QString, key);

    // The name must equal the key and the address must be listed. The user file's value is then
    // read, and setting the variable must take over from it.
    QCOMPARE(WebAddressName(which), key);
    QVERIFY(AllWebAddresses().contains(which));
    QVERIFY(
        writeMakingFolder(userSettingsPath(), iniWith(u"WebAddresses"_s, key, u"http://127.0.0.1:9/user"_s)));
    QCOMPARE(WebAddressUrl(which), u"http://127.0.0.1:9/user"_s);
    setVariable(variable, u"http://127.0.0.1:9/env"_s);
    QCOMPARE(WebAddressUrl(which), u"http://127.0.0.1:9/env"_s);
}

void TestSettings::typedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("environment"); // null: unset
    QTest::addColumn<QString>("userFile");    // null: not in the file
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    const QString none;
    const QString flag = u"View/ShowTextsOnly"_s, flagVariable = u"ORVANE_VIEW_SHOWTEXTSONLY"_s;
    // In the environment, 1, YES and on are read as true and off as false. "maybe" in the file is
    // malformed, so the default false is used with a warning.
    QTest::newRow("flag default") << flag << flagVariable << none << none << u"false"_s << false;
    QTest::newRow("flag true in file") << flag << flagVariable << none << u"true"_s << u"true"_s << false;
    QTest::newRow("flag 1 in environment") << flag << flagVariable << u"1"_s << none << u"true"_s << false;
    QTest::newRow("flag YES in environment")
        << flag << flagVariable << u"YES"_s << none << u"true"_s << false;
    // The variable's "off" beats the file's "true", even though only the file gives the value as a
    // word.
    QTest::newRow("flag off over file")
        << flag << flagVariable << u"off"_s << u"true"_s << u"false"_s << false;
    QTest::newRow("flag malformed") << flag << flagVariable << none << u"maybe"_s << u"false"_s << true;
    const QString display = u"View/ShowDisplayOnly"_s, displayVariable = u"ORVANE_VIEW_SHOWDISPLAYONLY"_s;
    QTest::newRow("display flag default")
        << display << displayVariable << none << none << u"false"_s << false;
    QTest::newRow("display flag true in file")
        << display << displayVariable << none << u"true"_s << u"true"_s << false;
    QTest::newRow("display flag on in environment")
        << display << displayVariable << u"on"_s << none << u"true"_s << false;

    const QString limit = u"Network/RequestTimeoutMs"_s, limitVariable = u"ORVANE_NETWORK_REQUESTTIMEOUTMS"_s;
    QTest::newRow("duration default") << limit << limitVariable << none << none << u"20000"_s << false;
    QTest::newRow("duration in file") << limit << limitVariable << none << u"5000"_s << u"5000"_s << false;
    // Spaces around the number are trimmed before it is read.
    QTest::newRow("duration with spaces")
        << limit << limitVariable << u" 1750 "_s << none << u"1750"_s << false;
    // A time limit outside 1 s to 10 min is refused: 0 fails every request, and past 2^31 ms the timer
    // would wait for ever or not at all.
    QTest::newRow("duration shortest") << limit << limitVariable << none << u"1000"_s << u"1000"_s << false;
    QTest::newRow("duration longest")
        << limit << limitVariable << u"600000"_s << none << u"600000"_s << false;
    QTest::newRow("duration zero") << limit << limitVariable << none << u"0"_s << u"20000"_s << true;
    QTest::newRow("duration below a second")
        << limit << limitVariable << u"750"_s << none << u"20000"_s << true;
    QTest::newRow("duration past ten minutes")
        << limit << limitVariable << none << u"600001"_s << u"20000"_s << true;
    // 2^31 is one past the largest int; it is refused like every other value outside the range.
    QTest::newRow("duration 2^31") << limit << limitVariable << u"2147483648"_s << none << u"20000"_s << true;
    QTest::newRow("duration 2^32") << limit << limitVariable << none << u"4294967296"_s << u"20000"_s << true;
    QTest::newRow("duration letters") << limit << limitVariable << none << u"abc"_s << u"20000"_s << true;
    QTest::newRow("duration negative") << limit << limitVariable << u"-1"_s << none << u"20000"_s << true;
    QTest::newRow("duration fraction") << limit << limitVariable << none << u"1.5"_s << u"20000"_s << true;
    QTest::newRow("duration too large")
        << limit << limitVariable << u"99999999999999999999"_s << none << u"20000"_s << true;
    const QString point = u"Window/Position"_s, pointVariable = u"ORVANE_WINDOW_POSITION"_s;
    QTest::newRow("point default") << point << pointVariable << none << none << u"0,0"_s << false;
    // QSettings reads an unquoted "120,80" as a list of two strings; the setting must still read
    // it as one point.
    QTest::newRow("point in file (unquoted, a list to QSettings)")
        << point << pointVariable << none << u"120,80"_s << u"120,80"_s << false;
    // Negative coordinates and spaces around each number are accepted, and the text comes back
    // without spaces.
    QTest::newRow("point left of and above the primary screen")
        << point << pointVariable << u" -1600 , -20 "_s << none << u"-1600,-20"_s << false;
    QTest::newRow("point with one number") << point << pointVariable << none << u"120"_s << u"0,0"_s << true;
    QTest::newRow("point with three numbers")
        << point << pointVariable << u"1,2,3"_s << none << u"0,0"_s << true;
    QTest::newRow("point with letters") << point << pointVariable << none << u"x,80"_s << u"0,0"_s << true;
    // The place that gives a value decides; a good value further down is not used instead.
    QTest::newRow("malformed variable over good file")
        << limit << limitVariable << u"abc"_s << u"5000"_s << u"20000"_s << true;
}

void TestSettings::typedValues()
{
    QFETCH(QString, key);
    QFETCH(QString, variable);
    QFETCH(QString, environment);
    QFETCH(QString, userFile);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    if (!environment.isNull())
        setVariable(variable, environment);
    if (!userFile.isNull()) {
        // The key is split at its first slash into group and name, e.g. "Network/RequestTimeoutMs"
        // becomes [Network] and RequestTimeoutMs.
        const qsizetype slash = key.indexOf(u'/');
        QVERIFY(
            writeMakingFolder(userSettingsPath(), iniWith(key.left(slash), key.mid(slash + 1), userFile)));
    }
    if (warns) {
        // The warning must name the place that gave the bad value: the variable when the
        // environment gave it, otherwise the user file's path. The key, the place and "default"
        // must appear in that order.
        const QString where = environment.isNull() ? userSettingsPath() : variable;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"setting "_s + QRegularExpression::escape(key) + u".*"_s +
                                                QRegularExpression::escape(where) + u".*default"_s));
    }
    // The expected warning is registered before this read, because it is emitted during the read.
    // A missing warning fails the row too.
    QCOMPARE(typedValueText(key), expected);
}

void TestSettings::setValueRoundTrips_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("plain") << u"http://127.0.0.1:8080/"_s;
    QTest::newRow("commas") << u"http://127.0.0.1/?a=1,2"_s;
    // Each row carries text that the INI format or QSettings gives a meaning to, or would
    // otherwise change: commas, a leading @, quotes, semicolons, backslashes, non-ASCII
    // characters, a leading space.
    QTest::newRow("leading at sign") << u"@http://127.0.0.1/"_s;
    QTest::newRow("quotes, semicolon, backslash") << u"http://127.0.0.1/\"a\";b\\c"_s;
    QTest::newRow("Chinese") << u"http://127.0.0.1/汉化?词=典"_s;
    QTest::newRow("leading space") << u" http://127.0.0.1/"_s;
}

void TestSettings::setValueRoundTrips()
{
    QFETCH(QString, address);

    const SettingValue<QString> setting = webAddressSetting(WebAddress::ProductPage);
    // setValue writes the user file, so reading back must give the same text with the user file as
    // its source.
    QVERIFY(setting.setValue(address));
    QCOMPARE(setting.value(), address);
    QCOMPARE(setting.source(), SettingSource::UserFile);
}

void TestSettings::setValueKeepsOverridesAndOtherKeys()
{
    // The override file holds only the flag, and the user file holds only an address, so the test
    // can see whether either is disturbed.
    const QByteArray overrideBytes = "[View]\nShowTextsOnly=false\n";
    QVERIFY(test::writeFile(overrideFilePath(), overrideBytes));
    QVERIFY(writeMakingFolder(userSettingsPath(), "[WebAddresses]\nPublisherHome=http://kept/\n"));
    setVariable(u"ORVANE_SETTINGS"_s, overrideFilePath());

    // Written to the user's file only; the ORVANE_SETTINGS file still wins and is left as it was.
    const SettingValue<bool> flag = settings::showTextsOnly();
    QVERIFY(flag.setValue(true));
    // The write succeeded, but the override file still decides the value, and its bytes stay
    // unchanged.
    QCOMPARE(flag.value(), false);
    QCOMPARE(flag.source(), SettingSource::SettingsFile);
    QCOMPARE(test::readFile(overrideFilePath()), overrideBytes);
    // The address already in the user file survives the write of another key.
    QCOMPARE(WebAddressUrl(WebAddress::PublisherHome), u"http://kept/"_s);

    // An empty variable counts as unset, so the value the user file was given now shows through.
    setVariable(u"ORVANE_SETTINGS"_s, QString());
    QCOMPARE(flag.value(), true);
    QCOMPARE(flag.source(), SettingSource::UserFile);

    const SettingValue<std::chrono::milliseconds> limit = settings::requestTimeout();
    QVERIFY(limit.setValue(1500ms));
    // The variable beats the saved 1500 ms. Emptying it brings the saved value back, and the flag
    // written earlier is still there beside it.
    setVariable(limit.environmentVariable(), u"2500"_s);
    QCOMPARE(limit.value(), 2500ms);
    setVariable(limit.environmentVariable(), QString());
    QCOMPARE(limit.value(), 1500ms);
    QCOMPARE(flag.value(), true);
}

void TestSettings::resetRestoresTheDefault()
{
    const SettingValue<std::chrono::milliseconds> limit = settings::requestTimeout();
    QVERIFY(limit.setValue(1500ms));
    QVERIFY(settings::showTextsOnly().setValue(true));
    // reset removes the key from the user file instead of writing the default, and leaves the
    // other saved setting in place.
    QVERIFY(limit.reset());
    QCOMPARE(limit.value(), limit.defaultValue());
    QCOMPARE(limit.source(), SettingSource::Default);
    QVERIFY(!test::readFile(userSettingsPath()).contains("RequestTimeoutMs"));
    QCOMPARE(settings::showTextsOnly().value(), true);
}

void TestSettings::unusableFile_data()
{
    QTest::addColumn<bool>("userFile"); // else the file that ORVANE_SETTINGS names
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray head = "[WebAddresses]\nPublisherHome=http://file/\n";
    // Three kinds of unusable content are tried for each of the two files.
    for (const bool userFile : {true, false}) {
        const char *place = userFile ? "user file" : "settings file";
        // The length is given because the bytes begin with a NUL, which would end a C string.
        QTest::addRow("%s, binary", place) << userFile << head + QByteArray("\0\1\2\3", 4);
        QTest::addRow("%s, not UTF-8", place) << userFile << head + "Note=\xFF\xFE\n";
        // A comment line of 2^20 characters pushes the file just past 1 MiB.
        QTest::addRow("%s, over 1 MiB", place) << userFile << head + ';' + QByteArray(1 << 20, 'x') + '\n';
    }
}

void TestSettings::unusableFile()
{
    QFETCH(bool, userFile);
    QFETCH(QByteArray, bytes);

    const QString path = userFile ? userSettingsPath() : overrideFilePath();
    QVERIFY(writeMakingFolder(path, bytes));
    if (!userFile)
        setVariable(u"ORVANE_SETTINGS"_s, path);

    // The whole file is ignored and the default used, even though its first lines hold a valid
    // address.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path) + u".*ignored"_s));
    QCOMPARE(WebAddressUrl(WebAddress::PublisherHome), kPublisherHome);
    if (userFile) {
        // The user file is not rewritten either: saving fails with a warning, and the final
        // comparison shows the bytes unchanged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"PublisherHome is not saved"_s));
        QVERIFY(!webAddressSetting(WebAddress::PublisherHome).setValue(u"http://new/"_s));
    }
    QCOMPARE(test::readFile(path), bytes);
}

void TestSettings::filesThatAreNoSettingsFile_data()
{
    QTest::addColumn<bool>("userFile"); // else the file that ORVANE_SETTINGS names
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("warning");
    // Opening a pipe waits for a writer that never comes: the settings never open one.
    QTest::newRow("user file, a pipe") << true << u"pipe"_s << u"is not a regular file; it is ignored"_s;
    QTest::newRow("settings file, a pipe") << false << u"pipe"_s << u"is not a regular file; it is ignored"_s;
    QTest::newRow("settings file, a folder") << false << u"folder"_s << u"is a folder; it is ignored"_s;
    QTest::newRow("settings file, missing")
        << false << u"missing"_s << u"named by ORVANE_SETTINGS does not exist; it is ignored"_s;
}

void TestSettings::filesThatAreNoSettingsFile()
{
    QFETCH(bool, userFile);
    QFETCH(QString, kind);
    QFETCH(QString, warning);
    const QString path = userFile ? userSettingsPath() : overrideFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
#ifdef Q_OS_UNIX
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
    if (kind == u"pipe")
        QSKIP("makes a named pipe");
#endif
    if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    if (!userFile)
        setVariable(u"ORVANE_SETTINGS"_s, path);

    // Settings are read afresh on every use; the warning comes once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path + u' ' + warning)));
    QTest::failOnWarning(QRegularExpression(u"."_s));
    // Three reads of the address and one read of another setting all give defaults, proving the
    // file is checked on each use but reported only once.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(WebAddressUrl(WebAddress::PublisherHome), kPublisherHome);
    QCOMPARE(settings::requestTimeout().value(), std::chrono::milliseconds(20000));
}

void TestSettings::unreadableUserFileIsNotReplaced()
{
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        QSKIP("root may read any file");
    const QByteArray bytes = "[WebAddresses]\nPublisherHome=http://file/\n";
    QVERIFY(writeMakingFolder(userSettingsPath(), bytes));
    // Write-only permission leaves a file that exists but cannot be read.
    QVERIFY(QFile::setPermissions(userSettingsPath(), QFileDevice::WriteOwner));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read.*ignored"_s));
    QCOMPARE(WebAddressUrl(WebAddress::PublisherHome), kPublisherHome);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ProductPage is not saved"_s));
    // Saving is refused as well, so the unreadable file is not replaced by one holding only the
    // new key.
    QVERIFY(!webAddressSetting(WebAddress::ProductPage).setValue(u"http://new/"_s));

    // Read permission is restored so the bytes can be compared and the temporary home deleted.
    QVERIFY(QFile::setPermissions(userSettingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(test::readFile(userSettingsPath()), bytes);
#else
    QSKIP("makes a file unreadable through POSIX permissions");
#endif
}

void TestSettings::unwritableFolderIsReported()
{
    // A plain file where the settings folder belongs: no folder can be made there, not even by root.
    const QString folder = QFileInfo(userSettingsPath()).path();
    QVERIFY(writeMakingFolder(folder, "not a folder"));

    // The warning must name the setting that could not be saved.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be written; View/ShowTextsOnly"_s));
    QVERIFY(!settings::showTextsOnly().setValue(true));
    // The failed save changes nothing: the value stays the default, and the file in the folder's
    // place keeps its bytes.
    QCOMPARE(settings::showTextsOnly().value(), false);
    QCOMPARE(test::readFile(folder), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
