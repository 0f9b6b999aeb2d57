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
    if (name == u"play.fill")
        return Symbol::PlayFill;
    if (name == u"pause.fill")
        return Symbol::PauseFill;
    if (name == u"pin.fill")
        return Symbol::PinFill;
    if (name == u"arrow.triangle.merge")
        return Symbol::ArrowTriangleMerge;
    if (name == u"doc.on.doc")
        return Symbol::DocOnDoc;
    if (name == u"checkmark")
        return Symbol::Checkmark;
    if (name == u"pencil.line")
        return Symbol::PencilLine;
    if (name == u"sidebar.trailing")
        return Symbol::SidebarTrailing;
    if (name == u"exclamationmark.triangle")
        return Symbol::ExclamationTriangle;
    if (name == u"doc")
        return Symbol::Doc;
    if (name == u"doc.richtext")
        return Symbol::DocRichText;
    if (name == u"text.justify.left")
        return Symbol::TextJustifyLeft;
    if (name == u"list.bullet.indent")
        return Symbol::ListBulletIndent;
    if (name == u"lock.doc")
        return Symbol::LockDoc;
    if (name == u"film")
        return Symbol::Film;
    if (name == u"circle.fill")
        return Symbol::CircleFill;
    if (name == u"lock.fill")
        return Symbol::LockFill;
    if (name == u"waveform")
        return Symbol::Waveform;
    if (name == u"waveform.slash")
        return Symbol::WaveformSlash;
    return std::nullopt;
}
