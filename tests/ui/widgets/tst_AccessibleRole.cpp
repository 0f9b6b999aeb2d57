/*
 * Checks that the accessibility factory from AccessibleRole, installed once for the whole class,
 * gives widgets the role they present: windows, separators for lines and splitter handles, a
 * border for a boxed frame, and roles set explicitly. Popups and plain child widgets keep Qt's
 * Client role. Further slots show that the Press action sends Return to a widget only while it is
 * enabled, that a push button given another role keeps its name and checked state, and that a line
 * edit's clear button carries a name. Data rows build their widget through a WidgetMaker, which
 * may or may not parent it to a host.
 */
#include <functional>
#include <memory>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/ClearButton.h"

using namespace Qt::StringLiterals;

namespace {

// A widget the keyboard works with Return, as our tabs and cards are.
class ReturnCounter final : public QWidget {
public:
    // Counts Return presses, the only key handled; the Press test reads this counter.
    int returns = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return)
            ++returns;
    }
};

QFrame *line(QFrame::Shape shape)
{
    // The frame has no parent; each data row reparents it to the host.
    auto *frame = new QFrame;
    frame->setFrameShape(shape);
    return frame;
}

QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

using WidgetMaker = std::function<QWidget *(QWidget *host)>;
// Lets the std::function type serve as a QTest data column.
Q_DECLARE_METATYPE(WidgetMaker)

class tst_AccessibleRole : public QObject {
    Q_OBJECT

private slots:
    // Runs before any slot, so every interface queried in this class goes through the installed
    // factory.
    void initTestCase() { AccessibleRole::installFactory(); }

    void rolesSayWhatTheWidgetIs_data()
    {
        QTest::addColumn<WidgetMaker>("make");
        QTest::addColumn<QAccessible::Role>("role");

        // Top-level widgets: Qt::Window is expected as Window, while Qt::Popup keeps Client.
        QTest::newRow("a plain widget made a window")
            << WidgetMaker([](QWidget *) { return new QWidget(nullptr, Qt::Window); })
            << QAccessible::Window;
        QTest::newRow("a popup stays Qt's")
            << WidgetMaker([](QWidget *) { return new QWidget(nullptr, Qt::Popup); })
            << QAccessible::Client;
        QTest::newRow("a child widget stays Qt's")
            << WidgetMaker([](QWidget *host) { return new QWidget(host); }) << QAccessible::Client;
        QTest::newRow("horizontal line") << WidgetMaker([](QWidget *host) {
            QFrame *frame = line(QFrame::HLine);
            frame->setParent(host);
            return frame;
        }) << QAccessible::Separator;
        QTest::newRow("vertical line") << WidgetMaker([](QWidget *host) {
            QFrame *frame = line(QFrame::VLine);
            frame->setParent(host);
            return frame;
        }) << QAccessible::Separator;
        // A Box shape is not a line, so it is expected as Border rather than Separator.
        QTest::newRow("a boxed frame is no line") << WidgetMaker([](QWidget *host) {
            QFrame *frame = line(QFrame::Box);
            frame->setParent(host);
            return frame;
        }) << QAccessible::Border;
        QTest::newRow("splitter handle") << WidgetMaker([](QWidget *host) {
            auto *splitter = new QSplitter(host);
            splitter->addWidget(new QWidget);
            splitter->addWidget(new QWidget);
            // Handle 1 lies between the two panes; QSplitter keeps handle 0 hidden.
            return static_cast<QWidget *>(splitter->handle(1));
        }) << QAccessible::Separator;
        QTest::newRow("set on a widget of ours") << WidgetMaker([](QWidget *host) {
            auto *tab = new QWidget(host);
            AccessibleRole::set(tab, QAccessible::PageTab);
            tab->setAccessibleName(u"script.fountain"_s);
            return tab;
        }) << QAccessible::PageTab;
    }

    void rolesSayWhatTheWidgetIs()
    {
        QFETCH(WidgetMaker, make);
        QFETCH(QAccessible::Role, role);
        QWidget host;
        QWidget *widget = make(&host);
        // Children are deleted with the host; the top-level window and popup have no parent, so
        // the unique_ptr deletes them, and it is destroyed before the host.
        std::unique_ptr<QWidget> owned(widget->parent() ? nullptr : widget);
        QCOMPARE(accessible(widget)->role(), role);
    }

    // Press works a widget of ours as Return does, and only while it is enabled.
    void pressWorksTheWidgetAsReturnDoes()
    {
        ReturnCounter card;
        AccessibleRole::set(&card, QAccessible::Button, AccessibleRole::Action::Press);
        card.setAccessibleName(u"Shot sc01-sh01"_s);
        QAccessibleActionInterface *actions = accessible(&card)->actionInterface();
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

        // Press delivers one Return to the widget, raising the count from 0 to 1.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(card.returns, 1);

        // Once disabled, Press is no longer offered, and invoking it anyway leaves the count at 1.
        card.setEnabled(false);
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(card.returns, 1);
    }

    // A button given another role keeps its text (without the mnemonic marker) as its name and
    // its checked state; Press clicks it.
    void aButtonKeepsItsStateAndIsClicked()
    {
        QPushButton segment;
        AccessibleRole::set(&segment, QAccessible::RadioButton, AccessibleRole::Action::Press);
        // The ampersand is the mnemonic marker, so the expected name is "Film".
        segment.setText(u"&Film"_s);
        segment.setCheckable(true);
        QAccessibleInterface *interface = accessible(&segment);
        QCOMPARE(interface->role(), QAccessible::RadioButton);
        QCOMPARE(interface->text(QAccessible::Name), u"Film"_s);
        QVERIFY(interface->state().checkable);
        QVERIFY(!interface->state().checked);

        // Press clicks the checkable button, so both the widget and its interface report checked.
        interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(segment.isChecked());
        QVERIFY(interface->state().checked);
    }

    // The clear button of a field is named for a screen reader.
    void theClearButtonHasAName()
    {
        QLineEdit field;
        ClearButton::enable(&field);
        field.setText(u"MARA"_s);
        QAccessibleInterface *interface = accessible(&field);
        QStringList names;
        // Collects the names of the field's accessible children; they are joined in the failure
        // message so a missing "Clear" shows what was there.
        for (int i = 0; i < interface->childCount(); ++i)
            names << interface->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(u"Clear"_s), qPrintable(names.join(u", "_s)));
    }
};

QTEST_MAIN(tst_AccessibleRole)
#include "tst_AccessibleRole.moc"
