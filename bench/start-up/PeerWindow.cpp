// The start-up peer: one empty QMainWindow that prints "first-paint" once it has painted, then
// quits; the floor any Qt Widgets application starts from.
#include <cstdio>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>

namespace {

class PeerWindow final : public QMainWindow {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QMainWindow::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                std::fputs("first-paint\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PeerWindow window;
    window.resize(560, 440);
    window.show();
    return QApplication::exec();
}
