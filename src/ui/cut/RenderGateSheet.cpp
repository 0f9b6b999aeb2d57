/*
 * Builds the whole render gate dialog in its constructor. Under a bold heading it shows either the
 * priced headline, the dirty ids when there are any, a note, and Cancel beside a disabled render
 * button, or, when there is no gate, an error callout with a Close button. Every label goes
 * through wrapped(), which sets its minimum height for the content width. Cancel and Close both
 * reject the dialog; nothing here accepts it.
 */
#include "ui/cut/RenderGateSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/cut/GateTexts.h"
#include "ui/cut/CutFonts.h"
#include "ui/widgets/ErrorCallout.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ProminentButton.h"

namespace {

// 380 is the content width, the fixed 420 less 20 of margin on each side, so the minimum height
// matches the lines the label really wraps to.
PlainLabel *wrapped(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new PlainLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // A top-level window does not grow for wrapped text by itself.
    label->setMinimumHeight(label->heightForWidth(380));
    return label;
}

} // namespace

RenderGateSheet::RenderGateSheet(const QString &title, const std::optional<CutDryRun> &gate,
                                 const std::optional<QString> &error, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"cut-render-gate"_qs);
    setWindowTitle(u"Render "_qs + title);
    // Blocks input only to its parent's window, not to the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QFont headline;
    headline.setBold(true);
    column->addWidget(wrapped(u"Render "_qs + title, headline, this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // A present gate wins; the error is read only when there is no gate.
    if (gate) {
        PlainLabel *summary =
            wrapped(GateTexts::headline(gate->dirtyCount, gate->nodeCount, gate->estimatedCostUsd),
                    QFont(), this);
        summary->setObjectName(u"cut-gate-headline"_qs);
        column->addWidget(summary);
        // A cut with no dirty ids shows only the headline and the note.
        if (!gate->dirtyNodeIds.isEmpty()) {
            PlainLabel *ids = wrapped(GateTexts::dirtyIds(gate->dirtyNodeIds),
                                      CutFonts::monospaced(CutFonts::caption()), this);
            ids->setObjectName(u"cut-gate-dirty"_qs);
            ids->setForegroundRole(QPalette::PlaceholderText);
            column->addWidget(ids);
        }
        PlainLabel *note = wrapped(u"Batch render lands with the build worker — roll shots "
                                   "individually from the inspector for now."_qs,
                                   CutFonts::caption(), this);
        note->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(note);
        auto *cancel = new QPushButton(u"Cancel"_qs, this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *render = new ProminentButton(GateTexts::renderButton(gate->dirtyCount), this);
        render->setObjectName(u"cut-gate-render"_qs);
        render->setEnabled(false);
        buttons->addWidget(cancel);
        buttons->addWidget(render);
    } else {
        auto *callout = new ErrorCallout(160, this);
        // With neither a gate nor an error it still shows a generic message, never an empty
        // callout.
        callout->setMessage(error.value_or(u"Something went wrong."_qs));
        column->addWidget(callout);
        auto *close = new QPushButton(u"Close"_qs, this);
        close->setObjectName(u"cut-gate-close"_qs);
        // Return closes the sheet.
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(close);
    }
    column->addLayout(buttons);
}
