#pragma once

#include <optional>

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

// The glyph for a symbol name used in core ("bubble.left", "infinity", …), if it is drawn here.
std::optional<Symbol> symbolNamed(QStringView name);
