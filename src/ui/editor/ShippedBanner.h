#pragma once

#include <exception>

#include <QString>

#include "ui/editor/ReadOnlyBanner.h"

class ProjectSession;
class QPushButton;

// The strip above a shipped deliverable's file: it says the file is read-only and offers to
// start a revision. A failed revision leaves it as it is; it goes when the manifest no longer
// says "shipped", which the pane watches.
class ShippedBanner final : public ReadOnlyBanner {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShippedBanner)

public:
    ShippedBanner(ProjectSession &session, const QString &path, QWidget *parent = nullptr);

    QPushButton *revisionButton() const { return m_revise; }

private:
    void startRevision();
    void revisionFailed(std::exception_ptr error);

    ProjectSession &m_session;
    QString m_path;
    QPushButton *m_revise;
};
