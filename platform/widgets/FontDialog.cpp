/*
 * Offers a font together with a text colour (TFont) and applies one to a widget's font and a
 * palette role. TFontDialog holds the chosen Font and an OnApply callback; TFontDialogForm embeds
 * Qt's font chooser as a plain child widget, adds a box of sixteen named colours and Ok, Cancel
 * and Apply. Apply writes the form's current choice into the component at once. When the given
 * family is not installed, the chooser shows the family it resolves to, and CurrentFont gives the
 * given family back unless another family was picked.
 */
#include "FontDialog.h"

#include "Application.h"
#include "Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {
struct NamedColor {
    const char* name;
    QRgb rgb;
};
// The sixteen colours a font dialog's colour box offers.
constexpr NamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}
} // namespace

TFont FontOf(const QWidget* widget, QPalette::ColorRole role)
{
    return TFont{widget->font(), widget->palette().color(role)};
}

void SetFont(QWidget* widget, const TFont& font, QPalette::ColorRole role)
{
    widget->setFont(font.font);
    QPalette palette = widget->palette();
    // QPalette::All sets the colour for the active, inactive and disabled groups alike.
    palette.setColor(QPalette::All, role, font.color);
    widget->setPalette(palette);
}

TFontDialog::TFontDialog(QObject* owner) : QObject(owner) {}

bool TFontDialog::Execute(QWidget* parent)
{
    return ExecFontDialog(parent, *this);
}

void TFontDialog::Apply(const TFont& shown)
{
    Font = shown;
    if (OnApply)
        OnApply();
}

TFontDialogForm::TFontDialogForm(TFontDialog& component, QWidget* parent) : QDialog(parent), m_component(component)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Font"));

    // Qt's chooser as a part of this window: its own buttons give way to ours.
    Chooser = new QFontDialog(this);
    Chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Qt::Widget makes the chooser a child laid out in this form instead of a window of its own.
    Chooser->setWindowFlags(Qt::Widget);

    ColorBox = new QComboBox(this);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    for (const NamedColor& c : kColors)
        ColorBox->addItem(swatch(QColor(c.rgb)), QString::fromLatin1(c.name), QColor(c.rgb));
    auto* colorLabel = new QLabel(QStringLiteral("&Color:"), this);
    colorLabel->setBuddy(ColorBox);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            Guarded([this] { m_component.Apply(CurrentFont()); }));

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(ColorBox);
    colorRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chooser);
    layout->addLayout(colorRow);
    layout->addWidget(Buttons);

    SetCurrentFont(component.Font);
}

TFont TFontDialogForm::CurrentFont() const
{
    QFont font = Chooser->currentFont();
    // If the chooser still shows the substitute family recorded in SetCurrentFont, the family
    // first given is returned instead, so a missing font is not silently replaced by confirming.
    if (!m_givenFamily.isEmpty() && font.family() == m_shownFamily)
        font.setFamily(m_givenFamily);
    return TFont{font, ColorBox->currentData().value<QColor>()};
}

void TFontDialogForm::SetCurrentFont(const TFont& font)
{
    QFont shown = font.font;
    // The match is case-insensitive; a family that is not installed is shown as the one QFontInfo
    // reports the font actually uses.
    if (!QFontDatabase::families().contains(shown.family(), Qt::CaseInsensitive))
        shown.setFamily(QFontInfo(font.font).family());
    Chooser->setCurrentFont(shown);
    m_givenFamily = font.font.family();
    // Read back from the chooser, since the family it shows may differ from the one set, and
    // CurrentFont compares with what it shows.
    m_shownFamily = Chooser->currentFont().family();
    selectColor(font.color);
}

void TFontDialogForm::selectColor(const QColor& color)
{
    // An invalid colour counts as black, the first item.
    const QColor wanted = color.isValid() ? color : QColor(Qt::black);
    for (int i = 0; i < ColorBox->count(); ++i) {
        if (ColorBox->itemData(i).value<QColor>() == wanted) {
            ColorBox->setCurrentIndex(i);
            return;
        }
    }
    // A colour outside the list stays choosable, so confirming keeps it.
    ColorBox->addItem(swatch(wanted), QStringLiteral("Custom"), wanted);
    ColorBox->setCurrentIndex(ColorBox->count() - 1);
}

} // namespace platform
