/*
 * Shows an image file in a stacked layout whose first page is a scroll area holding a canvas that
 * paints the view's own m_image. The constructor looks the path up in the session's file index and
 * resolves it to a media file. If that gives no file, it queues a call to show with an empty
 * result; otherwise it decodes the file off the UI thread, capped at the screen's size, and passes
 * the result to show. show stores the image, or adds an empty-state page when there is none, and
 * emits loaded in either case.
 */
#include "ui/editor/ImageFileView.h"

#include <algorithm>

#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "core/agent/BoundedImage.h"
#include "core/editor/EditorEmptyState.h"
#include "core/editor/EditorPaneRules.h"
#include "core/session/ProjectSession.h"
#include "ui/widgets/EmptyStateView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Inset = 16;

// The most the view can show: the screen's longer side in device pixels, either way round (a
// photo may be turned upright once read).
QSize largestShown(const QWidget &view)
{
    // With no screen the cap is an empty size.
    const QScreen *screen = view.screen();
    if (!screen)
        return QSize();
    // For example, a 1920×1080 screen at ratio 2 is 3840×2160 device pixels, which gives a
    // 3840×3840 cap.
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    const int side = std::max(pixels.width(), pixels.height());
    return QSize(side, side);
}

BoundedImage::Decoded readImageFile(const QString &file, QSize fit)
{
    return BoundedImage::readFile(file, fit, true);
}

// The file is read off the UI thread. (The future is awaited as a named value: GCC 12 frees a
// by-value parameter twice in `co_return co_await` over a capturing lambda.)
QCoro::Task<BoundedImage::Decoded> readImage(QString file, QSize fit)
{
    // The file name and size are copied into the worker's task.
    QFuture<BoundedImage::Decoded> reading = QtConcurrent::run(readImageFile, file, fit);
    BoundedImage::Decoded image = co_await reading;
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
        // Until show sets the image, the canvas paints nothing.
        if (m_image.isNull())
            return;
        const QRectF area = QRectF(rect()).adjusted(Inset, Inset, -Inset, -Inset);
        QSizeF size = m_image.size();
        // The image is shrunk only when it is larger than the area. For example, an 800×400 image
        // in a 400×300 area becomes 400×200, while a smaller image keeps its own size.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(area.center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }

private:
    // The canvas holds a reference to the view's image, so the assignment in show is what the next
    // paint draws.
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

    const auto file = session.files().index().constFind(path);
    // Binariness is unknown (nullopt) when the path is missing from the index or names a group.
    const std::optional<bool> binary = file != session.files().index().cend() && !file->isGroup()
                                           ? std::optional(file->isBinary)
                                           : std::nullopt;
    const std::optional<QString> source =
        EditorPaneRules::mediaFilePath(path, binary, session.localURL());
    if (!source) {
        // The queued call lets the constructor return first, so loaded is emitted after callers
        // have had a chance to connect to it.
        QMetaObject::invokeMethod(
            this, [this] { show(BoundedImage::Decoded{}); }, Qt::QueuedConnection);
        return;
    }
    // The continuation is tied to this view through QCoro::connect.
    QCoro::connect(readImage(*source, largestShown(*this)), this,
                   [this](const BoundedImage::Decoded &image) { show(image); });
}

void ImageFileView::show(const BoundedImage::Decoded &decoded)
{
    m_image = decoded.image;
    if (m_image.isNull()) {
        // A set tooLargeBytes chooses the too-large message with its size; any other failure is
        // reported as unavailable.
        const EditorEmptyState state = decoded.tooLargeBytes
                                           ? EditorEmptyState::imageTooLarge(*decoded.tooLargeBytes)
                                           : EditorEmptyState::imageUnavailable();
        // The state's symbol falls back to Photo when its name is not recognised.
        m_stack->addWidget(new EmptyStateView(symbolNamed(state.symbol).value_or(Symbol::Photo),
                                              state.title, state.description, this));
        // The scroll area is page 0, so the page just added is page 1.
        m_stack->setCurrentIndex(1);
        m_unavailable = true;
    }
    m_canvas->update();
    emit loaded();
}
