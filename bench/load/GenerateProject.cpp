// Writes a synthetic project clone for the load benchmark: the loader's folder layout with
// about 10,000 files and 100 MB of markdown, fountain and YAML text, a manifest listing 1,500
// deliverables, a few images and some hidden files. With --with-clip it also holds a 500 MB video
// clip in the bible, whose extension no binary rule covers. With --files N every kind of file is
// scaled so the clone holds about N files instead (--files 10000 writes the same clone as no
// option). The output depends only on the version, the options and the fixed seed, so every run
// measures the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/PseudoText.h"
#include "common/SeededRandom.h"

namespace fs = std::filesystem;

namespace {

// The text --version prints; together with the options and the two seeds below it fixes every byte
// a run writes.
constexpr std::string_view generatorVersion = "load-project 1";

// The project's text and the clip draw from separate generators, so adding --with-clip leaves the
// bytes of every other file as they were.
constexpr std::uint64_t seed = 0x5EED5EED5EED5EEDULL;
constexpr std::uint64_t clipSeed = 0xC11BC11BC11BC11BULL;

// The pool that prose draws from; several entries are multibyte in UTF-8, so the generated files
// are not pure ASCII.
const std::vector<std::string_view> words{
    "harbour", "light",  "night",   "tide",    "keeper",  "rope",  "salt",   "window",
    "street",  "rain",   "engine",  "lantern", "quiet",   "voice", "ledger", "signal",
    "café",    "naïve",  "señora",  "—",       "déjà",    "storm", "ferry",  "island",
    "slowly",  "turns",  "towards", "the",     "a",       "and",   "of",     "with",
    "camera",  "pushes", "in",      "on",      "her",     "his",   "hands",  "door",
    "INT.",    "EXT.",   "DAY",     "NIGHT",   "CUT TO:", "beat",  "Mara",   "Quinn"};

// Writes files under one root and keeps a single random sequence for all of them, so the order in
// which generate calls prose, shots and around decides every file's contents: moving or adding one
// call changes the bytes of all files written after it.
class Generator {
public:
    explicit Generator(fs::path root)
        : m_root(std::move(root))
    {
    }

    // Creates any missing parent folders on each call, writes the bytes unchanged in binary mode
    // and adds them to the totals generate prints.
    void write(const std::string &relative, const std::string &text)
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), std::streamsize(text.size()));
        ++m_files;
        m_bytes += text.size();
    }

    // Prose of about `size` bytes: lines of pseudo-words, some of them beyond ASCII.
    std::string prose(std::size_t size, std::string_view heading)
    {
        std::string text;
        text.reserve(size + 128);
        text.append(heading).append("\n\n");
        // Stops at the first line that reaches size, so the text ends up to one line past it,
        // which the 128 extra reserved bytes allow for; each line holds at least 6 words, and a
        // blank line follows it when below(5) draws 0.
        while (text.size() < size) {
            const std::size_t count = 6 + m_random.below(12);
            text.append(PseudoText::words(m_random, words, count));
            text.append(m_random.below(5) == 0 ? "\n\n" : "\n");
        }
        return text;
    }

    // YAML of scenes with six shots each; size is checked only between scenes, so a file can run
    // up to one whole scene past it.
    std::string shots(std::size_t size, const std::string &slug)
    {
        std::string text = "defaults:\n  video_model: seedance-2.5\nscenes:\n";
        for (int scene = 1; text.size() < size; ++scene) {
            text += "  - id: " + slug + "-s" + std::to_string(scene) + "\n";
            text += "    slugline: INT. HARBOUR OFFICE - NIGHT\n    shots:\n";
            for (int shot = 1; shot <= 6; ++shot) {
                // prose(40, "") starts with the two newlines after its empty heading; substr(2,
                // 60) skips them and keeps at most 60 bytes as the intent.
                text += "      - id: s" + std::to_string(scene) + "-0" + std::to_string(shot) +
                        "\n        duration: " + std::to_string(2 + m_random.below(8)) +
                        "\n        intent: " + prose(40, "").substr(2, 60);
                // Trailing newlines are dropped so that the cast key starts on the line right
                // after the intent.
                while (text.back() == '\n')
                    text.pop_back();
                text += "\n        cast:\n          - ref: characters/mara-quinn\n";
            }
        }
        return text;
    }

    // Sizes spread around `mean` bytes, so files differ as in a real project.
    std::size_t around(std::size_t mean) { return mean / 2 + m_random.below(mean); }

    SeededRandom &random() { return m_random; }
    std::size_t files() const { return m_files; }
    std::size_t bytes() const { return m_bytes; }

private:
    fs::path m_root;
    // Seeded anew for each Generator, so every run restarts the same sequence.
    SeededRandom m_random{seed};
    std::size_t m_files = 0;
    std::size_t m_bytes = 0;
};

// Pads to two digits: 7 gives "07", 14 gives "14".
std::string twoDigits(int n)
{
    std::string digits = std::to_string(n);
    if (n < 10) {
        digits.insert(digits.begin(), '0');
    }
    return digits;
}

// Pads to three digits: 7 gives "007", 42 gives "042"; 1000 and above come back unpadded.
std::string threeDigits(int n)
{
    return std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
}

// One manifest entry; manifest writes season and number only when they are not zero, so openings,
// recaps and credits carry a season but no number, and promos carry neither.
struct Deliverable {
    std::string slug;
    std::string kind;
    int season; // 0: none
    int number;
};

// How many of a kind of file a clone of `scale` times the usual size holds.
int scaled(int count, double scale)
{
    // Rounds to the nearest count: scaled(14, 0.5) is int(7.5) = 7, and scaled(100, 0.01) is 1.
    return int(double(count) * scale + 0.5);
}

// At scale 1, 14 seasons of opening, recap, 97 episodes and credits (1,400) plus 100 promos make
// the 1,500 the manifest lists; only the season and promo counts scale, never the 97 episodes.
std::vector<Deliverable> deliverables(double scale)
{
    std::vector<Deliverable> list;
    for (int season = 1; season <= scaled(14, scale); ++season) {
        // Slugs such as s03-opening, s03-credits and s03e042.
        const std::string prefix = std::string("s").append(twoDigits(season));
        list.push_back({prefix + "-opening", "opening", season, 0});
        list.push_back({prefix + "-recap", "recap", season, 0});
        for (int episode = 1; episode <= 97; ++episode)
            list.push_back({prefix + "e" + threeDigits(episode), "episode", season, episode});
        list.push_back({prefix + "-credits", "credits", season, 0});
    }
    for (int promo = 1; promo <= scaled(100, scale); ++promo)
        list.push_back({"promo-" + threeDigits(promo), "promo", 0, 0});
    return list;
}

std::string manifest(const std::vector<Deliverable> &list)
{
    std::string text = "type: series\ntitle: Harbour Lights\ndeliverables:\n";
    for (const Deliverable &d : list) {
        text +=
            "  - slug: " + d.slug + "\n    kind: " + d.kind + "\n    title: \"" + d.slug + "\"\n";
        if (d.season)
            text += "    season: " + std::to_string(d.season) + "\n";
        if (d.number)
            text += "    number: " + std::to_string(d.number) + "\n";
    }
    return text;
}

void generate(const fs::path &root, double scale)
{
    Generator gen(root);
    const std::vector<Deliverable> list = deliverables(scale);
    // The manifest comes first and lists every deliverable, including those whose folder the loop
    // below leaves out.
    gen.write("slatebox.yaml", manifest(list));
    gen.write("slatebox.lock", gen.prose(4000, "pins:"));
    gen.write("README.md", gen.prose(6000, "# Harbour Lights"));
    gen.write("NOTES.md", gen.prose(3000, "# Notes"));
    gen.write(".slatebox/scorecard.yaml", gen.prose(2000, "score:"));
    gen.write(".DS_Store", "hidden");

    for (std::size_t i = 0; i < list.size(); ++i) {
        const Deliverable &d = list[i];
        // Skips indices 49, 99, 149 and so on: at scale 1, 30 of the 1,500 deliverables have a
        // manifest entry but no folder.
        if (i % 50 == 49)
            continue; // a deliverable whose folder is missing
        const std::string dir = "deliverables/" + d.slug + "/";
        gen.write(dir + "script.fountain", gen.prose(gen.around(34000), "Title: " + d.slug));
        gen.write(dir + "shots.yaml", gen.shots(gen.around(9000), d.slug));
        gen.write(dir + "notes.md", gen.prose(gen.around(4000), "# Notes"));
        // Every third deliverable also gets a board in a nested folder.
        if (i % 3 == 0)
            gen.write(dir + "boards/board-" + d.slug + ".md", gen.prose(gen.around(3000), "#"));
    }

    // i % 10 and i % 1000 repeat, so the trailing i keeps names apart: i = 1 and i = 1001 both
    // land in part-01, as entry-001-1.md and entry-001-1001.md.
    for (int i = 1; i <= scaled(2000, scale); ++i)
        gen.write("bible/part-" + twoDigits(i % 10) + "/entry-" + threeDigits(i % 1000) + "-" +
                      std::to_string(i) + ".md",
                  gen.prose(gen.around(12000), "# Bible entry"));
    for (int c = 1; c <= scaled(300, scale); ++c) {
        const std::string dir = "characters/character-" + threeDigits(c) + "/";
        gen.write(dir + "profile.md", gen.prose(gen.around(6000), "# Profile"));
        gen.write(dir + "voice.md", gen.prose(gen.around(3000), "# Voice"));
        gen.write(dir + "arc.md", gen.prose(gen.around(3000), "# Arc"));
        gen.write(dir + "history.md", gen.prose(gen.around(3000), "# History"));
        gen.write(dir + "looks/wardrobe.md", gen.prose(gen.around(2000), "# Wardrobe"));
        gen.write(dir + "looks/makeup.md", gen.prose(gen.around(2000), "# Makeup"));
        // At scale 1, 10 of the 300 character folders get a small file with an image extension and
        // a made-up header; the locations below do the same for 10 of their 200 folders.
        if (c % 30 == 0)
            gen.write(dir + "looks/reference.PNG", "\x89PNG\r\n\x1a\n not a real image");
    }
    for (int l = 1; l <= scaled(200, scale); ++l) {
        const std::string dir = "locations/location-" + threeDigits(l) + "/";
        gen.write(dir + "description.md", gen.prose(gen.around(5000), "# Location"));
        gen.write(dir + "sound.md", gen.prose(gen.around(2000), "# Sound"));
        gen.write(dir + "light.md", gen.prose(gen.around(2000), "# Light"));
        gen.write(dir + "access.md", gen.prose(gen.around(2000), "# Access"));
        gen.write(dir + "photos/scout.md", gen.prose(gen.around(2000), "# Scout"));
        if (l % 20 == 0)
            gen.write(dir + "photos/scout.jpg", "\xff\xd8\xff not a real image");
    }
    for (int r = 1; r <= scaled(100, scale); ++r)
        gen.write(".slatebox/rules/rule-" + threeDigits(r) + ".md",
                  gen.prose(gen.around(2000), "# Rule"));
    for (int s = 1; s <= scaled(100, scale); ++s)
        gen.write(".slatebox/skills/skill-" + threeDigits(s) + ".md",
                  gen.prose(gen.around(2000), "---\ndescription: A skill\n---"));

    // The totals cover only files written through gen; the clip is reported on its own.
    std::printf("%zu files, %.1f MB\n", gen.files(), double(gen.bytes()) / (1024.0 * 1024.0));
}

// A video dropped into a text folder: an MP4 box header and bytes that look like compressed
// video, then a hole up to the clip's size, so the file is sparse and costs the disk little.
void writeClip(const fs::path &root)
{
    // 500 MiB in all, of which only the first 64 KiB are written.
    constexpr std::uintmax_t clipSize = 500ULL * 1024 * 1024;
    constexpr std::size_t dataSize = 64 * 1024;
    const fs::path path = root / "bible/reference/harbour-at-dusk.mp4";
    fs::create_directories(path.parent_path());

    // The explicit length of 32 keeps the embedded NUL bytes, which would otherwise end the
    // string; the literal is split after "\x20" so that the hex escape does not swallow the
    // letters that follow.
    std::string bytes("\0\0\0\x20"
                      "ftypisom\0\0\x02\0"
                      "isomiso2avc1mp41",
                      32);
    // The four size bytes before "mdat" hold the clip size minus the 32 bytes above, 524,287,968,
    // and the loop writes them most significant byte first.
    const auto mdatSize = std::uint32_t(clipSize - bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(char((mdatSize >> shift) & 0xFF));
    bytes.append("mdat");
    SeededRandom random(clipSeed);
    // Each byte is the top eight bits of one draw from the clip's own generator.
    while (bytes.size() < dataSize)
        bytes.push_back(char(random.next() >> 56));
    {
        // The stream is closed at the end of this block, before resize_file extends the file with
        // a hole up to clipSize.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    fs::resize_file(path, clipSize);
    std::printf("clip: %s, %.1f MB\n", path.c_str(), double(clipSize) / (1024.0 * 1024.0));
}

// The options of one run: [--with-clip] [--files N] OUTPUT-FOLDER.
struct Options {
    bool withClip = false;
    // 1.0 means the usual 10,000 files; --files 5000 gives 0.5.
    double scale = 1.0;
    fs::path output;
};

std::optional<Options> parse(int argc, char **argv)
{
    constexpr double usualFiles = 10000.0;
    Options options;
    int i = 1;
    // Stops one short of the last argument, which must be the output folder.
    for (; i < argc - 1; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--with-clip") {
            options.withClip = true;
        } else if (arg == "--files" && i + 2 < argc) {
            const double files = std::strtod(argv[++i], nullptr);
            if (files < 100)
                return std::nullopt;
            options.scale = files / usualFiles;
        } else {
            return std::nullopt;
        }
    }
    // Also catches a missing folder: with no arguments i is 1 and argc - 1 is 0, and the || stops
    // before argv[i] is read; a folder starting with '-' is refused as well.
    if (i != argc - 1 || argv[i][0] == '-')
        return std::nullopt;
    options.output = argv[i];
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // --version counts only as the sole argument; anywhere else parse rejects it.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("%.*s\n", int(generatorVersion.size()), generatorVersion.data());
        return 0;
    }
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s --version | [--with-clip] [--files N] OUTPUT-FOLDER\n",
                     argv[0]);
        return 2;
    }
    // The project is written first; the clip is added to its bible folder afterwards.
    generate(options->output, options->scale);
    if (options->withClip)
        writeClip(options->output);
    return 0;
}
