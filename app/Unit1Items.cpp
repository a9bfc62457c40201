// The main window: renaming, deleting and rearranging entries. Each command changes the list
// first and then rewrites the whole index from it.
#include "CofferData.h"
#include "Names.h"
#include "Unit1.h"

#include "Application.h"
#include "Controls.h"
#include "Dialogs.h"
#include "DragDrop.h"
#include "ItemListModel.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>

namespace {

constexpr int kRenameLength = 30;

// Key downs of the rename field, reported as virtual-key codes. The keys still reach the field.
class RenameKeys : public QObject {
public:
    RenameKeys(TMainFrm* frm, QObject* parent) : QObject(parent), m_frm(frm) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (const int vk = platform::VirtualKeyOf(static_cast<QKeyEvent*>(event)))
                m_frm->RenameItKeyDown(vk);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainFrm* m_frm;
};

// VCL's font height: negative pixels for a font sized in points.
int FontHeight(const QWidget* control)
{
    return -QFontInfo(control->font()).pixelSize();
}

void ScrollNearEdges(platform::TListView* list, int y)
{
    if (y >= list->height() + FontHeight(list))
        list->ScrollLine(true);
    if (y <= 0)
        list->ScrollLine(false);
}

} // namespace

void TMainFrm::ConnectItemHandlers()
{
    platform::ConnectClick(DeleteCI, this, &TMainFrm::DeleteCIClick);
    platform::ConnectClick(RenameCI, this, &TMainFrm::RenameCIClick);
    connect(DoRename, &QPushButton::clicked, this, platform::Guarded(this, &TMainFrm::DoRenameClick));
    connect(SpeedButton4, &QToolButton::clicked, this, platform::Guarded(this, &TMainFrm::SpeedButton4Click));
    platform::ConnectClick(Rearange, this, &TMainFrm::RearangeClick);
    platform::ConnectClick(RearangeBtn, this, &TMainFrm::RearangeBtnClick);
    platform::ConnectClick(RearangePopup, this, &TMainFrm::RearangePopupClick);
    RenameIt->installEventFilter(new RenameKeys(this, RenameIt));
    // A longer old title shows whole; typing may shorten it but never lengthen it past the limit.
    connect(RenameIt, &QLineEdit::textEdited, this,
            [this](const QString& text) { RenameIt->setMaxLength(std::max<int>(kRenameLength, int(text.size()))); });
    ListView1->OnClick = [this] { ListView1Click(); };
    ListView1->OnKeyPress = [this](QChar& key) {
        ListView1KeyPress(key);
        // A full stop deletes; it never goes on to pick an entry by its first letter.
        if (key == QLatin1Char('.'))
            key = QChar();
    };
    ListView1->OnDragOver = [this](QObject* source, int x, int y, bool& accept) {
        ListView1DragOver(source, x, y, accept);
    };
    ListView1->OnDragDrop = [this](QObject* source, int x, int y) { ListView1DragDrop(source, x, y); };
    platform::SetDragEvents(
        this, [this](QObject* source, int x, int y, bool& accept) { FormDragOver(source, x, y, accept); }, nullptr);
}

// --- Deleting ---

void TMainFrm::DeleteCIClick()
{
    if (SelectedEntry())
        DeleteCofferItem(true);
}

void TMainFrm::ListView1KeyPress(QChar key)
{
    platform::TListItem entry = SelectedEntry();
    if (!entry || key != QLatin1Char('.'))
        return;
    entry->Delete();
    // The entry Qt selects in the deleted one's place is not the next to go; it stays current, so
    // the arrow keys go on from there.
    ListView1->selectionModel()->clearSelection();
    SaveCofferIndex();
}

// --- Renaming ---

void TMainFrm::RenameCIClick()
{
    platform::TListItem entry = SelectedEntry();
    if (!entry)
        return;
    // The limit is on typing: a longer title from the add dialog is shown whole, never cut (up to
    // what a screen can show: the bar takes no title that long as it is).
    const QString shown = ShownField(entry->text(kTitle));
    RenameIt->setMaxLength(std::max<int>(kRenameLength, int(shown.size())));
    RenameIt->setText(shown);
    RenameWin->show();
    ListView1->setEnabled(false);
    RenameIt->setFocus();
}

void TMainFrm::DoRenameClick()
{
    platform::TListItem entry = SelectedEntry();
    if (!entry) {
        // The list was reloaded or cleared meanwhile: there is nothing left to rename.
        SpeedButton4Click();
        return;
    }
    const QString title = RenameIt->text();
    // An index line has no escapes: an empty title or one with "~" or a line break would not read back.
    if (title.isEmpty()) {
        platform::MessageDlg(this, QStringLiteral("Please type a name for the item."), QStringLiteral("Invalid Name"),
                             platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    if (BreaksIndexLine(title)) {
        platform::MessageDlg(this, QStringLiteral("An item name cannot hold a \"~\" or a line break."),
                             QStringLiteral("Invalid Name"), platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    // The field only shows a longer old title whole; what is stored keeps to the typing limit.
    if (title.size() > kRenameLength) {
        platform::MessageDlg(this, QStringLiteral("An item name can hold at most %1 characters.").arg(kRenameLength),
                             QStringLiteral("Invalid Name"), platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    // Every entry is compared, the selected one included.
    bool taken = false;
    for (int i = 0; i < ItemList->Count(); ++i)
        taken = taken || SameName(ItemList->Field(i, kTitle), title);
    if (taken) {
        platform::MessageDlg(this,
                             QStringLiteral("An item in the coffer already exists with the name \"%1\".").arg(title),
                             QStringLiteral("Already Exists"), platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    if (TitleLabel->text() == QStringLiteral(" ") + ShownField(entry->text(kTitle)))
        TitleLabel->setText(QStringLiteral(" ") + ShownField(title));
    entry->setText(kTitle, title);
    SaveCofferIndex();
    SpeedButton4Click();
}

void TMainFrm::RenameItKeyDown(int key)
{
    if (key == platform::VK_RETURN)
        DoRenameClick();
}

void TMainFrm::SpeedButton4Click()
{
    // Hiding the bar would hand its focus on to the next control, the coffer selector.
    const bool hadFocus = RenameWin->isAncestorOf(QApplication::focusWidget());
    RenameIt->clear();
    RenameIt->setMaxLength(kRenameLength);
    RenameWin->hide();
    ListView1->setEnabled(true);
    if (hadFocus)
        ListView1->setFocus();
}

// --- Rearranging ---

void TMainFrm::RearangeClick()
{
    const bool checked = !Rearange->isChecked();
    Rearange->setChecked(checked);
    RearangeBtn->setChecked(checked);
    RearangePopup->setChecked(checked);
    RearrangeMode = checked;
}

void TMainFrm::RearangeBtnClick()
{
    RearangeClick();
}

void TMainFrm::RearangePopupClick()
{
    RearangeBtnClick();
}

void TMainFrm::ListView1Click()
{
    if (RearrangeMode)
        platform::BeginDrag(ListView1);
}

void TMainFrm::ListView1DragOver(QObject* source, int /*x*/, int y, bool& accept)
{
    accept = source == ListView1;
    ScrollNearEdges(ListView1, y);
}

void TMainFrm::FormDragOver(QObject* /*source*/, int /*x*/, int y, bool& accept)
{
    accept = false;
    ScrollNearEdges(ListView1, y);
}

void TMainFrm::ListView1DragDrop(QObject* /*source*/, int x, int y)
{
    const platform::TListItem target = ListView1->EntryAt(x, y);
    const platform::TListItem selected = SelectedEntry();
    // The moved entry lands directly before the target; onto itself it stays where it is.
    if (target && selected)
        ItemList->moveRows({}, selected.Index(), 1, {}, target.Index());
    ListView1->selectionModel()->clear();
    SaveCofferIndex();
}
