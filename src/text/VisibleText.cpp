#include "text/VisibleText.h"

#include <algorithm>

namespace orvane
{

namespace
{

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kBlank = u' ';
constexpr char16_t kDot = u'\u00B7';
constexpr char16_t kTabMark = u'\u2192';
constexpr char16_t kLineFeedMark = u'\u21B5';
constexpr char16_t kFirstPicture = u'\u2400';  // ␀, the picture of U+0000; U+241F is that of U+001F
constexpr char16_t kDeletePicture = u'\u2421'; // ␡
constexpr char16_t kArgument = u'\u0001';
constexpr char16_t kConstant = u'\u0002';

const QStringView kArgumentToken = u"{参数}";
const QStringView kConstantToken = u"{常量}";

bool isPicture(char16_t c)
{
    return (c >= kFirstPicture && c < kFirstPicture + 0x20) || c == kDeletePicture;
}

// A character that is a mark wherever it stands, so the text's own copy of it needs a backslash.
bool isFixedMark(char16_t c)
{
    return c == kTabMark || c == kLineFeedMark || isPicture(c);
}

// The recipe token at `at`, or an empty view.
QStringView tokenAt(QStringView s, qsizetype at)
{
    for (const QStringView token : {kArgumentToken, kConstantToken}) {
        if (s.sliced(at).startsWith(token))
            return token;
    }
    return {};
}

// How long the mark (or the mark character "·") at `at` is; 0 when none starts there.
qsizetype markLengthAt(QStringView s, qsizetype at, VisibleTextMode mode)
{
    if (at >= s.size())
        return 0;
    const char16_t c = s[at].unicode();
    if (c == kDot || isFixedMark(c))
        return 1;
    if (mode == VisibleTextMode::Recipe && c == u'{')
        return tokenAt(s, at).size();
    return 0;
}

// Whether the text shows as it is: no blank at either end and nothing that needs a mark or an escape.
bool showsAsItIs(QStringView text, VisibleTextMode mode)
{
    if (text.isEmpty())
        return true;
    if (text.front() == kBlank || text.back() == kBlank)
        return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7F || c == kDot || isFixedMark(c))
            return false;
        if (c == u'{' && mode == VisibleTextMode::Recipe)
            return false;
    }
    return true;
}

class VisibleWriter
{
  public:
    VisibleWriter(qsizetype sizeHint, QList<VisibleMark> *marks) : marks_(marks) { out_.reserve(sizeHint); }

    void backslash() { ++pendingBackslashes_; }
    void plain(QChar c)
    {
        flushBackslashes(false);
        out_.append(c);
    }
    // A mark character that stands for itself by its place (a "·" between the runs at the ends): drawn
    // as text, yet a backslash right before it would escape it.
    void plainMarkCharacter(QChar c)
    {
        flushBackslashes(true);
        out_.append(c);
    }
    void mark(QStringView m)
    {
        flushBackslashes(true);
        addMark(out_.size(), m.size());
        out_.append(m);
    }
    void escaped(QStringView literal)
    {
        flushBackslashes(true);
        addMark(out_.size(), 1);
        out_.append(kBackslash);
        out_.append(literal);
    }
    QString finish()
    {
        flushBackslashes(false);
        return std::move(out_);
    }

  private:
    void flushBackslashes(bool beforeMark)
    {
        for (; pendingBackslashes_ > 0; --pendingBackslashes_) {
            out_.append(kBackslash);
            if (beforeMark) {
                addMark(out_.size(), 1);
                out_.append(kBackslash);
            }
        }
    }
    void addMark(qsizetype start, qsizetype length)
    {
        if (!marks_)
            return;
        // Marks that touch are one stretch, so a painter draws a run of them at once.
        if (!marks_->isEmpty() && marks_->last().start + marks_->last().length == start)
            marks_->last().length += length;
        else
            marks_->append({start, length});
    }

    QString out_;
    QList<VisibleMark> *marks_;
    qsizetype pendingBackslashes_ = 0;
};

} // namespace

QString toVisible(const QString &text, VisibleTextMode mode, QList<VisibleMark> *marks)
{
    if (marks)
        marks->clear();
    if (showsAsItIs(text, mode))
        return text;

    const qsizetype n = text.size();
    qsizetype lead = 0;
    while (lead < n && text[lead] == kBlank)
        ++lead;
    qsizetype trailStart = n;
    while (trailStart > lead && text[trailStart - 1] == kBlank)
        --trailStart;

    VisibleWriter w(n + 8, marks);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        const char16_t c = ch.unicode();
        if (c == kBackslash) {
            w.backslash();
        } else if (c == kBlank) {
            if (i < lead || i >= trailStart)
                w.mark(QStringView(&kDot, 1));
            else
                w.plain(ch);
        } else if (c == u'\t') {
            w.mark(QStringView(&kTabMark, 1));
        } else if (c == u'\n') {
            w.mark(QStringView(&kLineFeedMark, 1));
        } else if (mode == VisibleTextMode::Recipe && c == kArgument) {
            w.mark(kArgumentToken);
        } else if (mode == VisibleTextMode::Recipe && c == kConstant) {
            w.mark(kConstantToken);
        } else if (c < 0x20 || c == 0x7F) {
            const char16_t picture = c == 0x7F ? kDeletePicture : char16_t(kFirstPicture + c);
            w.mark(QStringView(&picture, 1));
        } else if (c == kDot) {
            // Only a dot that would join the run of blanks at the start or at the end is escaped; a
            // name like "约翰·史密斯" shows as it is.
            if (i == lead || i == trailStart - 1)
                w.escaped(QStringView(&kDot, 1));
            else
                w.plainMarkCharacter(ch);
        } else if (isFixedMark(c)) {
            w.escaped(QStringView(&c, 1));
        } else if (mode == VisibleTextMode::Recipe && c == u'{' && !tokenAt(text, i).isEmpty()) {
            const QStringView token = tokenAt(text, i);
            w.escaped(token);
            i += token.size() - 1;
        } else {
            w.plain(ch);
        }
    }
    return w.finish();
}

QString fromVisible(const QString &visible, VisibleTextMode mode)
{
    const QStringView v(visible);
    const qsizetype n = v.size();
    QString out;
    out.reserve(n);
    // Where each "·" read as a mark landed; those in the runs at the ends become blanks below.
    QList<qsizetype> dots;
    qsizetype p = 0;
    while (p < n) {
        const char16_t c = v[p].unicode();
        if (c == kBackslash) {
            qsizetype q = p;
            while (q < n && v[q] == kBackslash)
                ++q;
            const qsizetype run = q - p;
            const qsizetype length = markLengthAt(v, q, mode);
            if (length == 0) {
                out.append(QString(run, kBackslash));
                p = q;
                continue;
            }
            out.append(QString(run / 2, kBackslash));
            if (run % 2 == 1) {
                out.append(v.sliced(q, length));
                p = q + length;
            } else {
                p = q;
            }
            continue;
        }
        const qsizetype length = markLengthAt(v, p, mode);
        if (length == 0) {
            out.append(v[p]);
            ++p;
            continue;
        }
        if (c == kDot) {
            dots.append(out.size());
            out.append(kDot);
        } else if (c == kTabMark) {
            out.append(u'\t');
        } else if (c == kLineFeedMark) {
            out.append(u'\n');
        } else if (c == kDeletePicture) {
            out.append(QChar(0x7F));
        } else if (isPicture(c)) {
            out.append(QChar(c - kFirstPicture));
        } else if (v.sliced(p, length) == kArgumentToken) {
            out.append(kArgument);
        } else {
            out.append(kConstant);
        }
        p += length;
    }
    for (qsizetype k = 0; k < dots.size() && dots[k] == k; ++k)
        out[k] = kBlank;
    for (qsizetype k = dots.size() - 1, at = out.size() - 1; k >= 0 && dots[k] == at; --k, --at)
        out[at] = kBlank;
    return out;
}

QString toOneLine(const QString &text)
{
    const auto marked = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
               (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar ch) { return marked(ch.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!marked(c))
            out.append(ch);
        else if (c == u'\t')
            out.append(kTabMark);
        else if (c == u'\n')
            out.append(kLineFeedMark);
        else if (c < 0x20)
            out.append(QChar(char16_t(0x2400 + c)));
        else if (c == 0x7F)
            out.append(QChar(char16_t(0x2421)));
        else
            out.append(QStringLiteral("[U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0') +
                       u']');
    }
    return out;
}

} // namespace orvane
