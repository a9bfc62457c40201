#include "Forms.h"

#include "About.h"
#include "Add.h"
#include "Languages.h"
#include "Newcoffer.h"
#include "Removec.h"
#include "Showsplash.h"
#include "Settings.h"
#include "Unit1.h"
#include "Feedback.h"

#include "Application.h"

#include <QPointer>
#include <vector>

namespace {
// The start-up instances other than the main window; they belong to the application.
std::vector<QPointer<QWidget>> g_startupForms;

template <typename Form>
void createForm(Form*& global)
{
    global = new Form(nullptr);
    g_startupForms.emplace_back(global);
}
} // namespace

void CreateForms(platform::TApplication& /*app*/)
{
    new TMainFrm();
    createForm(AddDlg);
    createForm(NewCofferDlg);
    createForm(SettingsDlg);
    createForm(AboutDlg);
    createForm(RemoveCofferDlg);
    createForm(LangManager);
    createForm(ShowMySplash);
    createForm(FeedbackFrm);
}

void DestroyForms()
{
    for (auto it = g_startupForms.rbegin(); it != g_startupForms.rend(); ++it)
        delete it->data();
    g_startupForms.clear();
    delete MainFrm;
}

int RunSnippary(platform::TApplication& app)
{
    app.SetTitle(QStringLiteral("Snippary"));
    app.setQuitOnLastWindowClosed(false);
    // Only a failure while the forms are created gets to the box here; the program then ends.
    platform::RunGuarded([&app] {
        CreateForms(app);
        MainFrm->show();
        app.Run();
    });
    DestroyForms();
    return 0;
}
