#pragma once
// Starts the main window in a temp working folder as the program would (the splash runs through
// its three ticks at once), and closes it through the normal close.
#include "Seams.h"
#include "WorkDir.h"

#include "Unit1.h"

#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

class MainFrmFixture : public testing::Test {
protected:
    MainFrmFixture();
    ~MainFrmFixture() override;

    // Builds the main window from the files now in the folder, shown as after start-up.
    TMainFrm* Start(bool show = true);
    // Closes the window as the close box does; true when the close went through.
    bool Close();

    // The list's entries as index lines.
    QStringList Entries() const;
    // The coffer list naming these coffers, each with its index file; the language list only when
    // languages are given.
    void WriteData(const std::vector<std::pair<QString, QByteArray>>& coffers, const QStringList& languages = {}) const;
    // Selects the entry at a position (or none for -1).
    void Select(int row) const;

    TempWorkDir dir;
    std::unique_ptr<TMainFrm> frm;
};

// The splash's handler for a ModalScript: runs its three ticks and returns its result.
int RunSplash(QDialog* splash);

} // namespace testsupport
