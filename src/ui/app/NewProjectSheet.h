#pragma once

#include <functional>

#include <QDialog>

class AccountSession;
struct ProjectRef;

class NewProjectSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewProjectSheet)

public:
    NewProjectSheet(AccountSession &account, std::function<void(const ProjectRef &)> onCreated,
                    QWidget *parent = nullptr);
    ~NewProjectSheet() override;
};
