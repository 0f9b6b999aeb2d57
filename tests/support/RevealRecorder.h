#pragma once

#include <memory>

#include <QStringList>

#include "core/platform/FileManager.h"

// Stands in for the desktop's file manager while it lives, and keeps what it was asked to show
// instead of opening a window.
class RevealRecorder {
public:
    RevealRecorder() { FileManager::setCurrent(m_fileManager); }
    ~RevealRecorder() { FileManager::setCurrent(nullptr); }
    RevealRecorder(const RevealRecorder &) = delete;
    RevealRecorder &operator=(const RevealRecorder &) = delete;

    const QStringList &revealed() const { return m_fileManager->revealed; }

private:
    struct Recording final : FileManager {
        void reveal(const QString &absolutePath) override { revealed.append(absolutePath); }
        QStringList revealed;
    };

    std::shared_ptr<Recording> m_fileManager = std::make_shared<Recording>();
};
