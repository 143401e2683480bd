// Which strings read like something a player reads: texts of the game's screens against the names,
// paths, keys and codes a program uses.

#include "text/SentenceLike.h"
#include "text/TranslationCheck.h"

#include <QTest>

using namespace orvane;

// Table-driven checks of ReadsLikeSentence and WithoutFormatting. Each row gives a text and the
// exact answer expected.
class TestSentenceLike : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void readsLikeSentence_data();
    void readsLikeSentence();
    void withoutFormatting_data();
    void withoutFormatting();
};

void TestSentenceLike::readsLikeSentence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sentence");

    const auto add = [](const char *name, const QString &text, bool sentence) {
        QTest::newRow(name) << text << sentence;
    };

    // What a player reads.
    add("words", u"Click to open"_qs, true);
    // A specifier between words still reads as a sentence; the row with nothing but specifiers and
    // a percent sign does not.
    add("a greeting with a specifier", u"Hello, %s!"_qs, true);
    add("a colour code before the word", u"§6Warning: low power"_qs, true);
    // Scripts written without spaces or capitals pass on their own, while a single lower-case
    // Latin word such as the mod id row is refused.
    add("Chinese", u"你好"_qs, true);
    add("Japanese kana", u"ようこそ"_qs, true);
    add("a specifier between words", u"Energy: %d RF"_qs, true);
    add("an indexed specifier", u"%1$s has joined the game"_qs, true);
    // One capitalised word is enough, but a lone capital letter or a word in capitals only is
    // refused further down.
    add("one capitalised word", u"Done"_qs, true);
    add("one word with a colour code", u"§aOptions"_qs, true);
    add("one word and punctuation", u"Warning!"_qs, true);
    add("an apostrophe", u"Don't"_qs, true);
    add("a hyphen", u"Re-roll"_qs, true);
    add("a quoted word", u"\"Start\""_qs, true);
    add("words beyond ASCII", u"Énergie basse"_qs, true);
    // The control character between the words does not count against the text; the row made only
    // of such characters and a slash is refused.
    add("a recipe", u"Energy: \u0001 FE"_qs, true);
    add("a message format", u"Loaded {0} recipes"_qs, true);
    // A path or address inside a sentence does not spoil it, though the same kinds of text on
    // their own are refused below.
    add("a sentence naming a path", u"Missing textures/gui/bg.png"_qs, true);
    add("a sentence naming an address", u"See https://example.org for more"_qs, true);
    add("blanks other than the space", u"Press\tany\nkey"_qs, true);
    add("lower case words", u"press any key"_qs, true);

    // What the program uses.
    add("a mod id", u"modid"_qs, false);
    add("a texture path", u"textures/gui/bg.png"_qs, false);
    add("a registry id", u"minecraft:stone"_qs, false);
    add("a translation key", u"key.category.mymod"_qs, false);
    add("a method name", u"getValue"_qs, false);
    // Two specifiers joined by an underscore leave no word, so this is refused.
    add("specifiers joined", u"%s_%d"_qs, false);
    add("a class's name", u"CamelCaseName"_qs, false);
    add("a constant's name", u"SOME_CONSTANT"_qs, false);
    add("an address", u"http://x"_qs, false);
    add("a placeholder", u"{0}"_qs, false);
    add("a pattern", u"[a-z]+"_qs, false);
    add("a version", u"1.2.3"_qs, false);
    add("a qualified name", u"net.minecraft.client.Minecraft"_qs, false);
    add("a descriptor", u"(Ljava/lang/String;)V"_qs, false);
    add("an NBT key", u"Energy_Stored"_qs, false);
    // Two words separated by a space are still refused, so the number of words alone does not
    // decide.
    add("two ids", u"minecraft:stone minecraft:dirt"_qs, false);
    add("a capital alone", u"X"_qs, false);
    add("capitals", u"NORTH"_qs, false);
    // Null text and text of blanks only are both refused.
    add("empty", QString(), false);
    add("blanks", u"   "_qs, false);
    add("a specifier alone", u"%d%%"_qs, false);
    add("a colour code alone", u"§r"_qs, false);
    add("a recipe of marks", u"\u0001/\u0001"_qs, false);

    // Code handed to other code, however many words it has.
    add("a shader's version line", u"#version 150 core"_qs, false);
    add("a shader's define", u"#define MAX_LIGHTS 4"_qs, false);
    add("a uniform declaration", u"uniform vec4 iris_ColorModulator;"_qs, false);
    add("an input declaration", u"in vec3 Position;"_qs, false);
    add("a layout declaration", u"layout(location = 0) out vec4 fragColor;"_qs, false);
    add("a statement", u"gl_Position = ProjMat * ModelViewMat * vec4(Position, 1.0);"_qs, false);
    add("a block opened", u"void main() {"_qs, false);
    add("a block closed", u"}"_qs, false);
    add("shader source lines", u"#version 150\nuniform sampler2D Sampler0;\nvoid main() {\n}"_qs, false);
    add("a JSON text component", u"{\"text\":\"Hello there\",\"color\":\"gold\"}"_qs, false);
    add("an SNBT compound", u"{Count:1b, id:\"minecraft:stone\"}"_qs, false);
    add("a JSON array", u"[\"First line\", \"Second line\"]"_qs, false);
    add("a command line", u"/give @p minecraft:diamond 64"_qs, false);
    add("an absolute path", u"/home/user/My Mods/config.toml"_qs, false);
    add("a relative path", u"./run the server.sh"_qs, false);
    add("a Windows path", u"C:\\Program Files\\Game"_qs, false);

    // Sentences that only look a little like it.
    add("a sentence naming a command", u"Type /home to go back"_qs, true);
    add("a sentence in brackets", u"[Click here to open]"_qs, true);
    add("a word that starts like a declaration", u"in the nether"_qs, true);
    add("a sentence with a colon", u"Note: this takes a while"_qs, true);
    add("a placeholder in braces", u"Press {0} to jump"_qs, true);
}

void TestSentenceLike::readsLikeSentence()
{
    QFETCH(QString, text);
    QFETCH(bool, sentence);
    QCOMPARE(ReadsLikeSentence(text), sentence);
}

void TestSentenceLike::withoutFormatting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");

    QTest::newRow("nothing to take out") << u"Hello"_qs << u"Hello"_qs;
    // The indexed specifier, the precision specifier and the escaped percent sign are all taken
    // out, leaving only the colon and space between them.
    QTest::newRow("specifiers") << u"%1$s: %.2f%%"_qs << u": "_qs;
    QTest::newRow("codes") << u"§6Gold§r"_qs << u"Gold"_qs;
    QTest::newRow("placeholders") << u"{0} of {1,number}"_qs << u" of "_qs;
    // A percent sign before a space, a section sign before an unknown letter and braces around a
    // letter are left alone; none counts as formatting to WithoutFormatting.
    QTest::newRow("no specifier, code or placeholder") << u"50% §x {a}"_qs << u"50% §x {a}"_qs;
    // The placeholder is removed whole, together with the colour code inside its format part, and
    // only the text after it is left.
    QTest::newRow("a code inside a placeholder's format") << u"{0,§a}!"_qs << u"!"_qs;
}

void TestSentenceLike::withoutFormatting()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(WithoutFormatting(text), plain);
}

QTEST_APPLESS_MAIN(TestSentenceLike)
#include "tst_sentence_like.moc"
