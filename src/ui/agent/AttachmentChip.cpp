/*
 * Builds the chip for one pending attachment: a thumbnail decoded from the attachment's base64
 * bytes, an elided name and a remove button, laid out in a fixed-size row over a rounded, faded
 * fill. The chip keeps only the attachment's id and reports that id through `removeRequested` when
 * the button is clicked; the receiver decides what removal means.
 */
#include "ui/agent/AttachmentChip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/agent/AttachmentThumbnail.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/LiteralText.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"

namespace {

// Names wider than this many pixels are cut at the right with an ellipsis; the full name stays in
// the tooltip and the accessible name.
constexpr int nameWidth = 120;
constexpr qreal cornerRadius = 6;
constexpr qreal fillOpacity = 0.7;

PlainLabel *nameLabel(const QString &name, QWidget *parent)
{
    auto *label = new PlainLabel(parent);
    label->setObjectName(u"agent-attachment-name"_qs);
    QFont caption = label->font();
    // The elision below is measured with this same smaller font, so the cut matches the text as
    // drawn.
    caption.setPointSizeF(caption.pointSizeF() - 1);
    label->setFont(caption);
    label->setText(QFontMetrics(caption).elidedText(name, Qt::ElideRight, nameWidth));
    label->setMaximumWidth(nameWidth);
    label->setToolTip(LiteralText::toolTip(name));
    label->setAccessibleName(name);
    return label;
}

} // namespace

AttachmentChip::AttachmentChip(const ChatAttachment &attachment, QWidget *parent)
    : QWidget(parent)
    , m_id(attachment.id)
{
    setObjectName(u"agent-attachment"_qs);
    setAccessibleName(attachment.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(5);
    row->addWidget(new AttachmentThumbnail(attachment.dataBase64, this));
    row->addWidget(nameLabel(attachment.name, this));
    auto *remove = new SymbolButton(Symbol::XMark, 8, 2, 14, tr("Remove"), this);
    remove->setObjectName(u"agent-attachment-remove"_qs);
    // Several chips sit side by side: the spoken name says which one goes.
    remove->setAccessibleName(tr("Remove %1").arg(attachment.name));
    // Captures the id copied at construction, not the attachment, so the signal still names the
    // right attachment after the caller's list has changed.
    connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_id); });
    row->addWidget(remove);
    // A fixed policy keeps each chip at its size hint, so a row of chips never stretches them.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AttachmentChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect(), cornerRadius, cornerRadius);
    // Only the rounded background is painted here; the thumbnail, label and button draw themselves
    // over it.
    painter.fillPath(shape, LabelColours::faded(LabelColours::quaternary(palette()), fillOpacity));
}
