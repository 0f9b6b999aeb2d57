#include "ui/agent/AttachmentSource.h"

#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "core/tasks/OffThread.h"

namespace {

QStringList dialogFiles(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, AttachmentSource::dialogTitle(), QString(),
                                         AttachmentSource::nameFilter());
}

QStringList localFiles(const QMimeData &data)
{
    QStringList paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

QList<ChatAttachment> loadAll(const QStringList &paths)
{
    QList<ChatAttachment> attachments;
    for (const QString &path : paths) {
        if (std::optional<ChatAttachment> attachment = ChatAttachment::load(path))
            attachments << std::move(*attachment);
    }
    return attachments;
}

QCoro::Task<QList<ChatAttachment>> loadImage(QImage image)
{
    QCoro::Task<QList<ChatAttachment>> work =
        OffThread::run([image, name = AttachmentSource::pastedImageName()] {
            QList<ChatAttachment> attachments;
            if (std::optional<ChatAttachment> attachment = ChatAttachment::fromImage(image, name))
                attachments << std::move(*attachment);
            return attachments;
        });
    co_return co_await std::move(work);
}

QCoro::Task<QList<ChatAttachment>> loadDrop(QStringList paths, QImage image)
{
    QCoro::Task<QList<ChatAttachment>> files = AttachmentSource::load(paths);
    QList<ChatAttachment> attachments = co_await std::move(files);
    // Some sources offer a file and its pixels together: the file keeps its own name.
    if (attachments.isEmpty() && !image.isNull()) {
        QCoro::Task<QList<ChatAttachment>> pasted = loadImage(image);
        attachments = co_await std::move(pasted);
    }
    co_return attachments;
}

} // namespace

AttachmentSource::AttachmentSource()
    : m_picker(dialogFiles)
{
}

void AttachmentSource::setFilePicker(FilePicker picker)
{
    m_picker = picker ? std::move(picker) : FilePicker(dialogFiles);
}

QStringList AttachmentSource::pickFiles(QWidget *parent) const
{
    return m_picker(parent);
}

QString AttachmentSource::dialogTitle()
{
    return QObject::tr("Attach images to the message");
}

QString AttachmentSource::nameFilter()
{
    return QObject::tr("Images (*.png *.jpg *.jpeg *.webp *.heic *.heif *.tif *.tiff *.gif *.bmp)");
}

QString AttachmentSource::pastedImageName()
{
    return QObject::tr("Pasted image.jpg");
}

bool AttachmentSource::canAccept(const QMimeData &data)
{
    return data.hasImage() || !localFiles(data).isEmpty();
}

QCoro::Task<QList<ChatAttachment>> AttachmentSource::load(QStringList paths)
{
    return OffThread::run([paths = std::move(paths)] { return loadAll(paths); });
}

QCoro::Task<QList<ChatAttachment>> AttachmentSource::fromMimeData(const QMimeData &data)
{
    const QImage image = data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage();
    return loadDrop(localFiles(data), image);
}
