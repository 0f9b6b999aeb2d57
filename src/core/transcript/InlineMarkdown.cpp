/*
 * Turns one block text into styled runs by running md4c over it with callbacks that feed a Parse
 * state. Entering and leaving spans moves nesting counters and a stack of link addresses, and each
 * text callback appends a piece with the flags in force, merged into the previous run when its
 * format matches. parse tries the text as written, then again with each line's opening punctuation
 * escaped, and falls back to one plain run when md4c reads anything but a single paragraph. md4c
 * drops the outer whitespace and the indent after each line break, so both are put back as plain
 * text.
 */
#include "core/transcript/InlineMarkdown.h"

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <md4c.h>

using namespace Qt::StringLiterals;

namespace {

// The state md4c's callbacks build the runs in.
struct Parse {
    QList<InlineMarkdown::Run> runs;
    // Counters rather than flags because spans of one kind can nest; a run is emphasised, strong
    // or code while its counter is above zero.
    int emphasis = 0;
    int strong = 0;
    int code = 0;
    // Stack of the open links' addresses; a run takes the innermost one, and leaving a link pops
    // it.
    QStringList links;
    // enterBlock counts paragraphs and clears onlyInline for any other block except the document
    // itself; parseAsParagraph rejects the result unless there is at most one paragraph and
    // nothing else.
    int paragraphs = 0;
    bool onlyInline = true;
    // The leading spaces and tabs of every source line: md4c drops them after a line break, the
    // block texts keep them.
    QStringList lineIndents;
    // Index of the last line break seen. It is pre-incremented, so the first break picks the
    // indent of the second source line: for "a\n  b", lineIndents is ["", "  "] and the break
    // appends "\n  ".
    int lineBreaks = 0;

    void append(const QString &text)
    {
        // A run takes all four attributes from the current state, so text outside any span gets
        // false flags and an empty href.
        InlineMarkdown::Run run{text, emphasis > 0, strong > 0, code > 0,
                                links.isEmpty() ? QString() : links.last()};
        if (!runs.isEmpty()) {
            InlineMarkdown::Run &last = runs.last();
            // Consecutive pieces with equal formats share one run, so plain text, an entity and
            // more plain text in a row come out as a single run.
            if (last.emphasis == run.emphasis && last.strong == run.strong &&
                last.code == run.code && last.href == run.href) {
                last.text += text;
                return;
            }
        }
        runs.append(run);
    }
};

// md4c reports entities as written. The six named ones are looked up in the table; decimal and hex
// numeric ones are converted. Anything else, such as an unknown name, zero or a number past the
// Unicode range, comes back unchanged.
QString entityText(const QString &entity)
{
    static const QHash<QString, QString> named{
        {u"&amp;"_s, u"&"_s},   {u"&lt;"_s, u"<"_s},   {u"&gt;"_s, u">"_s},
        {u"&quot;"_s, u"\""_s}, {u"&apos;"_s, u"'"_s}, {u"&nbsp;"_s, u"\u00A0"_s},
    };
    if (const auto found = named.constFind(entity); found != named.constEnd())
        return *found;
    if (entity.startsWith(u"&#") && entity.endsWith(u';')) {
        // Drops the leading "&#" and the closing ";": for "&#65;" (size 5), mid(2, 2) is "65",
        // which parses in base 10 as 65.
        const QStringView digits = QStringView(entity).mid(2, entity.size() - 3);
        bool ok = false;
        const uint code = digits.startsWith(u'x', Qt::CaseInsensitive)
                              ? digits.mid(1).toUInt(&ok, 16)
                              : digits.toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t character = code;
            return QString::fromUcs4(&character, 1);
        }
    }
    return entity;
}

int enterBlock(MD_BLOCKTYPE type, void *, void *userdata)
{
    auto *parse = static_cast<Parse *>(userdata);
    if (type == MD_BLOCK_P)
        ++parse->paragraphs;
    else if (type != MD_BLOCK_DOC)
        parse->onlyInline = false;
    return 0;
}

int leaveBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int enterSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    auto *parse = static_cast<Parse *>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        ++parse->emphasis;
        break;
    case MD_SPAN_STRONG:
        ++parse->strong;
        break;
    case MD_SPAN_CODE:
        ++parse->code;
        break;
    case MD_SPAN_A: {
        // md4c's attribute text is not zero-terminated, so its size bounds the copy.
        const MD_ATTRIBUTE &href = static_cast<MD_SPAN_A_DETAIL *>(detail)->href;
        parse->links.append(QString::fromUtf8(href.text, href.size));
        break;
    }
    default:
        break; // strikethrough and images change nothing; an image shows its alt text
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void *, void *userdata)
{
    auto *parse = static_cast<Parse *>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        --parse->emphasis;
        break;
    case MD_SPAN_STRONG:
        --parse->strong;
        break;
    case MD_SPAN_CODE:
        --parse->code;
        break;
    case MD_SPAN_A:
        parse->links.removeLast();
        break;
    default:
        break;
    }
    return 0;
}

// Both soft and hard breaks become a newline plus the indent that the next source line had.
int text(MD_TEXTTYPE type, const MD_CHAR *characters, MD_SIZE size, void *userdata)
{
    auto *parse = static_cast<Parse *>(userdata);
    const QString piece = QString::fromUtf8(characters, qsizetype(size));
    switch (type) {
    case MD_TEXT_SOFTBR:
    case MD_TEXT_BR:
        // value() gives an empty string when there are more breaks than recorded lines.
        parse->append(u"\n"_s + parse->lineIndents.value(++parse->lineBreaks));
        break;
    case MD_TEXT_NULLCHAR:
        // md4c marks a NUL character in the input this way; U+FFFD stands in for it.
        parse->append(u"\uFFFD"_s);
        break;
    case MD_TEXT_ENTITY:
        parse->append(entityText(piece));
        break;
    default:
        parse->append(piece);
        break;
    }
    return 0;
}

// A run with only text: every flag false and no link.
InlineMarkdown::Run plainRun(QStringView text)
{
    InlineMarkdown::Run run;
    run.text = text.toString();
    return run;
}

// Empty text gives no runs at all instead of one empty run.
QList<InlineMarkdown::Run> plain(QStringView text)
{
    if (text.isEmpty())
        return {};
    return {plainRun(text)};
}

QStringView leadingWhitespace(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && (text[end] == u' ' || text[end] == u'\t'))
        ++end;
    return text.first(end);
}

QStringView trailingWhitespace(QStringView text)
{
    qsizetype start = text.size();
    while (start > 0 && (text[start - 1] == u' ' || text[start - 1] == u'\t'))
        --start;
    return text.sliced(start);
}

// The runs of `text` when md4c reads it as one paragraph (or nothing); otherwise nullopt.
std::optional<QList<InlineMarkdown::Run>> parseAsParagraph(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    MD_PARSER parser{};
    // Raw HTML is not recognised and indented lines are not code blocks. Strikethrough is
    // recognised so its tildes are removed, but enterSpan gives it no format.
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_NOINDENTEDCODEBLOCKS | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = ::text;
    Parse parse;
    // One indent per source line, in the same order as md4c's line breaks, so text() can index
    // them by break count.
    for (const QStringView line : QStringView(text).split(u'\n'))
        parse.lineIndents.append(leadingWhitespace(line).toString());
    // A nonzero result from md4c, any non-paragraph block, or more than one paragraph all mean the
    // text is not plain inline markup.
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &parse) != 0 ||
        !parse.onlyInline || parse.paragraphs > 1)
        return std::nullopt;
    return parse.runs;
}

bool isAsciiPunctuation(QChar character)
{
    static constexpr QStringView Punctuation = u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    return Punctuation.contains(character);
}

// A backslash before what could open a block on each line: its first ASCII punctuation
// character, or the "." or ")" after a leading number.
QString withLineStartsEscaped(QStringView text)
{
    QStringList lines;
    for (QStringView line : text.split(u'\n')) {
        QString escaped = line.toString();
        qsizetype at = leadingWhitespace(line).size();
        // Skips a leading number so that the "." or ")" after it is the character that gets
        // escaped.
        while (at < escaped.size() && escaped[at].isDigit())
            ++at;
        if (at < escaped.size() && isAsciiPunctuation(escaped[at]))
            escaped.insert(at, u'\\');
        lines.append(escaped);
    }
    return lines.join(u'\n');
}

} // namespace

QList<InlineMarkdown::Run> InlineMarkdown::parse(QStringView text)
{
    // Blank text skips md4c: an empty text gives no runs, and whitespace only gives one plain run
    // of it.
    if (text.trimmed().isEmpty())
        return plain(text);
    std::optional<QList<Run>> runs = parseAsParagraph(text.toString());
    // A line start that reads as block syntax ("> ", "1. ", "---") stays literal: escaped, the
    // rest of the line still gets its inline markup.
    if (!runs)
        runs = parseAsParagraph(withLineStartsEscaped(text));
    if (!runs)
        return plain(text);
    // md4c trims a paragraph's outer whitespace; the block texts keep theirs.
    const QStringView leading = leadingWhitespace(text);
    const QStringView trailing = trailingWhitespace(text);
    if (!leading.isEmpty())
        runs->prepend(plainRun(leading));
    if (!trailing.isEmpty())
        runs->append(plainRun(trailing));
    return *runs;
}
