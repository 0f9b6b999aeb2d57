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
    return std::nullopt;
}
