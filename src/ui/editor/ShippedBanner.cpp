#include "ui/editor/ShippedBanner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/session/ProjectSession.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolGlyph.h"

using namespace Qt::StringLiterals;

namespace {

// The banner says nothing about a failure: the file simply stays read-only.
QCoro::Task<void> revise(QPointer<ProjectSession> session, QString path)
{
    if (!session)
        co_return;
    try {
        co_await session->startRevision(std::move(path));
    } catch (const UserFacingError &) {
    } catch (const std::exception &) {
    }
}

} // namespace

ShippedBanner::ShippedBanner(ProjectSession &session, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_path(path)
    , m_revise(new QPushButton(tr("Start Revision…"), this))
{
    setObjectName(u"shipped-banner"_s);
    setAccessibleName(tr("Shipped — read-only"));
    auto *lock = new SymbolGlyph(Symbol::LockFill, 11, 1.4, this);
    auto *text = new PlainLabel(tr("Shipped — read-only"), this);
    QFont caption = text->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    caption.setWeight(QFont::Medium);
    text->setFont(caption);
    m_revise->setObjectName(u"start-revision"_s);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(lock);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(m_revise);
    connect(m_revise, &QPushButton::clicked, this, &ShippedBanner::startRevision);
}

void ShippedBanner::startRevision()
{
    QCoro::connect(revise(QPointer<ProjectSession>(&m_session), m_path), this, [] {});
}

void ShippedBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 204, 0, 31));
}
