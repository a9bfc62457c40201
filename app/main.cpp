// Snippary's entry: the application object, the forms in their creation order, the message loop.
#include "Forms.h"

#include "platform/Application.h"

int main(int argc, char** argv)
{
    platform::TApplication app(argc, argv);
    return RunSnippary(app);
}
