/*
 * Builds markdown transcripts from one SeededRandom. Words feed phrases, phrases feed sentences,
 * and sentences feed paragraphs, lists and tables. block picks one kind of block per draw; reply
 * repeats batches of blocks until it reaches the asked length, and conversation alternates user
 * sentences with replies of a few blocks. Every function draws from the same generator in turn, so
 * adding, removing or reordering a single draw changes all text produced after it.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "../common/SeededRandom.h"
#include "core/agent/AgentMessage.h"

// Deterministic transcripts for the transcript benchmark: agent replies in the markdown the
// service streams (paragraphs with inline markup, lists, fenced code, pipe tables, turn notes)
// and whole conversations of user messages and such replies with reasoning.
namespace TranscriptCorpus {

// Words such as café and naïve take two UTF-8 bytes for one character, so byte and UTF-16 lengths
// differ.
inline const std::vector<std::string_view> words{
    "the",   "scene",  "shot",    "camera",  "light", "cut",    "take",     "frame",  "actor",
    "night", "street", "rain",    "window",  "opens", "slowly", "we",       "see",    "her",
    "hands", "close",  "wide",    "lens",    "dolly", "pushes", "in",       "on",     "a",
    "and",   "of",     "harbour", "café",    "naïve", "amber",  "wardrobe", "props",  "beat",
    "model", "render", "prompt",  "kitchen", "pilot", "bible",  "quiet",    "reverse"};

inline std::string word(SeededRandom &random)
{
    // The draw is used straight as an index, so it must stay below words.size().
    return std::string(words[random.below(words.size())]);
}

inline std::string phrase(SeededRandom &random)
{
    // Draws 0 to 3 wrap words in bold, italics, a code file name or a link; every other draw gives
    // a bare word.
    switch (random.below(30)) {
    case 0:
        return "**" + word(random) + " " + word(random) + "**";
    case 1:
        return "*" + word(random) + "*";
    case 2:
        return "`" + word(random) + ".yaml`";
    case 3:
        return "[" + word(random) + "](https://slatebox.test/docs/" + word(random) + ")";
    default:
        return word(random);
    }
}

inline std::string sentence(SeededRandom &random, std::size_t minWords, std::size_t maxWords)
{
    std::string line;
    // With 8 and 16 the count is 8 plus a draw below 9; maxWords must not be below minWords or the
    // unsigned difference wraps.
    const std::size_t count = minWords + random.below(maxWords - minWords + 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            line += ' ';
        line += phrase(random);
    }
    // The period follows the last phrase even when that phrase is a link or bold text.
    return line + '.';
}

inline void paragraph(SeededRandom &random, std::string &out)
{
    // The trailing blank line after the paragraph's one to four sentence lines keeps the next
    // block from merging into it.
    for (std::size_t i = 0, lines = 1 + random.below(4); i < lines; ++i)
        out += sentence(random, 8, 16) + '\n';
    out += '\n';
}

inline void list(SeededRandom &random, std::string &out)
{
    const bool numbered = random.below(3) == 0;
    for (std::size_t i = 0, items = 2 + random.below(6); i < items; ++i) {
        // The first item is never indented, so the list always starts at the margin.
        out += i > 0 && random.below(5) == 0 ? "  " : "";
        out += numbered ? std::to_string(i + 1) + ". " : std::string("- ");
        out += sentence(random, 3, 12) + '\n';
    }
    out += '\n';
}

inline void fence(SeededRandom &random, std::string &out)
{
    // Only the choice and number of these fixed lines vary between fences.
    static const std::vector<std::string_view> code{"shots:",
                                                    "  - id: 1A",
                                                    "    camera: wide, slow dolly in",
                                                    "    duration: 4.5",
                                                    "for (const auto &shot : scene.shots())",
                                                    "    render(shot, model);"};
    out += "```yaml\n";
    for (std::size_t i = 0, lines = 3 + random.below(10); i < lines; ++i)
        out += std::string(code[random.below(code.size())]) + '\n';
    out += "```\n\n";
}

inline void table(SeededRandom &random, std::string &out)
{
    // Each row has the same column count, so a draw of 3 gives a header, then "|---|---|---|",
    // then rows of three cells.
    const std::size_t columns = 2 + random.below(3);
    for (std::size_t c = 0; c < columns; ++c)
        out += "| " + word(random) + ' ';
    out += "|\n";
    for (std::size_t c = 0; c < columns; ++c)
        out += "|---";
    out += "|\n";
    for (std::size_t r = 0, rows = 2 + random.below(6); r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c)
            out += "| " + phrase(random) + ' ';
        out += "|\n";
    }
    out += '\n';
}

// With `notes`, some blocks are turn notes ("· Thought for 3s") that point at reasoning.
inline void block(SeededRandom &random, std::string &out, bool notes)
{
    // Draws 0–9 give a heading, 10–49 a paragraph, 50–69 a list, 70–81 a fence, 82–93 a table, and
    // 94–99 a turn note only when notes is set; otherwise those draws also give a table.
    const std::size_t pick = random.below(100);
    if (pick < 10)
        out += "## " + sentence(random, 2, 5) + "\n\n";
    else if (pick < 50)
        paragraph(random, out);
    else if (pick < 70)
        list(random, out);
    else if (pick < 82)
        fence(random, out);
    else if (pick < 94 || !notes)
        table(random, out);
    else
        out += "· Thought for " + std::to_string(1 + random.below(40)) + "s\n";
}

// A reply of exactly `characters` UTF-16 code units, so it splits into equal deltas.
inline QString reply(SeededRandom &random, qsizetype characters)
{
    // Batches of 64 blocks are added until the UTF-16 length reaches characters, then truncation
    // cuts the text to the exact size, possibly mid-word or mid-block.
    std::string markdown;
    QString text;
    while (text.size() < characters) {
        markdown.clear();
        for (int i = 0; i < 64; ++i)
            block(random, markdown, false);
        text += QString::fromStdString(markdown);
    }
    text.truncate(characters);
    return text;
}

// `count` messages, a user message then a reply in turn; replies of a few blocks, some with
// reasoning (finished thoughts and their notes in the text).
inline QList<AgentMessage> conversation(SeededRandom &random, int count)
{
    QList<AgentMessage> messages;
    for (int i = 0; i < count; ++i) {
        // Even indices are user messages, so 200 messages give 100 of each, ending on a reply.
        if (i % 2 == 0) {
            messages.append(AgentMessage::user(QString::fromStdString(sentence(random, 4, 20))));
            continue;
        }
        std::string markdown;
        QStringList thoughts;
        // A draw of 0 out of 3 gives the reply one thought and a leading note of 1–9 seconds.
        if (random.below(3) == 0) {
            thoughts.append(QString::fromStdString(sentence(random, 10, 30)));
            markdown += "· Thought for " + std::to_string(1 + random.below(9)) + "s\n";
        }
        // These blocks may add further notes with no thoughts behind them.
        for (std::size_t b = 0, blocks = 2 + random.below(4); b < blocks; ++b)
            block(random, markdown, true);
        AgentMessage message = AgentMessage::assistant(QString::fromStdString(markdown));
        if (!thoughts.isEmpty())
            message.thoughts = thoughts;
        messages.append(message);
    }
    return messages;
}

} // namespace TranscriptCorpus
