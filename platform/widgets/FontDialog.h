#pragma once
// A font as the forms hand it on (Qt keeps the text colour apart from QFont), and the font dialog
// with effects, a colour box and an Apply button, which Qt's own font dialog lacks.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPalette>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QFontDialog;

namespace platform {

struct TFont {
    QFont font;
    QColor color;
    bool operator==(const TFont& other) const = default;
};

// A widget's font with the colour it draws text in; role says which palette colour that is
// (WindowText for labels, Text for editors and lists).
TFont FontOf(const QWidget* widget, QPalette::ColorRole role);
void SetFont(QWidget* widget, const TFont& font, QPalette::ColorRole role);

// The font dialog component: Font in, Execute, Font out. Apply sets Font to what the user sees
// in the dialog and calls OnApply; the dialog stays open.
class TFontDialog : public QObject {
    Q_OBJECT
public:
    explicit TFontDialog(QObject* owner = nullptr);

    TFont Font;
    std::function<void()> OnApply;

    // True when the user confirmed; Font then holds the choice. Goes through the dialog seam.
    bool Execute(QWidget* parent);
    // The Apply button.
    void Apply(const TFont& shown);
};

// The window that Execute shows: Qt's font chooser, a colour box and OK, Cancel, Apply.
class TFontDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TFontDialogForm(TFontDialog& component, QWidget* parent = nullptr);

    TFont CurrentFont() const;
    void SetCurrentFont(const TFont& font);

    QFontDialog* Chooser = nullptr;
    QComboBox* ColorBox = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    TFontDialog& m_component;
    // A stored name such as "Courier New" may only be an alias of an installed family: the
    // chooser shows that family, and the name stays as given while the user keeps it.
    QString m_givenFamily;
    QString m_shownFamily;
    void selectColor(const QColor& color);
};

} // namespace platform
