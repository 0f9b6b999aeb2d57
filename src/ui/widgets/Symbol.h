#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringView>

// The small line glyphs the panes draw themselves, so they read the same on every desktop
// whatever its icon theme holds.
enum class Symbol {
    XMark,
    ChevronDown,
    Photo,
    BubbleLeft,
    Infinity,
    Paperclip,
    Plus,
    ArrowUp,
    StopFill,
    PencilLine,
    SidebarTrailing,
    ExclamationTriangle,
    Doc,
    DocRichText,
    TextJustifyLeft,
    ListBulletIndent,
    LockDoc,
    Film,
    CircleFill,
    LockFill,
    Waveform,
    WaveformSlash,
    PlayFill,
    PauseFill,
    PinFill,
    ArrowTriangleMerge,
    DocOnDoc,
    Checkmark,
};

// Every symbol, in declaration order.
const QList<Symbol> &allSymbols();
// The name core uses for a symbol ("bubble.left", "infinity", …); its drawing is named after it.
QString symbolName(Symbol symbol);
// The glyph for a symbol name used in core, if it is drawn here.
std::optional<Symbol> symbolNamed(QStringView name);
