#include "ui/editor/ImageFileView.h"

#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "core/editor/EditorEmptyState.h"
#include "core/editor/EditorPaneRules.h"
#include "core/session/ProjectSession.h"
#include "ui/widgets/EmptyStateView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Inset = 16;

QImage readImageFile(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}

// The file is read off the UI thread. (The future is awaited as a named value: GCC 12 frees a
// by-value parameter twice in `co_return co_await` over a capturing lambda.)
QCoro::Task<QImage> readImage(QString file)
{
    QFuture<QImage> reading = QtConcurrent::run(readImageFile, file);
    QImage image = co_await reading;
    co_return image;
}

// Paints the image centred, scaled down to fit the inset area and never scaled up.
class ImageCanvas final : public QWidget {
public:
    ImageCanvas(const QImage &image, QWidget *parent)
        : QWidget(parent)
        , m_image(image)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        const QRectF area = QRectF(rect()).adjusted(Inset, Inset, -Inset, -Inset);
        QSizeF size = m_image.size();
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(area.center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }

private:
    const QImage &m_image;
};

} // namespace

ImageFileView::ImageFileView(ProjectSession &session, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_canvas(new ImageCanvas(m_image, this))
{
    setObjectName(u"image-viewer"_s);
    setAccessibleName(path.section(u'/', -1));
    m_canvas->setAccessibleName(path.section(u'/', -1));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_canvas);
    m_stack->addWidget(scroll);

    const auto file = session.files().constFind(path);
    const std::optional<bool> binary = file != session.files().cend() && !file->isGroup()
                                           ? std::optional(file->isBinary)
                                           : std::nullopt;
    const std::optional<QString> source =
        EditorPaneRules::mediaFilePath(path, binary, session.localURL());
    if (!source) {
        QMetaObject::invokeMethod(
            this, [this] { show(QImage()); }, Qt::QueuedConnection);
        return;
    }
    QCoro::connect(readImage(*source), this, [this](const QImage &image) { show(image); });
}

void ImageFileView::show(const QImage &image)
{
    m_image = image;
    if (m_image.isNull()) {
        const EditorEmptyState state = EditorEmptyState::imageUnavailable();
        m_stack->addWidget(new EmptyStateView(symbolNamed(state.symbol).value_or(Symbol::Photo),
                                              state.title, state.description, this));
        m_stack->setCurrentIndex(1);
        m_unavailable = true;
    }
    m_canvas->update();
    emit loaded();
}
