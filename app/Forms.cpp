#include "Forms.h"

#include "Unit1.h"

#include "platform/Application.h"

void CreateForms(platform::TApplication& /*app*/)
{
    new TMainFrm();
}

void DestroyForms()
{
    delete MainFrm;
}

int RunSnippary(platform::TApplication& app)
{
    app.SetTitle(QStringLiteral("Snippary"));
    app.setQuitOnLastWindowClosed(false);
    try {
        CreateForms(app);
        MainFrm->show();
        app.exec();
    } catch (const std::exception& e) {
        app.ShowException(e);
    }
    DestroyForms();
    return 0;
}
