/*
 * Maps each Symbol to its name through one constant table whose position matches the enum's value.
 * A compile-time check ties the table to the enum, so symbolName indexes it directly. symbolNamed
 * searches the table, and allSymbols builds its list from it once.
 */
#include "ui/widgets/Symbol.h"

#include <iterator>

namespace {

struct NamedSymbol {
    Symbol symbol;
    QStringView name;
};

// In declaration order, so a symbol's entry is at its own index.
constexpr NamedSymbol names[] = {
    {Symbol::XMark, u"xmark"},
    {Symbol::ChevronDown, u"chevron.down"},
    {Symbol::Photo, u"photo"},
    {Symbol::BubbleLeft, u"bubble.left"},
    {Symbol::Infinity, u"infinity"},
    {Symbol::Paperclip, u"paperclip"},
    {Symbol::Plus, u"plus"},
    {Symbol::ArrowUp, u"arrow.up"},
    {Symbol::StopFill, u"stop.fill"},
    {Symbol::PencilLine, u"pencil.line"},
    {Symbol::SidebarTrailing, u"sidebar.trailing"},
    {Symbol::ExclamationTriangle, u"exclamationmark.triangle"},
    {Symbol::Doc, u"doc"},
    {Symbol::DocRichText, u"doc.richtext"},
    {Symbol::TextJustifyLeft, u"text.justify.left"},
    {Symbol::ListBulletIndent, u"list.bullet.indent"},
    {Symbol::LockDoc, u"lock.doc"},
    {Symbol::Film, u"film"},
    {Symbol::CircleFill, u"circle.fill"},
    {Symbol::LockFill, u"lock.fill"},
    {Symbol::Waveform, u"waveform"},
    {Symbol::WaveformSlash, u"waveform.slash"},
    {Symbol::PlayFill, u"play.fill"},
    {Symbol::PauseFill, u"pause.fill"},
    {Symbol::PinFill, u"pin.fill"},
    {Symbol::ArrowTriangleMerge, u"arrow.triangle.merge"},
    {Symbol::DocOnDoc, u"doc.on.doc"},
    {Symbol::Checkmark, u"checkmark"},
};

constexpr bool inDeclarationOrder()
{
    // Inserting a symbol in the middle of the enum shifts later values by one; the entry at that
    // index then no longer matches, and the build fails.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (std::size_t(names[i].symbol) != i)
            return false;
    }
    return std::size(names) == std::size_t(Symbol::Checkmark) + 1;
}
static_assert(inDeclarationOrder(), "every symbol needs a name, in declaration order");

} // namespace

const QList<Symbol> &allSymbols()
{
    // Built on the first call, in table order, and shared by every later call.
    static const QList<Symbol> symbols = [] {
        QList<Symbol> list;
        for (const NamedSymbol &entry : names)
            list.append(entry.symbol);
        return list;
    }();
    return symbols;
}

QString symbolName(Symbol symbol)
{
    // Indexes by the enum's value, which the static_assert keeps valid; for example, Photo is 2,
    // and names[2] is "photo".
    return names[std::size_t(symbol)].name.toString();
}

std::optional<Symbol> symbolNamed(QStringView name)
{
    // A linear, case-sensitive, exact match. An unknown name yields nullopt.
    for (const NamedSymbol &entry : names) {
        if (entry.name == name)
            return entry.symbol;
    }
    return std::nullopt;
}
