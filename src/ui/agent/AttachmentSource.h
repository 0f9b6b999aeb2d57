#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "ui/agent/AttachmentBatch.h"

class QMimeData;
class QWidget;

// Where the composer's image attachments come from: files picked in a dialog, and images pasted
// or dropped. Images are decoded and re-encoded on the thread pool; a file that is not a readable
// image is named among the refused ones.
class AttachmentSource final {
public:
    // Returns the chosen files, or none when the user cancels. Tests put a function in place of
    // the modal dialog.
    using FilePicker = std::function<QStringList(QWidget *parent)>;

    AttachmentSource();

    void setFilePicker(FilePicker picker);
    // The files the user picks, in the picker's order.
    QStringList pickFiles(QWidget *parent) const;

    static QString dialogTitle();
    // The picker offers the image types of attachments that this machine's image readers
    // decode: a type without a reader (HEIC, without its plug-in) would only be refused.
    static QString nameFilter();
    // The file name patterns behind `nameFilter`, such as "*.png".
    static QStringList namePatterns();
    // What the composer says about files that were not attached; empty when none were refused.
    static QString refusalMessage(const QStringList &names);
    // The name of an image that arrives without a file.
    static QString pastedImageName();

    // Whether a paste or drop carries an image or a local file that might be one.
    static bool canAccept(const QMimeData &data);
    // The attachments of the files, in order.
    static QCoro::Task<AttachmentBatch> load(QStringList paths);
    // The attachments of a paste or drop: its local files, or else its image data. The data is
    // read before this returns, so the clipboard may change while the images are encoded.
    static QCoro::Task<AttachmentBatch> fromMimeData(const QMimeData &data);

private:
    FilePicker m_picker;
};
