// A pull-down button as an assistive tool sees it: "ShowMenu" opens the menu (Qt's own
// interface accepts the request and does nothing), and a disabled button offers no such action.
#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "ui/widgets/PullDownButton.h"

using namespace Qt::StringLiterals;

class tst_PullDownButtonAccessible : public QObject {
    Q_OBJECT

private slots:
    void showMenuOpensTheMenu()
    {
        PullDownButton button;
        button.menu()->addAction(u"Agent"_s);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->role(), QAccessible::ButtonMenu);
        QVERIFY(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));

        // The menu runs a loop of its own: it is seen, and closed, from inside that loop.
        bool shown = false;
        connect(button.menu(), &QMenu::aboutToShow, this, [&] {
            QTimer::singleShot(0, button.menu(), [&] {
                shown = button.menu()->isVisible();
                button.menu()->close();
            });
        });
        accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(shown);
    }

    void disabledButtonOffersNoMenu()
    {
        PullDownButton button;
        button.setEnabled(false);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(!accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }
};

QTEST_MAIN(tst_PullDownButtonAccessible)
#include "tst_PullDownButtonAccessible.moc"
