#include "ui/widgets/Symbol.h"

std::optional<Symbol> symbolNamed(QStringView name)
{
    if (name == u"xmark")
        return Symbol::XMark;
    if (name == u"chevron.down")
        return Symbol::ChevronDown;
    if (name == u"photo")
        return Symbol::Photo;
    if (name == u"bubble.left")
        return Symbol::BubbleLeft;
    if (name == u"infinity")
        return Symbol::Infinity;
    if (name == u"paperclip")
        return Symbol::Paperclip;
    if (name == u"plus")
        return Symbol::Plus;
    if (name == u"arrow.up")
        return Symbol::ArrowUp;
    if (name == u"stop.fill")
        return Symbol::StopFill;
    if (name == u"pencil.line")
        return Symbol::PencilLine;
    if (name == u"sidebar.trailing")
        return Symbol::SidebarTrailing;
    if (name == u"exclamationmark.triangle")
        return Symbol::ExclamationTriangle;
    return std::nullopt;
}
