/*
 * Turns picks, pastes and drops into `AttachmentBatch` values, with the image work done on the
 * thread pool. File paths, from the replaceable picker or a payload's local URLs, go through
 * `ChatAttachment::load` one at a time, and each one that fails is recorded by its file name among
 * the refused. A payload's pixels are used only when its files gave no attachment, and they are
 * encoded under the pasted-image name. `refusalMessage` turns the refused names into one sentence,
 * and the picker's filter lists only suffixes whose format `QImageReader` reports it can read.
 */
#include "ui/agent/AttachmentSource.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include "core/tasks/OffThread.h"

using namespace Qt::StringLiterals;

namespace {

// The default picker: a multi-file dialog with no starting folder and the image filter; cancelling
// gives an empty list.
QStringList dialogFiles(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, AttachmentSource::dialogTitle(), QString(),
                                         AttachmentSource::nameFilter());
}

// Only local-file URLs are kept; other URLs are dropped here and are never named among the
// refused.
QStringList localFiles(const QMimeData &data)
{
    QStringList paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// The image types an attachment may come from, by file suffix and the image reader's format.
struct ImageType {
    const char *suffix;
    const char *format;
};
// Several suffixes share one reader format (jpg and jpeg both map to jpeg), so `namePatterns`
// offers both of them or neither.
constexpr ImageType attachableTypes[] = {
    {"png", "png"},   {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"webp", "webp"}, {"heic", "heic"},
    {"heif", "heif"}, {"tif", "tiff"}, {"tiff", "tiff"}, {"gif", "gif"},   {"bmp", "bmp"},
};
// Names listed in a refusal before the rest is counted.
constexpr qsizetype namesListed = 3;

// Keeps the paths' order, and records only the file name of a refused path, not its folder.
AttachmentBatch loadAll(const QStringList &paths)
{
    AttachmentBatch batch;
    for (const QString &path : paths) {
        if (std::optional<ChatAttachment> attachment = ChatAttachment::load(path))
            batch.attachments << std::move(*attachment);
        else
            batch.refused << QFileInfo(path).fileName();
    }
    return batch;
}

QCoro::Task<AttachmentBatch> loadImage(QImage image)
{
    QCoro::Task<AttachmentBatch> work =
        OffThread::run([image, name = AttachmentSource::pastedImageName()] {
            AttachmentBatch batch;
            if (std::optional<ChatAttachment> attachment = ChatAttachment::fromImage(image, name))
                batch.attachments << std::move(*attachment);
            else
                batch.refused << name;
            return batch;
        });
    co_return co_await std::move(work);
}

QCoro::Task<AttachmentBatch> loadDrop(QStringList paths, QImage image)
{
    QCoro::Task<AttachmentBatch> files = AttachmentSource::load(paths);
    AttachmentBatch batch = co_await std::move(files);
    // Some sources offer a file and its pixels together: the file keeps its own name.
    if (batch.attachments.isEmpty() && !image.isNull()) {
        QCoro::Task<AttachmentBatch> pasted = loadImage(image);
        batch = co_await std::move(pasted);
    }
    co_return batch;
}

} // namespace

AttachmentSource::AttachmentSource()
    : m_picker(dialogFiles)
{
}

void AttachmentSource::setFilePicker(FilePicker picker)
{
    // An empty function puts the dialog back, so `pickFiles` never calls an empty picker.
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

QStringList AttachmentSource::namePatterns()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const ImageType &type : attachableTypes) {
        if (readable.contains(type.format))
            patterns << u"*."_s + QLatin1String(type.suffix);
    }
    return patterns;
}

QString AttachmentSource::nameFilter()
{
    return QObject::tr("Images (%1)").arg(namePatterns().join(u' '));
}

QString AttachmentSource::refusalMessage(const QStringList &names)
{
    if (names.isEmpty())
        return {};
    QStringList quoted;
    // With five names, the first three are quoted and the rest become " and 2 more" through the
    // `%n` plural form.
    for (const QString &name : names.first(qMin(names.size(), namesListed)))
        quoted << u"“"_s + name + u"”"_s;
    QString listed = quoted.join(u", "_s);
    if (names.size() > namesListed)
        listed += QObject::tr(" and %n more", nullptr, int(names.size() - namesListed));
    // Singular or plural follows the total count, unlisted names included.
    return names.size() == 1
               ? QObject::tr("Not attached: %1 is not an image this computer can read.").arg(listed)
               : QObject::tr("Not attached: %1 are not images this computer can read.").arg(listed);
}

QString AttachmentSource::pastedImageName()
{
    return QObject::tr("Pasted image.jpg");
}

bool AttachmentSource::canAccept(const QMimeData &data)
{
    // Any local file counts here, whatever its type; a non-image is refused later, when it is
    // loaded.
    return data.hasImage() || !localFiles(data).isEmpty();
}

QCoro::Task<AttachmentBatch> AttachmentSource::load(QStringList paths)
{
    return OffThread::run([paths = std::move(paths)] { return loadAll(paths); });
}

QCoro::Task<AttachmentBatch> AttachmentSource::fromMimeData(const QMimeData &data)
{
    // The image and the paths are copied into values for `loadDrop`, so nothing refers to `data`
    // once this returns.
    const QImage image = data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage();
    return loadDrop(localFiles(data), image);
}
