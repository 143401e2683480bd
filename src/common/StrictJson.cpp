// Strict JSON: the reader's events built into a tree, each value with its line, duplicate keys caught.

#include "common/StrictJson.h"

#include <QSet>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace orvane
{

int LineAt(QByteArrayView bytes, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, bytes.size());
    return int(QByteArrayView(bytes.data(), at).count('\n')) + 1;
}

int FirstLineNotUtf8(QByteArrayView bytes)
{
    // Nearly every file is UTF-8 throughout: one pass says so, and only a file that is not is gone
    // through line by line.
    if (bytes.isValidUtf8())
        return 0;
    int line = 1;
    qsizetype from = 0;
    while (from <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(bytes.sliced(from, end - from));
        if (decoder.hasError())
            return line;
        from = end + 1;
        ++line;
    }
    return 0;
}

QString Utf8Text(QByteArrayView bytes)
{
    // Only a text that starts with the bytes of U+FEFF needs a decoder told to keep it; a decoder is
    // dear to make for each of the many short texts of a file.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

const JsonNode *JsonNode::member(const QString &key) const
{
    const qsizetype at = keys.indexOf(key);
    return at < 0 ? nullptr : &items[at];
}

QString JsonNode::kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Boolean:
        return QStringLiteral("true/false");
    case Kind::Number:
        return QStringLiteral("数字");
    case Kind::String:
        return QStringLiteral("文本");
    case Kind::Array:
        return QStringLiteral("数组");
    case Kind::Object:
        return QStringLiteral("对象");
    }
    return {};
}

namespace
{

// How far the reader has read, and the line breaks before the last byte it read: an event stands on
// the line of that byte. Kept up as the reader goes, so an event's line costs nothing to find.
struct ReadProgress {
    const char *begin = nullptr;
    const char *reached = nullptr;
    int breaks = 0;

    int line() const { return breaks + 1; }
};

// Hands the reader the bytes one by one and notes how far it has read.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    const char *at = nullptr;
    ReadProgress *progress = nullptr;

    reference operator*() const { return *at; }
    TrackingIterator &operator++()
    {
        ++at;
        if (progress && at > progress->reached) {
            // The byte that was the last one read no longer is: a line break there now counts.
            if (progress->reached > progress->begin && progress->reached[-1] == '\n')
                ++progress->breaks;
            progress->reached = at;
        }
        return *this;
    }
    TrackingIterator operator++(int)
    {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator &other) const { return at == other.at; }
    bool operator!=(const TrackingIterator &other) const { return at != other.at; }
};

// The texts of a file as QStrings. A module repeats a few keys ("target_class", "key", "value") and
// class names thousands of times: short texts are kept, each in the one place its bytes pick, and
// shared rather than made again.
class TextCache
{
  public:
    QString operator()(const std::string &s)
    {
        const QByteArrayView bytes(s.data(), qsizetype(s.size()));
        if (s.size() > kShort)
            return Utf8Text(bytes);
        Kept &k = kept_[qHash(bytes) % kept_.size()];
        if (k.text.isNull() || k.bytes != s) {
            k.bytes = s;
            k.text = Utf8Text(bytes);
        }
        return k.text;
    }

  private:
    static constexpr std::size_t kShort = 32;
    struct Kept {
        std::string bytes;
        QString text;
    };
    std::array<Kept, 64> kept_;
};

// Builds the tree from the reader's events. The values and keys of the levels still open wait in one
// list each, and a level's own lists are made at its end with their size known: one allocation per
// list rather than one per growth, which is most of the time a big file takes.
class TreeSax
{
  public:
    using json = nlohmann::json;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    TreeSax(const ReadProgress &progress, const JsonElementTaker *take) : progress_(progress), take_(take) {}

    bool null() { return value(JsonNode::Kind::Null); }
    bool boolean(bool b)
    {
        JsonNode node = make(JsonNode::Kind::Boolean);
        node.boolean = b;
        return place(std::move(node));
    }
    bool number_integer(number_integer_t) { return value(JsonNode::Kind::Number); }
    bool number_unsigned(number_unsigned_t) { return value(JsonNode::Kind::Number); }
    bool number_float(number_float_t, const string_t &) { return value(JsonNode::Kind::Number); }
    bool binary(binary_t &) { return value(JsonNode::Kind::Null); }
    bool string(string_t &s)
    {
        JsonNode node = make(JsonNode::Kind::String);
        node.text = texts_(s);
        return place(std::move(node));
    }
    bool start_object(std::size_t) { return open(JsonNode::Kind::Object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonNode::Kind::Array); }
    bool end_array() { return close(); }
    bool key(string_t &name)
    {
        const QString key = texts_(name);
        Level &level = open_.back();
        const auto first = keys_.cbegin() + qsizetype(level.firstKey);
        const std::size_t count = keys_.size() - level.firstKey;
        // The objects of a module have a few keys, looked through at once; a language file's thousands
        // are looked up.
        if (count == kLookedThrough)
            level.seen = QSet<QString>(first, keys_.cend());
        if (count < kLookedThrough ? std::find(first, keys_.cend(), key) != keys_.cend()
                                   : level.seen.contains(key)) {
            duplicate = key;
            duplicateLine = currentLine();
            return false;
        }
        if (count >= kLookedThrough)
            level.seen.insert(key);
        keys_.push_back(key);
        keyLines_.push_back(currentLine());
        return true;
    }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &)
    {
        errorAt = qsizetype(position);
        return false;
    }

    JsonNode root;
    QString duplicate;
    int duplicateLine = 0;
    qsizetype errorAt = -1;
    int tooDeepLine = 0;
    std::optional<Failure> refused; // what the taker of the top array's elements said
    qsizetype taken = 0;

  private:
    struct Level {
        JsonNode node;             // its kind and line; its lists are made at its end
        std::size_t firstItem = 0; // where its values start in items_
        std::size_t firstKey = 0;  // where its keys start in keys_ and keyLines_
        QSet<QString> seen;        // its keys, once it has too many to look through
    };

    int currentLine() const { return progress_.line(); }
    JsonNode make(JsonNode::Kind kind) const
    {
        JsonNode node;
        node.kind = kind;
        node.line = currentLine();
        return node;
    }
    bool value(JsonNode::Kind kind) { return place(make(kind)); }
    bool open(JsonNode::Kind kind)
    {
        // Refused before the level is built: a file of nothing but brackets would otherwise make a
        // tree as deep as it is long, which costs time with each level and the stack to free it.
        if (open_.size() >= std::size_t(kMaxJsonDepth)) {
            tooDeepLine = currentLine();
            return false;
        }
        open_.push_back({make(kind), items_.size(), keys_.size(), {}});
        return true;
    }
    bool place(JsonNode &&node)
    {
        if (open_.empty()) {
            root = std::move(node);
        } else if (take_ && open_.size() == 1 && open_.front().node.kind == JsonNode::Kind::Array) {
            // An element of the top array goes to the taker and is gone again: however long the array,
            // only one element's tree stands at a time.
            if (Outcome took = (*take_)(node, taken++); !took) {
                refused = took.failure();
                return false;
            }
        } else {
            items_.push_back(std::move(node));
        }
        return true;
    }
    bool close()
    {
        Level &level = open_.back();
        JsonNode node = std::move(level.node);
        node.items.reserve(qsizetype(items_.size() - level.firstItem));
        std::move(items_.begin() + qsizetype(level.firstItem), items_.end(), std::back_inserter(node.items));
        items_.resize(level.firstItem);
        if (node.kind == JsonNode::Kind::Object) {
            node.keys = QStringList(keys_.cbegin() + qsizetype(level.firstKey), keys_.cend());
            node.keyLines = QList<int>(keyLines_.cbegin() + qsizetype(level.firstKey), keyLines_.cend());
            keys_.resize(level.firstKey);
            keyLines_.resize(level.firstKey);
        }
        open_.pop_back();
        return place(std::move(node));
    }

    static constexpr std::size_t kLookedThrough = 16;

    const ReadProgress &progress_;
    const JsonElementTaker *take_;
    TextCache texts_;
    std::vector<Level> open_;
    std::vector<JsonNode> items_;
    std::vector<QString> keys_;
    std::vector<int> keyLines_;
};

Result<JsonNode> parseStrictJson(QByteArrayView bytes, const QString &shownName, const JsonElementTaker *take)
{
    const QString file = QStringLiteral("【%1】").arg(shownName);
    // Readers differ on whether a byte order mark belongs to the first text; one at the start is the
    // mark of an editor, refused so that the translator sees it once.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Failure{file + QStringLiteral("第1行：文件以BOM（EF BB BF）开头，请以不带BOM的UTF-8保存")};
    if (const int line = FirstLineNotUtf8(bytes); line > 0)
        return Failure{file + QStringLiteral("第%1行：不是有效的UTF-8文本").arg(line)};
    ReadProgress progress{bytes.data(), bytes.data(), 0};
    TreeSax sax(progress, take);
    const TrackingIterator first{bytes.data(), &progress};
    const TrackingIterator last{bytes.data() + bytes.size(), nullptr};
    // Comments are not ignored: the readers of these files differ on them.
    if (nlohmann::json::sax_parse(first, last, &sax, nlohmann::json::input_format_t::json, true, false)) {
        // The reader takes a NUL byte for the end of the text, as in a C string, and passes over what
        // follows it; a NUL is never part of JSON, so the file is refused as any other stray byte is.
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
            return Failure{file + QStringLiteral("第%1行：不是有效的JSON").arg(LineAt(bytes, nul))};
        return std::move(sax.root);
    }
    if (sax.refused)
        return *sax.refused;
    if (sax.tooDeepLine > 0)
        return Failure{file + QStringLiteral("第%1行：嵌套超过%2层，不是语言文件或模块的格式")
                                  .arg(sax.tooDeepLine)
                                  .arg(kMaxJsonDepth)};
    if (!sax.duplicate.isEmpty() || sax.duplicateLine > 0)
        return Failure{file +
                       QStringLiteral("第%1行：键【%2】重复出现").arg(sax.duplicateLine).arg(sax.duplicate)};
    // The reader counts the byte it stopped at; a comment stops it at its '/'.
    const qsizetype at = std::max<qsizetype>(0, sax.errorAt - 1);
    const int line = LineAt(bytes, at);
    if (at < bytes.size() && bytes[at] == '/')
        return Failure{file + QStringLiteral("第%1行：有注释（// 或 /* */），JSON文件不能有注释").arg(line)};
    if (at >= bytes.size())
        return Failure{file + QStringLiteral("第%1行：JSON在文件末尾不完整").arg(line)};
    return Failure{file + QStringLiteral("第%1行：不是有效的JSON").arg(line)};
}

} // namespace

Result<JsonNode> ParseStrictJson(QByteArrayView bytes, const QString &shownName)
{
    return parseStrictJson(bytes, shownName, nullptr);
}

Result<JsonNode> ParseStrictJsonArray(QByteArrayView bytes, const QString &shownName,
                                      const JsonElementTaker &take)
{
    return parseStrictJson(bytes, shownName, &take);
}

} // namespace orvane
