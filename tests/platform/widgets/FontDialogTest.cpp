// The font dialog window: Qt's chooser with a colour box and OK, Cancel and Apply.
#include "Seams.h"

#include "Dialogs.h"
#include "FontDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using platform::TFont;
using platform::TFontDialog;
using platform::TFontDialogForm;

namespace {
// Tests both set and check fonts with this family, so the two always name the same family.
QString SomeFamily()
{
    const QStringList families = QFontDatabase::families();
    return families.contains("Liberation Mono") ? QStringLiteral("Liberation Mono") : families.value(0);
}
} // namespace

// The form opens on the component's font. Apply writes the form's current choice into
// component.Font, calls OnApply once and leaves the form open.
TEST(FontDialog, OpensOnTheComponentsFontAndApplyHandsOverWhatIsShown)
{
    TFontDialog component;
    component.Font = TFont{QFont(SomeFamily(), 10), QColor(Qt::red)};
    int applied = 0;
    component.OnApply = [&] { ++applied; };
    TFontDialogForm form(component);
    form.show();
    EXPECT_EQ(form.Chooser->currentFont().family(), SomeFamily());
    EXPECT_EQ(form.Chooser->currentFont().pointSize(), 10);
    // The colour box names the colour, so red shows as "Red", and it lists 16 entries.
    EXPECT_EQ(form.ColorBox->currentText(), "Red");
    EXPECT_EQ(form.ColorBox->count(), 16);

    QFont bold(SomeFamily(), 10);
    bold.setBold(true);
    bold.setUnderline(true);
    form.Chooser->setCurrentFont(bold);
    form.ColorBox->setCurrentIndex(form.ColorBox->findText("Navy"));
    form.Buttons->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(form.isVisible()) << "Apply keeps the dialog open";
    EXPECT_TRUE(component.Font.font.bold());
    EXPECT_TRUE(component.Font.font.underline());
    // Navy, picked by name in the box, comes back as 0x000080.
    EXPECT_EQ(component.Font.color, QColor(0x000080));
    EXPECT_EQ(component.Font, form.CurrentFont());
}

TEST(FontDialog, ColourOutsideTheListIsKept)
{
    TFontDialog component;
    component.Font = TFont{QFont(SomeFamily(), 9), QColor(0x12, 0x34, 0x56)};
    TFontDialogForm form(component);
    // A colour that matches no entry shows as "Custom", yet CurrentFont still returns the exact
    // 0x123456.
    EXPECT_EQ(form.ColorBox->currentText(), "Custom");
    EXPECT_EQ(form.CurrentFont().color, QColor(0x12, 0x34, 0x56));
}

// "Courier New" is only an alias here: the chooser shows the family it maps to, and the stored
// name stays unless the user picks another family.
TEST(FontDialog, AliasNameShowsItsFamilyAndIsKept)
{
    const QFont alias("Courier New", 8);
    const QString mapped = QFontInfo(alias).family();
    if (QFontDatabase::families().contains("Courier New"))
        GTEST_SKIP() << "Courier New is installed as a family of its own";
    TFontDialog component;
    component.Font = TFont{alias, QColor(Qt::black)};
    TFontDialogForm form(component);
    // The chooser shows the family the alias resolves to, while CurrentFont keeps the stored alias
    // name and its size.
    EXPECT_EQ(form.Chooser->currentFont().family(), mapped);
    EXPECT_EQ(form.CurrentFont().font.family(), "Courier New");
    EXPECT_EQ(form.CurrentFont().font.pointSize(), 8);

    // other is the first listed family, or the second if the first is the resolved family itself.
    // Picking other replaces the alias name.
    const QString other = QFontDatabase::families().value(0) == mapped ? QFontDatabase::families().value(1)
                                                                       : QFontDatabase::families().value(0);
    form.Chooser->setCurrentFont(QFont(other, 8));
    EXPECT_EQ(form.CurrentFont().font.family(), other);
}

// The real window through Execute: OK hands back the choice, Cancel leaves Font as it was.
TEST(FontDialog, ExecuteShowsTheWindowModally)
{
    // With the responder cleared, Execute shows the real form. installStrictDefaults at the end
    // puts the strict seams back for the tests that follow.
    platform::seams::setFontDialogResponder(nullptr);
    struct Case {
        QDialogButtonBox::StandardButton press;
        bool confirmed;
    };
    for (const Case c : {Case{QDialogButtonBox::Ok, true}, Case{QDialogButtonBox::Cancel, false}}) {
        TFontDialog component;
        const TFont before{QFont(SomeFamily(), 11), QColor(Qt::black)};
        component.Font = before;
        bool driven = false;
        // The zero-time single shot fires inside Execute's modal loop. It finds the form as the
        // active modal widget, picks Green and presses the button for this case.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TFontDialogForm*>(QApplication::activeModalWidget());
            if (!form) {
                // Never leave a window waiting for a user.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            driven = true;
            form->ColorBox->setCurrentIndex(form->ColorBox->findText("Green"));
            form->Buttons->button(c.press)->click();
        });
        // For Ok, Execute returns true and the colour becomes 0x008000. For Cancel it returns
        // false and the colour stays black. The family is unchanged either way.
        EXPECT_EQ(component.Execute(nullptr), c.confirmed);
        EXPECT_TRUE(driven);
        EXPECT_EQ(component.Font.color, c.confirmed ? QColor(0x008000) : before.color);
        EXPECT_EQ(component.Font.font.family(), SomeFamily());
    }
    testsupport::StrictSeamsEnvironment::installStrictDefaults();
}

TEST(FontDialog, WidgetFontCarriesItsTextColour)
{
    QWidget widget;
    const TFont font{QFont(SomeFamily(), 13), QColor(Qt::magenta)};
    // With QPalette::Text, the colour goes into the Text role only; FontOf reads the font and that
    // colour back, and WindowText does not take the magenta.
    platform::SetFont(&widget, font, QPalette::Text);
    EXPECT_EQ(platform::FontOf(&widget, QPalette::Text), font);
    EXPECT_NE(widget.palette().color(QPalette::WindowText), QColor(Qt::magenta));
}
