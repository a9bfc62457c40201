/*
 * Drives the main window for tests. Start arms a ModalScript whose handler treats the first modal
 * form as the splash and ticks it three times, then builds the window from the working folder's
 * files and shows it. WriteData lays down the coffer list and index files before a start, while
 * Entries and Select read and set the list afterwards. Close goes through the window's own close.
 */
#include "MainFrmFixture.h"

#include "CofferData.h"
#include "Splash.h"

#include "Application.h"

#include <QCloseEvent>

namespace testsupport {

int RunSplash(QDialog* form)
{
    auto* splash = qobject_cast<TSplashDlg*>(form);
    EXPECT_NE(splash, nullptr) << "the first modal form is not the splash";
    // A wrong first form fails the expectation and is dismissed as rejected, so that construction
    // can still finish.
    if (!splash)
        return QDialog::Rejected;
    for (int tick = 0; tick < 3; ++tick)
        splash->Timer1Timer();
    return splash->result();
}

MainFrmFixture::MainFrmFixture()
{
    platform::TApplication::instance()->SetTitle(QStringLiteral("Snippary"));
}

MainFrmFixture::~MainFrmFixture()
{
    frm.reset();
}

TMainFrm* MainFrmFixture::Start(bool show)
{
    ModalScript modal;
    modal.then(RunSplash);
    frm = std::make_unique<TMainFrm>();
    if (show) {
        frm->show();
        // Lets the events queued by showing run before the test looks at the window.
        QCoreApplication::processEvents();
    }
    return frm.get();
}

bool MainFrmFixture::Close()
{
    return frm->close();
}

QStringList MainFrmFixture::Entries() const
{
    QStringList out;
    for (int i = 0; i < frm->ListView1->topLevelItemCount(); ++i) {
        const platform::TListItem item = frm->ListView1->topLevelItem(i);
        QStringList fields;
        for (int c = 0; c < kIndexFieldCount; ++c)
            fields << item->text(c);
        out << FormatIndexLine(fields);
    }
    return out;
}

void MainFrmFixture::WriteData(const std::vector<std::pair<QString, QByteArray>>& coffers,
                               const QStringList& languages) const
{
    QByteArray list;
    for (const auto& [name, index] : coffers) {
        // Each coffer name takes one CRLF-ended line, so coffers A and B give "A\r\nB\r\n".
        list += name.toUtf8() + "\r\n";
        dir.write(CofferIndexFile(name), index);
    }
    dir.write(CofferListFile(), list);
    if (!languages.isEmpty())
        dir.write(LanguageListFile(), (languages.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void MainFrmFixture::Select(int row) const
{
    frm->ListView1->clearSelection();
    if (row >= 0) {
        frm->ListView1->setCurrentItem(frm->ListView1->topLevelItem(row));
    }
}

} // namespace testsupport
