// Strict JSON: the reader's events built into a tree, each value with its line, duplicate keys caught.

#include "common/StrictJson.h"

#include <QSet>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <iterator>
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

// Hands the reader the bytes one by one and notes how far it has read, so each event knows its line.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    const char *at = nullptr;
    const char **reached = nullptr;

    reference operator*() const { return *at; }
    TrackingIterator &operator++()
    {
        ++at;
        if (reached && at > *reached)
            *reached = at;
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

QString fromStd(const std::string &s)
{
    return Utf8Text(QByteArrayView(s.data(), qsizetype(s.size())));
}

class TreeSax
{
  public:
    using json = nlohmann::json;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    TreeSax(QByteArrayView bytes, const char *const *reached) : bytes_(bytes), reached_(reached) {}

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
        node.text = fromStd(s);
        return place(std::move(node));
    }
    bool start_object(std::size_t)
    {
        open_.push_back(make(JsonNode::Kind::Object));
        seen_.emplace_back();
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t)
    {
        open_.push_back(make(JsonNode::Kind::Array));
        seen_.emplace_back();
        return true;
    }
    bool end_array() { return close(); }
    bool key(string_t &name)
    {
        const QString key = fromStd(name);
        if (seen_.back().contains(key)) {
            duplicate = key;
            duplicateLine = currentLine();
            return false;
        }
        seen_.back().insert(key);
        open_.back().keys.append(key);
        open_.back().keyLines.append(currentLine());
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

  private:
    int currentLine() const { return LineAt(bytes_, qsizetype(*reached_ - bytes_.data()) - 1); }
    JsonNode make(JsonNode::Kind kind) const
    {
        JsonNode node;
        node.kind = kind;
        node.line = currentLine();
        return node;
    }
    bool value(JsonNode::Kind kind) { return place(make(kind)); }
    bool place(JsonNode &&node)
    {
        if (open_.empty())
            root = std::move(node);
        else
            open_.back().items.append(std::move(node));
        return true;
    }
    bool close()
    {
        JsonNode node = std::move(open_.back());
        open_.pop_back();
        seen_.pop_back();
        return place(std::move(node));
    }

    QByteArrayView bytes_;
    const char *const *reached_;
    std::vector<JsonNode> open_;
    std::vector<QSet<QString>> seen_;
};

} // namespace

Result<JsonNode> ParseStrictJson(QByteArrayView bytes, const QString &shownName)
{
    const QString file = QStringLiteral("【%1】").arg(shownName);
    // Readers differ on whether a byte order mark belongs to the first text; one at the start is the
    // mark of an editor, refused so that the translator sees it once.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Failure{file + QStringLiteral("第1行：文件以BOM（EF BB BF）开头，请以不带BOM的UTF-8保存")};
    if (const int line = FirstLineNotUtf8(bytes); line > 0)
        return Failure{file + QStringLiteral("第%1行：不是有效的UTF-8文本").arg(line)};
    const char *reached = bytes.data();
    TreeSax sax(bytes, &reached);
    const TrackingIterator first{bytes.data(), &reached};
    const TrackingIterator last{bytes.data() + bytes.size(), nullptr};
    // Comments are not ignored: the readers of these files differ on them.
    if (nlohmann::json::sax_parse(first, last, &sax, nlohmann::json::input_format_t::json, true, false))
        return std::move(sax.root);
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

} // namespace orvane
