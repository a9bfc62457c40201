#pragma once
// A small modeless find dialog: the find text and Find Next. It stays open beside its owner,
// keeps its text between uses and reports each Find Next through OnFind.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace platform {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* owner);

    QString FindText() const;
    void SetFindText(const QString& text);
    // Shows the dialog (or brings it forward) and returns at once.
    void Execute();

    std::function<void()> OnFind;

    QLineEdit* FindEdit = nullptr;
    QPushButton* FindNextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

} // namespace platform
