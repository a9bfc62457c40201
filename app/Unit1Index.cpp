// The coffer index: csData mirrors the active coffer's index file line by line, ListView1 shows one
// entry per line. Loads go file → csData → list; saves go list → csData → file.
#include "Unit1.h"

#include "CofferData.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "ListItem.h"

#include <utility>

namespace {

constexpr int kSubItems = kIndexFieldCount - 1;
static_assert(kSubItems == platform::TListItem::kSubItems, "every field after the title is a sub-item");

QTreeWidgetItem* makeEntry(const QString& line, const QStringList& fields)
{
    auto* item = new platform::TListItem;
    for (int i = 0; i < kIndexFieldCount; ++i)
        item->setText(i, fields.at(i));
    // The entry shares csData's string: a close that finds it untouched writes it as it is.
    if (IndexLineReadsBack(line, fields))
        item->SetLine(line);
    return item;
}

} // namespace

void TMainFrm::SplitString(const QString& text, const QString& delimiters, QStringList& pieces)
{
    SplitFields(text, delimiters, pieces);
}

QString TMainFrm::CofferIndexPath() const
{
    return CofferIndexFile(ChangeCoffer->currentText());
}

QTreeWidgetItem* TMainFrm::SelectedEntry() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TMainFrm::LoadCofferData(const QString& path)
{
    try {
        csData->LoadFromFile(path);
    } catch (const platform::EFileError&) {
        // A missing or unreadable index reads as an empty coffer; csData is left empty, never
        // holding another coffer's lines.
    }
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    QList<QTreeWidgetItem*> entries;
    entries.reserve(csData->Count());
    QStringList fields;
    for (const QString& line : csData->Lines()) {
        // A line without any field holds nothing to keep.
        if (ReadIndexLine(line, fields))
            entries.append(makeEntry(line, fields));
    }
    ListView1->addTopLevelItems(entries);
    ListView1->setUpdatesEnabled(true);
}

void TMainFrm::RebuildCofferData()
{
    // An entry nobody changed since its line was last read or built hands that line back: with
    // 100,000 entries, reading every text again was most of the shut-down's time.
    QStringList lines;
    const int count = ListView1->topLevelItemCount();
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        auto* entry = item->type() == QTreeWidgetItem::UserType ? static_cast<platform::TListItem*>(item) : nullptr;
        if (entry && !entry->Line().isNull()) {
            lines.append(entry->Line());
            continue;
        }
        QString line = item->text(kTitle);
        for (int s = kAuthor; s <= kSubItems; ++s) {
            line.append(kFieldSeparator);
            line.append(entry ? entry->SubItem(s) : item->text(s));
        }
        if (entry)
            entry->SetLine(line);
        lines.append(std::move(line));
    }
    csData->SetLines(lines);
}

void TMainFrm::SaveCofferIndex()
{
    RebuildCofferData();
    // With no active coffer there is no index file to write (one for an empty name would belong to none).
    if (ChangeCoffer->currentText().isEmpty())
        return;
    csData->SaveToFile(CofferIndexPath());
}

void TMainFrm::DeleteCofferItem(bool confirm)
{
    if (confirm
        && platform::MessageDlg(this, QStringLiteral("Do you really want to delete this item?"),
                                QStringLiteral("Really Delete"), platform::MsgIcon::Question,
                                platform::mbYes | platform::mbNo)
            != platform::mbYes)
        return;
    delete SelectedEntry();
    SaveCofferIndex();
}
