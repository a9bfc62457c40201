/*
 * Builds a modeless find dialog: a label and line edit beside a column of Find Next and Cancel, in
 * a fixed-size row. Find Next is the default button and is enabled only while there is text, so
 * Enter in the edit presses it. Cancel only hides the dialog, so the text stays for the next
 * Execute.
 */
#include "FindDialog.h"

#include "Application.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

TFindDialog::TFindDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setMinimumWidth(220);
    label->setBuddy(FindEdit);

    FindNextBtn = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    FindNextBtn->setDefault(true);
    FindNextBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(FindEdit, 1, Qt::AlignTop);
    row->addLayout(buttons);
    // The window takes the layout's size and cannot be resized.
    row->setSizeConstraint(QLayout::SetFixedSize);

    // An empty text finds nothing, so there is nothing to press.
    connect(FindEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { FindNextBtn->setEnabled(!text.isEmpty()); });
    connect(FindNextBtn, &QPushButton::clicked, this, Guarded([this] {
                // Checked again at the click itself, not only by the button's enabled state.
                if (OnFind && !FindEdit->text().isEmpty())
                    OnFind();
            }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const
{
    return FindEdit->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    FindEdit->setText(text);
}

void TFindDialog::Execute()
{
    show();
    raise();
    activateWindow();
    // Selecting all lets typing replace the previous search text.
    FindEdit->setFocus();
    FindEdit->selectAll();
}

} // namespace platform
