// The coffer index: csData mirrors the active coffer's index file line by line, ListView1 shows one
// entry per line. Loads go file → csData → list; saves go list → csData → file.
#include "Unit1.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/ListItem.h"

namespace {

const QString kFieldSeparator = QStringLiteral("~");
constexpr int kSubItems = 4; // author, language, date, item path

QTreeWidgetItem* makeEntry(const QStringList& pieces)
{
    auto* item = new platform::TListItem;
    item->setText(0, pieces.value(0));
    for (int i = 1; i <= kSubItems; ++i)
        item->setText(i, pieces.value(i));
    // A field holding "~" split into extra pieces: they stay with the last field, so the next
    // save writes the line back as it was.
    if (pieces.size() > kSubItems + 1)
        item->setText(kSubItems, pieces.mid(kSubItems).join(kFieldSeparator));
    return item;
}

} // namespace

void TMainFrm::SplitString(const QString& text, const QString& delimiters, QStringList& pieces)
{
    const qsizetype n = text.size();
    const auto isDelimiter = [&](qsizetype i) { return delimiters.contains(text.at(i)); };
    qsizetype start = 0;
    while (start < n && isDelimiter(start))
        ++start;
    while (start < n) {
        qsizetype end = start;
        while (end < n && !isDelimiter(end))
            ++end;
        pieces.append(text.mid(start, end - start));
        start = end + 1;
        while (start < n && isDelimiter(start))
            ++start;
    }
}

QString TMainFrm::CofferIndexPath() const
{
    return ChangeCoffer->currentText() + QStringLiteral(".cdb");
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
    QStringList pieces;
    for (const QString& line : csData->Lines()) {
        pieces.clear();
        SplitString(line, kFieldSeparator, pieces);
        // A line without any field holds nothing to keep; a short one is completed with empty fields.
        if (!pieces.isEmpty())
            entries.append(makeEntry(pieces));
    }
    ListView1->addTopLevelItems(entries);
    ListView1->setUpdatesEnabled(true);
}

void TMainFrm::RebuildCofferData()
{
    // A line that reads as csData already holds it keeps that string: with 100,000 entries, new
    // strings for lines nobody changed were most of the shut-down's time.
    const QStringList& old = csData->Lines();
    QStringList lines;
    const int count = ListView1->topLevelItemCount();
    lines.reserve(count);
    QString line;
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        const auto* entry = item->type() == QTreeWidgetItem::UserType ? static_cast<const platform::TListItem*>(item)
                                                                       : nullptr;
        line.resize(0);
        line.append(item->text(0));
        for (int s = 1; s <= kSubItems; ++s) {
            line.append(kFieldSeparator);
            line.append(entry ? entry->SubItem(s) : item->text(s));
        }
        if (i < old.size() && old.at(i) == line)
            lines.append(old.at(i));
        else
            lines.append(QString(line.constData(), line.size()));
    }
    csData->SetLines(lines);
}

void TMainFrm::SaveCofferIndex()
{
    RebuildCofferData();
    // With no active coffer there is no index file to write (a bare ".cdb" would belong to none).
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
