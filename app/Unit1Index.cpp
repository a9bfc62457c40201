// The coffer index: csData mirrors the active coffer's index file line by line, ListView1 shows one
// entry per line. Loads go file → csData → list; saves go list → csData → file, all of them through
// SaveCofferIndex. The list's model holds csData's own list of lines, so a line nobody changed
// costs nothing to load or to hand back.
#include "Unit1.h"

#include "CofferData.h"
#include "IndexFile.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "ItemListModel.h"

void TMainFrm::SplitString(const QString& text, const QString& delimiters, QStringList& pieces)
{
    SplitFields(text, delimiters, pieces);
}

QString TMainFrm::CofferIndexPath() const
{
    return CofferIndexFile(ChangeCoffer->currentText());
}

platform::TListItem TMainFrm::SelectedEntry() const
{
    return ListView1->SelectedItem();
}

void TMainFrm::LoadCofferData(const QString& path)
{
    IndexFile& index = csData->Index();
    try {
        index.Load(path);
    } catch (const platform::EFileError&) {
        // A missing or unreadable index reads as an empty coffer; csData is left empty, never
        // holding another coffer's lines.
    }
    ItemList->Load(index.Lines(), index.Cp1252Lines());
}

void TMainFrm::RebuildCofferData()
{
    csData->Index().SetLines(ItemList->Lines(), ItemList->Cp1252Rows());
}

void TMainFrm::SaveCofferIndex(const std::optional<QString>& appended)
{
    RebuildCofferData();
    // With no active coffer there is no index file to write (one for an empty name would belong to none).
    if (ChangeCoffer->currentText().isEmpty())
        return;
    IndexFile& index = csData->Index();
    if (appended)
        index.Add(*appended);
    try {
        index.Save(CofferIndexPath());
    } catch (...) {
        // An appended line that did not reach the file is in no entry either.
        if (appended)
            RebuildCofferData();
        throw;
    }
}

void TMainFrm::DeleteCofferItem(bool confirm)
{
    if (confirm
        && platform::MessageDlg(this, QStringLiteral("Do you really want to delete this item?"),
                                QStringLiteral("Really Delete"), platform::MsgIcon::Question,
                                platform::mbYes | platform::mbNo)
               != platform::mbYes)
        return;
    SelectedEntry()->Delete();
    // Qt selects the next entry in the deleted one's place; a second delete must not take that one.
    // It stays current, so the arrow keys go on from there.
    ListView1->selectionModel()->clearSelection();
    SaveCofferIndex();
}
