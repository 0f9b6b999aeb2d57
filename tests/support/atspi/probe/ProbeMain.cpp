// A tiny window the AT-SPI driver is tried on: a button that counts its presses, a labelled line
// edit, a status line that reports what reached the widgets, and a menu item with a shortcut
// that quits. The status line tells apart programmatic text (textChanged) from typed text
// (textEdited), because the app's own fields react to the latter.
#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"harness-probe"_qs);

    QMainWindow window;
    window.setWindowTitle(u"Harness Probe"_qs);
    auto *central = new QWidget(&window);
    auto *form = new QFormLayout(central);
    auto *button = new QPushButton(u"Press Me"_qs, central);
    auto *answer = new QLineEdit(central);
    auto *presses = new QLabel(u"Pressed 0"_qs, central);
    auto *echo = new QLabel(u"Echo: "_qs, central);
    auto *typed = new QLabel(u"Typed: "_qs, central);
    form->addRow(button);
    form->addRow(u"Answer"_qs, answer);
    form->addRow(presses);
    form->addRow(echo);
    form->addRow(typed);
    window.setCentralWidget(central);

    int count = 0;
    QObject::connect(button, &QPushButton::clicked, presses, [&count, presses] {
        presses->setText(u"Pressed "_qs + QString::number(++count));
    });
    QObject::connect(answer, &QLineEdit::textChanged, echo,
                     [echo](const QString &text) { echo->setText(u"Echo: "_qs + text); });
    QObject::connect(answer, &QLineEdit::textEdited, typed,
                     [typed](const QString &text) { typed->setText(u"Typed: "_qs + text); });

    QMenu *file = window.menuBar()->addMenu(u"&File"_qs);
    QAction *quit = file->addAction(u"Quit Probe"_qs);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);

    window.resize(420, 240);
    window.show();
    return app.exec();
}
