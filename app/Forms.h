#pragma once
// The main program's forms, created in their fixed order with the application as owner.
namespace platform {
class TApplication;
}

// Creates the forms in their creation order; the first is the main window.
void CreateForms(platform::TApplication& app);
// The whole program after the application object exists: title, forms, message loop. Returns 0.
int RunSnippary(platform::TApplication& app);
// Frees the forms at the end of the program.
void DestroyForms();
