#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/project/ProjectType.h"
#include "core/service/Namespace.h"
#include "core/service/SlateboxAPI.h"

class AccountSession;
class PlainLabel;
class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class ServiceClient;
struct ProjectRef;

// Creates a project on the service and clones it where clones live, in one step; reports the
// created project's ref through `onCreated` and closes. A create that was under way when the sheet
// was dismissed (Cancel while "Creating…") runs to its end and is reported all the same, with
// `dismissed` set, even when the sheet is gone by then: the project exists on the service. The
// organisations load when the sheet is first shown.
class NewProjectSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewProjectSheet)

public:
    using CreatedHandler = std::function<void(const ProjectRef &created, bool dismissed)>;

    // Talks to the service through `service`, which outlives the sheet.
    NewProjectSheet(AccountSession &account, const ServiceClient &service, CreatedHandler onCreated,
                    QWidget *parent = nullptr);
    ~NewProjectSheet() override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    PlainLabel *makeHeading();
    void addFormRows(QFormLayout *form);
    QWidget *makeTypePicker();
    QWidget *makeTypeDescriptions();
    PlainLabel *makeErrorLabel();
    QWidget *makeButtonRow();

    void loadOrgs();
    void showOrgs(const QList<Namespace> &orgs, const std::optional<QString> &error);
    void titleChanged(const QString &title);
    void slugChanged(const QString &slug);
    void selectType(ProjectType type);
    void create();
    // Static, holding the sheet by a guarded pointer: the sheet may be gone when it ends.
    static QCoro::Task<void> runCreate(QPointer<NewProjectSheet> sheet, SlateboxAPI api,
                                       CreatedHandler onCreated, QString org, QString slug,
                                       QString title, ProjectType type);
    void createFailed(std::exception_ptr error);
    void createFinished(const std::optional<ProjectRef> &created, const QString &error);

    void setBusy(bool busy);
    void setErrorMessage(const std::optional<QString> &message);
    void updateCreateEnabled();
    void applyErrorColour();
    void applyTypeColours();

    AccountSession &m_account;
    const ServiceClient &m_service;
    CreatedHandler m_onCreated;
    QString m_org;
    bool m_slugEdited = false;
    ProjectType m_type = ProjectType::Series;
    bool m_busy = false;
    bool m_orgsRequested = false;

    QComboBox *m_orgPicker = nullptr;
    QLineEdit *m_titleField = nullptr;
    QLineEdit *m_slugField = nullptr;
    QButtonGroup *m_typeButtons = nullptr;
    QStackedLayout *m_typeDescriptions = nullptr;
    PlainLabel *m_error = nullptr;
    QPushButton *m_createButton = nullptr;
};
